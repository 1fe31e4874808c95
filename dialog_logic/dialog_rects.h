/* Where the dialogs' controls sit: left, top, width and height in dialog
 * units, as the templates give them. The resource script and the Qt views
 * include this one file, so both desktop programs keep one layout. Plain
 * preprocessor definitions, for the resource compiler's sake. */
#ifndef ZANDREL_DIALOG_LOGIC_DIALOG_RECTS_H
#define ZANDREL_DIALOG_LOGIC_DIALOG_RECTS_H

/* About box (100) */
#define SIZE_IDD_ABOUTBOX 260, 95
#define RECT_ABOUT_ICON 14, 14, 20, 20
#define RECT_ABOUT_NAME 44, 14, 209, 8
#define RECT_ABOUT_COPYRIGHT 44, 27, 178, 8
#define RECT_ABOUT_CREDIT 44, 40, 135, 8
#define RECT_ABOUT_OK 203, 74, 50, 14

/* Main dialog (102) */
#define SIZE_IDD_ZANDREL_DIALOG 278, 143
#define RECT_IDC_CHOOSE_TARGET 195, 30, 67, 14
#define RECT_IDC_ALL_SPACE 16, 80, 245, 10
#define RECT_IDC_ONLY_MB 16, 93, 43, 10
#define RECT_IDC_AMOUNT 61, 91, 40, 14
#define RECT_IDC_ENDLESS 178, 124, 93, 9
#define RECT_IDC_WRITE_VERIFY 6, 121, 81, 14
#define RECT_IDC_VERIFY 93, 121, 81, 14
#define RECT_IDC_AMOUNT_GROUP 7, 69, 264, 41
#define RECT_IDC_TARGET_GROUP 7, 23, 264, 43
#define RECT_IDC_TARGET 16, 33, 170, 8
#define RECT_IDC_UNIT 104, 93, 26, 8
/* Two lines: the longer status lines wrap instead of running under the
 * Refresh button. */
#define RECT_IDC_STATUS 16, 47, 177, 16
#define RECT_IDC_REFRESH 195, 48, 67, 14
#define RECT_IDC_GERMAN 7, 7, 42, 10
#define RECT_IDC_SECOND_LANGUAGE 56, 7, 38, 10
#define RECT_IDC_ENGLISH 101, 7, 42, 10
#define RECT_MAIN_WEB 168, 5, 103, 8
#define RECT_MAIN_CREDIT 168, 14, 103, 8

/* Progress dialog (129) */
/* Wide enough for the time figures of a run of days in every language. */
#define SIZE_IDD_PROGRESS 300, 180
/* Wide enough for the stopping caption of every language. */
#define RECT_IDCANCEL 213, 159, 80, 14
#define RECT_IDC_PROGRESS_BAR 7, 137, 286, 14
#define RECT_IDC_RESULT 7, 54, 286, 78
#define RECT_IDC_WRITE_AMOUNT 12, 19, 130, 8
#define RECT_IDC_WRITE_TIME 12, 29, 130, 8
#define RECT_IDC_WRITE_RATE 12, 39, 130, 8
#define RECT_IDC_WRITE_GROUP 7, 7, 140, 45
#define RECT_IDC_VERIFY_GROUP 153, 7, 140, 45
#define RECT_IDC_VERIFY_AMOUNT 158, 18, 130, 8
#define RECT_IDC_VERIFY_TIME 158, 28, 130, 8
#define RECT_IDC_VERIFY_RATE 158, 38, 130, 8
/* Wider than the first template's 103, which clipped its caption. */
#define RECT_IDC_COPY 7, 159, 140, 14

#endif
