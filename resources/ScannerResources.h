// The scanner window and the hidden bridge dialog of an exposure, and the
// setup buttons' icon, in the module's resources.
#pragma once

#define IDD_CAPTURE_INTERFACE 26011
#define IDD_CAPTURE_BRIDGE 26009

#define IDC_CAPTURE_TARGET 24024
#define IDC_CAPTURE_ACTIVITY 24025
#define IDC_CAPTURE_STATUS_PANEL 24026
#define IDC_CAPTURE_STATUS_LABEL 24027
#define IDC_CAPTURE_STATUS_LIST 24028
#define IDC_CAPTURE_SETUP 3
#define IDC_CAPTURE_ADVANCED_SETUP 4

#define IDB_BUTTON_SETUP 24006
