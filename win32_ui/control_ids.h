// Numbers of the dialog templates, their controls and the other resources;
// included by the resource script and by the dialog procedures.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_ZANDREL_DIALOG 102
#define IDR_MAINFRAME 128
#define IDD_PROGRESS 129

// Main dialog.
#define IDC_ALL_SPACE 1000
#define IDC_ONLY 1001
#define IDC_TARGET_BUTTON 1002
#define IDC_AMOUNT 1004
#define IDC_WRITE_VERIFY 1006
#define IDC_VERIFY 1007
#define IDC_ENDLESS 1008
#define IDC_TARGET_LABEL 1009
#define IDC_STATUS_LINE 1018
#define IDC_REFRESH 1019
#define IDC_UNIT_LABEL 1020
#define IDC_GERMAN 1022
#define IDC_SECOND_LANGUAGE 1023
#define IDC_TARGET_GROUP 1024
#define IDC_AMOUNT_GROUP 1025

// Progress dialog; its Cancel/OK button is IDCANCEL (2).
#define IDC_PROGRESS_BAR 1010
#define IDC_RESULT_BOX 1011
#define IDC_WRITE_AMOUNT 1012
#define IDC_WRITE_TIME 1013
#define IDC_WRITE_RATE 1014
#define IDC_VERIFY_AMOUNT 1015
#define IDC_VERIFY_TIME 1016
#define IDC_VERIFY_RATE 1017
#define IDC_WRITE_GROUP 1026
#define IDC_VERIFY_GROUP 1027
#define IDC_COPY 1028

// The About entry of the main dialog's system menu.
#define IDM_ABOUTBOX 0x0010
