/*
 * Stores each item as a heap record whose address is the combo box's item data, and draws,
 * measures and sorts from that record. AddItem hands a record to the box; DeleteItem frees it when
 * the box drops the item, and the destructor frees what is left if the window still exists. Each
 * add also recomputes the width of the first column, which drawing then uses to divide the row.
 * Both fonts are made on first use and shared by measuring and drawing, so the heights match the
 * text drawn.
 */
#include "controls/KCTRLP2StringComboBox.h"

#include <algorithm>
#include <cstring>

#include "support/KSPFonts.h"
#include "support/TextMeasuring.h"

namespace {

using Item = _KCTRLP2StringComboBoxItem;

constexpr int kMargin = 5;
constexpr int kColumnGap = 10;
constexpr LONG kFirstFontHeight = -10;  // pixels
constexpr LONG kSecondFontTenths = 100;
constexpr BYTE kFontQuality = 5;
constexpr UINT kTextFormat = DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// Null counts as empty text. strncpy writes no terminator when the text fills the space, so the
// last byte is set by hand: a 200-character text in a 128-byte field keeps 127 characters.
template <size_t N>
void CopyCut(char (&field)[N], const char* text) {
  std::strncpy(field, text ? text : "", N - 1);
  field[N - 1] = '\0';
}

// A nonzero height is used as it stands. Height 0 means that the size is given in tenths of a
// point through lfWidth and is converted first, so 100 asks for a 10-point font.
std::unique_ptr<CFont> MakeFont(LONG height, LONG widthTenths, LONG weight) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWidth = widthTenths;
  font.lfWeight = weight;
  font.lfQuality = kFontQuality;
  // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
  // stays terminated.
  std::strncpy(font.lfFaceName, DefaultDialogFontFace, LF_FACESIZE - 1);
  if (font.lfHeight == 0) LogFontPointsToScreenHeight(&font);
  return CreateFontFromLogFont(&font);
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

CKCTRLP2StringComboBox::CKCTRLP2StringComboBox() = default;

CKCTRLP2StringComboBox::~CKCTRLP2StringComboBox() {
  if (IsWindow()) FreeAllRecords();
}

int CKCTRLP2StringComboBox::AddItem(const char* first, const char* second) {
  if (!IsWindow()) return -1;
  auto record = std::make_unique<Item>();
  std::memset(record.get(), 0, sizeof(Item));
  CopyCut(record->first, first);
  CopyCut(record->second, second);
  // The record itself is the item: a sorted box hands it to CompareItem.
  const int index = static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.get())));
  // CB_ERR and CB_ERRSPACE are both negative. The unique_ptr still owns the record here and frees
  // it.
  if (index < 0) return -1;
  // From here on the box owns the record, and DeleteItem or FreeAllRecords must delete it.
  Item* kept = record.release();
  SetItemData(index, reinterpret_cast<DWORD_PTR>(kept));
  UpdateColumnWidth();
  const SIZE size = MeasureStrings(kept->first, kept->second);
  SetItemHeight(index, static_cast<UINT>(size.cy));
  return index;
}

int CKCTRLP2StringComboBox::AddString(const char* text) {
  const char* whole = text ? text : "";
  const char* lineFeed = std::strchr(whole, '\n');
  if (lineFeed == nullptr) return AddItem(whole, "");
  // Only the first line feed splits: "A\nB\nC" gives "A" and "B\nC".
  const CString first(whole, static_cast<int>(lineFeed - whole));
  return AddItem(first, lineFeed + 1);
}

int CKCTRLP2StringComboBox::SetItemData64(int index, uint64_t value) {
  if (index < 0 || index >= GetCount()) return CB_ERR;
  if (Item* record = Record(index)) record->value = value;
  return index;
}

uint64_t CKCTRLP2StringComboBox::GetItemData64(int index) const {
  if (index < 0 || index >= GetCount()) return ~uint64_t{0};
  const Item* record = Record(index);
  return record ? record->value : 0;
}

void CKCTRLP2StringComboBox::SetSecondStringRightAligned(BOOL rightAligned) {
  // The flag is the inverse of the parameter. The second string is drawn right-aligned in both
  // modes; only the room given to each string changes.
  m_columnMode = !rightAligned;
  if (IsWindow()) Invalidate(FALSE);
}

BOOL CKCTRLP2StringComboBox::DestroyWindow() {
  // Only the fonts are dropped here, and they are made again if needed. The records are left to
  // DeleteItem.
  m_firstFont.reset();
  m_secondFont.reset();
  return CWnd::DestroyWindow();
}

void CKCTRLP2StringComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // An item id of -1 means there is no item to draw, as in an empty box.
  if (item->itemID == static_cast<UINT>(-1)) return;
  const Item* record = reinterpret_cast<const Item*>(item->itemData);
  if (record == nullptr || item->itemData == static_cast<ULONG_PTR>(CB_ERR)) return;
  CDC dc(item->hDC);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const COLORREF background = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetBkColor(dc);
  auto textColour = [&](COLORREF own) {
    // Disabled is tested before selected, so a disabled row keeps grey text even on the highlight
    // colour.
    return disabled ? ::GetSysColor(COLOR_GRAYTEXT) : selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : own;
  };
  const COLORREF oldText = dc.SetTextColor(textColour(m_firstColor));
  const COLORREF oldBack = dc.SetBkColor(background);
  dc.FillSolidRect(&item->rcItem, background);

  CRect area(item->rcItem);
  area.DeflateRect(kMargin, 0);
  CRect firstRect = area;
  if (m_columnMode) firstRect.right = firstRect.left + m_columnWidth;
  CFont* first = FirstFont();
  HGDIOBJ oldFont = first ? dc.SelectObject(first) : nullptr;
  dc.DrawText(record->first, -1, &firstRect, kTextFormat);

  CRect secondRect = area;
  if (m_columnMode) secondRect.left = area.left + m_columnWidth;
  if (CFont* second = SecondFont()) {
    HGDIOBJ previous = dc.SelectObject(second);
    // Remembers the font the DC came with even if the first font could not be made, so that the
    // restore at the end puts back the right one.
    if (!oldFont) oldFont = previous;
  }
  dc.SetTextColor(textColour(m_secondColor));
  dc.DrawText(record->second, -1, &secondRect, kTextFormat | DT_RIGHT);

  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBack);
  if (oldFont) dc.SelectObject(oldFont);
}

void CKCTRLP2StringComboBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  const Item* record = reinterpret_cast<const Item*>(item->itemData);
  if (item->itemID == static_cast<UINT>(-1) || record == nullptr) return;
  const SIZE size = MeasureStrings(record->first, record->second);
  item->itemWidth = static_cast<UINT>(size.cx);
  item->itemHeight = static_cast<UINT>(size.cy);
}

int CKCTRLP2StringComboBox::CompareItem(LPCOMPAREITEMSTRUCT item) {
  const Item* a = reinterpret_cast<const Item*>(item->itemData1);
  const Item* b = reinterpret_cast<const Item*>(item->itemData2);
  // A missing record sorts before a present one (0 - 1 gives -1), and two missing ones are equal.
  if (a == nullptr || b == nullptr) return Sign((a != nullptr) - (b != nullptr));
  // strcmp compares as unsigned char.
  const int order = std::strcmp(a->first, b->first);
  // The second strings only break ties. Case counts: "Ab" sorts before "ab", since 'A' is 65 and
  // 'a' 97.
  return Sign(order != 0 ? order : std::strcmp(a->second, b->second));
}

void CKCTRLP2StringComboBox::DeleteItem(LPDELETEITEMSTRUCT item) {
  delete reinterpret_cast<Item*>(item->itemData);
}

_KCTRLP2StringComboBoxItem* CKCTRLP2StringComboBox::Record(int index) const {
  const DWORD_PTR data = GetItemData(index);
  // CB_ERR comes back as a value with all bits set, which must not be taken for a pointer. Data of
  // 0 becomes a null record by itself, so callers test for null only.
  if (data == static_cast<DWORD_PTR>(CB_ERR)) return nullptr;
  return reinterpret_cast<Item*>(data);
}

CFont* CKCTRLP2StringComboBox::FirstFont() {
  if (!m_firstFont) m_firstFont = MakeFont(kFirstFontHeight, 0, FW_EXTRABOLD);
  return m_firstFont.get();
}

CFont* CKCTRLP2StringComboBox::SecondFont() {
  if (!m_secondFont) m_secondFont = MakeFont(0, kSecondFontTenths, FW_NORMAL);
  return m_secondFont.get();
}

CRect CKCTRLP2StringComboBox::UsableRect() const {
  CRect rect;
  GetClientRect(&rect);
  rect.DeflateRect(kMargin, kMargin);
  return rect;
}

void CKCTRLP2StringComboBox::UpdateColumnWidth() {
  CClientDC dc(this);
  CFont* font = FirstFont();
  int widest = 0;
  const int count = GetCount();
  for (int index = 0; index < count; ++index)
    if (const Item* record = Record(index)) widest = std::max(widest, MeasureTextWidth(&dc, font, record->first));
  // The cap leaves at least half of the row to the second string: with a usable width of 150, a
  // widest first string of 80 asks for 90 but gets 75.
  m_columnWidth = std::min(widest + kColumnGap, UsableRect().Width() / 2);
}

// With DT_CALCRECT on a single line, DrawText draws nothing and sets the rectangle to the text's
// own extent. Strings of 60 x 13 and 90 x 16 therefore give 150 x 16: widths add up, and the
// taller one sets the height.
SIZE CKCTRLP2StringComboBox::MeasureStrings(const char* first, const char* second) {
  CClientDC dc(this);
  const CRect usable = UsableRect();
  const UINT format = DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;

  CRect firstRect = usable;
  if (m_columnMode) firstRect.right = firstRect.left + m_columnWidth;
  CFont* firstFont = FirstFont();
  HGDIOBJ oldFont = firstFont ? dc.SelectObject(firstFont) : nullptr;
  dc.DrawText(first, -1, &firstRect, format);

  CRect secondRect = usable;
  if (m_columnMode) secondRect.left = usable.left + m_columnWidth;
  if (CFont* secondFont = SecondFont()) {
    HGDIOBJ previous = dc.SelectObject(secondFont);
    if (!oldFont) oldFont = previous;
  }
  dc.DrawText(second, -1, &secondRect, format);
  if (oldFont) dc.SelectObject(oldFont);
  return SIZE{firstRect.Width() + secondRect.Width(), std::max(firstRect.Height(), secondRect.Height())};
}

void CKCTRLP2StringComboBox::FreeAllRecords() {
  const int count = GetCount();
  for (int index = 0; index < count; ++index) {
    Item* record = Record(index);
    // Clearing the data before the delete means that a later DeleteItem for this item gets null
    // and does not free the record twice.
    SetItemData(index, 0);
    delete record;
  }
}
