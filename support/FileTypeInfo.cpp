/*
 * Follows the registry from an extension to its type key, and from there to the type's name and
 * icon location, which can then be loaded as an icon.
 */
#include "support/FileTypeInfo.h"

#include <cstdlib>

#include "framework/ModuleState.h"
#include "support/KSPRegistry.h"

namespace {

bool ReadDefault(const CString& key, CString* value) {
  // A null value name reads the key's default value; an empty one counts as missing.
  return RegistryReadString(HKEY_CLASSES_ROOT, key, nullptr, value) && !value->IsEmpty();
}

}  // namespace

bool GetFileTypeInfoForExtension(const char* extension, CString* typeName, CString* iconSpec) {
  if (!extension) return false;
  CString typeKey, name, icon;
  if (!ReadDefault(extension, &typeKey)) return false;
  if (!ReadDefault(typeKey, &name)) return false;
  // The icon may be registered under the type itself or under its COM class, tried in that order.
  // Finding neither is no failure: iconSpec comes back empty.
  if (!ReadDefault(FormatString("%s\\DefaultIcon", typeKey.GetString()), &icon)) {
    CString classId;
    if (!ReadDefault(FormatString("%s\\CLSID", typeKey.GetString()), &classId) ||
        !ReadDefault(FormatString("CLSID\\%s\\DefaultIcon", classId.GetString()), &icon))
      icon.Empty();
  }
  if (typeName) *typeName = name;
  if (iconSpec) *iconSpec = icon;
  return true;
}

bool GetFileTypeInfo(const char* extension, CString* typeName, CString* iconSpec) {
  if (!extension || !*extension) return false;
  CString key = extension[0] == '.' ? CString(extension) : FormatString(".%s", extension);
  key.MakeUpper();
  return GetFileTypeInfoForExtension(key, typeName, iconSpec);
}

bool GetFileTypeIconForExtension(const char* extension, HICON* icon, CString* typeName) {
  if (typeName) typeName->Empty();
  if (icon) *icon = nullptr;
  CString location;
  // With a null icon the type name is still filled in, though the result is false.
  if (!GetFileTypeInfoForExtension(extension, typeName, &location) || !icon) return false;
  CString path = location;
  int index = 0;
  const int comma = location.Find(',');
  // "app.dll,2" splits into the path and index 2; without a comma the first icon is taken.
  if (comma >= 0) {
    path = location.Left(comma);
    index = std::atoi(location.Mid(comma + 1));
  }
  HICON extracted = ExtractIconA(AfxGetInstanceHandle(), path, static_cast<UINT>(index));
  // ExtractIconA returns 1, not a handle, for a file that is no executable, DLL or icon file.
  if (!extracted || extracted == reinterpret_cast<HICON>(1)) return false;
  *icon = extracted;
  return true;
}

bool GetFileTypeIcon(const char* fileName, HICON* icon, CString* typeName) {
  const CString name(fileName);
  const int dot = name.ReverseFind('.');
  const CString extension = dot >= 0 ? name.Mid(dot) : CString();
  return GetFileTypeIconForExtension(extension, icon, typeName);
}
