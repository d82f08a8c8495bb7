// The module's capture exports, called in this process as the stand-in host
// would call them through the DLL.
#pragma once

#include "host/QvdllExports.h"

host::QvdllExports InProcessExports();
