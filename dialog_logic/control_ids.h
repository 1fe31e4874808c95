/* The numbers of the dialog templates and their controls, shared by the
 * dialog logic (as the keys of its control states) and by both views. Plain
 * preprocessor definitions, so a resource script can include this file too. */
#ifndef ZANDREL_DIALOG_LOGIC_CONTROL_IDS_H
#define ZANDREL_DIALOG_LOGIC_CONTROL_IDS_H

/* Templates and resources */
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101 /* the About entry's text */
#define IDD_ZANDREL_DIALOG 102
#define IDR_MAINFRAME 128 /* the application icon */
#define IDD_PROGRESS 129
#define IDM_ABOUTBOX 0x0010 /* the About entry's system command */

/* The standard buttons, as the system defines them. */
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif

/* Main dialog (102) */
#define IDC_ALL_SPACE 1000      /* radio: all free space */
#define IDC_ONLY_MB 1001        /* radio: only N MByte */
#define IDC_CHOOSE_TARGET 1002  /* button: choose the target folder */
#define IDC_AMOUNT 1004         /* edit: N */
#define IDC_WRITE_VERIFY 1006   /* default button: write and verify */
#define IDC_VERIFY 1007         /* button: verify only */
#define IDC_ENDLESS 1008        /* check box: endless verify */
#define IDC_TARGET 1009         /* static: the target folder */
#define IDC_STATUS 1018         /* static: the status line */
#define IDC_REFRESH 1019        /* button: refresh the status */
#define IDC_UNIT 1020           /* static: "MByte" */
#define IDC_GERMAN 1022         /* radio: German */
#define IDC_SECOND_LANGUAGE 1023 /* radio: the second language */
#define IDC_TARGET_GROUP 1024   /* group box */
#define IDC_AMOUNT_GROUP 1025   /* group box */
#define IDC_ENGLISH 1029        /* radio: English */
#define IDC_CREDIT 1030         /* static: the credit line */

/* Progress dialog (129); IDCANCEL is Cancel, after the run OK. */
#define IDC_PROGRESS_BAR 1010
#define IDC_RESULT 1011         /* multi-line read-only edit */
#define IDC_WRITE_AMOUNT 1012
#define IDC_WRITE_TIME 1013
#define IDC_WRITE_RATE 1014
#define IDC_VERIFY_AMOUNT 1015
#define IDC_VERIFY_TIME 1016
#define IDC_VERIFY_RATE 1017
#define IDC_WRITE_GROUP 1026    /* group box */
#define IDC_VERIFY_GROUP 1027   /* group box */
#define IDC_COPY 1028           /* button: copy the result box */

#endif
