// The type name and icon the shell registers for a file's extension, read
// from HKEY_CLASSES_ROOT.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// The extension comes with its dot (".txt"); true once the type name was
// found, with or without an icon ("path,index" or a bare path).
bool GetFileTypeInfoForExtension(const char* extension, CString* typeName, CString* iconSpec);
// Puts the dot in front when missing and upper-cases the extension first.
bool GetFileTypeInfo(const char* extension, CString* typeName, CString* iconSpec);
// The caller destroys the icon.
bool GetFileTypeIconForExtension(const char* extension, HICON* icon, CString* typeName);
// The extension is the text after the file name's last dot.
bool GetFileTypeIcon(const char* fileName, HICON* icon, CString* typeName);
