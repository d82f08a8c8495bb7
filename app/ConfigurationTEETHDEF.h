// How the user likes to see teeth (chart type, numbering systems, the
// dentition last shown), kept in "ConfigurationTEETHDEF.DAT" in the host
// program's folder and shared by every user of that installation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dental/TeethSet.h"
#include "support/KSPSharedFile.h"

// The file: the 40-byte TeethSet and the u32 permanent-teeth-shown word.
constexpr UINT kTeethConfigurationFileSize = 44;

class CConfigurationTEETHDEF : public CKSPSharedFile {
public:
  CConfigurationTEETHDEF() = default;

  // "<host program folder>\ConfigurationTEETHDEF.DAT".
  CString GetFileName() const override;
  // Saves when the current values differ from the saved ones (padding
  // included); true when nothing had to be saved.
  bool SaveIfChanged();

  // As last read from or written to the file.
  TeethSet m_savedTeethSet;
  UINT m_savedPermanentShown = 1;
  // The current values that the dialogs read and change.
  TeethSet m_teethSet;
  UINT m_permanentShown = 1;

protected:
  // Parts that cannot be read come from the settings record; always true.
  bool Read(CKSPBufferedFile& file) override;
  bool Write(CKSPBufferedFile& file) override;
};

extern CConfigurationTEETHDEF TeethConfiguration;
