/*
 * Keeps the settings record in step with a binary file through one table of member pointers and
 * defaults. SetDefaults, ReadFields and WriteFields each walk that table, so they cannot disagree
 * about the order of the fields. Load and Save wrap them with the settings lock and need
 * storageFolder and storageName set beforehand. The remaining functions build paths below the
 * module's own folder and use neither the record nor the lock.
 */
#include "app/AppSettings.h"

#include "support/InitOrder.h"

#include <iterator>
#include <variant>

#include "support/KSPPaths.h"
#include "support/KSPSafeSave.h"
#include "support/ScopedLock.h"
#include "support/WorkstationIdentity.h"

// The constructor walks kFileFields during static initialisation; that table is constexpr and
// therefore complete before any constructor runs.
AppSettings TheAppSettings SEVRIN_INIT_ORDER(kInitOrderSettings);

namespace {

constexpr char kSettingsFileSuffix[] = "Sevrin_QVDLL.DAT";

// A fixed-size field: a value read short takes its default, and reading
// goes on, since the next field starts at a known place.
template <class T>
struct ValueField {
  // A pointer to member, not an address, so the table serves whichever AppSettings object is
  // walking it.
  T AppSettings::*member;
  T fallback;
};

// A counted list: once it fails the reader is somewhere inside it and
// nothing after it can be found.
struct RecentProgressionsField {};
// Both list types are empty tags: std::visit picks the handler by type, and the handler names the
// member itself.
struct ModalitiesField {};

using SettingsField = std::variant<ValueField<RECT>, ValueField<TeethSet>, ValueField<UINT>, ValueField<int>,
                                   RecentProgressionsField, ModalitiesField>;

// The fields of the settings file in file order, with their defaults: the
// one list that the defaults, the read and the write all walk.
constexpr SettingsField kFileFields[] = {
    ValueField<RECT>{&AppSettings::reservedRect1, {}},
    ValueField<RECT>{&AppSettings::selectTeethDlgRect, {}},
    ValueField<RECT>{&AppSettings::reservedRect2, {}},
    ValueField<RECT>{&AppSettings::preferencesDlgRect, {}},
    ValueField<RECT>{&AppSettings::scannerWindowRect, {}},
    ValueField<TeethSet>{&AppSettings::legacyTeethSet, TeethSet()},
    ValueField<UINT>{&AppSettings::permanentShown, 1},
    ValueField<UINT>{&AppSettings::applyImageFiltering, 1},
    ValueField<UINT>{&AppSettings::playAudibleIndicators, 1},
    ValueField<RECT>{&AppSettings::filtersDlgRect, {}},
    ValueField<int>{&AppSettings::ioCaptureMotif, -1},
    ValueField<RECT>{&AppSettings::selectProgressionDlgRect, {}},
    RecentProgressionsField{},
    ValueField<RECT>{&AppSettings::progressionCaptureDlgRect, {}},
    ValueField<UINT>{&AppSettings::captureDepth, 0},
    ModalitiesField{},
    ValueField<UINT>{&AppSettings::filtersDialogOption, 1},
    ValueField<RECT>{&AppSettings::reservedRect3, {}},
    ValueField<UINT>{&AppSettings::deviceShared, 1},
    ValueField<UINT>{&AppSettings::startInterfaceAtStartup, 1},
    ValueField<UINT>{&AppSettings::showLayouts, 1},
    ValueField<UINT>{&AppSettings::combinedSelectionDialog, 1},
    ValueField<UINT>{&AppSettings::showPreview, 0},
    ValueField<UINT>{&AppSettings::previewSeconds, 4},
    ValueField<UINT>{&AppSettings::saveAsYouGo, 0},
};
// A field is known only by its position in the file. The count catches an added or dropped entry
// but not a swapped pair. A new field belongs at the end, where an older file simply reads short
// and yields the default.
static_assert(std::size(kFileFields) == 25);

// Joins several lambdas into one visitor. For a tag type the lambda naming that type wins over the
// generic one, since a non-template is preferred when both match equally.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

// The padding of the tooth set is written as 0 and ignored when read.
TeethSet WithoutPadding(TeethSet set) {
  // The argument is a copy, so clearing it leaves the caller's set as it was.
  set.permanentPadding = set.deciduousPadding = 0;
  return set;
}

bool ReadValue(CKSPBufferedFile& file, RECT* value) { return file.ReadRect(value) != FALSE; }
// The overload is picked by the member's type. Reading into a local first means that a failed read
// leaves the target untouched.
bool ReadValue(CKSPBufferedFile& file, UINT* value) {
  uint32_t v = 0;
  if (!file.ReadDWord(&v)) return false;
  *value = v;
  return true;
}
bool ReadValue(CKSPBufferedFile& file, int* value) {
  int32_t v = 0;
  if (!file.ReadDWord(&v)) return false;
  *value = v;
  return true;
}
// The file holds the raw bytes of the structure, so a change to the layout of TeethSet would shift
// each field stored after it.
bool ReadValue(CKSPBufferedFile& file, TeethSet* value) {
  TeethSet read;
  // A partial read counts as failure even though some bytes were consumed.
  if (file.ReadBytes(&read, sizeof read) != static_cast<int>(sizeof read)) return false;
  *value = WithoutPadding(read);
  return true;
}

bool WriteValue(CKSPBufferedFile& file, const RECT& value) { return file.WriteRect(value) != FALSE; }
bool WriteValue(CKSPBufferedFile& file, UINT value) { return file.WriteDWord(static_cast<uint32_t>(value)) != FALSE; }
bool WriteValue(CKSPBufferedFile& file, int value) { return file.WriteDWord(static_cast<int32_t>(value)) != FALSE; }
bool WriteValue(CKSPBufferedFile& file, const TeethSet& value) {
  const TeethSet written = WithoutPadding(value);
  return file.WriteBytes(&written, sizeof written) == static_cast<int>(sizeof written);
}

}  // namespace

CCriticalSection& SettingsLock() {
  // Built on first use, so the lock also works for code that runs before this file's globals are
  // constructed.
  static CCriticalSection lock;
  return lock;
}

AppSettings::AppSettings() { SetDefaults(); }

// Members outside the table, such as storageFolder and mainWindow, keep their values, which lets
// Load reset the rest without losing the path it reads from.
void AppSettings::SetDefaults() {
  for (const SettingsField& field : kFileFields) {
    std::visit(Overloaded{[this](const auto& value) { this->*value.member = value.fallback; },
                          [this](RecentProgressionsField) { progressionMRU.RemoveAll(); },
                          [this](ModalitiesField) { ResetModalities(); }},
               field);
  }
}

void AppSettings::ResetModalities() {
  modalities.RemoveAll();
  modalities.SetModalityEnabled("IO", 1);
  modalities.SetModalityEnabled("CR", 1);
}

// An empty folder would give a path starting with a backslash, so Load and Save test storageFolder
// before calling this.
CString AppSettings::GetFileName() const {
  return FormatString("%s\\%s_%s", storageFolder.GetString(), storageName.GetString(), kSettingsFileSuffix);
}

void AppSettings::Load() {
  CKSPScopedLock guard(&SettingsLock());
  CKSPBufferedFile file(kDefaultFileBufferSize);
  // No storage folder yet: there is no file of ours to read.
  if (!storageFolder.IsEmpty() && file.OpenRead(GetFileName(), kShareDenyNone)) {
    // The result is not needed: fields that could not be reached already hold their defaults.
    ReadFields(file);
    file.Close();
  }
  // Runs whether or not a file was read; a CR entry already in the list keeps its state.
  if (!modalities.HasModality("CR")) modalities.SetModalityEnabled("CR", 1);
}

// Returns false only when a counted list fails. If the recent progressions break off, the twelve
// fields before them keep what was read, while the progression rectangle and all later fields stay
// at their defaults.
bool AppSettings::ReadFields(CKSPBufferedFile& file) {
  // Everything the file does not hold whole takes its default.
  SetDefaults();
  for (const SettingsField& field : kFileFields) {
    const bool readOn = std::visit(
        Overloaded{[&](const auto& value) {
                     // The default is set again because the failed read was handed the member
                     // itself.
                     if (!ReadValue(file, &(this->*value.member))) this->*value.member = value.fallback;
                     return true;
                   },
                   [&](RecentProgressionsField) {
                     if (progressionMRU.ReadFrom(&file)) return true;
                     // Drops entries that were read before the failure, so half a list is never
                     // kept.
                     progressionMRU.RemoveAll();
                     return false;
                   },
                   [&](ModalitiesField) {
                     if (modalities.Read(&file)) return true;
                     ResetModalities();
                     return false;
                   }},
        field);
    if (!readOn) return false;
  }
  return true;
}

bool AppSettings::Save() {
  // Held until the file is written, so that fields changed under the same lock cannot end up half
  // old and half new in it.
  CKSPScopedLock guard(&SettingsLock());
  // Without a storage folder the file would land at the root of the drive.
  if (storageFolder.IsEmpty()) return false;
  return SaveThroughTemporaryFile(GetFileName(), [this](CKSPBufferedFile& file) { return WriteFields(file); });
}

bool AppSettings::WriteFields(CKSPBufferedFile& file) const {
  for (const SettingsField& field : kFileFields) {
    const bool written =
        std::visit(Overloaded{[&](const auto& value) { return WriteValue(file, this->*value.member); },
                              [&](RecentProgressionsField) { return progressionMRU.WriteTo(&file); },
                              [&](ModalitiesField) { return modalities.Write(&file) != 0; }},
                   field);
    // Stops at once, since a skipped field would move the later ones out of place.
    if (!written) return false;
  }
  return true;
}

CString GetTeethDefinitionFilePath() { return FormatString("%s\\Bin\\KSP_TeethDefinition.TDF", GetModuleFolder().GetString()); }

CString GetBodyChartDefinitionFilePath() {
  return FormatString("%s\\Bin\\KSP_BodyChartDefinition.TDF", GetModuleFolder().GetString());
}

CString GetBinFolderPath() { return FormatString("%s\\Bin", GetModuleFolder().GetString()); }

CString GetFilterListFilePath() {
  CString folder = FormatString("%s\\Filters", GetModuleFolder().GetString());
  if (!FolderExists(folder)) CreateFolderTree(folder);
  // The workstation name keeps the lists of computers that share one module folder apart.
  return FormatString("%s\\%s_FILTER_%s", folder.GetString(), GetWorkstationName().GetString(), kSettingsFileSuffix);
}
