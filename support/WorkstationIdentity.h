// Where the module runs and who runs it: the host program's and the
// module's folders, the user, computer and remote client names, and the
// serial number of volume C:. Values that cannot change while the process
// runs are looked up once and kept.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// Folder of the host program, without a trailing backslash; from argument 0
// of the command line, or the process's own file when that is bare or
// relative.
CString GetHostProgramFolder();
CString GetHostProgramFileName();
// The folder and name that argument 0 gives (the rule above).
CString ComputeHostProgramFolder(const char* argument0, CString* fileName);
// Full path of the module file that holds this code; not cached.
CString GetModuleFilePath();
CString GetModuleFolder();

// Empty for a console session.
CString GetRemoteClientName();
CString GetUserLoginName();
// The remote client's name when preferRemote asks and there is one, else
// the computer name.
CString GetWorkstationNameEx(bool preferRemote);
// The computer name, also in a remote session: per-workstation file names.
CString GetWorkstationName();

// 0 when unknown.
DWORD GetVolumeSerial(const char* path);
bool GetVolumeLabelAndSerial(const char* root, CString* label, DWORD* serial);
// The volume serial of the first file of the root folder that opens.
DWORD GetVolumeSerialFromFileInfo(const char* root);
DWORD GetVolumeSerialFromFolderFiles(const char* folder);
// Serial of "C:\" in upper-case hexadecimal; the form of the first call stays.
CString GetVolumeSerialText(bool padded);

// Test seams: the source of volume information, values pinned in place of
// what the system says (null unpins), and forgetting the caches.
typedef bool (*VolumeInformationSource)(const char* root, CString* label, DWORD* serial);
void SetVolumeInformationSource(VolumeInformationSource source);
void PinHostProgramFolder(const char* folder);
void PinComputerName(const char* name);
void ResetWorkstationIdentityCaches();
