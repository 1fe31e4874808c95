// Menu commands of zandrel.exe beyond the dialog templates.
#pragma once

// The progress dialog's context menu: the speed chart window.
#define IDM_SPEED_CHART 0x7001
