// Saving that never destroys the last good file: the content goes to a
// temporary file of its own beside the target, every write and the close
// are checked, and only then does the temporary file replace the target.
#pragma once

#include <functional>

#include "framework/CString.h"
#include "support/KSPBufferedFile.h"

// False with "Unable to save the file '%s'." when anything failed; the
// target is then as it was and the temporary file is gone.
bool SaveThroughTemporaryFile(const char* path, const std::function<bool(CKSPBufferedFile&)>& write);
// A new, empty file beside path whose name ends in "temp" and that no other
// process or workstation has chosen; "" when none could be made.
CString CreateTemporaryFileBeside(const char* path);
