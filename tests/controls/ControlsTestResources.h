// Resource ids of the control library's tests.
#pragma once

#define IDD_BUTTONS 100
#define IDC_HELP_BUTTON 1001
#define IDC_ARROW_BUTTON 1002
#define IDC_CHECK 1003
#define IDC_MULTILINE_CHECK 1004
#define IDC_FLAT_CHECK 1005
#define IDC_PLAIN 1006
#define IDC_SMALL_BUTTON 1007
#define IDC_BITMAP_BUTTON 1008
#define IDC_LEFT_BITMAP_BUTTON 1009
#define IDB_MISSING 999

// Property sheet control: two pages.
#define IDD_SHEET_PAGE_NAME 131
#define IDD_SHEET_PAGE_FLAGS 132
#define IDC_SHEET_NAME 1301
#define IDC_SHEET_FLAG 1302
#define IDC_SHEET_NOTE 1303
