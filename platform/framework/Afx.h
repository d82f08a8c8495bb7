// The class-library layer in one include.
#pragma once

#include <windows.h>

#include "framework/AfxOle.h"
#include "framework/CString.h"
#include "framework/CWinApp.h"
#include "framework/CWinThread.h"
#include "framework/Collections.h"
#include "framework/ModuleState.h"
#include "framework/SyncObjects.h"
#include "framework/CCmdUI.h"
#include "framework/CDC.h"
#include "framework/CDialog.h"
#include "framework/CImageList.h"
#include "framework/CMenu.h"
#include "framework/CRect.h"
#include "framework/CWaitCursor.h"
#include "framework/CWnd.h"
#include "framework/CommonControls.h"
#include "framework/CPropertySheet.h"
#include "framework/DataExchange.h"
#include "framework/Controls.h"
#include "framework/GdiObjects.h"
#include "framework/COleDateTime.h"
#include "framework/ComPtr.h"
