/*
 * Builds a dialog from a template without items and fills it from m_records, whose entries create
 * and own their child windows. A record added while the window exists gets its windows at once;
 * one added earlier gets them in OnInitDialog. Placement is left to m_positions, which is run
 * again on sizing and before the modal loop. DoModal needs a window that already exists and, after
 * OK, lets the records copy their input to the caller. ShowOnTheFlyPrompt goes through the whole
 * sequence: create, add, register positions, size, centre, set the Tab order, run.
 */
#include "controls/KCTRLPOnTheFlyDialog.h"

#include "controls/KCTRLPBitmapButton.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPEdit.h"
#include "controls/KCTRLPInformationBox.h"
#include "support/NamedWindowClass.h"
#include "support/TextMeasuring.h"
#include "support/WindowPlacement.h"

namespace {

// Anchor sets for m_positions. The two with a relative flag, for rows and for OK, also need the
// neighbouring window in the Add call.
constexpr UINT kInfoBoxAnchors = kAnchorLeft | kAnchorRight | kAnchorTop;  // 0x70000
constexpr UINT kRowAnchors = kAnchorKeepSize | kAnchorBelowRelative;       // 0x11
constexpr UINT kCancelAnchors = kAnchorKeepSize | kAnchorRight | kAnchorBottom;        // 0xA0001
constexpr UINT kOkAnchors = kAnchorKeepSize | kAnchorLeftOfRelative | kAnchorBottom;  // 0x80003
constexpr UINT kPromptInfoBoxId = 1001;
constexpr COLORREF kPromptButtonFace = RGB(0xE0, 0xE0, 0xE0);

HFONT DefaultGuiFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

// A DLGTEMPLATE of no items followed by three zero words: no menu, the
// default class, no title.
std::vector<WORD> BuildEmptyTemplate(const RECT& rect, DWORD style, DWORD exStyle) {
  // 18 bytes are 9 words, so the buffer below has 12 and the three zero words follow the header
  // without a gap.
  static_assert(sizeof(DLGTEMPLATE) == 18);
  DLGTEMPLATE header{};
  header.style = style;
  header.dwExtendedStyle = exStyle;
  header.cdit = 0;
  // The template holds 16-bit coordinates, so the rectangle's values must fit in a short.
  header.x = static_cast<short>(rect.left);
  header.y = static_cast<short>(rect.top);
  header.cx = static_cast<short>(rect.right - rect.left);
  header.cy = static_cast<short>(rect.bottom - rect.top);
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  memcpy(words.data(), &header, sizeof(header));
  return words;
}

// Over the owner's window, or the work area without one.
void CentreOnParent(CWnd* dialog, CWnd* parent) {
  CRect placed;
  dialog->GetWindowRect(&placed);
  CRect around;
  // A parent object without a window counts as no parent.
  if (parent && parent->m_hWnd) parent->GetWindowRect(&around);
  else ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
  // With a parent from 100 to 500 and a dialog 200 wide, x is 100 + (400 - 200) / 2 = 200. A
  // dialog wider than the parent gets a negative offset and sticks out equally on both sides.
  int x = around.left + (around.Width() - placed.Width()) / 2;
  int y = around.top + (around.Height() - placed.Height()) / 2;
  CRect target(x, y, x + placed.Width(), y + placed.Height());
  KeepRectOnMonitor(dialog->m_hWnd, &target, nullptr);
  dialog->SetWindowPos(nullptr, target.left, target.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// ---- records ---------------------------------------------------------------

CKCTRLPOnTheFlyDialogControl_BitmapButton::CKCTRLPOnTheFlyDialogControl_BitmapButton(const RECT& rect, UINT id,
                                                                                     const char* caption,
                                                                                     UINT bitmapId,
                                                                                     COLORREF transparent)
    : CKCTRLPOnTheFlyDialogControlBASE(rect, id),
      m_caption(caption ? caption : ""),
      m_bitmapId(bitmapId),
      m_transparentColor(transparent) {}

// Defined here because the header only declares the button class, and unique_ptr needs the
// complete type to delete it.
CKCTRLPOnTheFlyDialogControl_BitmapButton::~CKCTRLPOnTheFlyDialogControl_BitmapButton() = default;

bool CKCTRLPOnTheFlyDialogControl_BitmapButton::Create(CKCTRLPOnTheFlyDialog* parent) {
  if (m_pButton && m_pButton->m_hWnd) return true;
  // Held locally until everything has succeeded: an early return destroys the button and leaves
  // m_pButton null, which callers test to see whether there is a window.
  auto button = std::make_unique<CKCTRLPBitmapButton>();
  if (!button->Create(m_caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, m_rect, parent, m_id)) return false;
  if (m_bitmapId) button->LoadBitmapById(m_bitmapId, m_transparentColor);
  button->SetFont(DefaultGuiFont());
  m_pButton = std::move(button);
  return true;
}

CKCTRLPOnTheFlyDialogControl_InfoBox::CKCTRLPOnTheFlyDialogControl_InfoBox(const RECT& rect, UINT id,
                                                                           const char* caption,
                                                                           const char* message, UINT bitmapId,
                                                                           const char* bitmapName,
                                                                           COLORREF transparent)
    : CKCTRLPOnTheFlyDialogControlBASE(rect, id),
      m_caption(caption ? caption : ""),
      m_message(message ? message : ""),
      m_bitmapId(bitmapId),
      m_bitmapName(bitmapName ? bitmapName : ""),
      m_transparentColor(transparent) {}

CKCTRLPOnTheFlyDialogControl_InfoBox::~CKCTRLPOnTheFlyDialogControl_InfoBox() = default;

bool CKCTRLPOnTheFlyDialogControl_InfoBox::Create(CKCTRLPOnTheFlyDialog* parent) {
  if (m_pInfoBox && m_pInfoBox->m_hWnd) return true;
  auto box = std::make_unique<CKCTRLPInformationBox>();
  if (!box->Create(WS_CHILD | WS_VISIBLE, m_rect, parent, m_id)) return false;
  box->SetFont(DefaultGuiFont());
  // COLORREF stores blue in the high byte, so the gradient runs between two dark blues.
  box->m_background.SetGradient(0x400000, 0x8E2323, 3);
  box->SetTextColors(0xFFFFFF, 0xE0E0E0, 0xC0C0C0);
  box->SetFontSizes(140, 80);
  // A resource id takes precedence; the name is used only when the id is 0.
  if (m_bitmapId) box->LoadBitmapById(m_bitmapId, m_transparentColor);
  else if (!m_bitmapName.IsEmpty()) box->LoadBitmap(m_bitmapName, m_transparentColor);
  box->SetTexts(m_caption, m_message);
  m_pInfoBox = std::move(box);
  return true;
}

CKCTRLPOnTheFlyDialogControl_EditBox::CKCTRLPOnTheFlyDialogControl_EditBox(const RECT& rect, UINT id,
                                                                           const char* label, const char* cueText,
                                                                           CString* value, bool multiLine,
                                                                           bool password)
    : CKCTRLPOnTheFlyDialogControlBASE(rect, id),
      m_label(label ? label : ""),
      m_cueText(cueText ? cueText : ""),
      m_pValue(value),
      m_multiLine(multiLine ? 1 : 0),
      m_password(password ? 1 : 0) {}

CKCTRLPOnTheFlyDialogControl_EditBox::~CKCTRLPOnTheFlyDialogControl_EditBox() = default;

bool CKCTRLPOnTheFlyDialogControl_EditBox::Create(CKCTRLPOnTheFlyDialog* parent) {
  if (m_pEdit && m_pEdit->m_hWnd) return true;
  // A rectangle from 0 to 310 gives split = 102: the label spans 5 to 101 and the edit 103 to 305.
  const int width = m_rect.right - m_rect.left;
  const int split = static_cast<int>(width * 0.33);
  const CRect editRect(split + 1, m_rect.top, m_rect.right - 5, m_rect.bottom);
  const CRect labelRect(m_rect.left + 5, m_rect.top, split - 1, m_rect.bottom);

  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;  // 0x50010080
  // Password wins over multi-line, since ES_PASSWORD belongs to single-line edits. In the
  // multi-line style ES_WANTRETURN makes Enter insert a line break instead of pressing the default
  // button.
  if (m_password) style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL;  // 0x500100A0
  else if (m_multiLine)
    style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_WANTRETURN | ES_MULTILINE;  // 0x50311004

  auto edit = std::make_unique<CKCTRLPEdit>();
  if (!edit->Create(style, editRect, parent, m_id)) return false;
  // The edge changes the non-client area of an existing window, so the frame has to be
  // recalculated for it to appear.
  edit->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);

  auto label = std::make_unique<CKCTRLPColorStatic>();
  CString labelClass = EnsureNamedWindowClass("CKCTRLPColorStatic", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  // A failure here also destroys the edit made above. Both members are set together at the end, so
  // a non-null m_pEdit implies a non-null m_pLabel; ShowOnTheFlyPrompt relies on this.
  if (!label->Create(labelClass, "", WS_CHILD | WS_VISIBLE, labelRect, parent, kLabelId)) return false;

  edit->SetFont(DefaultGuiFont());
  label->SetFont(DefaultGuiFont());
  label->SetText(m_label);
  label->SetVerticalCenter(TRUE);
  // The caller's string is input as well as output: its present text fills the edit.
  if (m_pValue) edit->SetWindowText(*m_pValue);
  edit->SetCueText(m_cueText);
  m_pEdit = std::move(edit);
  m_pLabel = std::move(label);
  return true;
}

// Without a target or a live edit the caller's string keeps its text. The string must outlive the
// dialog's modal run, as only its address is kept.
void CKCTRLPOnTheFlyDialogControl_EditBox::StoreValue() {
  if (m_pValue && m_pEdit && m_pEdit->m_hWnd) *m_pValue = m_pEdit->GetWindowText();
}

// ---- the dialog ------------------------------------------------------------

CKCTRLPOnTheFlyDialog::CKCTRLPOnTheFlyDialog() = default;

CKCTRLPOnTheFlyDialog::~CKCTRLPOnTheFlyDialog() {
  // Called in a destructor, this resolves to this class's own version. It comes first so that the
  // records and positions still exist for messages sent while the window goes away.
  DestroyWindow();
  m_records.clear();
  m_positions.RemoveAll();
}

// Without a window this is a no-op returning FALSE, so a dialog that was never created can be
// destroyed.
BOOL CKCTRLPOnTheFlyDialog::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return CKCTRLPDialog::DestroyWindow();
}

BOOL CKCTRLPOnTheFlyDialog::CreateOnTheFly(const RECT& rect, const char* title, CWnd* parent) {
  return CreateOnTheFlyWithStyle(rect, title, parent, kDefaultStyle, 0);
}

BOOL CKCTRLPOnTheFlyDialog::CreateOnTheFlyWithStyle(const RECT& rect, const char* title, CWnd* parent,
                                                     DWORD style, DWORD exStyle) {
  // Checked before m_template is rebuilt, because the buffer belongs to the living window.
  if (m_hWnd) return FALSE;
  m_template = BuildEmptyTemplate(rect, style, exStyle);
  BOOL created = CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(m_template.data()), parent);
  // The template carries an empty title, so a real one has to be set afterwards.
  if (created && title && *title) SetWindowText(title);
  return created;
}

CKCTRLPOnTheFlyDialogControlBASE* CKCTRLPOnTheFlyDialog::GetRecord(int index) const {
  if (index < 0 || index >= GetRecordCount()) return nullptr;
  return m_records[static_cast<size_t>(index)].get();
}

// Hands ownership to the list and returns a plain pointer, which stays valid when the vector grows
// because only the unique_ptrs move. A failed Create is not reported: the record stays in the list
// with null window pointers, so callers check those.
template <class Record>
Record* CKCTRLPOnTheFlyDialog::AppendRecord(std::unique_ptr<Record> record) {
  Record* added = record.get();
  m_records.push_back(std::move(record));
  if (m_hWnd) added->Create(this);
  return added;
}

CKCTRLPOnTheFlyDialogControl_BitmapButton* CKCTRLPOnTheFlyDialog::AddBitmapButton(UINT id, const char* caption,
                                                                                  UINT bitmapId,
                                                                                  COLORREF transparent,
                                                                                  const RECT& rect) {
  return AppendRecord(
      std::make_unique<CKCTRLPOnTheFlyDialogControl_BitmapButton>(rect, id, caption, bitmapId, transparent));
}

CKCTRLPOnTheFlyDialogControl_EditBox* CKCTRLPOnTheFlyDialog::AddEditBox(UINT id, const char* label,
                                                                        const char* cueText, const RECT& rect,
                                                                        CString* value, BOOL multiLine,
                                                                        BOOL password) {
  return AppendRecord(std::make_unique<CKCTRLPOnTheFlyDialogControl_EditBox>(rect, id, label, cueText, value,
                                                                              multiLine != FALSE,
                                                                              password != FALSE));
}

CKCTRLPOnTheFlyDialogControl_InfoBox* CKCTRLPOnTheFlyDialog::AddInfoBox(UINT id, const char* caption,
                                                                        const char* message, UINT bitmapId,
                                                                        COLORREF transparent, const RECT& rect) {
  return AppendRecord(std::make_unique<CKCTRLPOnTheFlyDialogControl_InfoBox>(rect, id, caption, message,
                                                                              bitmapId, nullptr, transparent));
}

CKCTRLPOnTheFlyDialogControl_InfoBox* CKCTRLPOnTheFlyDialog::AddTopInfoBox(UINT id, const char* caption,
                                                                           const char* message, UINT bitmapId,
                                                                           COLORREF transparent, int height) {
  // Without a window there is nothing to align with, and no record is added.
  if (!m_hWnd) return nullptr;
  // The width of 10 is only a starting value; the left and right anchors stretch the box when it
  // is repositioned below. The height is kept.
  auto* record = AddInfoBox(id, caption, message, bitmapId, transparent, CRect(0, 0, 10, height));
  // If the box could not be made, the record is still returned, with m_pInfoBox null.
  if (record->m_pInfoBox) {
    m_positions.Add(record->m_pInfoBox.get(), kInfoBoxAnchors, 0, 5, 0, nullptr, 0.0);
    m_positions.RepositionControl(this, record->m_pInfoBox.get(), true, false);
  }
  return record;
}

void CKCTRLPOnTheFlyDialog::RepositionControls() {
  if (m_hWnd) m_positions.RepositionAll(this, true, false);
}

// Runs the loop on the existing window and returns -1 if there is none. The texts are read after
// the loop, so the edit windows must still exist then; any result but IDOK leaves the caller's
// strings alone.
INT_PTR CKCTRLPOnTheFlyDialog::DoModal() {
  if (!m_hWnd) return -1;
  RepositionControls();
  INT_PTR result = RunModal(TRUE);
  if (result == IDOK)
    for (auto& record : m_records) record->StoreValue();
  return result;
}

BOOL CKCTRLPOnTheFlyDialog::OnInitDialog() {
  // The children are made before the base class's handler so that it already finds them. Create
  // returns true for a record whose window exists, so none is made twice.
  for (auto& record : m_records) record->Create(this);
  if (!CKCTRLPDialog::OnInitDialog()) return FALSE;
  RepositionControls();
  return TRUE;
}

void CKCTRLPOnTheFlyDialog::OnOK() {
  // Set before the base call, so the result is already in place when the base class ends the
  // dialog.
  m_result = IDOK;
  CKCTRLPDialog::OnOK();
}

void CKCTRLPOnTheFlyDialog::OnCancel() {
  m_result = IDCANCEL;
  CKCTRLPDialog::OnCancel();
}

void CKCTRLPOnTheFlyDialog::OnSize(UINT type, int cx, int cy) {
  CKCTRLPDialog::OnSize(type, cx, cy);
  // Anchors to the right and bottom depend on the client size, so every size change needs a new
  // pass.
  RepositionControls();
}

// ---- the prompt ------------------------------------------------------------

bool ShowOnTheFlyPrompt(CWnd* parent, const char* title, const char* message, UINT infoBitmapId,
                        COLORREF infoTransparent, RECT rect, int infoBoxHeight, UINT okBitmapId,
                        COLORREF okTransparent, UINT cancelBitmapId, COLORREF cancelTransparent,
                        std::initializer_list<OnTheFlyPromptRow> rows) {
  // A local object: its destructor removes the window and all controls on every way out.
  CKCTRLPOnTheFlyDialog dialog;
  if (!dialog.CreateOnTheFly(rect, title, parent)) return false;

  const int edge = ::GetSystemMetrics(SM_CXEDGE);
  // For a rectangle 400 wide and an edge of 2 the rows are 392 wide.
  const int usableWidth = (rect.right - rect.left) - 4 * edge;
  // Without a parent the dialog's own font measures the rows.
  SIZE letter{};
  if (parent && parent->m_hWnd) MeasureWindowTextExtent(&letter, parent, "W");
  else MeasureWindowTextExtent(&letter, &dialog, "W");
  // A letter 13 high and an edge of 2 give rows of 19.
  const int rowHeight = letter.cy + 3 * edge;

  CArray<CWnd*> tabOrder;
  auto* infoBox = dialog.AddTopInfoBox(kPromptInfoBoxId, title, message, infoBitmapId, infoTransparent,
                                       infoBoxHeight);
  // Edits and labels form two separate chains, each control placed below the previous one of its
  // kind. Both start at the information box, with a gap of 20 for the first row and 5 for later
  // ones.
  CWnd* aboveEdit = infoBox ? infoBox->m_pInfoBox.get() : nullptr;
  CWnd* aboveLabel = aboveEdit;
  int rowOffset = 20;
  // Running height of the contents, used only for the final window size. A box of 60 and two rows
  // of 19 give 70, then 94, then 118.
  int y = infoBoxHeight + 10;
  for (const OnTheFlyPromptRow& row : rows) {
    // A null label ends the list; rows after it are ignored.
    if (!row.label) break;
    // The top of 100 is provisional, since the position list moves the row. The width matters at
    // once, because Create splits it between label and edit.
    auto* edit = dialog.AddEditBox(row.editId, row.label, row.cueText, CRect(0, 100, usableWidth, 100 + rowHeight),
                                   row.value, FALSE, FALSE);
    if (edit->m_pEdit) {
      dialog.m_positions.Add(edit->m_pEdit.get(), kRowAnchors, 0, rowOffset, 0, aboveEdit, 0.0);
      dialog.m_positions.Add(edit->m_pLabel.get(), kRowAnchors, 0, rowOffset, 0, aboveLabel, 0.0);
      aboveEdit = edit->m_pEdit.get();
      aboveLabel = edit->m_pLabel.get();
      rowOffset = 5;
      tabOrder.Add(edit->m_pEdit.get());
    }
    y += rowHeight + 5;
  }

  // The captions stay as they are: the translation pass ran before the
  // buttons were made.
  const CRect buttonRect(10, 100, 135, 150);
  // Cancel comes first because OK is positioned relative to its window. Both start on the same
  // rectangle and are moved apart by their anchors, keeping the size of 125 by 50.
  auto* cancel = dialog.AddBitmapButton(IDCANCEL, "Cancel", cancelBitmapId, cancelTransparent, buttonRect);
  auto* ok = dialog.AddBitmapButton(IDOK, "OK", okBitmapId, okTransparent, buttonRect);
  for (auto* button : {cancel, ok}) {
    if (!button->m_pButton) continue;
    button->m_pButton->m_bCenterContent = FALSE;
    // This only marks the button for repainting, so the colour set next is in place when it
    // paints.
    button->m_pButton->Invalidate();
    button->m_pButton->m_background.SetColor(kPromptButtonFace);
  }
  dialog.m_positions.Add(cancel->m_pButton.get(), kCancelAnchors, 0, 5, 0, nullptr, 0.0);
  dialog.m_positions.Add(ok->m_pButton.get(), kOkAnchors, 0, 5, 0, cancel->m_pButton.get(), 0.0);
  // OK goes before Cancel here, the reverse of the order of creation.
  if (ok->m_pButton) tabOrder.Add(ok->m_pButton.get());
  if (cancel->m_pButton) tabOrder.Add(cancel->m_pButton.get());

  // With an edge of 2, a small caption of 20 and y = 118 this is 4 + 20 + 118 + 105 = 247.
  const int height = 2 * edge + ::GetSystemMetrics(SM_CYSMCAPTION) + y + 105;
  // Creation took the rectangle as dialog units; this sets the width in pixels. The size change
  // also reaches OnSize, which moves the buttons to the new bottom edge.
  dialog.SetWindowPos(nullptr, 0, 0, rect.right - rect.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Centred at its final size, so that it sits over the parent.
  CentreOnParent(&dialog, parent);

  // Dialog navigation follows the z-order of the children, so stacking them sets the Tab order.
  // Focus then goes to the first edit, or to OK when there are no rows.
  StackWindowsInZOrder(tabOrder);
  if (tabOrder.GetSize() > 0) tabOrder[0]->SetFocus();

  // The values are stored inside DoModal, before the local dialog and its edits are destroyed.
  return dialog.DoModal() == IDOK;
}
