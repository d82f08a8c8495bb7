/*
 * Shows a progression as a strip of cells, with the entry's front image, its number or a status
 * text above and a caption below. The strip owns the cells, while the images are bare pointers
 * that removal from a list does not delete. Changes to the cell list or size clear m_layoutValid,
 * and the next Draw or button press lays the cells out again. Drawing a cell records its badge,
 * image and caption rectangles, which the mouse handlers then test. Press, move and release
 * together select a cell, click a badge or drop an image, and the owner window is told by a sent
 * message.
 */
#include "controls/KCTRLPToothControl_ProgressionProgress.h"

#include <algorithm>

#include "framework/CDC.h"
#include "imaging/NeighbourhoodOperations.h"
#include "support/KSPFonts.h"
#include "support/NamedWindowClass.h"
#include "controls/ChartPainting.h"
#include "support/TextMeasuring.h"

namespace {

constexpr int kCorner = 10;  // corner ellipse of every rounded shape
constexpr UINT kThumbnailSize = 128;
constexpr COLORREF kNone = CKCTRLPToothControl_ProgressionProgress::kNone;

CRgn RoundRegion(const CRect& rect) {
  CRgn region;
  region.CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, kCorner, kCorner);
  return region;
}

// The largest rectangle of the image's shape inside the area, centred.
CRect FitKeepingAspect(const CRect& area, UINT width, UINT height) {
  // A zero width or height would be a division by zero below.
  if (width == 0 || height == 0 || area.IsRectEmpty()) return CRect();
  // The smaller ratio lets both sides fit. A 400 by 400 image in a 200 by 100 area has ratios 0.5
  // and 0.25, so it becomes 100 by 100 and starts 50 pixels in from the left.
  const double scale = std::min(double(area.Width()) / width, double(area.Height()) / height);
  // At least one pixel, as a 1000 by 1 image scaled by 0.1 would otherwise get a height of zero.
  const int w = std::max(1, int(width * scale));
  const int h = std::max(1, int(height * scale));
  const int left = area.left + (area.Width() - w) / 2;
  const int top = area.top + (area.Height() - h) / 2;
  return CRect(left, top, left + w, top + h);
}

// Word-wrapped and centred both ways in the rectangle.
void DrawCentredText(CDC* dc, CFont* font, const CRect& rect, const CString& text, CPoint offset, COLORREF colour) {
  CRect moved = rect;
  moved.OffsetRect(offset.x, offset.y);
  dc->SetTextColor(colour);
  DrawWrappedTextInRect(dc, font, moved, text, true, true);
}

}  // namespace

// Joins the image's two extra words, the second as the high half: words 5 and 1 give 0x100000005.
// A null image gives 0, the same as an image whose words are both zero.
std::uint64_t GetImageId(const CKIPImage* image) {
  return image ? std::uint64_t{image->GetExtraWord1()} | (std::uint64_t{image->GetExtraWord2()} << 32) : 0;
}

// One cell -------------------------------------------------------------------

void CKCTRLPToothControl_ProgressionProgressEntry::Init(std::uint32_t index, const _KSPToothProgressionEntry* entry,
                                                        CKCTRLPToothControl_ProgressionProgress* owner) {
  m_index = index;
  m_owner = owner;
  // The entry is copied, so later changes to the progression do not reach the cell. Without an
  // entry, as from CreateEntries, the cell keeps its default one.
  if (entry) m_entry = *entry;
}

// Both fonts are fitted to the cell's size, so Layout calls this when it assigns new rectangles;
// the next drawing makes them again.
void CKCTRLPToothControl_ProgressionProgressEntry::ResetFonts() { DeleteFonts(); }

void CKCTRLPToothControl_ProgressionProgressEntry::DeleteFonts() {
  m_captionFont.reset();
  m_numberFont.reset();
}

// The rectangle comes from the last Draw and is empty when no badge was shown, so a cell with
// fewer than two images has no badge to hit.
bool CKCTRLPToothControl_ProgressionProgressEntry::IsPointInBadge(int x, int y) const {
  return !m_badgeRect.IsRectEmpty() && m_badgeRect.PtInRect(CPoint(x, y));
}

bool CKCTRLPToothControl_ProgressionProgressEntry::IsPointInImage(int x, int y) const {
  return !m_imageRect.IsRectEmpty() && m_imageRect.PtInRect(CPoint(x, y));
}

bool CKCTRLPToothControl_ProgressionProgressEntry::IsPointInCaption(int x, int y) const {
  return !m_captionRect.IsRectEmpty() && m_captionRect.PtInRect(CPoint(x, y));
}

bool CKCTRLPToothControl_ProgressionProgressEntry::ContainsImage(const CKIPImage* image) const {
  return image && std::find(m_images.begin(), m_images.end(), image) != m_images.end();
}

bool CKCTRLPToothControl_ProgressionProgressEntry::ContainsImageId(std::uint64_t id) const {
  return std::any_of(m_images.begin(), m_images.end(), [id](const CKIPImage* image) { return GetImageId(image) == id; });
}

bool CKCTRLPToothControl_ProgressionProgressEntry::FirstImageHasId(std::uint64_t id) const {
  return !m_images.empty() && GetImageId(m_images.front()) == id;
}

bool CKCTRLPToothControl_ProgressionProgressEntry::IsFirstImage(const CKIPImage* image) const {
  return image && !m_images.empty() && m_images.front() == image;
}

CKIPImage* CKCTRLPToothControl_ProgressionProgressEntry::GetFirstImage() const {
  return m_images.empty() ? nullptr : m_images.front();
}

// The one cell method here that destroys images. An image also listed in another cell would be
// left there as a dangling pointer, so a cell must be the sole holder of what it deletes.
void CKCTRLPToothControl_ProgressionProgressEntry::DeleteAllImages() {
  for (CKIPImage* image : m_images) delete image;
  m_images.clear();
}

void CKCTRLPToothControl_ProgressionProgressEntry::SetLabel(const char* label) { m_label = label ? label : ""; }

// Builds the caption from the cell's own copy of the entry, the progression's text for this index
// and the label. Index 2 of an always-prompt entry gives "#3*: ", the brief description, the
// associated text in brackets and the label on a new line.
CString CKCTRLPToothControl_ProgressionProgressEntry::CaptionText() const {
  CString brief;
  DescribeProgressionEntryBrief(&brief, &m_entry);
  CString text;
  text.Format((m_entry.flags & EntryFlagAlwaysPrompt) ? "#%lu*: %s" : "#%lu: %s",
              static_cast<unsigned long>(m_index + 1), brief.GetString());
  const CKSPToothProgression* progression = m_owner ? m_owner->m_progression : nullptr;
  if (progression && progression->m_textAssociations.HasText(m_index)) {
    text += " (";
    text += progression->m_textAssociations.GetText(m_index);
    text += ")";
  }
  if (!m_label.IsEmpty()) {
    text += "\n";
    text += m_label;
  }
  return text;
}

// Puts a thumbnail of the front image into a one-picture image list. Null means no picture could
// be made; OnMouseMove then carries on with the drag without one.
std::unique_ptr<CImageList> CKCTRLPToothControl_ProgressionProgressEntry::CreateDragImage(POINT* hotSpot) {
  CKIPImage* front = GetFirstImage();
  if (!front) return nullptr;
  std::unique_ptr<CKIPImage> thumbnail(MakeThumbnailImage(front, kThumbnailSize));
  if (!thumbnail || !thumbnail->IsValid()) return nullptr;
  const int width = int(thumbnail->GetWidth());
  const int height = int(thumbnail->GetHeight());
  auto list = std::make_unique<CImageList>();
  // Thumbnails that are not 24-bit get an 8-bit list.
  const UINT depth = thumbnail->GetBitsPerPixel() == 24 ? ILC_COLOR24 : ILC_COLOR8;
  if (!list->Create(width, height, depth, 1, 1) ||
      ImageList_Add(*list, thumbnail->GetBitmapHandle(), nullptr) < 0)
    return nullptr;
  // The picture hangs centred on the pointer: a 128 by 96 thumbnail has its hot spot at (64,48).
  if (hotSpot) *hotSpot = {width / 2, height / 2};
  return list;
}

void CKCTRLPToothControl_ProgressionProgressEntry::Draw(CDC* dc) {
  // Emptied before the early returns and the choice of content, so that parts not drawn this time
  // cannot be hit at their old places.
  m_badgeRect.SetRectEmpty();
  m_imageRect.SetRectEmpty();
  m_captionRect.SetRectEmpty();
  if (m_cellRect.IsRectEmpty() || !m_owner) return;
  const bool enabled = m_owner->IsWindowEnabled() != FALSE;

  // The upper four fifths hold the content and DrawCaption takes the lower fifth. In a cell 100
  // high the area is 80 high, and 70 after the margin of 5 on both sides.
  CRect area(m_cellRect.left, m_cellRect.top, m_cellRect.right, m_cellRect.top + int(0.8 * m_cellRect.Height()));
  area.DeflateRect(5, 5);
  {
    // The rounded clip applies to the content alone; restoring the dc removes it before the badge
    // and frames are drawn.
    const int saved = dc->SaveDC();
    CRgn clip = RoundRegion(area);
    ::ExtSelectClipRgn(*dc, clip, RGN_AND);
    // The status text goes into the current cell and takes precedence over its image. The number
    // is what remains for a cell without images.
    if (!m_owner->m_statusText.IsEmpty() && m_current) DrawStatus(dc, area, enabled);
    else if (!m_images.empty()) DrawFrontImage(dc, area, enabled);
    else DrawNumber(dc, area, enabled);
    dc->RestoreDC(saved);
  }
  // Only DrawFrontImage fills this rectangle, so the badge goes with a shown image.
  if (!m_badgeRect.IsRectEmpty()) DrawBadge(dc);

  COLORREF frame = m_current ? m_owner->m_currentFrameColor : m_owner->m_frameColor;
  if (!enabled) frame = GetSysColor(COLOR_3DFACE);
  DrawFrame(dc, m_cellRect, frame);
  // Comes after the cell's frame because the caption covers the frame's lower part with its own
  // fill and frame.
  DrawCaption(dc, enabled);
}

void CKCTRLPToothControl_ProgressionProgressEntry::DrawStatus(CDC* dc, CRect area, bool enabled) {
  const CKCTRLPToothControl_ProgressionProgress& strip = *m_owner;
  CRect textRect = area;
  textRect.DeflateRect(5, 5);
  // Made anew for each drawing, unlike the number and caption fonts, as the status text can change
  // without a new layout.
  std::unique_ptr<CFont> font =
      CreateFontToFitText(dc, textRect, strip.m_statusText, 400, true, DefaultDialogFontFace, false, nullptr, 0);
  dc->SetBkMode(TRANSPARENT);
  if (!enabled) {
    DrawCentredText(dc, font.get(), textRect, strip.m_statusText, {0, 0}, GetSysColor(COLOR_3DFACE));
    return;
  }
  // A colour of kNone leaves out its layer, here the background and below the shadow. The shadow
  // is drawn first, two pixels down and right, so that the text lies over it.
  if (strip.m_statusBackground != kNone) dc->FillSolidRect(&area, strip.m_statusBackground);
  if (strip.m_statusShadowColor != kNone)
    DrawCentredText(dc, font.get(), textRect, strip.m_statusText, {2, 2}, strip.m_statusShadowColor);
  DrawCentredText(dc, font.get(), textRect, strip.m_statusText, {0, 0}, strip.m_statusTextColor);
}

void CKCTRLPToothControl_ProgressionProgressEntry::DrawFrontImage(CDC* dc, CRect area, bool enabled) {
  // A disabled strip shows no image, and m_imageRect stays empty, so neither image nor badge can
  // be hit.
  if (!enabled) return;
  const CKIPImage* front = m_images.front();
  const CRect shown = FitKeepingAspect(area, front->GetWidth(), front->GetHeight());
  if (shown.IsRectEmpty()) return;
  // HALFTONE averages the source pixels when shrinking; Windows asks for the brush origin to be
  // set again after choosing this mode.
  dc->SetStretchBltMode(HALFTONE);
  ::SetBrushOrgEx(*dc, 0, 0, nullptr);
  front->StretchBltTo(dc, shown.left, shown.top, shown.Width(), shown.Height(), 0, 0, int(front->GetWidth()),
                      int(front->GetHeight()));
  m_imageRect = shown;
  if (m_images.size() >= 2) {
    // The badge's size follows the shown width. For an image shown at (0,0,200,150) s is 16, the
    // front sheet is (180,130,196,146) and the back one (176,126,192,142). With the shadow
    // m_badgeRect becomes (176,126,198,148).
    const int s = int(0.08 * shown.Width());
    const CRect top(shown.right - s - 4, shown.bottom - s - 4, shown.right - 4, shown.bottom - 4);
    CRect back = top;
    back.OffsetRect(-s / 4, -s / 4);
    m_badgeRect.UnionRect(&top, &back);
    m_badgeRect.InflateRect(0, 0, 2, 2);  // the shadow
  }
}

// Computes the sheets from m_imageRect with the same numbers as DrawFrontImage. The two must
// change together, or the drawn badge and the rectangle tested for clicks would part.
void CKCTRLPToothControl_ProgressionProgressEntry::DrawBadge(CDC* dc) {
  // Two stacked sheets: the back one up and left, each with its shadow.
  const int s = int(0.08 * m_imageRect.Width());
  const CRect front(m_imageRect.right - s - 4, m_imageRect.bottom - s - 4, m_imageRect.right - 4,
                    m_imageRect.bottom - 4);
  CRect back = front;
  back.OffsetRect(-s / 4, -s / 4);
  const int saved = dc->SaveDC();
  // PS_INSIDEFRAME keeps the two-pixel border within each sheet's rectangle, and so within the
  // area that is hit-tested.
  CPen border(PS_SOLID | PS_INSIDEFRAME, 2, RGB(0, 0, 0));
  CBrush white(RGB(0xFF, 0xFF, 0xFF));
  // The grey merely gives the brush a real colour when the shadow is kNone; the fill below is then
  // skipped.
  CBrush shadow(m_owner->m_shadowColor == kNone ? RGB(0x80, 0x80, 0x80) : m_owner->m_shadowColor);
  // The back sheet goes first, so that the front one covers it.
  for (const CRect& sheet : {back, front}) {
    CRect cast = sheet;
    cast.OffsetRect(2, 2);
    if (m_owner->m_shadowColor != kNone) dc->FillRect(&cast, &shadow);
    dc->SelectObject(&border);
    dc->SelectObject(&white);
    dc->Rectangle(&sheet);
  }
  dc->RestoreDC(saved);
}

void CKCTRLPToothControl_ProgressionProgressEntry::DrawNumber(CDC* dc, CRect area, bool enabled) {
  const CKCTRLPToothControl_ProgressionProgress& strip = *m_owner;
  CRect textRect = area;
  textRect.DeflateRect(10, 10);
  CString number;
  number.Format("%lu", static_cast<unsigned long>(m_index + 1));
  // Fitted once and kept until the next layout. Renumbering also invalidates the layout, so a
  // change from "9" to "10" gets a newly fitted font.
  if (!m_numberFont)
    m_numberFont = CreateFontToFitText(dc, textRect, number, 600, false, DefaultDialogFontFace, false, nullptr, 0);
  dc->SetBkMode(TRANSPARENT);
  if (!enabled) {
    DrawCentredText(dc, m_numberFont.get(), textRect, number, {0, 0}, GetSysColor(COLOR_3DFACE));
    return;
  }
  if (strip.m_numberShadowColor != kNone)
    DrawCentredText(dc, m_numberFont.get(), textRect, number, {2, 2}, strip.m_numberShadowColor);
  DrawCentredText(dc, m_numberFont.get(), textRect, number, {0, 0},
                  m_current ? strip.m_currentNumberColor : strip.m_numberColor);
}

// Takes two pixels off the right and bottom so that the frame and its shadow both stay inside the
// rectangle given. A width of 100 leaves a frame of 98, and the shadow, moved by two, ends at 100.
void CKCTRLPToothControl_ProgressionProgressEntry::DrawFrame(CDC* dc, CRect rect, COLORREF colour) {
  rect.right -= 2;
  rect.bottom -= 2;
  if (rect.IsRectEmpty()) return;
  if (m_owner->m_shadowColor != kNone) {
    CRect cast = rect;
    cast.OffsetRect(2, 2);
    CRgn shadow = RoundRegion(cast);
    CBrush brush(m_owner->m_shadowColor);
    dc->FrameRgn(&shadow, &brush, 2, 2);
  }
  CRgn frame = RoundRegion(rect);
  CBrush brush(colour);
  dc->FrameRgn(&frame, &brush, 2, 2);
}

void CKCTRLPToothControl_ProgressionProgressEntry::DrawCaption(CDC* dc, bool enabled) {
  const CKCTRLPToothControl_ProgressionProgress& strip = *m_owner;
  // Both shares are cut to whole pixels, so they need not add up to the cell: at a height of 101
  // the content gets 80 and the caption 20, with one row between them.
  const int height = int(0.2 * m_cellRect.Height());
  m_captionRect = CRect(m_cellRect.left, m_cellRect.bottom - height, m_cellRect.right, m_cellRect.bottom);
  if (m_captionRect.IsRectEmpty()) return;
  // Shrunk by the same two pixels as in DrawFrame, so that the fill ends at the frame and does not
  // cover the shadow's strip.
  CRect filled = m_captionRect;
  filled.right -= 2;
  filled.bottom -= 2;
  CRgn rounded = RoundRegion(filled);
  if (strip.m_captionFill != kNone) {
    CBrush fill(strip.m_captionFill);
    dc->FillRgn(&rounded, &fill);
  }
  DrawFrame(dc, m_captionRect, enabled ? (m_current ? strip.m_currentFrameColor : strip.m_frameColor)
                                       : GetSysColor(COLOR_3DFACE));
  CRect textRect = m_captionRect;
  textRect.DeflateRect(10, 3);
  const CString text = CaptionText();
  // The size is fitted to the caption as it reads at the first drawing after a layout; a caption
  // changed in between is drawn with the kept font.
  if (!m_captionFont)
    m_captionFont = CreateFontToFitText(dc, textRect, text, 160, false, DefaultDialogFontFace, false, nullptr, 0);
  // Text that does not fit is cut at the caption's rounded shape. The clip is undone at the end so
  // that it does not affect the next cell.
  const int saved = dc->SaveDC();
  ::ExtSelectClipRgn(*dc, rounded, RGN_AND);
  dc->SetBkMode(TRANSPARENT);
  DrawCentredText(dc, m_captionFont.get(), textRect, text, {0, 0},
                  enabled ? strip.m_captionTextColor : GetSysColor(COLOR_3DFACE));
  dc->RestoreDC(saved);
}

// The strip -------------------------------------------------------------------

const char CKCTRLPToothControl_ProgressionProgress::kClassName[] = "CKCTRLPToothControl_ProgressionProgress";

CKCTRLPToothControl_ProgressionProgress::CKCTRLPToothControl_ProgressionProgress() = default;

// A drag still under way is ended while its image list exists. DestroyWindow runs in this body, so
// the messages it sends still meet this class's handlers and living members.
CKCTRLPToothControl_ProgressionProgress::~CKCTRLPToothControl_ProgressionProgress() {
  if (m_dragImage) EndDrag();
  if (m_hWnd) DestroyWindow();
}

BOOL CKCTRLPToothControl_ProgressionProgress::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // CS_DBLCLKS is what makes Windows send double-click messages; without it OnLButtonDblClk would
  // not be called.
  EnsureNamedWindowClass(kClassName, CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  return CWnd::Create(kClassName, "", style | WS_CHILD, rect, parent, id);
}

// A message number of 0 turns the notification off. The owner gets the configured wParam and the
// cell index as lParam. SendMessage returns after the owner's handler has run, so the handler may
// already have changed the cells when the caller goes on.
void CKCTRLPToothControl_ProgressionProgress::Notify(const ProgressNotification& notification, std::uint32_t index) {
  if (!m_owner || !m_owner->GetSafeHwnd() || notification.message == 0) return;
  ::SendMessageA(m_owner->GetSafeHwnd(), notification.message, notification.wParam, LPARAM(index));
}

void CKCTRLPToothControl_ProgressionProgress::Repaint(BOOL erase) {
  if (m_hWnd) Invalidate(erase);
}

void CKCTRLPToothControl_ProgressionProgress::RepaintCell(const Entry* cell) {
  if (!m_hWnd || !cell) return;
  // A cell's rectangle can be trusted only while the layout is valid; otherwise the whole window
  // is repainted, as the cell may be about to move.
  if (m_layoutValid && !cell->m_cellRect.IsRectEmpty()) InvalidateRect(&cell->m_cellRect, FALSE);
  else Repaint();
}

// Writes into the entry passed in. The callers pass the progression's own entry, so the
// progression itself takes on the numbering, and MakeCell then copies it into the cell. Without a
// numbering set the entry is left as it is.
void CKCTRLPToothControl_ProgressionProgress::CopyNumbering(_KSPToothProgressionEntry* entry) const {
  if (!m_numberingSet) return;
  entry->teeth.permanentNumbering = m_numberingSet->permanentNumbering;
  entry->teeth.deciduousNumbering = m_numberingSet->deciduousNumbering;
}

std::unique_ptr<CKCTRLPToothControl_ProgressionProgress::Entry> CKCTRLPToothControl_ProgressionProgress::MakeCell(
    std::uint32_t index, const _KSPToothProgressionEntry* entry) {
  auto cell = std::make_unique<Entry>();
  cell->Init(index, entry, this);
  return cell;
}

// Keeps each cell's number equal to its place in m_cells after an insertion; the caption, the
// displayed number and the associated text depend on it.
void CKCTRLPToothControl_ProgressionProgress::RenumberCells() {
  for (size_t i = 0; i < m_cells.size(); ++i) m_cells[i]->m_index = std::uint32_t(i);
}

// Cells ---------------------------------------------------------------------

void CKCTRLPToothControl_ProgressionProgress::SetNumberingSet(TeethSet* set) {
  // Cells already made keep their numbering, as it is copied when they are created. Setting it
  // before SetProgression therefore lets it reach them. Draw shows no cells while this is null.
  m_numberingSet = set;
  Repaint();
}

void CKCTRLPToothControl_ProgressionProgress::SetProgression(CKSPToothProgression* progression) {
  // Existing cells go first, including blank ones from CreateEntries, so the new cells start at
  // index 0 and match the progression's entries.
  RemoveAllEntries();
  m_progression = progression;
  if (progression) {
    for (int i = 0; i < progression->m_entries.GetSize(); ++i) {
      CopyNumbering(&progression->m_entries[i]);
      m_cells.push_back(MakeCell(std::uint32_t(i), &progression->m_entries[i]));
    }
  }
  m_layoutValid = false;
  Repaint();
}

// The index chooses the entry to copy, while the cell goes to the end and is numbered there. With
// three cells and index 0 the new cell has index 3 and shows "4", though its data is that of entry
// 0.
void CKCTRLPToothControl_ProgressionProgress::AppendEntryWithImage(std::uint32_t index, CKIPImage* image) {
  if (!m_progression || index >= std::uint32_t(m_progression->m_entries.GetSize())) return;
  CopyNumbering(&m_progression->m_entries[int(index)]);
  m_cells.push_back(MakeCell(std::uint32_t(m_cells.size()), &m_progression->m_entries[int(index)]));
  m_layoutValid = false;
  // The image goes to the cell just made, whatever the entry's index.
  AddImage(std::uint32_t(m_cells.size() - 1), image);
}

void CKCTRLPToothControl_ProgressionProgress::InsertEntryWithImage(std::uint32_t index, CKIPImage* image) {
  // One index serves both lists: it may equal the number of cells, which appends, but the
  // progression must already have an entry there.
  if (!m_progression || index > m_cells.size() || index >= std::uint32_t(m_progression->m_entries.GetSize()))
    return;
  CopyNumbering(&m_progression->m_entries[int(index)]);
  m_cells.insert(m_cells.begin() + index, MakeCell(index, &m_progression->m_entries[int(index)]));
  RenumberCells();
  m_layoutValid = false;
  AddImage(index, image);
}

void CKCTRLPToothControl_ProgressionProgress::RemoveAllEntries() {
  // The pressed cell points into m_cells, so it is forgotten before the cells are destroyed.
  // m_pressed is left alone, so that a later button release still gives up the mouse capture.
  m_pressedCell = nullptr;
  m_pressedIndex = -1;
  m_cells.clear();
  m_layoutValid = false;
  Repaint();
}

// Adds blank cells after those already present. Draw needs a progression and a numbering set
// before it shows them.
void CKCTRLPToothControl_ProgressionProgress::CreateEntries(std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) m_cells.push_back(MakeCell(std::uint32_t(m_cells.size()), nullptr));
  m_layoutValid = false;
  Repaint();
}

CKCTRLPToothControl_ProgressionProgress::Entry* CKCTRLPToothControl_ProgressionProgress::GetEntry(
    std::uint32_t index) const {
  return index < m_cells.size() ? m_cells[index].get() : nullptr;
}

void CKCTRLPToothControl_ProgressionProgress::SetEntryTeethSet(std::uint32_t index, TeethSet teeth) {
  if (Entry* cell = GetEntry(index)) {
    // Changes the cell's copy; the progression's entry keeps its teeth.
    cell->m_entry.teeth = teeth;
    RepaintCell(cell);
  }
}

// The current cell ------------------------------------------------------------

void CKCTRLPToothControl_ProgressionProgress::ClearCurrentFlags() {
  for (auto& cell : m_cells) cell->m_current = 0;
}

void CKCTRLPToothControl_ProgressionProgress::SetCurrentEntry(std::uint32_t index, bool notify) {
  if (index >= m_cells.size()) return;
  // The old current cell is found through its flag, so its repaint has to be asked for before the
  // flags are cleared.
  RepaintCell(GetCurrentEntry());
  ClearCurrentFlags();
  m_cells[index]->m_current = 1;
  RepaintCell(m_cells[index].get());
  if (notify) NotifyCurrentEntryChanged(index);
}

int CKCTRLPToothControl_ProgressionProgress::GetCurrentEntryIndex() const {
  // Without a progression no cell counts as current, whatever the flags say. GetCurrentEntry then
  // gives null and RepaintCell ignores it.
  if (!m_progression) return -1;
  for (size_t i = 0; i < m_cells.size(); ++i) {
    if (m_cells[i]->m_current) return int(i);
  }
  return -1;
}

CKCTRLPToothControl_ProgressionProgress::Entry* CKCTRLPToothControl_ProgressionProgress::GetCurrentEntry() const {
  const int index = GetCurrentEntryIndex();
  return index < 0 ? nullptr : m_cells[size_t(index)].get();
}

// The status appears in the current cell in place of its image or number, until ClearStatus. A
// null text counts as empty, and kNone as shadow or background colour leaves that layer out.
void CKCTRLPToothControl_ProgressionProgress::SetStatus(const char* text, COLORREF textColour, COLORREF shadowColour,
                                                        COLORREF background) {
  m_statusText = text ? text : "";
  m_statusTextColor = textColour;
  m_statusShadowColor = shadowColour;
  m_statusBackground = background;
  RepaintCell(GetCurrentEntry());
}

void CKCTRLPToothControl_ProgressionProgress::ClearStatus() {
  m_statusText.Empty();
  RepaintCell(GetCurrentEntry());
}

// Images ----------------------------------------------------------------------

CKCTRLPToothControl_ProgressionProgress::Entry* CKCTRLPToothControl_ProgressionProgress::FindEntryByImageId(
    std::uint64_t id) const {
  for (const auto& cell : m_cells) {
    if (cell->ContainsImageId(id)) return cell.get();
  }
  return nullptr;
}

CKCTRLPToothControl_ProgressionProgress::Entry* CKCTRLPToothControl_ProgressionProgress::FindEntryByImage(
    const CKIPImage* image) const {
  for (const auto& cell : m_cells) {
    if (cell->ContainsImage(image)) return cell.get();
  }
  return nullptr;
}

void CKCTRLPToothControl_ProgressionProgress::AddImageToCurrent(CKIPImage* image) {
  const int current = GetCurrentEntryIndex();
  if (current >= 0) AddImage(std::uint32_t(current), image);
}

void CKCTRLPToothControl_ProgressionProgress::AddImage(std::uint32_t index, CKIPImage* image) {
  Entry* cell = GetEntry(index);
  if (!cell || !image) return;
  // Taking the image out first avoids a second copy and makes adding it again move it to the
  // front: adding B to A, B gives B, A. The front image is the one the cell shows and drags.
  std::erase(cell->m_images, image);
  cell->m_images.insert(cell->m_images.begin(), image);
  RepaintCell(cell);
}

void CKCTRLPToothControl_ProgressionProgress::ReplaceImage(CKIPImage* oldImage, CKIPImage* newImage) {
  Entry* cell = FindEntryByImage(oldImage);
  if (!cell || !newImage) return;
  // The new image takes the old one's place in the order. The old image is not deleted and remains
  // the caller's concern.
  std::replace(cell->m_images.begin(), cell->m_images.end(), oldImage, newImage);
  Repaint(TRUE);
}

// Forgets the pointers without deleting the images, as RemoveFirstImage and RemoveImage do;
// DeleteAllImages is the one that destroys them.
void CKCTRLPToothControl_ProgressionProgress::ClearImages(std::uint32_t index) {
  if (Entry* cell = GetEntry(index)) {
    cell->m_images.clear();
    RepaintCell(cell);
  }
}

void CKCTRLPToothControl_ProgressionProgress::RemoveFirstImage(std::uint32_t index) {
  Entry* cell = GetEntry(index);
  if (!cell || cell->m_images.empty()) return;
  cell->m_images.erase(cell->m_images.begin());
  RepaintCell(cell);
}

void CKCTRLPToothControl_ProgressionProgress::RemoveImage(std::uint32_t index, CKIPImage* image) {
  // std::erase returns how many pointers it removed, so an image that was not in the cell causes
  // no repaint.
  if (Entry* cell = GetEntry(index); cell && std::erase(cell->m_images, image) > 0) RepaintCell(cell);
}

CKIPImage* CKCTRLPToothControl_ProgressionProgress::GetFirstImageOfCurrent() const {
  const Entry* cell = GetCurrentEntry();
  return cell ? cell->GetFirstImage() : nullptr;
}

CKIPImage* CKCTRLPToothControl_ProgressionProgress::GetFirstImage(std::uint32_t index) const {
  const Entry* cell = GetEntry(index);
  return cell ? cell->GetFirstImage() : nullptr;
}

int CKCTRLPToothControl_ProgressionProgress::GetImages(std::uint32_t index, CArray<CKIPImage*>& out) const {
  // Emptied first, so an unknown index yields an empty array and a count of 0.
  out.RemoveAll();
  const Entry* cell = GetEntry(index);
  if (!cell) return 0;
  for (CKIPImage* image : cell->m_images) out.Add(image);
  return out.GetSize();
}

// With includeContinuous false, a continuous entry passes even without an image. A progression
// with no cells gives true, as no cell fails the test.
bool CKCTRLPToothControl_ProgressionProgress::AllEntriesHaveImages(bool includeContinuous) const {
  if (!m_progression) return false;
  return std::all_of(m_cells.begin(), m_cells.end(), [&](const std::unique_ptr<Entry>& cell) {
    return !cell->m_images.empty() || (!includeContinuous && IsContinuousEntry(&cell->m_entry));
  });
}

int CKCTRLPToothControl_ProgressionProgress::CountEntriesWithImages() const {
  return int(std::count_if(m_cells.begin(), m_cells.end(),
                           [](const std::unique_ptr<Entry>& cell) { return !cell->m_images.empty(); }));
}

bool CKCTRLPToothControl_ProgressionProgress::MoveImageWithIdToFront(std::uint32_t index, std::uint64_t id) {
  Entry* cell = GetEntry(index);
  if (!cell) return false;
  const auto found = std::find_if(cell->m_images.begin(), cell->m_images.end(),
                                  [id](const CKIPImage* image) { return GetImageId(image) == id; });
  if (found == cell->m_images.end()) return false;
  // Rotating moves the one image to the front and keeps the order of the rest: A, B, C with C
  // found becomes C, A, B. The result is true even when the image was in front already.
  std::rotate(cell->m_images.begin(), found, found + 1);
  RepaintCell(cell);
  return true;
}

bool CKCTRLPToothControl_ProgressionProgress::MoveImageToFront(std::uint32_t index, const CKIPImage* image) {
  Entry* cell = GetEntry(index);
  if (!cell) return false;
  const auto found = std::find(cell->m_images.begin(), cell->m_images.end(), image);
  if (found == cell->m_images.end()) return false;
  std::rotate(cell->m_images.begin(), found, found + 1);
  RepaintCell(cell);
  return true;
}

void CKCTRLPToothControl_ProgressionProgress::DeleteAllImages() {
  for (auto& cell : m_cells) cell->DeleteAllImages();
  Repaint();
}

// Layout and drawing ----------------------------------------------------------

void CKCTRLPToothControl_ProgressionProgress::SetCellWidthForColumns(RECT rect, UINT columns) {
  // The width changes at once, but the cells keep their old rectangles until Layout runs at the
  // next drawing or press.
  m_cellLayout.SetCellWidthForColumns(rect, columns);
  m_layoutValid = false;
  Repaint();
}

void CKCTRLPToothControl_ProgressionProgress::SetCellWidthForColumnsInWindow(CWnd* window, UINT columns) {
  m_cellLayout.SetCellWidthForColumnsInWindow(window ? window->GetSafeHwnd() : nullptr, columns);
  m_layoutValid = false;
  Repaint();
}

void CKCTRLPToothControl_ProgressionProgress::SetCellWidth(UINT width) {
  m_cellLayout.SetCellWidth(width);
  m_layoutValid = false;
  Repaint();
}

// Assigns the cell rectangles and drops the fonts fitted to the old ones. The badge, image and
// caption rectangles are not touched here; they follow when the cells are drawn.
void CKCTRLPToothControl_ProgressionProgress::Layout() {
  m_cellLayout.ArrangeInWindow(m_hWnd, UINT(m_cells.size()));
  for (size_t i = 0; i < m_cells.size(); ++i) {
    m_cells[i]->m_cellRect = m_cellLayout.GetCellRect(int(i));
    m_cells[i]->ResetFonts();
  }
  m_layoutValid = true;
}

void CKCTRLPToothControl_ProgressionProgress::Draw(CDC* dc) {
  if (!dc || !dc->GetSafeHdc()) return;
  if (!m_layoutValid) Layout();
  CRect client;
  GetClientRect(&client);
  // The plain colour fills in when the background painter reports that it painted nothing.
  if (!m_background.Paint(this, dc, client)) dc->FillSolidRect(&client, m_background.GetColor());
  if (!m_numberingSet || !m_progression) return;
  for (auto& cell : m_cells) cell->Draw(dc);
}

void CKCTRLPToothControl_ProgressionProgress::PaintBuffered(CDC* target) {
  CRect client;
  GetClientRect(&client);
  CMemDC memory(*target, client);
  ClipToTarget(memory, *target);
  Draw(&memory);
}

// Repaints because colours and images depend on the enabled state; the result is CWnd's, nonzero
// if the window was disabled before.
BOOL CKCTRLPToothControl_ProgressionProgress::EnableWindow(BOOL enable) {
  const BOOL wasDisabled = CWnd::EnableWindow(enable);
  Repaint();
  return wasDisabled;
}

// Hit tests and notifications ---------------------------------------------------

CKCTRLPToothControl_ProgressionProgress::Entry* CKCTRLPToothControl_ProgressionProgress::HitTest(int x, int y,
                                                                                                 int* index) const {
  for (size_t i = 0; i < m_cells.size(); ++i) {
    if (IsPointInEntry(x, y, m_cells[i].get())) {
      if (index) *index = int(i);
      return m_cells[i].get();
    }
  }
  // A miss sets the index to -1, so callers may test either the index or the returned pointer.
  if (index) *index = -1;
  return nullptr;
}

bool CKCTRLPToothControl_ProgressionProgress::IsPointInEntry(int x, int y, const Entry* cell) const {
  // PtInRect leaves out the right and bottom edges, so a point on the border of two touching cells
  // belongs to one of them.
  return cell && cell->m_cellRect.PtInRect(CPoint(x, y));
}

int CKCTRLPToothControl_ProgressionProgress::EntryAtCursor() const {
  const DWORD position = GetMessagePos();
  // GetMessagePos gives the screen position for the last message retrieved, not where the cursor
  // is now. The casts to short keep the sign on monitors left of or above the primary one: 0xFFF6
  // is -10, not 65526.
  POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ScreenToClient(&point);
  int index = -1;
  HitTest(point.x, point.y, &index);
  return index;
}

void CKCTRLPToothControl_ProgressionProgress::SelectEntryAtCursor() {
  const int index = EntryAtCursor();
  // Selecting this way sends no notification, unlike a click.
  if (index >= 0) SetCurrentEntry(std::uint32_t(index), false);
}

void CKCTRLPToothControl_ProgressionProgress::NotifyCurrentEntryChanged(std::uint32_t index) {
  Notify(m_currentEntryChangedNotify, index);
}

void CKCTRLPToothControl_ProgressionProgress::NotifyEntryDoubleClicked(std::uint32_t index) {
  Notify(m_entryDoubleClickedNotify, index);
}

void CKCTRLPToothControl_ProgressionProgress::NotifyImageDropped(std::uint32_t source, std::uint32_t target) {
  // Stored before the message goes out, since the message carries just the target. The owner's
  // handler gets the source through GetDropIndexes.
  m_dropSource = int(source);
  m_dropTarget = int(target);
  Notify(m_imageDroppedNotify, target);
}

void CKCTRLPToothControl_ProgressionProgress::NotifyBadgeClicked(std::uint32_t index) {
  Notify(m_badgeClickedNotify, index);
}

void CKCTRLPToothControl_ProgressionProgress::NotifyCaptionDoubleClicked(std::uint32_t index) {
  Notify(m_captionDoubleClickedNotify, index);
}

void CKCTRLPToothControl_ProgressionProgress::GetDropIndexes(int* source, int* target) const {
  if (source) *source = m_dropSource;
  if (target) *target = m_dropTarget;
}

// Messages ----------------------------------------------------------------------

LRESULT CKCTRLPToothControl_ProgressionProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSE_ENTERED) {
    Repaint();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CKCTRLPToothControl_ProgressionProgress::OnPaint() {
  CPaintDC dc(this);
  PaintBuffered(&dc);
}

void CKCTRLPToothControl_ProgressionProgress::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  m_layoutValid = false;
  Repaint();
}

void CKCTRLPToothControl_ProgressionProgress::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  m_layoutValid = false;
  Repaint();
}

void CKCTRLPToothControl_ProgressionProgress::OnEnable(BOOL enable) {
  CWnd::OnEnable(enable);
  Repaint();
}

void CKCTRLPToothControl_ProgressionProgress::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_layoutValid) Layout();  // cells changed since the last paint
  m_pressed = true;
  m_pressPoint = point;
  m_pressedCell = HitTest(point.x, point.y, &m_pressedIndex);
  m_dragging = false;
  // True when the press was on the badge. OnLButtonUp uses it to recognise a badge click; the
  // start of a drag in OnMouseMove does not depend on it.
  m_dragAllowed = m_pressedCell && m_pressedCell->IsPointInBadge(point.x, point.y);
  // With the mouse captured, moves and the release arrive even outside the window, which ending a
  // drag relies on.
  SetCapture();
  CWnd::OnLButtonDown(flags, point);
}

void CKCTRLPToothControl_ProgressionProgress::OnMouseMove(UINT flags, CPoint point) {
  if (!m_pressed) {
    m_mouseTracker.OnMouseMove(this, flags, point.x, point.y);
    return;
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  if (m_dragging) {
    if (m_dragImage) CImageList::DragMove(screen);
    return;
  }
  // A drag starts when the pointer leaves the pressed cell, and needs an image there. Movement
  // inside the cell remains part of a click.
  if (!m_pressedCell || IsPointInEntry(point.x, point.y, m_pressedCell) || m_pressedCell->m_images.empty()) return;
  m_dragging = true;
  m_dragImage.reset();
  POINT hotSpot{};
  m_dragImage = m_pressedCell->CreateDragImage(&hotSpot);
  if (m_dragImage) {
    m_dragImage->BeginDrag(0, hotSpot);
    // A null window makes the drag coordinates relative to the screen, which is why the point was
    // converted above; DragMove takes the same kind of point.
    CImageList::DragEnter(nullptr, screen);
  }
}

// Removes the picture from the screen before the image list is freed. A second call finds no list
// and does nothing, so OnLButtonUp can call it on several paths.
void CKCTRLPToothControl_ProgressionProgress::EndDrag() {
  if (m_dragImage) {
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
  }
  m_dragImage.reset();
}

void CKCTRLPToothControl_ProgressionProgress::OnCaptureChanged(HWND capturing) {
  // Another window took the mouse: no drop, and no drag image left behind.
  if (m_pressed && capturing != m_hWnd) {
    // Clearing m_pressed makes the later button release return at once, so the abandoned press
    // selects and drops nothing.
    m_pressed = false;
    m_dragging = false;
    m_pressedCell = nullptr;
    EndDrag();
  }
  CWnd::OnCaptureChanged(capturing);
}

void CKCTRLPToothControl_ProgressionProgress::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_pressed) return;
  // Cleared before ReleaseCapture because that call sends WM_CAPTURECHANGED while it runs. With
  // m_pressed still set, OnCaptureChanged would take this for a lost capture and discard the
  // pressed cell and the drag needed below.
  m_pressed = false;
  ReleaseCapture();
  int index = -1;
  Entry* cell = HitTest(point.x, point.y, &index);
  // The press state moves into locals and the members are reset first, since the notifications
  // below run the owner's code, which may change the cells.
  Entry* pressed = m_pressedCell;
  m_pressedCell = nullptr;
  const bool wasDragging = m_dragging;
  m_dragging = false;
  // A badge click needs both press and release on the same cell's badge; it leaves the current
  // cell as it is.
  if (cell && cell == pressed && m_dragAllowed && cell->IsPointInBadge(point.x, point.y)) {
    NotifyBadgeClicked(std::uint32_t(index));
  } else if (wasDragging && cell != pressed) {
    // The drag picture goes away before the owner handles the drop, which may take time or open a
    // window. Released outside the cells, the drag ends with no notification.
    EndDrag();
    if (cell) NotifyImageDropped(std::uint32_t(m_pressedIndex), std::uint32_t(index));
  } else if (cell && cell == pressed) {
    EndDrag();
    // A drag brought back to its own cell ends as an ordinary click and makes that cell current.
    SetCurrentEntry(std::uint32_t(index), true);
  }
  EndDrag();
  CWnd::OnLButtonUp(flags, point);
}

// Windows sends this in place of the second press, so m_pressed is not set and the release that
// follows returns early. The first click has by then gone through OnLButtonUp as usual.
void CKCTRLPToothControl_ProgressionProgress::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!m_layoutValid) Layout();
  int index = -1;
  Entry* cell = HitTest(point.x, point.y, &index);
  if (cell) {
    // The caption has a notification of its own if the owner configured one; otherwise a double
    // click there counts as one on the entry.
    if (m_captionDoubleClickedNotify.message != 0 && cell->IsPointInCaption(point.x, point.y))
      NotifyCaptionDoubleClicked(std::uint32_t(index));
    else
      NotifyEntryDoubleClicked(std::uint32_t(index));
  }
  CWnd::OnLButtonDblClk(flags, point);
}

BOOL CKCTRLPToothControl_ProgressionProgress::OnSetCursor(HWND window, UINT hitTest, UINT message) {
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(&point);
  // Tests the badges as last drawn, and the different cursor marks them as clickable. Returning
  // TRUE keeps the default handling from putting the class cursor back.
  for (const auto& cell : m_cells) {
    if (cell->IsPointInBadge(point.x, point.y)) {
      ::SetCursor(LoadCursor(nullptr, IDC_UPARROW));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}

void CKCTRLPToothControl_ProgressionProgress::OnMouseLeave() {
  m_mouseTracker.Reset();
  Repaint();
}
