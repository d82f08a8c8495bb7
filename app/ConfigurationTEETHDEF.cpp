#include "app/ConfigurationTEETHDEF.h"

#include "support/InitOrder.h"

#include <cstring>

#include "app/AppSettings.h"
#include "support/ScopedLock.h"
#include "support/WorkstationIdentity.h"

CConfigurationTEETHDEF TeethConfiguration SEVRIN_INIT_ORDER(kInitOrderToothConfiguration);

CString CConfigurationTEETHDEF::GetFileName() const {
  return FormatString("%s\\%s", GetHostProgramFolder().GetString(), "ConfigurationTEETHDEF.DAT");
}

bool CConfigurationTEETHDEF::Read(CKSPBufferedFile& file) {
  CKSPScopedLock guard(&SettingsLock());
  TeethSet set;
  if (file.ReadBytes(&set, sizeof set) != static_cast<int>(sizeof set)) set = TheAppSettings.legacyTeethSet;
  // Padding is not part of the selection: never let stray bytes count as a change.
  set.permanentPadding = set.deciduousPadding = 0;
  m_teethSet = set;
  uint32_t shown = 0;
  m_permanentShown = file.ReadDWord(&shown) ? shown : TheAppSettings.permanentShown;
  m_savedTeethSet = m_teethSet;
  m_savedPermanentShown = m_permanentShown;
  return true;
}

bool CConfigurationTEETHDEF::Write(CKSPBufferedFile& file) {
  // The saved values follow only once the whole file is in place.
  TeethSet set = m_teethSet;
  set.permanentPadding = set.deciduousPadding = 0;
  return file.WriteBytes(&set, sizeof set) == static_cast<int>(sizeof set) &&
         file.WriteDWord(static_cast<uint32_t>(m_permanentShown));
}

bool CConfigurationTEETHDEF::SaveIfChanged() {
  CKSPScopedLock guard(&SettingsLock());
  bool changed = std::memcmp(&m_teethSet, &m_savedTeethSet, sizeof(TeethSet)) != 0 ||
                 m_permanentShown != m_savedPermanentShown;
  if (!changed) return true;
  if (!Save()) return false;  // tried again at the next call
  m_savedTeethSet = m_teethSet;
  m_savedPermanentShown = m_permanentShown;
  return true;
}
