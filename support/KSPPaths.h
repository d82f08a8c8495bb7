// Path and file functions over 8-bit Windows paths: existence, splitting,
// safe and unique names, attributes, times, folder trees and searches. They
// report only through their results; an empty or null path names nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "framework/CString.h"
#include "framework/Collections.h"

bool PathExists(const char* path);
// Also true for "X:", "X:\" and a bare network share root, whether they exist or not.
bool FolderExists(const char* path);
bool IsUncPath(const char* path);
bool IsUncShareRoot(const char* path);

// "X:" for a drive path, "\\server\share" for a network path, else "".
void GetPathRoot(const char* path, CString* root);
bool EndsWithBackslash(const char* path);
// The root and what follows the root and its one separator.
void SplitPathRoot(const char* path, CString* root, CString* rest);
// At the last backslash; without one the name is the whole path.
void SplitFileName(const char* path, CString* name, CString* folder);
// At the last dot of the whole path, folders included.
void SplitExtension(const char* path, CString* base, CString* extension);
void RemoveTrailingBackslashes(CString* path);
// "\.\" becomes "\" from the second character on.
void CollapseDotSegments(CString* path);
// Every character that has no place in a file name becomes '_'.
CString MakeFileNameSafe(const char* text, bool keepSpaces, bool keepDots);
// folder\name.extension, or name_2, name_3, ... when that exists.
CString MakeUniqueFileName(const char* folder, const char* name, const char* extension);

bool IsFileReadOnly(const char* path);
UINT GetFileLength(const char* path);
// Times in seconds since 1970, as the file system's status gives them.
bool GetFileTimes(const char* path, int64_t* modified, int64_t* created, int64_t* accessed);
// The low 32 bits of the modification time; the high half stays 0.
bool QueryFileModifiedTime(const char* path, uint64_t* time);
uint64_t GetFileModifiedTime(const char* path);
bool ClearReadOnlyAttribute(const char* path);
bool ClearFileAttributes(const char* path);
bool DeleteFileForce(const char* path);

bool IsFolderEntry(const WIN32_FIND_DATAA& entry);
bool IsDotFolder(const char* path);
bool CreateFolderTree(const char* path);
// Appends folder\name for each match (no "." or ".."); the array's size.
int FindFiles(const char* folder, const char* pattern, CStringArray* files, bool includeFolders, bool clearFirst);
// Links and junctions are removed, never followed.
bool DeleteFolderTree(const char* folder, bool deleteReadOnly);

// The whole file with a zero byte after it; null with the last-error text set.
std::unique_ptr<char[]> ReadWholeFile(const char* path, UINT* size, int shareFlag);
