/*
 * Shows a scrolling list of picture-and-text buttons, whose entries can open further lists as
 * pop-ups. Changes to entries, colours or size raise a generation count, and EnsureLayout measures
 * the entries again when that count has moved on; painting and hit testing both work from the item
 * rectangles it leaves. Mouse input becomes a click, a drag that moves an entry, or scrolling by
 * whole entries. A pop-up is another object of the same class, owned by the list that opens it; it
 * reports its closing by a posted message, which is passed up the chain until the outermost list
 * reports the click.
 */
#include "controls/KCTRLPGraphicButtonListCtrl.h"

#include <algorithm>

#include "controls/ControlAnimation.h"
#include "controls/KCTRLPScrollBar.h"
#include "support/BitmapDrawing.h"
#include "support/KSPFonts.h"
#include "support/NamedWindowClass.h"

namespace {

constexpr int kPadding = 3;     // between an item's frame and its content
constexpr int kArrowBand = 14;  // of a sub-list entry, at its trailing end
// LayOutEntry measures and PaintEntry draws with these same flags, so that texts wrap at the same
// places and fit the measured height.
constexpr UINT kTextFormat = DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK;
// Where a pop-up closed from outside the chain says it closed: outside every
// list, so that the whole chain closes.
constexpr LPARAM kOutsideEverything = MAKELPARAM(0x8000, 0x8000);

// lfWidth carries the size and lfHeight stays 0, the mark by which MakeFont knows that a
// conversion is due. A size of 100 stands for 10 points.
LOGFONTA DefaultLogFont(LONG sizeTenths, LONG weight) {
  LOGFONTA font{};
  lstrcpynA(font.lfFaceName, "MS Shell Dlg", LF_FACESIZE);
  font.lfWidth = sizeTenths;
  font.lfWeight = weight;
  font.lfQuality = 5;
  font.lfCharSet = DEFAULT_CHARSET;
  return font;
}

// A size in tenths of a point (height 0) becomes a pixel height.
std::unique_ptr<CFont> MakeFont(LOGFONTA font, CDC* dc) {
  if (font.lfHeight == 0) {
    if (dc) LogFontPointsToHeight(&font, dc);
    else LogFontPointsToScreenHeight(&font);
  }
  auto made = std::make_unique<CFont>();
  // A null result is allowed: an entry then uses the list's font, and where that is missing too,
  // layout and painting take the stock GUI font.
  if (!made->CreateFontIndirect(&font)) return nullptr;
  return made;
}

UINT AlignmentFormat(int alignment) {
  return alignment == 1 ? DT_CENTER : alignment == 2 ? DT_RIGHT : DT_LEFT;
}

// The casts to short keep the sign, since monitors left of or above the primary one have negative
// coordinates: -5 is packed as 0xFFFB and comes back as -5. kOutsideEverything unpacks to -32768
// in both directions.
CPoint ScreenPoint(LPARAM packed) {
  return CPoint(static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed)));
}

// Recognises a list by its window class name. A null window gives false, which OnKillFocus treats
// as focus going outside the chain.
bool IsGraphicButtonList(HWND window) {
  char name[64] = {};
  return window && GetClassNameA(window, name, sizeof name) &&
         lstrcmpA(name, CKCTRLPGraphicButtonListCtrl::kClassName) == 0;
}

}  // namespace

const char CKCTRLPGraphicButtonListCtrl::kClassName[] = "CKCTRLPGraphicButtonListCtrl";

CKCTRLPGraphicButtonListCtrl::CKCTRLPGraphicButtonListCtrl()
    : m_captionLogFont(DefaultLogFont(100, 800)), m_helpLogFont(DefaultLogFont(80, 400)) {
  m_background.m_mode = CKSPBackground::kModeColor;
  m_background.SetColor(RGB(0xFF, 0xFF, 0xFF));
}

// The window goes while the members still exist, because destroying it sends messages to handlers
// that use them. The sub-lists follow afterwards with m_subLists.
CKCTRLPGraphicButtonListCtrl::~CKCTRLPGraphicButtonListCtrl() {
  if (m_hWnd) DestroyWindow();
}

// OpenSubList creates pop-ups with the same class name, which is what IsGraphicButtonList relies
// on.
BOOL CKCTRLPGraphicButtonListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  EnsureNamedWindowClass(kClassName, CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  return CWnd::Create(kClassName, "", style | WS_CHILD, rect, parent, id);
}

// Timer and scroll bar go first, while the window they belong to still exists. With m_scrollBar
// reset, ListBreadth counts the full space when the window is created anew, as happens when a
// pop-up is opened again.
BOOL CKCTRLPGraphicButtonListCtrl::DestroyWindow() {
  StopScrollTimer();
  if (m_scrollBar) {
    m_scrollBar->DestroyWindow();
    m_scrollBar.reset();
  }
  return CWnd::DestroyWindow();
}

BOOL CKCTRLPGraphicButtonListCtrl::EnableWindow(BOOL enable) {
  const BOOL result = CWnd::EnableWindow(enable);
  RedrawNow();
  return result;
}

// ---------------------------------------------------------------- entries

std::unique_ptr<KCTRLPGraphicButtonListEntry> CKCTRLPGraphicButtonListCtrl::MakeEntry(
    UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText, UINT indent, BOOL enabled, COLORREF captionColor,
    COLORREF helpColor, const LOGFONTA* captionFont, const LOGFONTA* helpFont, COLORREF transparentColor) {
  // Builds an entry without adding it to the list. Null texts become empty ones, and a null font
  // leaves the entry without its own, so that the list's font is used.
  auto entry = std::make_unique<KCTRLPGraphicButtonListEntry>();
  entry->id = id;
  entry->enabled = enabled ? 1 : 0;
  entry->indent = indent;
  entry->caption = caption ? caption : "";
  entry->helpText = helpText ? helpText : "";
  entry->captionColor = captionColor;
  entry->helpColor = helpColor;
  entry->transparentColor = transparentColor;
  if (bitmap) {
    auto loaded = std::make_unique<CBitmap>();
    // The bitmap is kept on condition that its size could be read as well, so a non-null entry
    // bitmap means that bitmapInfo is filled in. If loading fails, the entry remains and shows
    // just its texts.
    if (loaded->LoadBitmap(bitmap) && loaded->GetBitmap(&entry->bitmapInfo)) entry->bitmap = std::move(loaded);
  }
  if (captionFont) entry->captionFont = MakeFont(*captionFont, nullptr);
  if (helpFont) entry->helpFont = MakeFont(*helpFont, nullptr);
  return entry;
}

// Takes over ownership of the entry. A negative index appends and one past the end is pulled back:
// with 3 entries, both -1 and 9 insert at 3. Measuring is put off until the next paint or hit
// test.
bool CKCTRLPGraphicButtonListCtrl::InsertRecord(int index, std::unique_ptr<KCTRLPGraphicButtonListEntry> entry) {
  const size_t at = index < 0 ? m_entries.size() : std::min(size_t(index), m_entries.size());
  m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  Changed();
  return true;
}

bool CKCTRLPGraphicButtonListCtrl::InsertEntry(int index, UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText,
                                               UINT indent, BOOL enabled, COLORREF captionColor, COLORREF helpColor,
                                               const LOGFONTA* captionFont, const LOGFONTA* helpFont,
                                               COLORREF transparentColor) {
  return InsertRecord(index, MakeEntry(id, bitmap, caption, helpText, indent, enabled, captionColor, helpColor,
                                       captionFont, helpFont, transparentColor));
}

bool CKCTRLPGraphicButtonListCtrl::AddEntry(UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText, UINT indent,
                                            BOOL enabled, COLORREF captionColor, COLORREF helpColor,
                                            const LOGFONTA* captionFont, const LOGFONTA* helpFont,
                                            COLORREF transparentColor) {
  return InsertEntry(-1, id, bitmap, caption, helpText, indent, enabled, captionColor, helpColor, captionFont,
                     helpFont, transparentColor);
}

// A bitmapId of 0 turns into a null pointer, which MakeEntry takes as no bitmap.
bool CKCTRLPGraphicButtonListCtrl::AddEntryById(UINT id, UINT bitmapId, LPCSTR caption, LPCSTR helpText,
                                                UINT indent, BOOL enabled, COLORREF captionColor,
                                                COLORREF helpColor, const LOGFONTA* captionFont,
                                                const LOGFONTA* helpFont, COLORREF transparentColor) {
  return AddEntry(id, MAKEINTRESOURCEA(bitmapId), caption, helpText, indent, enabled, captionColor, helpColor,
                  captionFont, helpFont, transparentColor);
}

// The entry and its sub-list are tied by the id alone, and OpenSubList looks the list up by it.
// Two sub-list entries with the same id would therefore both open the list that was added first.
bool CKCTRLPGraphicButtonListCtrl::InsertSubListEntry(int index, UINT id, LPCSTR bitmap, LPCSTR caption,
                                                      LPCSTR helpText, UINT indent, BOOL enabled,
                                                      COLORREF captionColor, COLORREF helpColor,
                                                      const LOGFONTA* captionFont, const LOGFONTA* helpFont,
                                                      COLORREF transparentColor) {
  auto entry = MakeEntry(id, bitmap, caption, helpText, indent, enabled, captionColor, helpColor, captionFont,
                         helpFont, transparentColor);
  entry->hasSubList = 1;
  AddSubList(id);
  return InsertRecord(index, std::move(entry));
}

bool CKCTRLPGraphicButtonListCtrl::AddSubListEntry(UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText,
                                                   UINT indent, BOOL enabled, COLORREF captionColor,
                                                   COLORREF helpColor, const LOGFONTA* captionFont,
                                                   const LOGFONTA* helpFont, COLORREF transparentColor) {
  return InsertSubListEntry(-1, id, bitmap, caption, helpText, indent, enabled, captionColor, helpColor,
                            captionFont, helpFont, transparentColor);
}

bool CKCTRLPGraphicButtonListCtrl::AddSubListEntryById(UINT id, UINT bitmapId, LPCSTR caption, LPCSTR helpText,
                                                       UINT indent, BOOL enabled, COLORREF captionColor,
                                                       COLORREF helpColor, const LOGFONTA* captionFont,
                                                       const LOGFONTA* helpFont, COLORREF transparentColor) {
  return AddSubListEntry(id, MAKEINTRESOURCEA(bitmapId), caption, helpText, indent, enabled, captionColor,
                         helpColor, captionFont, helpFont, transparentColor);
}

// The look is copied once, at this moment, so it should be set before sub-lists are added. The new
// list has no window until OpenSubList gives it one.
void CKCTRLPGraphicButtonListCtrl::AddSubList(UINT id) {
  auto subList = std::make_unique<CKCTRLPGraphicButtonListCtrl>();
  CopyLookTo(*subList);
  subList->m_listId = id;
  m_subLists.push_back(std::move(subList));
}

// Copies settings, not the objects made from them: the other list makes its own fonts and pens in
// MakeFontsAndPens. Pens it may already have are not dropped and Changed is not called, so this
// suits a list that has not been laid out yet.
void CKCTRLPGraphicButtonListCtrl::CopyLookTo(CKCTRLPGraphicButtonListCtrl& other) const {
  other.m_faceColor = m_faceColor;
  other.m_shadowColor = m_shadowColor;
  other.m_highlightColor = m_highlightColor;
  other.m_placement = m_placement;
  other.m_textAlignment = m_textAlignment;
  other.m_bitmapAlignment = m_bitmapAlignment;
  other.m_displayOnly = m_displayOnly;
  other.m_uniformBitmapWidth = m_uniformBitmapWidth;
  other.m_uniformItemExtent = m_uniformItemExtent;
  other.m_uniformBitmapHeight = m_uniformBitmapHeight;
  other.m_showHelpTexts = m_showHelpTexts;
  other.m_bitmapsAboveTexts = m_bitmapsAboveTexts;
  other.m_reorderByDragging = m_reorderByDragging;
  other.m_groupOnDrop = m_groupOnDrop;
  other.m_horizontal = m_horizontal;
  other.m_itemWidth = m_itemWidth;
  other.m_minimumPopupWidth = m_minimumPopupWidth;
  other.m_leadingMargin = m_leadingMargin;
  other.m_topMargin = m_topMargin;
  other.m_trailingMargin = m_trailingMargin;
  other.m_gap = m_gap;
  other.m_captionLogFont = m_captionLogFont;
  other.m_helpLogFont = m_helpLogFont;
  other.m_background.CopyFrom(&m_background);
}

CKCTRLPGraphicButtonListCtrl* CKCTRLPGraphicButtonListCtrl::FindSubList(UINT id) const {
  for (const auto& subList : m_subLists) {
    if (subList->m_listId == id) return subList.get();
  }
  return nullptr;
}

// A sub-list has a window just while it is open, since ClosePopup destroys it, so the handle
// serves as the open flag.
CKCTRLPGraphicButtonListCtrl* CKCTRLPGraphicButtonListCtrl::OpenPopup() const {
  for (const auto& subList : m_subLists) {
    if (subList->m_hWnd) return subList.get();
  }
  return nullptr;
}

bool CKCTRLPGraphicButtonListCtrl::InsertSeparator(int index, UINT size, UINT extra) {
  auto entry = std::make_unique<KCTRLPGraphicButtonListEntry>();
  entry->id = kGraphicButtonListSeparatorId;
  entry->separatorSize = size;
  entry->indent = extra;
  return InsertRecord(index, std::move(entry));
}

bool CKCTRLPGraphicButtonListCtrl::AddSeparator(UINT size, UINT extra) { return InsertSeparator(-1, size, extra); }

// Out-of-range indexes give null, and the drag code relies on that: it passes in a hit of -1 and a
// drop place equal to the entry count.
const KCTRLPGraphicButtonListEntry* CKCTRLPGraphicButtonListCtrl::GetEntry(int index) const {
  return index >= 0 && index < GetEntryCount() ? m_entries[size_t(index)].get() : nullptr;
}

// Stops at the first entry with this id. Enabling alters colours and frames but no sizes, so a
// redraw is enough and the generation stays.
void CKCTRLPGraphicButtonListCtrl::EnableEntry(UINT id, BOOL enable) {
  for (auto& entry : m_entries) {
    if (entry->id == id) {
      entry->enabled = enable ? 1 : 0;
      RedrawNow();
      return;
    }
  }
}

// The pen holds the old colour and is dropped. Changed must follow, because the raised generation
// is what makes EnsureLayout build a new pen before PaintEntry uses it without a null test.
void CKCTRLPGraphicButtonListCtrl::SetFaceColor(COLORREF colour) {
  m_faceColor = colour;
  m_facePen.reset();
  Changed();
}

void CKCTRLPGraphicButtonListCtrl::SetShadowColor(COLORREF colour) {
  m_shadowColor = colour;
  m_shadowPen.reset();
  Changed();
}

// Marks the layout as stale instead of renewing it, so that adding many entries in a row costs one
// layout. No erasing is asked for because Paint fills the background itself.
void CKCTRLPGraphicButtonListCtrl::Changed() {
  ++m_generation;
  if (m_hWnd) Invalidate(FALSE);
}

// The target is an insertion place counted before the entry is taken out; a negative or too large
// one means the end.
void CKCTRLPGraphicButtonListCtrl::MoveEntry(int from, int to) {
  const int count = GetEntryCount();
  if (from < 0 || from >= count) return;
  if (to < 0 || to > count) to = count;
  if (to == from) return;
  if (to == from + 1 || (from == count - 1 && to == count)) {
    // Dropped next to itself: a new group starts here, or nothing happens.
    if (!m_groupOnDrop) return;
    auto separator = std::make_unique<KCTRLPGraphicButtonListEntry>();
    separator->id = kGraphicButtonListSeparatorId;
    separator->separatorSize = 5;
    m_entries.insert(m_entries.begin() + from, std::move(separator));
  } else {
    auto moved = std::move(m_entries[size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    // Taking the entry out shifts the later places down by one. Moving B from 1 to 3 in A B C D
    // leaves A C D, and inserting at 2 gives A C B D, so B stands in front of D as asked.
    m_entries.insert(m_entries.begin() + (to > from ? to - 1 : to), std::move(moved));
  }
  if (m_groupOnDrop) {
    // Separators at either end, or directly before another one, divide nothing and are removed.
    // After an erase the index stays, because the next entry has moved into it. A separator just
    // inserted in front of entry 0 is removed again here.
    for (size_t i = 0; i < m_entries.size();) {
      const bool separator = m_entries[i]->IsSeparator();
      const bool stray = separator && (i == 0 || i + 1 == m_entries.size() || m_entries[i + 1]->IsSeparator());
      if (stray) m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
      else ++i;
    }
  }
  // Removing separators can shorten the list, so the scroll position is brought back to a valid
  // index.
  m_firstVisible = std::min<UINT>(m_firstVisible, m_entries.empty() ? 0 : UINT(m_entries.size() - 1));
  Changed();
  if (m_reorderWindow) ::PostMessageA(m_reorderWindow, m_reorderMessage, m_listId, reinterpret_cast<LPARAM>(this));
}

// ----------------------------------------------------------------- layout

int CKCTRLPGraphicButtonListCtrl::ListLength() const {
  CRect client;
  GetClientRect(&client);
  return m_horizontal ? client.Width() : client.Height();
}

// The space across the list, without the scroll bar. It depends on whether m_scrollBar exists at
// the moment, which is why EnsureLayout may have to measure twice.
int CKCTRLPGraphicButtonListCtrl::ListBreadth() const {
  CRect client;
  GetClientRect(&client);
  if (m_horizontal) return client.Height() - (m_scrollBar ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  return client.Width() - (m_scrollBar ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

// Adds up what LayOutEntry last stored, so it has no meaning before a layout. The top margin is
// not included; callers add it.
int CKCTRLPGraphicButtonListCtrl::TotalExtent() const {
  int total = 0;
  for (const auto& entry : m_entries) total += entry->extent;
  return total;
}

// Makes what is missing and keeps the rest, so a new colour takes effect once its old pen has been
// reset.
void CKCTRLPGraphicButtonListCtrl::MakeFontsAndPens(CDC* dc) {
  if (!m_captionFont) m_captionFont = MakeFont(m_captionLogFont, dc);
  if (!m_helpFont) m_helpFont = MakeFont(m_helpLogFont, dc);
  if (!m_blackPen) m_blackPen = std::make_unique<CPen>(PS_SOLID, 1, RGB(0, 0, 0));
  if (!m_facePen) m_facePen = std::make_unique<CPen>(PS_SOLID, 1, m_faceColor);
  if (!m_shadowPen) m_shadowPen = std::make_unique<CPen>(PS_SOLID, 1, m_shadowColor);
}

// Has to run before Paint, which needs the rectangles, fonts and pens from here. Measuring is
// skipped while the generation is unchanged, but the entries are placed on each call, from the
// current m_firstVisible.
void CKCTRLPGraphicButtonListCtrl::EnsureLayout(CDC* dc) {
  if (m_metricsGeneration != m_generation) {
    MakeFontsAndPens(dc);
    CSize cell(0, 0);
    for (const auto& entry : m_entries) {
      if (!entry->bitmap) continue;
      cell.cx = std::max<LONG>(cell.cx, entry->bitmapInfo.bmWidth);
      cell.cy = std::max<LONG>(cell.cy, entry->bitmapInfo.bmHeight);
    }
    m_widestBitmap = cell;
    // The scroll bar narrows the items, which may change how texts wrap.
    for (int pass = 0; pass < 2; ++pass) {
      const int across = ListBreadth() - static_cast<int>(m_trailingMargin);
      m_longestItem = 0;
      for (auto& entry : m_entries) {
        LayOutEntry(dc, *entry, across, cell);
        if (!entry->IsSeparator()) m_longestItem = std::max(m_longestItem, entry->extent);
      }
      // Comes before UpdateScrollBar, whose test for overflow needs the final extents. Separators
      // keep their own size.
      if (m_uniformItemExtent) {
        for (auto& entry : m_entries) {
          if (!entry->IsSeparator()) entry->extent = m_longestItem;
        }
      }
      const bool hadBar = m_scrollBar != nullptr;
      UpdateScrollBar();
      // If the bar neither came nor went, the breadth used above was right. Otherwise the second
      // pass measures with the new breadth. The limit of two passes stops a bar from coming and
      // going without end when its own width decides whether it is needed.
      if (hadBar == (m_scrollBar != nullptr)) break;
    }
    m_metricsGeneration = m_generation;
  }
  PlaceEntries();
}

// Fills in the rectangles relative to the entry's own corner, and PaintEntry adds the position.
// They therefore stay valid while scrolling, which changes nothing but itemRect.
void CKCTRLPGraphicButtonListCtrl::LayOutEntry(CDC* dc, KCTRLPGraphicButtonListEntry& entry, int across,
                                               CSize bitmapCell) {
  entry.bitmapRect = entry.textRect = entry.helpRect = entry.arrowRect = CRect();
  if (entry.IsSeparator()) {
    // A size of 5 gives an extent of 12: twice 5, and 2 for the pair of lines that PaintEntry
    // draws.
    entry.extent = 2 * static_cast<int>(entry.separatorSize) + 2;
    return;
  }
  // The list-wide switch wins over the entry's own placement, and a negative entry value means the
  // list's default. Placement 1 puts the bitmap above the texts, 2 at the right, and other values
  // at the left.
  const int placement = m_bitmapsAboveTexts ? 1 : entry.placement >= 0 ? entry.placement : int(m_placement);
  const int width = m_horizontal ? static_cast<int>(m_itemWidth) : across;
  const int arrow = entry.hasSubList ? kArrowBand : 0;
  CSize bitmap(entry.bitmap ? entry.bitmapInfo.bmWidth : 0, entry.bitmap ? entry.bitmapInfo.bmHeight : 0);
  // A uniform cell reserves its space for entries without a bitmap too, so that their texts line
  // up with the others.
  if (m_uniformBitmapWidth && bitmapCell.cx) bitmap.cx = bitmapCell.cx;
  if (m_uniformBitmapHeight && bitmapCell.cy) bitmap.cy = bitmapCell.cy;
  const int left = static_cast<int>(m_leadingMargin + entry.indent);
  // In a vertical list the arrow takes its share of the width; a horizontal list has it along the
  // lower edge, where it costs the text no width.
  const int right = width - kPadding - (m_horizontal ? 0 : arrow);
  const int top = kPadding;
  const int bitmapSpace = bitmap.cx ? bitmap.cx + static_cast<int>(m_gap) : 0;
  // With a width of 200, a left edge of 4, a 16 pixel bitmap and a gap of 6, right is 197 and the
  // text gets 197 - 4 - 22 = 171 pixels. The floor of 1 keeps the measuring box from turning
  // inside out in a very narrow list.
  const int textWidth = std::max(1, placement == 1 ? right - left : right - left - bitmapSpace);

  // DT_CALCRECT extends the box downwards as the text wraps, so its height is the result. The font
  // chosen here has to be the one PaintEntry uses, or the drawn text would not fit.
  auto measure = [&](const CString& text, CFont* font) {
    if (text.IsEmpty()) return 0;
    CRect box(0, 0, textWidth, 0);
    CDCSelection select(*dc, font ? font->m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    dc->DrawText(text, &box, kTextFormat | DT_CALCRECT);
    return box.Height();
  };
  const int captionHeight = measure(entry.caption, entry.captionFont ? entry.captionFont.get() : m_captionFont.get());
  const int helpHeight =
      m_showHelpTexts ? measure(entry.helpText, entry.helpFont ? entry.helpFont.get() : m_helpFont.get()) : 0;
  const int textHeight = captionHeight + helpHeight;

  int textLeft = left, textTop = top;
  if (placement == 1) {
    entry.bitmapRect = CRect(left, top, right, top + bitmap.cy);
    textTop = top + bitmap.cy + (bitmap.cy ? static_cast<int>(m_gap) : 0);
  } else if (placement == 2) {
    entry.bitmapRect = CRect(right - bitmap.cx, top, right, top + bitmap.cy);
  } else {
    entry.bitmapRect = CRect(left, top, left + bitmap.cx, top + bitmap.cy);
    textLeft = left + bitmapSpace;
  }
  entry.textRect = CRect(textLeft, textTop, textLeft + textWidth, textTop + captionHeight);
  entry.helpRect = CRect(textLeft, textTop + captionHeight, textLeft + textWidth, textTop + textHeight);
  // Stacked parts add their heights; side by side, the taller one counts. A 32 pixel bitmap beside
  // 26 pixels of text gives 32 and, with padding at both ends, an extent of 38 in a vertical list.
  const int content = placement == 1 ? textTop - top + textHeight : std::max<int>(bitmap.cy, textHeight);
  if (m_horizontal) {
    entry.extent = width;
    if (arrow) entry.arrowRect = CRect(0, across - arrow, width, across);
  } else {
    entry.extent = content + 2 * kPadding;
    if (arrow) entry.arrowRect = CRect(width - arrow, 0, width, entry.extent);
  }
}

void CKCTRLPGraphicButtonListCtrl::PlaceEntries() {
  const int length = ListLength();
  const int across = ListBreadth() - static_cast<int>(m_trailingMargin);
  int position = static_cast<int>(m_topMargin);
  // In a list 100 long with no top margin and four entries of 40, entries 0 to 2 get rectangles.
  // Entry 2 ends at 120, so 1 is the last fully visible one and m_moreBeyond becomes true.
  m_lastFullyVisible = -1;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    KCTRLPGraphicButtonListEntry& entry = *m_entries[i];
    // An empty rectangle marks an entry as out of view: Paint stops at the first one it meets, and
    // HitTest cannot match it.
    entry.itemRect = CRect();
    if (i < m_firstVisible || position >= length) continue;
    entry.itemRect = m_horizontal ? CRect(position, 0, position + entry.extent, across)
                                  : CRect(0, position, across, position + entry.extent);
    if (position + entry.extent <= length) m_lastFullyVisible = static_cast<int>(i);
    position += entry.extent;
  }
  m_moreBeyond = m_lastFullyVisible < GetEntryCount() - 1;
}

// Counts back from the end how many entries fit and returns the first of them. With room for 50
// and four entries of 20, two fit and the result is 2. If not even the last entry fits, its own
// index is returned; an empty list gives 0.
int CKCTRLPGraphicButtonListCtrl::LastScrollStep() const {
  const int room = ListLength() - static_cast<int>(m_topMargin);
  int used = 0, first = GetEntryCount();
  while (first > 0 && used + m_entries[size_t(first - 1)]->extent <= room) used += m_entries[size_t(--first)]->extent;
  return std::min(first, std::max(GetEntryCount() - 1, 0));
}

void CKCTRLPGraphicButtonListCtrl::UpdateScrollBar() {
  // m_neverShowScrollBar wins when both switches are set.
  const bool needed = !m_neverShowScrollBar &&
                      (m_alwaysShowScrollBar || TotalExtent() + static_cast<int>(m_topMargin) > ListLength());
  if (!needed) {
    if (m_scrollBar) {
      m_scrollBar->DestroyWindow();
      m_scrollBar.reset();
    }
    return;
  }
  CRect client;
  GetClientRect(&client);
  CRect docked = client;
  if (m_horizontal) docked.top = client.bottom - GetSystemMetrics(SM_CYHSCROLL);
  else docked.left = client.right - GetSystemMetrics(SM_CXVSCROLL);
  const bool horizontalBar = m_scrollBar && (m_scrollBar->GetStyle() & SBS_VERT) == 0;
  if (m_scrollBar && horizontalBar != bool(m_horizontal)) {
    m_scrollBar->DestroyWindow();  // the list turned
    m_scrollBar.reset();
  }
  if (!m_scrollBar) {
    if (!CreateScrollBar(docked)) return;
  } else if (auto* expanding = dynamic_cast<CKCTRLPScrollBar*>(m_scrollBar.get())) {
    // The expanding bar works out its own position, while the system's bar has to be given its
    // rectangle.
    expanding->Place();
  } else {
    m_scrollBar->MoveWindow(&docked);
  }
  // Windows treats a range with equal ends as a reason to hide the bar, so the range reaches at
  // least 1 even when everything fits and the bar is shown regardless.
  m_scrollBar->SetScrollRange(0, std::max(LastScrollStep(), 1), FALSE);
  m_scrollBar->SetScrollPos(static_cast<int>(m_firstVisible));
}

// On failure m_scrollBar stays null, so the list carries on without a bar and ListBreadth counts
// the full space.
bool CKCTRLPGraphicButtonListCtrl::CreateScrollBar(const CRect& docked) {
  if (!m_plainScrollBar) {
    // The system's scroll bar repeats its arrows by itself; the expanding one
    // lies along the far edge from the end where the list starts.
    auto expanding = std::make_unique<CKCTRLPScrollBar>();
    const UINT anchor = m_horizontal ? CKCTRLPScrollBar::kBottomLeft : CKCTRLPScrollBar::kTopRight;
    if (!expanding->Create(this, anchor, !m_horizontal)) return false;
    m_scrollBar = std::move(expanding);
    return true;
  }
  auto plain = std::make_unique<CScrollBar>();
  const DWORD style = WS_CHILD | WS_VISIBLE | (m_horizontal ? SBS_HORZ | SBS_BOTTOMALIGN : SBS_VERT | SBS_RIGHTALIGN);
  if (!plain->Create(style, docked, this, 1)) return false;
  m_scrollBar = std::move(plain);
  return true;
}

// Scrolls by entries, not pixels: first is the index of the entry to stand at the start, and an
// empty list gives 0. Extents do not depend on the position, so placing the entries again is
// enough.
void CKCTRLPGraphicButtonListCtrl::ScrollTo(int first) {
  first = std::clamp(first, 0, std::max(GetEntryCount() - 1, 0));
  if (UINT(first) == m_firstVisible) return;
  m_firstVisible = static_cast<UINT>(first);
  PlaceEntries();
  if (m_scrollBar) m_scrollBar->SetScrollPos(first);
  RedrawNow();
}

// ---------------------------------------------------------------- painting

void CKCTRLPGraphicButtonListCtrl::RedrawNow() {
  // Paints at once instead of waiting for WM_PAINT, so that hover and press effects keep up with
  // the mouse. Validating afterwards drops a pending paint request that would repeat the work.
  if (!m_hWnd || m_paintingSuspended) return;
  CClientDC dc(this);
  EnsureLayout(&dc);
  Paint(&dc);
  ValidateRect(nullptr);
}

void CKCTRLPGraphicButtonListCtrl::OnPaint() {
  // The paint DC is made before the test for suspension because its BeginPaint validates the
  // window. Returning earlier would make WM_PAINT come back again and again.
  CPaintDC dc(this);
  if (m_paintingSuspended) return;
  EnsureLayout(&dc);
  Paint(&dc);
}

void CKCTRLPGraphicButtonListCtrl::Paint(CDC* target) {
  CRect client;
  GetClientRect(&client);
  // The bar is a child window that paints itself, so its strip is left out here.
  if (m_scrollBar) {
    if (m_horizontal) client.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    else client.right -= GetSystemMetrics(SM_CXVSCROLL);
  }
  CMemDC memory(*target, client);
  CDC* dc = &memory;
  if (!IsWindowEnabled()) dc->FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
  else if (!m_background.Paint(this, dc, client)) dc->FillSolidRect(&client, m_background.GetColor());
  for (size_t i = m_firstVisible; i < m_entries.size(); ++i) {
    const KCTRLPGraphicButtonListEntry& entry = *m_entries[i];
    // Visible entries follow one another without gaps, so the first empty rectangle ends the
    // painting.
    if (entry.itemRect.IsRectEmpty()) break;
    Frame frame = Frame::None;
    const bool live = entry.enabled && !entry.IsSeparator() && !m_displayOnly && !m_dragging;
    // The pressed entry stays sunken wherever the pointer goes while the button is down, and no
    // other is raised meanwhile. Once the press becomes a drag, the frames give way to the drop
    // mark.
    if (live && m_pressed && int(i) == m_pressedEntry) frame = Frame::Sunken;
    else if (live && int(i) == m_hover && !m_pressed) frame = Frame::Raised;
    PaintEntry(dc, entry, frame);
  }
  if (m_dragging) PaintDropMark(dc);
}

void CKCTRLPGraphicButtonListCtrl::PaintEntry(CDC* dc, const KCTRLPGraphicButtonListEntry& entry, Frame frame) {
  CRect item = entry.itemRect;
  if (entry.background) entry.background->Paint(this, dc, item);
  if (entry.IsSeparator()) {
    CDCSelection shadow(*dc, *m_shadowPen);
    if (m_horizontal) {
      const int middle = item.left + item.Width() / 2;
      dc->MoveTo(middle, item.top + static_cast<int>(m_topMargin));
      dc->LineTo(middle, item.bottom);
      CDCSelection face(*dc, *m_facePen);
      dc->MoveTo(middle + 1, item.top + static_cast<int>(m_topMargin));
      dc->LineTo(middle + 1, item.bottom);
    } else {
      const int middle = item.top + item.Height() / 2;
      dc->MoveTo(item.left + static_cast<int>(m_leadingMargin), middle);
      dc->LineTo(item.right, middle);
      CDCSelection face(*dc, *m_facePen);
      dc->MoveTo(item.left + static_cast<int>(m_leadingMargin), middle + 1);
      dc->LineTo(item.right, middle + 1);
    }
    return;
  }
  // A pressed entry's content moves 1 pixel right and down while its frame stays put, which makes
  // it look pushed in.
  const int shift = frame == Frame::Sunken ? 1 : 0;
  const CPoint origin(item.left + shift, item.top + shift);
  if (entry.bitmap) {
    CRect cell = entry.bitmapRect;
    cell.OffsetRect(origin);
    const int alignment = entry.bitmapAlignment >= 0 ? entry.bitmapAlignment : int(m_bitmapAlignment);
    const int width = entry.bitmapInfo.bmWidth;
    // In a 32 pixel cell, a 16 pixel bitmap starts 8 pixels in when centred and 16 pixels in when
    // right-aligned.
    const int x = alignment == 1 ? cell.left + (cell.Width() - width) / 2 : alignment == 2 ? cell.right - width : cell.left;
    if (entry.enabled) DrawTransparentBitmap(dc->m_hDC, *entry.bitmap, x, cell.top, entry.transparentColor);
    else DrawDisabledBitmap(dc->m_hDC, *entry.bitmap, x, cell.top, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
  }
  const int alignment = entry.textAlignment >= 0 ? entry.textAlignment : int(m_textAlignment);
  const UINT format = kTextFormat | AlignmentFormat(alignment);
  dc->SetBkMode(TRANSPARENT);
  // The box is passed by value, so that moving it to the item's position leaves the entry's
  // relative rectangle untouched.
  auto draw = [&](const CString& text, CRect box, CFont* font, COLORREF colour) {
    if (text.IsEmpty() || box.IsRectEmpty()) return;
    box.OffsetRect(origin);
    CDCSelection select(*dc, font ? font->m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    dc->SetTextColor(entry.enabled ? colour : GetSysColor(COLOR_GRAYTEXT));
    dc->DrawText(text, &box, format);
  };
  draw(entry.caption, entry.textRect, entry.captionFont ? entry.captionFont.get() : m_captionFont.get(),
       entry.captionColor);
  if (m_showHelpTexts) {
    draw(entry.helpText, entry.helpRect, entry.helpFont ? entry.helpFont.get() : m_helpFont.get(), entry.helpColor);
  }
  if (entry.hasSubList) {
    CRect band = entry.arrowRect;
    band.OffsetRect(origin);
    const CPoint centre = band.CenterPoint();
    POINT arrow[3];
    // The triangle points to the side where OpenSubList puts the pop-up: down from a horizontal
    // list, right from a vertical one.
    if (m_horizontal) {
      arrow[0] = {centre.x - 4, centre.y - 2};
      arrow[1] = {centre.x + 4, centre.y - 2};
      arrow[2] = {centre.x, centre.y + 2};
    } else {
      arrow[0] = {centre.x - 2, centre.y - 4};
      arrow[1] = {centre.x - 2, centre.y + 4};
      arrow[2] = {centre.x + 2, centre.y};
    }
    CBrush brush(m_highlightColor);
    CPen pen(PS_SOLID, 1, m_highlightColor);
    // The selections are declared after the brush and pen and so are destroyed before them; GDI
    // objects must not be deleted while still selected.
    CDCSelection brushSelection(*dc, brush);
    CDCSelection penSelection(*dc, pen);
    ::Polygon(dc->m_hDC, arrow, 3);
  }
  // The edge comes last, so that texts, which are drawn without clipping, cannot cover it.
  if (frame == Frame::Raised) dc->DrawEdge(&item, BDR_RAISEDINNER, BF_RECT);
  else if (frame == Frame::Sunken) dc->DrawEdge(&item, BDR_SUNKENOUTER, BF_RECT);
}

void CKCTRLPGraphicButtonListCtrl::PaintDropMark(CDC* dc) {
  if (m_dropPlace < 0) return;
  // A mark in the background's own colour would be invisible, so the colour is then inverted:
  // white, 0xFFFFFF, becomes 0.
  const COLORREF colour = m_faceColor == m_background.GetColor() ? (~m_faceColor & 0xFFFFFF) : m_faceColor;
  CRect mark;
  // A place past the end, or one whose entry is out of view, falls back on the far edge of the
  // last entry. If that is out of view too, no mark is drawn.
  if (const KCTRLPGraphicButtonListEntry* entry = GetEntry(m_dropPlace); entry && !entry->itemRect.IsRectEmpty()) {
    mark = entry->itemRect;
  } else if (const KCTRLPGraphicButtonListEntry* last = GetEntry(GetEntryCount() - 1);
             last && !last->itemRect.IsRectEmpty()) {
    mark = last->itemRect;
    if (m_horizontal) mark.left = mark.right;
    else mark.top = mark.bottom;
  } else {
    return;
  }
  if (m_horizontal) {
    dc->FillSolidRect(mark.left - 1, mark.top, 2, mark.Height(), colour);
    dc->FillSolidRect(mark.left + 2, mark.top, 1, mark.Height(), colour);
  } else {
    dc->FillSolidRect(mark.left, mark.top - 1, mark.Width(), 2, colour);
    dc->FillSolidRect(mark.left, mark.top + 2, mark.Width(), 1, colour);
  }
}

// ------------------------------------------------------------------ input

LRESULT CKCTRLPGraphicButtonListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSE_ENTERED:
      // With the hovered entry forgotten, the next OnMouseMove over an entry sees a change and
      // repaints.
      m_hover = -1;
      return 0;
    case WM_GRAPHIC_BUTTON_LIST_POPUP_CLOSED:
      OnPopupClosed(static_cast<UINT>(wParam), ScreenPoint(lParam));
      return 0;
    case WM_DRAWITEM:
      RedrawNow();
      return TRUE;
    case WM_GETDLGCODE:
      // Within a dialog, Escape would otherwise be handled by the dialog manager and not reach
      // OnKeyDown.
      return m_popupMode ? DLGC_WANTALLKEYS : CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// Renews a stale layout first, since entries or the size may have changed with no paint in between
// and the old rectangles would name the wrong entry. Free space gives -1. Separators count as
// hits, so OnLButtonUp has to rule them out.
int CKCTRLPGraphicButtonListCtrl::HitTest(CPoint point) {
  if (m_hWnd && m_metricsGeneration != m_generation) {
    CClientDC dc(this);
    EnsureLayout(&dc);
  }
  for (size_t i = m_firstVisible; i < m_entries.size(); ++i) {
    if (m_entries[i]->itemRect.PtInRect(point)) return static_cast<int>(i);
  }
  return -1;
}

void CKCTRLPGraphicButtonListCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Changed();
}

void CKCTRLPGraphicButtonListCtrl::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  Changed();
}

// The id is cleared even without a window, because a timer ends together with its window.
void CKCTRLPGraphicButtonListCtrl::StopScrollTimer() {
  if (m_scrollTimer && m_hWnd) KillTimer(m_scrollTimer);
  m_scrollTimer = 0;
}

void CKCTRLPGraphicButtonListCtrl::OnLButtonDown(UINT, CPoint point) {
  StopScrollTimer();
  m_pressedEntry = HitTest(point);
  m_pressed = true;
  m_dragging = false;
  m_pressPoint = point;
  // A pop-up already holds the capture from OpenSubList, so an ordinary list alone has to take it
  // here.
  if (!m_popupMode) {
    if (HWND top = ::GetAncestor(m_hWnd, GA_ROOT)) ::SetActiveWindow(top);
    SetCapture();  // the release, and drags beyond the edges, come here
  }
  RedrawNow();
}

void CKCTRLPGraphicButtonListCtrl::OnMouseMove(UINT flags, CPoint point) {
  // A move first cancels edge scrolling and starts it again if the pointer is still past an edge,
  // so coming back into the list stops it.
  StopScrollTimer();
  m_mouseTracker.OnMouseMove(this, flags, point.x, point.y);
  const bool held = m_pressed && (flags & MK_LBUTTON);
  if (m_reorderByDragging && held) {
    const int along = m_horizontal ? point.x : point.y;
    if (along < 0) m_scrollTimer = SetTimer(kScrollBackTimer, EdgeScrollInterval());
    else if (along > ListLength()) m_scrollTimer = SetTimer(kScrollForwardTimer, EdgeScrollInterval());
  }
  const int hit = HitTest(point);
  bool repaint = false;
  if (hit != m_hover) {
    m_hover = hit;
    repaint = true;
    // A drag begins when the hit changes with the button held, so a small movement within the
    // entry still counts as a click. A press on free space has no entry to drag.
    if (m_reorderByDragging && held && !m_dragging && m_pressedEntry >= 0) {
      m_dragging = true;
      const KCTRLPGraphicButtonListEntry& pressed = *m_entries[size_t(m_pressedEntry)];
      if (pressed.bitmap) {
        const BITMAP& info = pressed.bitmapInfo;
        // Planes times bits per pixel gives the colour depth: 1 x 8 stays with the 8 bit format, 1
        // x 24 takes the 24 bit one.
        const UINT depth = info.bmPlanes * info.bmBitsPixel < 9 ? ILC_COLOR8 : ILC_COLOR24;
        m_dragImage = std::make_unique<CImageList>();
        if (m_dragImage->Create(info.bmWidth, info.bmHeight, depth, 1, 1) &&
            m_dragImage->Add(pressed.bitmap.get(), static_cast<CBitmap*>(nullptr)) >= 0) {
          CPoint screen = point;
          ClientToScreen(&screen);
          ImageList_BeginDrag(*m_dragImage, 0, info.bmWidth / 2, info.bmHeight / 2);
          ImageList_DragEnter(nullptr, screen.x, screen.y);
        } else {
          // The drag goes on without an image and shows just the drop mark.
          m_dragImage.reset();
        }
      }
    }
  }
  if (m_dragging) {
    const KCTRLPGraphicButtonListEntry* under = GetEntry(hit);
    // The place is an insertion index, as MoveEntry expects: over entry 2 it is 2 up to the middle
    // and 3 beyond it. Free space means the end, and a point before the start means 0.
    int place = hit < 0 ? GetEntryCount() : hit;
    if (under) {
      const CPoint middle = under->itemRect.CenterPoint();
      if (m_horizontal ? point.x > middle.x : point.y > middle.y) ++place;
    }
    if ((m_horizontal ? point.x : point.y) < 0) place = 0;
    if (place != m_dropPlace) repaint = true;
    m_dropPlace = place;
    if (m_dragImage) {
      CPoint screen = point;
      ClientToScreen(&screen);
      ImageList_DragMove(screen.x, screen.y);
    }
  }
  if (repaint) {
    // The drag image is drawn straight onto the screen, so it is hidden while the list repaints
    // beneath it; otherwise traces of it would be left behind.
    if (m_dragImage) ImageList_DragShowNolock(FALSE);
    RedrawNow();
    if (m_dragImage) ImageList_DragShowNolock(TRUE);
  }
}

void CKCTRLPGraphicButtonListCtrl::OnTimer(UINT_PTR id) {
  if (id == kScrollBackTimer) {
    if (m_firstVisible > 0) ScrollTo(static_cast<int>(m_firstVisible) - 1);
    // Setting a timer whose id is in use replaces it, so the next tick comes after whatever
    // interval EdgeScrollInterval gives now.
    m_scrollTimer = SetTimer(kScrollBackTimer, EdgeScrollInterval());
  } else if (id == kScrollForwardTimer) {
    if (m_moreBeyond) ScrollTo(static_cast<int>(m_firstVisible) + 1);
    m_scrollTimer = SetTimer(kScrollForwardTimer, EdgeScrollInterval());
  } else {
    CWnd::OnTimer(id);
  }
}

void CKCTRLPGraphicButtonListCtrl::OnLButtonUp(UINT, CPoint point) {
  StopScrollTimer();
  const int hit = HitTest(point);
  // The press is copied and cleared before the capture is released, because ReleaseCapture leads
  // to OnCaptureChanged at once and that redraws the list: the entry would still look pressed.
  const bool wasPressed = m_pressed;
  const int pressed = m_pressedEntry;
  m_pressed = false;
  m_pressedEntry = -1;
  if (!m_popupMode && GetCapture() == m_hWnd) ReleaseCapture();
  CPoint screen = point;
  ClientToScreen(&screen);
  if (m_dragging) {
    // Ending the drag first takes the image off the screen before the list changes. A place at or
    // past the end is then passed as -1, which MoveEntry reads as the end.
    EndDrag(point);
    MoveEntry(pressed, m_dropPlace >= GetEntryCount() ? -1 : m_dropPlace);
    m_dropPlace = -1;
  } else if (!m_displayOnly && wasPressed && hit >= 0 && hit == pressed && m_entries[size_t(hit)]->enabled &&
             !m_entries[size_t(hit)]->IsSeparator()) {
    // A click counts when the button went down and up on the same enabled entry. A pop-up hands
    // its choice to the parent by closing, while an ordinary list reports it directly.
    const KCTRLPGraphicButtonListEntry& entry = *m_entries[size_t(hit)];
    if (entry.hasSubList) OpenSubList(hit);
    else if (m_popupMode) ClosePopup(entry.id, screen);
    else ReportClick(entry.id);
    return;
  } else if (m_popupMode) {
    // A pop-up holds the capture, so a click elsewhere ends up here with a point outside its
    // client area. The parents use the same screen point to decide whether they close as well.
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
      ClosePopup(kGraphicButtonListNoEntry, screen);
      return;
    }
  }
  RedrawNow();
}

void CKCTRLPGraphicButtonListCtrl::EndDrag(CPoint) {
  if (m_dragImage) {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    m_dragImage.reset();
  }
  m_dragging = false;
}

// Separators and disabled entries report their ids too, and free space reports
// kGraphicButtonListNoEntry.
void CKCTRLPGraphicButtonListCtrl::OnRButtonDown(UINT, CPoint point) {
  StopScrollTimer();
  if (!m_rightClickWindow) return;
  const int hit = HitTest(point);
  const UINT id = hit >= 0 ? m_entries[size_t(hit)]->id : kGraphicButtonListNoEntry;
  ::PostMessageA(m_rightClickWindow, m_rightClickMessage, m_rightClickWParam, static_cast<LPARAM>(id));
}

// Moves one entry per message, whatever the size of delta. Forward steps end once the last entry
// is fully visible.
BOOL CKCTRLPGraphicButtonListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
  if (delta > 0 && m_firstVisible > 0) ScrollTo(static_cast<int>(m_firstVisible) - 1);
  else if (delta < 0 && m_moreBeyond) ScrollTo(static_cast<int>(m_firstVisible) + 1);
  return TRUE;
}

// Works along the list in either direction, which is why OnHScroll passes its messages on to it.
// Page steps move by one entry, just as line steps do. Steps towards the end are capped at
// LastScrollStep, so that the bar does not scroll the list beyond the point where its end is in
// view.
void CKCTRLPGraphicButtonListCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  if (!bar || bar != m_scrollBar.get()) return CWnd::OnVScroll(code, position, bar);
  const int last = LastScrollStep();
  const int first = static_cast<int>(m_firstVisible);
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: ScrollTo(first - 1); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: ScrollTo(std::min(first + 1, last)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(std::min(static_cast<int>(position), last)); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(last); break;
    default: break;
  }
}

void CKCTRLPGraphicButtonListCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  if (!bar || bar != m_scrollBar.get()) return CWnd::OnHScroll(code, position, bar);
  OnVScroll(code, position, bar);
}

void CKCTRLPGraphicButtonListCtrl::OnCaptureChanged(HWND capturing) {
  CWnd::OnCaptureChanged(capturing);
  OnMouseLeave();
}

void CKCTRLPGraphicButtonListCtrl::OnMouseLeave() {
  m_hover = -1;
  m_mouseTracker.Reset();
  // ClosePopup releases the capture, which leads here through OnCaptureChanged; the window is
  // about to go, so it is not drawn again.
  if (m_hWnd && !m_closing) RedrawNow();
}

void CKCTRLPGraphicButtonListCtrl::OnKillFocus(HWND next) {
  CWnd::OnKillFocus(next);
  // Focus moving to another list, such as a deeper pop-up or the parent, leaves this one open.
  // Another target, null included, closes the chain. The m_closing test keeps the focus loss
  // during DestroyWindow from starting a second closing.
  if (m_popupMode && !m_closing && !IsGraphicButtonList(next)) {
    ClosePopup(kGraphicButtonListNoEntry, ScreenPoint(kOutsideEverything));
  }
}

// m_openedFrom is the centre of the parent's entry and so lies inside the parent's window, which
// is what makes OnPopupClosed leave the parent open.
void CKCTRLPGraphicButtonListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Escape closes this pop-up only: it says it closed where it came from.
  if (m_popupMode && key == VK_ESCAPE) return ClosePopup(kGraphicButtonListNoEntry, m_openedFrom);
  CWnd::OnKeyDown(key, repeat, flags);
}

// ----------------------------------------------------------------- pop-ups

void CKCTRLPGraphicButtonListCtrl::ReportClick(UINT id) {
  // A chain that closes without a choice also ends up here, through OnPopupClosed, so the no-entry
  // id is filtered out.
  if (id == kGraphicButtonListNoEntry || id == kGraphicButtonListSeparatorId) return;
  HWND target = m_notifyWindow ? m_notifyWindow : GetParent();
  if (!target) return;
  // WM_COMMAND has 16 bits for the id, so 0x12345 would arrive as 0x2345. The other form carries
  // the whole id in lParam and a pointer to this list in wParam; as the message is posted, the
  // list must still exist when the receiver uses that pointer.
  if (m_commandMode) ::PostMessageA(target, WM_COMMAND, id & 0xFFFF, reinterpret_cast<LPARAM>(m_hWnd));
  else ::PostMessageA(target, m_notifyMessage, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(id));
}

void CKCTRLPGraphicButtonListCtrl::OpenSubList(int index) {
  const KCTRLPGraphicButtonListEntry& entry = *m_entries[size_t(index)];
  CKCTRLPGraphicButtonListCtrl* subList = FindSubList(entry.id);
  // A sub-list that already has a window is open and is left alone.
  if (!subList || subList->m_hWnd) return;
  CRect item = entry.itemRect;
  ClientToScreen(&item);
  CRect client;
  GetClientRect(&client);
  const int width = std::max(client.Width(), static_cast<int>(m_minimumPopupWidth));
  subList->m_popupMode = 1;
  // ClosePopup posts its result to m_parentList, and m_openedFrom is the point that Escape
  // reports.
  subList->m_parentList = this;
  subList->m_openedFrom = item.CenterPoint();
  EnsureNamedWindowClass(kClassName, CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  const CPoint at = m_horizontal ? CPoint(item.left, item.bottom) : CPoint(item.right, item.top);
  // The window starts out hidden and with a provisional size: wrapping the texts needs a client
  // width, and the length they take up is known after the layout.
  if (!subList->CreateEx(0, kClassName, "", WS_POPUP | WS_DLGFRAME, at.x, at.y, width + 8, width + 8, m_hWnd,
                         nullptr)) {
    return;
  }
  // The window around the client the entries need.
  {
    CClientDC dc(subList);
    subList->MoveWindow(at.x, at.y, width + 8, width + 8, FALSE);
    subList->EnsureLayout(&dc);
  }
  const int extent = subList->TotalExtent() + static_cast<int>(subList->m_topMargin) + 3;
  CRect placed = m_horizontal && subList->m_horizontal ? CRect(at.x, at.y, at.x + extent, at.y + client.Height())
                                                       : CRect(at.x, at.y, at.x + width, at.y + extent);
  // The 4 pixels on each side leave room for the frame and match the 8 added to the width above.
  placed.InflateRect(4, 4);
  MONITORINFO monitor{sizeof monitor};
  if (GetMonitorInfoA(MonitorFromRect(&placed, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const CRect work = monitor.rcWork;
    // Pulls the pop-up left and up if it sticks out of the work area: a right edge of 2000 against
    // 1920 moves it by -80. The second step pushes it right and down, so its top left corner stays
    // visible when it is larger than the work area.
    placed.OffsetRect(std::min<LONG>(0, work.right - placed.right), std::min<LONG>(0, work.bottom - placed.bottom));
    placed.OffsetRect(std::max<LONG>(0, work.left - placed.left), std::max<LONG>(0, work.top - placed.top));
  }
  subList->SetWindowPos(HWND_TOPMOST, placed.left, placed.top, placed.Width(), placed.Height(), SWP_SHOWWINDOW);
  // If this list is a pop-up itself, its OnKillFocus sees another list as the target and stays
  // open. The capture then brings clicks outside the new pop-up to its OnLButtonUp.
  subList->SetFocus();
  subList->SetCapture();
  RedrawNow();
}

void CKCTRLPGraphicButtonListCtrl::ClosePopup(UINT id, CPoint screenPoint) {
  if (m_closing || !m_hWnd) return;
  // Releasing the capture and destroying the window both call back into this object, and the flag
  // keeps those calls from redrawing or closing again.
  m_closing = true;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  if (m_parentList && m_parentList->m_hWnd) {
    // Posted, not sent, so that the parent takes back capture and focus after this window has
    // gone.
    m_parentList->PostMessage(WM_GRAPHIC_BUTTON_LIST_POPUP_CLOSED, id,
                              MAKELPARAM(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y)));
  }
  m_hover = m_pressedEntry = -1;
  m_pressed = false;
  DestroyWindow();
  m_closing = false;
}

void CKCTRLPGraphicButtonListCtrl::OnPopupClosed(UINT id, CPoint screenPoint) {
  if (!m_popupMode) {
    ReportClick(id);
    RedrawNow();
    return;
  }
  if (!m_hWnd) return;
  // The closed pop-up held capture and focus, and this one needs them back to notice clicks
  // outside and Escape.
  SetCapture();
  SetFocus();
  CRect window;
  GetWindowRect(&window);
  // A chosen entry closes the whole chain, one list at a time. Without a choice, closing goes on
  // up to the first pop-up whose window contains the point.
  if (id != kGraphicButtonListNoEntry || !window.PtInRect(screenPoint)) ClosePopup(id, screenPoint);
}
