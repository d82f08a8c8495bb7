/*
 * Shows a filter's parameters in the dialog that suits its kind and writes them back when the user
 * accepts. RunFilterOptionsDialog picks the dialog from the kind's description and hands it the
 * filter before running it. The shared base class sets up the buttons and the prompt, then calls
 * the derived ShowFilter, which adopts its own controls and fills them. On OK the derived class
 * reads the entries, stores the values in the filter and closes through the base class. A refused
 * entry leaves both the filter and the open dialog as they are.
 */
#include "filters/FilterOptionDialogs.h"

#include <commctrl.h>

#include <array>

#include "controls/ControlStyling.h"
#include "filters/FilterBaseObject.h"
#include "resources/ControlResources.h"
#include "resources/FilterResources.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kButtonIconAreaColor = 0xC0C0C0;

// The control ids of one column, kept together so that a column can be filled, shown or hidden as
// a unit.
struct LevelColumnIds {
  int label, edit, spin, hint;
};
// Indexed by a parameter's column minus one, as columns count from 1.
constexpr LevelColumnIds kColumns[3] = {
    {IDC_LEVEL1_LABEL, IDC_LEVEL1_EDIT, IDC_LEVEL1_SPIN, IDC_LEVEL1_HINT},
    {IDC_LEVEL2_LABEL, IDC_LEVEL2_EDIT, IDC_LEVEL2_SPIN, IDC_LEVEL2_HINT},
    {IDC_LEVEL3_LABEL, IDC_LEVEL3_EDIT, IDC_LEVEL3_SPIN, IDC_LEVEL3_HINT},
};

constexpr int kMaskSizes = 7;  // item n is the mask size 2n + 3

// The trim colours by combo item.
constexpr uint32_t kTrimColors[] = {255, 0, 128};
// Runs parallel to kTrimColors: the combo item is the index into both, so a change of order has to
// be made in both.
constexpr const char* kTrimColorNames[] = {"White", "Black", "Gray (50%)"};

void ShowControls(CWnd* dialog, std::initializer_list<int> ids, bool show) {
  for (int id : ids) ::ShowWindow(dialog->GetDlgItem(id), show ? SW_SHOW : SW_HIDE);
}

// The message packs both limits into one value with the upper limit in the low word, hence highest
// first. Each has 16 bits, so limits have to lie within -32768 to 32767.
void SetSpinRange(CWnd* dialog, int spinId, int lowest, int highest) {
  ::SendMessageA(dialog->GetDlgItem(spinId), UDM_SETRANGE, 0, MAKELPARAM(highest, lowest));
}

}  // namespace

CFilterOptionsDlg::CFilterOptionsDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CFilterOptionsDlg::OnInitDialog() {
  // Comes first because the controls adopted below have to exist as windows.
  CDialog::OnInitDialog();
  m_okButton.SubclassDlgItem(IDOK, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_prompt.SubclassDlgItem(IDC_FILTER_PROMPT, this);
  // Done before any text is set here or in ShowFilter, since those texts are put in already
  // translated.
  TranslateWindowTree(this);

  StyleHelpButton(&m_okButton, IDB_BUTTON_OK, kButtonIconAreaColor, Translate("Accepts the changes."));
  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kButtonIconAreaColor, Translate("Discards the changes."));
  StyleCaptionStatic(&m_prompt, TRUE, TRUE);

  CString name;
  if (m_filter) m_filter->Describe(&name, nullptr);
  m_prompt.SetText(FormatTranslated("Please enter the parameters for the %s filter.", name.GetString()));

  // The test for a filter comes first, so ShowFilter may use m_filter unchecked. Ending the dialog
  // during its initialisation closes it before it appears, and DoModal then returns IDCANCEL.
  if (!m_filter || !ShowFilter()) EndDialog(IDCANCEL);
  return TRUE;
}

// Either pointer may be null, for a row that has no hint.
void CFilterOptionsDlg::StyleLabels(CKCTRLPColorStatic* label, CKCTRLPColorStatic* hint) {
  if (label) StyleHeadingStatic(label, FALSE, TRUE);
  if (hint) StyleLabelStatic(hint, FALSE, FALSE);
}

void CFilterOptionsDlg::RefuseEntry(const char* message) {
  // The message goes in as an argument, not as the format, so a percent sign in it is shown as it
  // is.
  MessageBoxWarning(Translate("Invalid Level Specified"), "%s", Translate(message).GetString());
}

// The last argument accepts a minus sign; the cast turns the unsigned result back, so 4294967291
// becomes -5. A number too large for an int also reads as 0.
int CFilterOptionsDlg::ReadSignedEntry(int editId) const {
  // No number at all reads as 0, which the ranges then judge.
  return static_cast<int>(GetDlgItemInt(editId, nullptr, TRUE));
}

// ---- Levels ----

CFilterOptions_LevelsDlg::CFilterOptions_LevelsDlg(CWnd* parent)
    : CFilterOptionsDlg(IDD_FILTER_OPTIONS_LEVELS, parent) {}

// Hides all three columns and then shows those the kind uses, so a kind with fewer parameters
// leaves no empty fields.
bool CFilterOptions_LevelsDlg::ShowFilter() {
  for (int c = 0; c < 3; ++c) {
    m_labels[c].SubclassDlgItem(kColumns[c].label, this);
    m_hints[c].SubclassDlgItem(kColumns[c].hint, this);
    StyleLabels(&m_labels[c], &m_hints[c]);
    const LevelColumnIds& ids = kColumns[c];
    ShowControls(this, {ids.label, ids.edit, ids.spin, ids.hint}, false);
  }
  const FilterKindInfo& info = m_filter->GetKindInfo();
  if (info.dialog != FilterOptionsDialog::Levels) return false;
  const FilterValues values = m_filter->GetParameters();
  for (int i = 0; i < info.parameterCount; ++i) {
    const FilterParameterInfo& parameter = info.parameters[static_cast<size_t>(i)];
    // The position in the parameter list and the column on screen are separate: the values follow
    // i, the controls follow c.
    const int c = parameter.column - 1;
    const LevelColumnIds& ids = kColumns[c];
    ShowControls(this, {ids.label, ids.edit, ids.spin, ids.hint}, true);
    m_labels[c].SetText(Translate(parameter.label));
    m_hints[c].SetText(Translate(parameter.hint));
    SetSpinRange(this, ids.spin, parameter.spinLowest, parameter.spinHighest);
    // The entry is in dialog units, so a factor of 1.5 with 100 units per value appears as 150.
    // TRUE makes a negative entry appear with its minus sign.
    SetDlgItemInt(ids.edit, static_cast<UINT>(ParameterToEntry(parameter, values[static_cast<size_t>(i)])), TRUE);
  }
  return true;
}

// Reads every entry before checking, because the order check compares them with each other.
// Entries are kept in parameter order, whichever column they come from, and unused places stay 0.
void CFilterOptions_LevelsDlg::OnOK() {
  const FilterKindInfo& info = m_filter->GetKindInfo();
  std::array<int, 3> entries{};
  for (int i = 0; i < info.parameterCount; ++i)
    entries[static_cast<size_t>(i)] = ReadSignedEntry(kColumns[info.parameters[static_cast<size_t>(i)].column - 1].edit);
  if (const char* message = CheckLevelEntries(info, entries)) {
    RefuseEntry(message);
    // Leaving without the base class's OnOK is what keeps the dialog open for a correction.
    return;
  }
  FilterValues values{};
  for (int i = 0; i < info.parameterCount; ++i)
    values[static_cast<size_t>(i)] = EntryToParameter(info.parameters[static_cast<size_t>(i)], entries[static_cast<size_t>(i)]);
  // Reached only with all entries accepted, so the filter never receives a part of them.
  m_filter->SetParameters(values);
  CFilterOptionsDlg::OnOK();
}

// ---- Mask ----

CFilterOptions_MaskDlg::CFilterOptions_MaskDlg(CWnd* parent) : CFilterOptionsDlg(IDD_FILTER_OPTIONS_MASK, parent) {}

// The combo item number stands for the mask size, so the items have to stay in the order they are
// added; a sorted combo box would put "11 x 11" before "3 x 3".
bool CFilterOptions_MaskDlg::ShowFilter() {
  m_sizeLabel.SubclassDlgItem(IDC_MASK_SIZE_LABEL, this);
  m_levelLabel.SubclassDlgItem(IDC_MASK_LEVEL_LABEL, this);
  m_levelHint.SubclassDlgItem(IDC_MASK_LEVEL_HINT, this);
  StyleLabels(&m_sizeLabel, nullptr);
  StyleLabels(&m_levelLabel, &m_levelHint);
  const HWND combo = GetDlgItem(IDC_MASK_SIZE_COMBO);
  for (int item = 0; item < kMaskSizes; ++item) {
    const int size = 2 * item + 3;
    ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatTranslated("%d x %d", size, size).GetString()));
  }

  const FilterKindInfo& info = m_filter->GetKindInfo();
  if (info.dialog != FilterOptionsDialog::Mask) return false;
  const FilterValues values = m_filter->GetParameters();
  const uint32_t size = static_cast<uint32_t>(values[0]);
  // Size 7 selects item (7 - 3) / 2 = 2. An even size or one outside 3 to 15 selects item 0, and
  // pressing OK then stores 3.
  const int item = size >= 3 && size <= 15 && size % 2 == 1 ? static_cast<int>(size - 3) / 2 : 0;
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);

  // A kind whose only parameter is the mask size has no level, so that row is hidden and OnOK does
  // not read it.
  const bool hasLevel = info.parameterCount > 1;
  ShowControls(this, {IDC_MASK_LEVEL_LABEL, IDC_MASK_LEVEL_EDIT, IDC_MASK_LEVEL_SPIN, IDC_MASK_LEVEL_HINT}, hasLevel);
  if (hasLevel) {
    const FilterParameterInfo& level = info.parameters[1];
    m_levelHint.SetText(Translate(level.hint));
    SetSpinRange(this, IDC_MASK_LEVEL_SPIN, level.spinLowest, level.spinHighest);
    SetDlgItemInt(IDC_MASK_LEVEL_EDIT, static_cast<UINT>(ParameterToEntry(level, values[1])), TRUE);
  }
  return true;
}

void CFilterOptions_MaskDlg::OnOK() {
  const FilterKindInfo& info = m_filter->GetKindInfo();
  const int item = static_cast<int>(::SendMessageA(GetDlgItem(IDC_MASK_SIZE_COMBO), CB_GETCURSEL, 0, 0));
  FilterValues values{};
  // Without a selection the combo returns -1, which gives the smallest mask, 3.
  values[0] = item >= 0 && item < kMaskSizes ? 2 * item + 3 : 3;
  if (info.parameterCount > 1) {
    const int level = ReadSignedEntry(IDC_MASK_LEVEL_EDIT);
    // Checked before anything is stored, so a refused level also holds back the new mask size.
    if (const char* message = CheckParameterEntry(info.parameters[1], level)) {
      RefuseEntry(message);
      return;
    }
    values[1] = EntryToParameter(info.parameters[1], level);
  }
  m_filter->SetParameters(values);
  CFilterOptionsDlg::OnOK();
}

// ---- Trim colour ----

CFilterOptions_TrimDlg::CFilterOptions_TrimDlg(CWnd* parent) : CFilterOptionsDlg(IDD_FILTER_OPTIONS_TRIM, parent) {}

// Relies on the parameter order: the colour is value 0 and the tolerance value 1, here and in
// OnOK.
bool CFilterOptions_TrimDlg::ShowFilter() {
  m_colorLabel.SubclassDlgItem(IDC_TRIM_COLOR_LABEL, this);
  m_toleranceLabel.SubclassDlgItem(IDC_TRIM_TOLERANCE_LABEL, this);
  StyleLabels(&m_colorLabel, nullptr);
  StyleLabels(&m_toleranceLabel, nullptr);
  const HWND combo = GetDlgItem(IDC_TRIM_COLOR_COMBO);
  for (const char* name : kTrimColorNames)
    ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(name).GetString()));

  const FilterKindInfo& info = m_filter->GetKindInfo();
  if (info.dialog != FilterOptionsDialog::Trim) return false;
  const FilterValues values = m_filter->GetParameters();
  // Stays at white when the stored colour is none of the three. Comparing doubles for equality
  // works here because they hold these small whole numbers exactly.
  int item = 0;
  for (int i = 0; i < 3; ++i)
    if (values[0] == kTrimColors[i]) item = i;
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  const FilterParameterInfo& tolerance = info.parameters[1];
  SetSpinRange(this, IDC_TRIM_TOLERANCE_SPIN, tolerance.spinLowest, tolerance.spinHighest);
  // Shown and read back as a plain unsigned number, without the unit conversion the other dialogs
  // use.
  SetDlgItemInt(IDC_TRIM_TOLERANCE_EDIT, static_cast<UINT>(values[1]), FALSE);
  return true;
}

// Has no refusal: every selection and every tolerance leads to values that are stored.
void CFilterOptions_TrimDlg::OnOK() {
  const FilterKindInfo& info = m_filter->GetKindInfo();
  const int item = static_cast<int>(::SendMessageA(GetDlgItem(IDC_TRIM_COLOR_COMBO), CB_GETCURSEL, 0, 0));
  FilterValues values{};
  // Items 1 and 2 give 0 and 128; item 0 and a missing selection both give 255.
  values[0] = item == 1 || item == 2 ? kTrimColors[item] : 255;
  // A larger tolerance typed by hand is taken as the largest, without a word.
  const UINT tolerance = GetDlgItemInt(IDC_TRIM_TOLERANCE_EDIT, nullptr, FALSE);
  const UINT highest = static_cast<UINT>(info.parameters[1].highest);
  // With a highest value of 100, an entry of 250 is stored as 100. A field without a number reads
  // as 0.
  values[1] = tolerance > highest ? highest : tolerance;
  m_filter->SetParameters(values);
  CFilterOptionsDlg::OnOK();
}

// The filter is changed in place, so the result only tells whether the user accepted. m_filter has
// to be set before DoModal, because the initialisation that reads it runs inside that call.
INT_PTR RunFilterOptionsDialog(CFilterBaseObject* filter, CWnd* parent) {
  if (!filter) return IDCANCEL;
  switch (filter->GetKindInfo().dialog) {
    case FilterOptionsDialog::Levels: {
      CFilterOptions_LevelsDlg dialog(parent);
      dialog.m_filter = filter;
      return dialog.DoModal();
    }
    case FilterOptionsDialog::Mask: {
      CFilterOptions_MaskDlg dialog(parent);
      dialog.m_filter = filter;
      return dialog.DoModal();
    }
    case FilterOptionsDialog::Trim: {
      CFilterOptions_TrimDlg dialog(parent);
      dialog.m_filter = filter;
      return dialog.DoModal();
    }
    // Nothing to ask counts as accepted, so a caller can go on as after OK.
    case FilterOptionsDialog::None: break;
  }
  return IDOK;
}
