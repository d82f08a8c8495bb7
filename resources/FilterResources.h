// The filter dialogs: the option dialogs of the filter kinds, the modality
// selection and the filters dialog with its preview, and their icons, in
// the module's resources.
#pragma once

#define IDD_FILTER_OPTIONS_LEVELS 24022
#define IDD_FILTER_OPTIONS_MASK 24021
#define IDD_FILTER_OPTIONS_TRIM 26008
#define IDD_SELECT_MODALITY 24020
#define IDD_IMAGE_FILTERS 24014

// The prompt across the top of the option dialogs and the modality selection.
#define IDC_FILTER_PROMPT 24026

// Levels dialog: label, edit, spin and hint of each column.
#define IDC_LEVEL1_LABEL 24048
#define IDC_LEVEL1_EDIT 24049
#define IDC_LEVEL1_SPIN 24051
#define IDC_LEVEL1_HINT 24050
#define IDC_LEVEL2_LABEL 24057
#define IDC_LEVEL2_EDIT 24055
#define IDC_LEVEL2_SPIN 24056
#define IDC_LEVEL2_HINT 24058
#define IDC_LEVEL3_LABEL 24061
#define IDC_LEVEL3_EDIT 24059
#define IDC_LEVEL3_SPIN 24060
#define IDC_LEVEL3_HINT 24062

// Mask dialog.
#define IDC_MASK_SIZE_COMBO 24041
#define IDC_MASK_SIZE_LABEL 24042
#define IDC_MASK_LEVEL_LABEL 24043
#define IDC_MASK_LEVEL_EDIT 24046
#define IDC_MASK_LEVEL_SPIN 24047
#define IDC_MASK_LEVEL_HINT 24044

// Trim dialog.
#define IDC_TRIM_COLOR_LABEL 1003
#define IDC_TRIM_COLOR_COMBO 1004
#define IDC_TRIM_TOLERANCE_LABEL 1005
#define IDC_TRIM_TOLERANCE_EDIT 1008
#define IDC_TRIM_TOLERANCE_SPIN 1009

// Modality selection.
#define IDC_MODALITY_COMBO 24041

// Filters dialog.
#define IDC_FILTERS_HEADING 24032
#define IDC_FILTERS_LIST 24031
#define IDC_FILTERS_OPTIONS 24035
#define IDC_FILTERS_AUTO_UPDATE 1012
#define IDC_FILTERS_UPDATE_NOW 1013
#define IDC_FILTERS_TEST_IMAGES_HEADING 24039
#define IDC_FILTERS_TEST_IMAGES 24040
#define IDC_FILTERS_CAPTURE 24041
#define IDC_FILTERS_VIEWER 23001
#define IDC_FILTERS_STATUS 24028

#define IDB_FILTERS_OPTIONS_BUTTON 24016
#define IDB_FILTERS_CAPTURE_BUTTON 24017
#define IDB_FILTERS_LIST_ICONS 24018
