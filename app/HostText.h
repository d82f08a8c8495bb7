// Texts crossing between the module and the host.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// Longest text taken from the host: the longest path Windows knows.
constexpr size_t kMaxHostTextLength = 32767;

// The rule of every string getter: with a buffer and a size, copy at most
// size - 1 characters and a terminating zero; always return the full length
// plus one, so a host may ask for the size with a null buffer first.
UINT CopyTextToHost(const char* text, char* buf, UINT size);

// A copy of a host text, read no further than kMaxHostTextLength characters
// so an unterminated text cannot run on; null gives "".
CString ReadHostText(const char* text);
