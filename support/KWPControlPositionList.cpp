/*
 * Keeps a list of anchor rules and moves child controls by them. RepositionAll and
 * RepositionControl read the parent's client rectangle once and pass matching entries to
 * PositionEntry, which converts the window rectangles to parent coordinates, has ApplyRules work
 * out the target and moves the control. Each entry reads the positions as earlier entries left
 * them, so a control placed relative to another must be added after it. The CWnd pointers are
 * borrowed and have to stay valid until RemoveAll or destruction.
 */
#include "support/KWPControlPositionList.h"

namespace {

// Nearest whole number for v of zero or more, halves going up: 66.5 gives 67.
int Round(double v) { return static_cast<int>(v + 0.5); }

// The new rectangle of one control; with keep-size an edge drags its
// opposite along.
class Placement {
public:
  Placement(const RECT& start, bool keepSize)
      : m_r(start), m_width(start.right - start.left), m_height(start.bottom - start.top), m_keep(keepSize) {}

  // For a control from 10 to 60, SetLeft(20) gives 20 to 70 with keep-size, and 20 to 60 without
  // it.
  void SetLeft(int v) {
    m_r.left = v;
    if (m_keep) m_r.right = v + m_width;
  }
  void SetRight(int v) {
    m_r.right = v;
    if (m_keep) m_r.left = v - m_width;
  }
  void SetTop(int v) {
    m_r.top = v;
    if (m_keep) m_r.bottom = v + m_height;
  }
  void SetBottom(int v) {
    m_r.bottom = v;
    if (m_keep) m_r.top = v - m_height;
  }
  // Uses the starting width whether or not keep-size is set, so centring undoes a stretch made by
  // earlier edge rules.
  void PlaceX(int left) { m_r.left = left, m_r.right = left + m_width; }
  void PlaceY(int top) { m_r.top = top, m_r.bottom = top + m_height; }
  void SetWidth(int w) { m_r.right = m_r.left + w; }
  void SetHeight(int h) { m_r.bottom = m_r.top + h; }

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const RECT& Rect() const { return m_r; }

private:
  RECT m_r;
  int m_width;
  int m_height;
  bool m_keep;
};

RECT RectInParent(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  // Passing both corners in one call lets Windows treat them as a rectangle, which keeps left and
  // right in order when the parent is mirrored.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Exists(const CWnd* window) { return window != nullptr && window->IsWindow(); }

}  // namespace

CKWPControlPositionList::~CKWPControlPositionList() { RemoveAll(); }

void CKWPControlPositionList::Add(CWnd* control, uint32_t flagsLow, uint32_t flagsHigh, int offset, int spare,
                                  CWnd* relativeWindow, double ratio) {
  if (control == nullptr) return;
  tagKWPControlPositionEntry entry;
  entry.control = control;
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
  entry.flags = (uint64_t{flagsHigh} << 32) | flagsLow;
  entry.relativeWindow = relativeWindow;
  entry.offset = offset;
  entry.spare = spare;
  entry.ratio = ratio;
  m_entries.push_back(entry);
}

void CKWPControlPositionList::RepositionAll(CWnd* parent, bool redraw, bool erase) {
  if (!Exists(parent)) return;
  RECT client{};
  parent->GetClientRect(&client);
  for (const tagKWPControlPositionEntry& entry : m_entries) PositionEntry(parent, client, entry, redraw, erase);
}

void CKWPControlPositionList::RepositionControl(CWnd* parent, CWnd* control, bool redraw, bool erase) {
  // A control without a handle is refused here, as its null would equal the handle of every entry
  // whose window does not exist.
  if (!Exists(parent) || control == nullptr || control->m_hWnd == nullptr) return;
  RECT client{};
  parent->GetClientRect(&client);
  for (const tagKWPControlPositionEntry& entry : m_entries) {
    // Handles are compared, not CWnd pointers, so another object for the same window matches too.
    // Add has refused null controls, so the pointer can be followed.
    if (entry.control->m_hWnd == control->m_hWnd) PositionEntry(parent, client, entry, redraw, erase);
  }
}

void CKWPControlPositionList::PositionEntry(CWnd* parent, RECT client, const tagKWPControlPositionEntry& entry,
                                            bool redraw, bool erase) {
  if (!Exists(parent) || !Exists(entry.control)) return;
  const RECT current = RectInParent(entry.control->m_hWnd, parent->m_hWnd);
  RECT relative{};
  const bool hasRelative = Exists(entry.relativeWindow);
  if (hasRelative) relative = RectInParent(entry.relativeWindow->m_hWnd, parent->m_hWnd);
  const RECT placed = ApplyRules(entry, client, current, hasRelative ? &relative : nullptr);
  // SWP_NOZORDER makes the null insert-after argument ignored, so the stacking order stays.
  entry.control->SetWindowPos(nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                              SWP_NOZORDER);
  if (redraw) entry.control->Invalidate(erase);
}

void CKWPControlPositionList::RemoveAll() { m_entries.clear(); }

// Applies the rules in a fixed order to one working rectangle. With P from 0 to 200, a control
// from 20 to 70 and offset 10, left and right together stretch it to 10 to 190. With keep-size the
// left rule gives 10 to 60 and the right rule then moves it to 140 to 190.
RECT CKWPControlPositionList::ApplyRules(const tagKWPControlPositionEntry& entry, const RECT& P, const RECT& C,
                                         const RECT* R) {
  uint32_t f = static_cast<uint32_t>(entry.flags);
  if (entry.flags >> 32) f |= kAnchorBottomAtMiddle;
  const int o = entry.offset;
  const double r = entry.ratio;
  const int pw = P.right - P.left;
  const int ph = P.bottom - P.top;
  Placement n(C, (f & kAnchorKeepSize) != 0);

  if (f & kAnchorLeft) n.SetLeft(P.left + o);
  if (f & kAnchorRight) n.SetRight(P.right - o);
  if (f & kAnchorTop) n.SetTop(P.top + o);
  if (f & kAnchorBottom) n.SetBottom(P.bottom - o);
  if (f & kAnchorCentreX) n.PlaceX((pw - n.Width()) / 2);
  if (f & kAnchorCentreY) n.PlaceY((ph - n.Height()) / 2);
  // A parent 200 wide with ratio 0.25 and offset 5 puts the left edge at 55.
  if (f & kAnchorLeftAtRatio) n.SetLeft(Round(pw * r) + o);
  if (f & kAnchorRightAtRatio) n.SetRight(Round(pw * r) - o);
  if (f & kAnchorTopAtRatio) n.SetTop(Round(ph * r) + o);
  if (f & kAnchorBottomAtRatio) n.SetBottom(Round(ph * r) - o);
  // When the relative window is missing, its rules are skipped and the placement reached so far
  // stands.
  if (R != nullptr) {
    if (f & kAnchorLeftOfRelative) n.SetRight(R->left - o);
    if (f & kAnchorRightOfRelative) n.SetLeft(R->right + o);
    if (f & kAnchorAboveRelative) n.SetBottom(R->top - o);
    if (f & kAnchorBelowRelative) n.SetTop(R->bottom + o);
    if (f & kAnchorCentreOnRelativeX) n.PlaceX((R->left + R->right) / 2 - n.Width() / 2);
    if (f & kAnchorCentreOnRelativeY) n.PlaceY((R->top + R->bottom) / 2 - n.Height() / 2);
    if (f & kAnchorLeftWithRelative) n.SetLeft(R->left + o);
    if (f & kAnchorRightWithRelative) n.SetRight(R->right - o);
    if (f & kAnchorTopWithRelative) n.SetTop(R->top + o);
    if (f & kAnchorBottomWithRelative) n.SetBottom(R->bottom + o);
  }
  // Comes after the rules above because the size is measured from the final left or top edge.
  // ratio is now a pixel count, so an entry that fixes both width and height gets a square.
  if (f & kAnchorFixedWidth) n.SetWidth(static_cast<int>(r));
  if (f & kAnchorFixedHeight) n.SetHeight(static_cast<int>(r));
  // The middle rules ignore the offset. They run after the fixed sizes, so without keep-size they
  // can change a width or height just set.
  if (f & kAnchorLeftAtMiddle) n.SetLeft((P.left + P.right) / 2);
  if (f & kAnchorRightAtMiddle) n.SetRight((P.left + P.right) / 2);
  if (f & kAnchorTopAtMiddle) n.SetTop((P.top + P.bottom) / 2);
  if (f & kAnchorBottomAtMiddle) n.SetBottom((P.top + P.bottom) / 2);
  return n.Rect();
}
