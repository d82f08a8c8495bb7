// Keeping windows responsive during a wait, and where the cursor was.
#pragma once

#include <windows.h>

// Translates and dispatches the queued messages until the queue is empty or
// a WM_PAINT was taken (translated, not dispatched). A WM_QUIT ends the pump
// and is posted again, so that the loop it was meant for still sees it.
void PumpPendingMessages();

// The cursor's screen position when the last message was retrieved.
POINT GetMessagePoint();
