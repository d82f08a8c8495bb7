// Resource ids of the kit's own tests.
#pragma once

#define IDD_PATIENT 100
#define IDM_FRAME 200
#define IDC_NAME 1001
#define IDC_ACTIVE 1002
#define IDC_KIND 1003
#define IDC_TEETH 1004
#define IDC_DISABLED 1005
#define IDC_NOTES 1006
#define IDC_MORE 1007
#define ID_FILE_OPEN 2001
#define ID_FILE_GRAYED 2002
#define ID_VIEW_ZOOM 2003
