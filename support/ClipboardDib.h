// Puts a packed DIB on the clipboard as CF_DIB.
#pragma once

#include <windows.h>

// The clipboard owns the handle after success. owner NULL opens the
// clipboard with a hidden window of the module: without an owner the
// clipboard cannot be emptied and then set. Failures set the last-error
// text; the caller keeps the handle unless setting the data failed (it is
// then freed).
bool CopyDibToClipboard(HGLOBAL packedDib, bool emptyFirst, HWND owner = nullptr);
