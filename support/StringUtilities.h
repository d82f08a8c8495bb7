// Free string functions: emptiness tests, searches, digit filters, the
// letter-to-digit mapping of generated UIDs, replace-all and appending.
#pragma once

#include <cstdarg>

#include "framework/CString.h"

bool IsNullOrEmpty(const char* text);
bool IsNotEmpty(const char* text);
bool IsCharInString(char ch, const char* set);
// True for a null or empty text, or when every character is a digit or in extra.
bool HasOnlyDigits(const char* text, const char* extra);
// Index of the first occurrence, -1 if none.
int FindSubstring(const char* text, const char* find, bool caseSensitive);
// The first occurrence inside text, ignoring case; null if none.
const char* FindSubstringNoCase(const char* text, const char* find);
void RemoveCharacters(CString& text, const char* set);
void KeepDigitsOnly(CString& text);
// Digits stay; a letter with index k in A..Z becomes 1 + k mod 9 (mod9) or
// k mod 10; anything else becomes replacement when replaceOthers is set.
// Only ASCII counts as a digit or a letter, whatever the locale.
void LettersToDigitsInBuffer(char* buffer, int length, bool mod9, bool replaceOthers, char replacement);
void LettersToDigits(CString& text, bool mod9, bool replaceOthers, char replacement);
// A replacement is never searched again.
CString ReplaceAll(const char* text, const char* find, const char* replace);
void ReplaceAllInPlace(CString* text, const char* find, const char* replace);
void AppendFormatted(CString& text, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
// Appends only to a text that is not empty.
void AppendFormattedIfNotEmpty(CString& text, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
// The separator goes in only when text is not empty.
void AppendFormattedWithSeparator(CString& text, const char* separator, const char* format, ...)
    __attribute__((format(gnu_printf, 3, 4)));
