// The multi-shot definition dialog and the dialog of one shot.
#pragma once

#define IDD_MULTI_SHOT_DEFINITION 103
#define IDD_SHOT 104

// The multi-shot definition dialog; 3 is its tooth-chart options button.
#define IDC_SHOT_CHART_OPTIONS 3
#define IDC_SHOT_BUTTON_LIST 24009
#define IDC_SHOT_LIST 23002
#define IDC_SHOT_CHART 1006

// Commands of its button list.
#define IDC_ADD_SHOT 1009
#define IDC_DELETE_SHOT 1010
#define IDC_EDIT_SHOT 1011
#define IDC_MOVE_SHOT_UP 1012
#define IDC_MOVE_SHOT_DOWN 1013

// The shot dialog (also 3 for the options, 1006 for the chart).
#define IDC_SHOT_TEETH_LABEL 24024
#define IDC_SHOT_ORIENTATION_LABEL 1013
#define IDC_SHOT_ORIENTATION 1015
#define IDC_SHOT_TITLE 1010

#define IDB_ADD_SHOT 1085
#define IDB_EDIT_SHOT 1082
#define IDB_DELETE_SHOT 13015
#define IDB_MOVE_SHOT_UP 30004
#define IDB_MOVE_SHOT_DOWN 30003
#define IDB_SHOT_LIST_ICONS 24014
