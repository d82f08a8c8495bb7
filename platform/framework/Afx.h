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
