/*
 * Edits an ordered list of shots, shown both as a list and as markers on a tooth chart. List and
 * chart both work from m_shots: a command that changes it then calls RefreshShots, which rebuilds
 * the list, repaints the chart and sets the buttons again. The chart reports clicks and marked
 * teeth back through a private window message. The caller's shots are edited as a copy and
 * replaced only on OK.
 */
#include "app/MultiShotDefinitionDlg.h"

#include <commctrl.h>

#include <cstring>

#include "app/AppSettings.h"
#include "app/CaptureParameters.h"
#include "app/DialogPlaceholders.h"
#include "app/ShotDlg.h"
#include "resources/MultiShotResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/ListHelpers.h"
#include "support/LoadImageListBitmap.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr int kMargin = 5;
// Marks the explanatory row shown when there are no shots; as an unsigned value it is larger than
// any shot index.
constexpr DWORD_PTR kPlaceholderData = static_cast<DWORD_PTR>(-1);
constexpr COLORREF kCaptionColor = 0xFF0000;
constexpr COLORREF kHelpColor = 0x800000;
constexpr COLORREF kIconAreaColor = 0xC0C0C0;

const char* OrientationText(std::uint32_t orientation) {
  switch (orientation) {
    case SensorOrientationDefault: return "Default to orientation map";
    case SensorOrientationUp: return "Up";
    case SensorOrientationDown: return "Down";
    case SensorOrientationLeft: return "Left";
    case SensorOrientationRight: return "Right";
    default: return "Unknown";
  }
}

// Takes edges, not a size, so the layout can be written in coordinates: right and bottom are
// exclusive.
void PlaceChild(CWnd& child, int left, int top, int right, int bottom) {
  child.SetWindowPos(nullptr, left, top, right - left, bottom - top, SWP_NOZORDER);
}

}  // namespace

INT_PTR RunMultiShotDefinitionDialog(CKSPToothProgression* shots) {
  if (!shots) return IDCANCEL;
  CMultiShotDefinitionDlg dialog;
  dialog.m_shots = *shots;
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) *shots = dialog.m_shots;
  return result;
}

CMultiShotDefinitionDlg::CMultiShotDefinitionDlg(CWnd* parent) : CDialog(IDD_MULTI_SHOT_DEFINITION, parent) {
  // The chart is given this set's address in OnInitDialog, so it must start out zeroed rather than
  // hold arbitrary bytes.
  std::memset(&m_chartTeeth, 0, sizeof m_chartTeeth);
  CKSPScopedLock lock(&SettingsLock());
  // A private copy, made under the lock, so the chart can use it later without locking the
  // settings.
  m_teethDefinitions = TheTeethDefinitionSet;
}

CMultiShotDefinitionDlg::~CMultiShotDefinitionDlg() {
  if (m_hWnd) DestroyWindow();
}

BOOL CMultiShotDefinitionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_optionsButton.SubclassDlgItem(IDC_SHOT_CHART_OPTIONS, this);
  m_okButton.SubclassDlgItem(IDOK, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_shotList.SubclassDlgItem(IDC_SHOT_LIST, this);
  CreateInPlaceOf(this, IDC_SHOT_BUTTON_LIST, m_buttonList, [&](const CRect& rect) {
    return m_buttonList.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_SHOT_BUTTON_LIST);
  });
  CreateInPlaceOf(this, IDC_SHOT_CHART, m_chart, [&](const CRect& rect) {
    return m_chart.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_SHOT_CHART);
  });
  // Runs after the controls exist so that it reaches them; texts added later, such as the columns
  // and buttons, are translated one by one.
  TranslateWindowTree(this);
  // The opening size, read before the window is maximised; OnSizing uses it as the minimum.
  GetWindowRect(&m_initialRect);

  StyleShotDialogButtons(&m_okButton, &m_cancelButton, &m_optionsButton);
  AddButtonListEntries();

  m_chart.m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(static_cast<UINT>(-1), 0x7FFFFFFF));
  m_chart.Invalidate(TRUE);
  // The chart is handed addresses of this dialog's members; later code changes m_shots and only
  // invalidates the chart, without passing it again.
  m_chart.SetTeethDefinitionSet(&m_teethDefinitions);
  m_chart.SetProgression(&m_shots);
  m_chart.SetTeethSet(&m_chartTeeth, true);
  m_chart.SetChartType(GetPatientTeethSpecies());
  m_chart.m_permanentShown = 1;
  m_chart.SetMarkerHighlight(true);
  m_chart.m_owner = this;
  // Each pair names the message and the wParam with which the chart reports to m_owner; WindowProc
  // switches on the wParam.
  m_chart.m_leftButtonDownNotify = {kShotChartMessage, kShotChartMarkerPicked};
  m_chart.m_doubleClickedNotify = {kShotChartMessage, kShotChartEditRequest};
  m_chart.m_markingFinishedNotify = {kShotChartMessage, kShotChartTeethMarked};
  m_chart.SetToothSelectionMode(true);

  InsertColumns();
  if (LoadImageListBitmap(&m_smallIcons, IDB_SHOT_LIST_ICONS, 16, 5, CLR_NONE))
    m_shotList.SetImageList(&m_smallIcons, LVSIL_SMALL);
  EnableListFullRowSelect(&m_shotList);

  // Comes after the columns, icons and button entries, since it fills the list and sets the state
  // of the buttons.
  RefreshShots(false, 0);
  ShowWindow(SW_MAXIMIZE);
  Layout();
  MakeWindowTopMost(this);
  return TRUE;
}

LRESULT CMultiShotDefinitionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShotChartMessage) {
    switch (wParam) {
      case kShotChartMarkerPicked: SelectShotOfMarker(lParam); break;
      case kShotChartEditRequest: EditSelectedShot(); break;
      case kShotChartTeethMarked: AddShotForMarkedTeeth(); break;
      default: break;
    }
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CMultiShotDefinitionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_ADD_SHOT: AddShot(); return TRUE;
    case IDC_EDIT_SHOT: EditSelectedShot(); return TRUE;
    case IDC_DELETE_SHOT: DeleteSelectedShot(); return TRUE;
    case IDC_MOVE_SHOT_UP: MoveSelectedShot(true); return TRUE;
    case IDC_MOVE_SHOT_DOWN: MoveSelectedShot(false); return TRUE;
    case IDC_SHOT_CHART_OPTIONS:
      // This ID belongs to a button control, whose other notifications must go to the base class;
      // the other commands act on their ID alone.
      if (HIWORD(wParam) != BN_CLICKED) break;
      ShowToothChartOptions();
      return TRUE;
    default: break;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CMultiShotDefinitionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_SHOT_LIST) {
    if (header->code == NM_CLICK) {
      UpdateButtonsAndHighlight();
      return TRUE;
    }
    if (header->code == NM_DBLCLK) {
      EditSelectedShot();
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CMultiShotDefinitionDlg::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

void CMultiShotDefinitionDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout();
}

void CMultiShotDefinitionDlg::OnSizing(UINT edge, RECT* rect) { KeepMinimumWindowSize(edge, rect, m_initialRect); }

void CMultiShotDefinitionDlg::OnOK() {
  if (m_shots.m_entries.GetSize() > 0) {
    EndDialog(IDOK);
    return;
  }
  MessageBoxWarning(Translate("Invalid Specification"), "%s",
                    Translate("You must have at least one shot specified for this MultiShotDefinition.").GetString());
}

void CMultiShotDefinitionDlg::AddButtonListEntries() {
  struct Entry {
    UINT command;
    UINT bitmap;
    const char* caption;
    const char* help;
    BOOL enabled;
  };
  const auto add = [&](const Entry& entry) {
    m_buttonList.AddEntryById(entry.command, entry.bitmap, Translate(entry.caption), Translate(entry.help), 0,
                              entry.enabled, kCaptionColor, kHelpColor, nullptr, nullptr, kIconAreaColor);
  };
  add({IDC_ADD_SHOT, IDB_ADD_SHOT, "Add New Shot", "Adds a new shot to the MultiShotDefinition.", TRUE});
  // Entries that act on a selected shot start disabled; UpdateButtonsAndHighlight turns them on.
  add({IDC_EDIT_SHOT, IDB_EDIT_SHOT, "Edit Selected Shot", "Edits the currently selected shot.", FALSE});
  add({IDC_DELETE_SHOT, IDB_DELETE_SHOT, "Delete Selected Shot", "Deletes the currently selected shot.", FALSE});
  m_buttonList.AddSeparator(5, 0);
  add({IDC_MOVE_SHOT_UP, IDB_MOVE_SHOT_UP, "Move Selected Shot Up",
       "Moves the selected shot up in the MultiShotDefinition.", FALSE});
  add({IDC_MOVE_SHOT_DOWN, IDB_MOVE_SHOT_DOWN, "Move Selected Shot Down",
       "Moves the selected shot down in the MultiShotDefinition.", FALSE});
}

void CMultiShotDefinitionDlg::InsertColumns() {
  int column = 0;
  for (const char* heading : {"Shot Number", "Capture Type", "Sensor Orientation"})
    m_shotList.InsertColumn(column++, Translate(heading), LVCFMT_LEFT, -1);
}

// Rebuilds every row from m_shots, so rows and numbers match after an insertion, removal or move.
// Deleting the rows drops the selection: index is selected again only when select is true,
// otherwise nothing is and the shot buttons go off.
void CMultiShotDefinitionDlg::RefreshShots(bool select, int index) {
  m_shotList.DeleteAllItems();
  const int count = m_shots.m_entries.GetSize();
  for (int i = 0; i < count; ++i) {
    const _KSPToothProgressionEntry& shot = m_shots.m_entries[i];
    const int item = m_shotList.InsertItem(i, FormatTranslated("Shot %lu", static_cast<unsigned long>(i) + 1), 0);
    // The row keeps the zero-based index while its text counts from 1: index 0 reads "Shot 1".
    m_shotList.SetItemData(item, static_cast<DWORD_PTR>(i));
    CString description;
    DescribeProgressionEntry(&description, &shot);
    m_shotList.SetItemText(item, 1, description);
    m_shotList.SetItemText(item, 2, Translate(OrientationText(shot.sensorOrientation)));
  }
  if (count == 0) {
    // The row has no icon, and its data makes SelectedShot report no shot even when it is clicked.
    const int item = m_shotList.InsertItem(
        0,
        Translate("There are currently no shots defined in this MultiShotDefinition.  Click on the 'Add New Shot' "
                  "option to add additional shots to this MultiShotDefinition."),
        -1);
    m_shotList.SetItemData(item, kPlaceholderData);
  }
  if (select) SelectListItemByData(&m_shotList, static_cast<DWORD_PTR>(index));
  AutoSizeListColumns(&m_shotList, 30, 16, static_cast<UINT>(-1), 0);
  ShowChartDentition();
  UpdateButtonsAndHighlight();
}

void CMultiShotDefinitionDlg::ShowChartDentition() {
  m_chart.SetChartType(GetPatientTeethSpecies());
  // Each refresh starts from the permanent teeth and turns to the deciduous ones only if the shots
  // hold deciduous teeth alone and the chart is human. With no shots, or with both kinds, the
  // permanent teeth stay.
  m_chart.m_permanentShown = 1;
  m_chart.InvalidateLayout();
  if (!m_shots.HasPermanentTeeth() && m_shots.HasDeciduousTeeth() && m_chart.m_chartType == TeethChartHuman)
    m_chart.ShowDeciduousTeeth(false);
  m_chart.Invalidate(FALSE);
}

int CMultiShotDefinitionDlg::SelectedShot() {
  // The placeholder's value doubles as the answer for no selection, and the range check keeps out
  // data that matches no entry, so a result of 0 or more is a valid index.
  const DWORD_PTR data = GetSelectedListItemData(&m_shotList, kPlaceholderData);
  if (data == kPlaceholderData || data >= static_cast<DWORD_PTR>(m_shots.m_entries.GetSize())) return -1;
  return static_cast<int>(data);
}

void CMultiShotDefinitionDlg::UpdateButtonsAndHighlight() {
  const int selected = SelectedShot();
  const BOOL enable = selected >= 0;
  for (UINT command : {IDC_EDIT_SHOT, IDC_DELETE_SHOT, IDC_MOVE_SHOT_UP, IDC_MOVE_SHOT_DOWN})
    m_buttonList.EnableEntry(command, enable);
  // Cleared first, so that at most one entry is highlighted; the repaint then shows it on the
  // chart.
  m_shots.ClearEntryFlags(EntryFlagHighlighted);
  if (selected >= 0) m_shots.SetEntryFlags(selected, EntryFlagHighlighted, true);
  m_chart.Invalidate(FALSE);
}

void CMultiShotDefinitionDlg::AddShot() {
  // Owned by this dialog, which is topmost: unowned it would open behind it
  // and leave this dialog enabled under it.
  CShotDlg dialog(this);
  // The new shot's index is the current count: with 3 shots it is 3, which the list will show as
  // "Shot 4".
  dialog.m_nShotIndex = static_cast<std::uint32_t>(m_shots.m_entries.GetSize());
  if (dialog.DoModal() != IDOK) return;
  const int index = m_shots.m_entries.Add(dialog.m_shot);
  RefreshShots(true, index);
}

void CMultiShotDefinitionDlg::EditSelectedShot() {
  const int selected = SelectedShot();
  if (selected < 0) return;
  CShotDlg dialog(this);
  dialog.m_shot = m_shots.m_entries[selected];
  dialog.m_nShotIndex = static_cast<std::uint32_t>(selected);
  if (dialog.DoModal() != IDOK) return;
  m_shots.m_entries.SetAt(selected, dialog.m_shot);
  RefreshShots(true, selected);
}

void CMultiShotDefinitionDlg::DeleteSelectedShot() {
  const int selected = SelectedShot();
  if (selected < 0) return;
  CString description;
  DescribeProgressionEntry(&description, &m_shots.m_entries[selected]);
  // Built first and then passed through "%s", so a percent sign in the description is not read as
  // a format.
  const CString question = FormatTranslated("Are you sure that you want to delete shot #%lu: %s",
                                            static_cast<unsigned long>(selected) + 1, description.GetString());
  if (!MessageBoxYesNo(Translate("Delete Shot"), "%s", question.GetString())) return;
  m_shots.m_entries.RemoveAt(selected);
  RefreshShots(false, 0);
}

void CMultiShotDefinitionDlg::MoveSelectedShot(bool up) {
  const int selected = SelectedShot();
  if (selected < 0) return;
  const int moved = up ? m_shots.MoveEntryUp(selected) : m_shots.MoveEntryDown(selected);
  // Selecting the index the move returned keeps the selection on the shot, so it can be moved
  // again at once.
  RefreshShots(true, moved);
}

void CMultiShotDefinitionDlg::SelectShotOfMarker(LPARAM index) {
  // The chart's index equals the row's item data, both being positions in m_shots.
  SelectListItemByData(&m_shotList, static_cast<DWORD_PTR>(index));
  UpdateButtonsAndHighlight();
}

void CMultiShotDefinitionDlg::AddShotForMarkedTeeth() {
  const std::uint64_t marked = m_chart.GetMarkedTeethMask();
  // A press beside the teeth confirms no tooth: a shot of no teeth could
  // never be accepted, so none is made.
  if (marked == 0) return;
  _KSPToothProgressionEntry shot;
  std::memset(&shot, 0, sizeof shot);
  shot.cbSize = sizeof shot;
  shot.captureType = CaptureForGivenTeeth;
  // The set starts as a copy of the chart's, then takes the chart type and the marked teeth. The
  // mask goes to the dentition on show: with 0x3 marked on the permanent chart, permanentMask
  // becomes 0x3.
  shot.teeth = m_chartTeeth;
  shot.teeth.chartType = m_chart.m_chartType;
  shot.sensorOrientation = SensorOrientationDefault;
  if (m_chart.IsPermanentDentition()) shot.teeth.permanentMask = marked;
  else shot.teeth.deciduousMask = marked;
  const int index = m_shots.m_entries.Add(shot);
  RefreshShots(true, index);
}

void CMultiShotDefinitionDlg::ShowToothChartOptions() {
  CRect rect;
  m_optionsButton.GetWindowRect(&rect);
  m_chart.ShowOptionsMenu(rect.right, rect.top, false, true, true, true);
}

void CMultiShotDefinitionDlg::Layout() {
  // Size messages may arrive before the controls exist.
  if (!m_shotList.GetSafeHwnd() || !m_chart.GetSafeHwnd() || !m_buttonList.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CRect cancel = ChildRect(m_cancelButton.m_hWnd);
  const int cancelLeft = client.right - kMargin - cancel.Width();
  const int cancelTop = client.bottom - kMargin - cancel.Height();
  PlaceChild(m_cancelButton, cancelLeft, cancelTop, client.right - kMargin, client.bottom - kMargin);
  const CRect ok = ChildRect(m_okButton.m_hWnd);
  const int okTop = client.bottom - kMargin - ok.Height();
  PlaceChild(m_okButton, cancelLeft - kMargin - ok.Width(), okTop, cancelLeft - kMargin, client.bottom - kMargin);
  const CRect options = ChildRect(m_optionsButton.m_hWnd);
  PlaceChild(m_optionsButton, options.left, client.bottom - kMargin - options.Height(),
             options.left + options.Width(), client.bottom - kMargin);
  const CRect list = ChildRect(m_buttonList.m_hWnd);
  PlaceChild(m_buttonList, list.left, list.top, list.right, client.bottom - kMargin);
  // List and chart share the height above the buttons. With cancelTop at 665, half is 327: the
  // list ends at 331 and the chart begins at 333, 2 pixels below, and runs to 5 above the OK
  // button.
  const int half = (cancelTop - 10) / 2;
  const CRect shots = ChildRect(m_shotList.m_hWnd);
  PlaceChild(m_shotList, shots.left, client.top + kMargin, client.right - kMargin, half + 4);
  const CRect chart = ChildRect(m_chart.m_hWnd);
  PlaceChild(m_chart, chart.left, half + 6, client.right - kMargin, okTop - kMargin);
}
