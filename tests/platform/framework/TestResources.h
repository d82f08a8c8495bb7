// Resource ids of the framework tests' templates.
#pragma once

#define IDD_CONTROLS 100
#define IDD_PROBE_ONLY 200
#define IDC_CUSTOM 1001
#define IDC_EDIT 1002
#define IDC_OWNERDRAW 1003
#define IDC_COMBO 1004
#define IDC_LABEL 1005
#define IDC_LIST 1006
#define IDC_TAB 1007
#define IDC_LISTVIEW 1008
#define IDC_SCROLL 1009

// Property sheet pages.
#define IDD_PAGE_FIRST 131
#define IDD_PAGE_SECOND 132
#define IDC_PAGE_EDIT 1301
#define IDS_PAGE_SECOND 1302
