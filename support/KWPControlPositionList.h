// Anchoring rules that move and size child controls whenever their parent
// is resized; the owner calls RepositionAll from its WM_SIZE handler.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/CWnd.h"

// Anchor flags. Edges follow the parent's client rectangle P, a relative
// window R, or a fraction of P's size; a later rule wins on the same edge.
enum KWPAnchor : uint32_t {
  kAnchorKeepSize = 0x1,  // a rule that moves one edge moves the opposite one too
  kAnchorLeftOfRelative = 0x2,        // right = R.left - offset
  kAnchorRightOfRelative = 0x4,       // left = R.right + offset
  kAnchorAboveRelative = 0x8,         // bottom = R.top - offset
  kAnchorBelowRelative = 0x10,        // top = R.bottom + offset
  kAnchorCentreOnRelativeX = 0x20,
  kAnchorCentreOnRelativeY = 0x40,
  kAnchorLeftWithRelative = 0x80,     // left = R.left + offset
  kAnchorRightWithRelative = 0x100,   // right = R.right - offset
  kAnchorTopWithRelative = 0x200,     // top = R.top + offset
  kAnchorBottomWithRelative = 0x400,  // bottom = R.bottom + offset
  kAnchorLeft = 0x10000,              // left = P.left + offset
  kAnchorRight = 0x20000,             // right = P.right - offset
  kAnchorTop = 0x40000,               // top = P.top + offset
  kAnchorBottom = 0x80000,            // bottom = P.bottom - offset
  kAnchorCentreX = 0x100000,
  kAnchorCentreY = 0x200000,
  kAnchorLeftAtRatio = 0x400000,      // left = round(P width x ratio) + offset
  kAnchorRightAtRatio = 0x800000,     // right = round(P width x ratio) - offset
  kAnchorTopAtRatio = 0x1000000,      // top = round(P height x ratio) + offset
  kAnchorBottomAtRatio = 0x2000000,   // bottom = round(P height x ratio) - offset
  kAnchorFixedWidth = 0x4000000,      // right = left + ratio
  kAnchorFixedHeight = 0x8000000,     // bottom = top + ratio
  kAnchorLeftAtMiddle = 0x10000000,
  kAnchorRightAtMiddle = 0x20000000,
  kAnchorTopAtMiddle = 0x40000000,
  kAnchorBottomAtMiddle = 0x80000000,
};

struct tagKWPControlPositionEntry {
  CWnd* control = nullptr;
  uint32_t reserved1 = 0;
  // Any bit of the high half counts as kAnchorBottomAtMiddle.
  uint64_t flags = 0;
  CWnd* relativeWindow = nullptr;
  uint32_t reserved2 = 0;
  int offset = 0;
  int spare = 0;  // kept from the caller, unused
  // A fraction of the parent's size, or a fixed size in pixels.
  double ratio = 0.0;
};

class CKWPControlPositionList {
public:
  CKWPControlPositionList() = default;
  ~CKWPControlPositionList();
  CKWPControlPositionList(const CKWPControlPositionList&) = delete;
  CKWPControlPositionList& operator=(const CKWPControlPositionList&) = delete;

  // Ignored for a NULL control.
  void Add(CWnd* control, uint32_t flagsLow, uint32_t flagsHigh, int offset, int spare, CWnd* relativeWindow,
           double ratio);
  // Every entry in insertion order, in the parent's current client area.
  void RepositionAll(CWnd* parent, bool redraw, bool erase);
  // The entries of the control's window only.
  void RepositionControl(CWnd* parent, CWnd* control, bool redraw, bool erase);
  void PositionEntry(CWnd* parent, RECT client, const tagKWPControlPositionEntry& entry, bool redraw, bool erase);
  void RemoveAll();

  // The rectangle the rules give a control at C, with the relative window
  // at R (null when there is none), in a parent client area P.
  static RECT ApplyRules(const tagKWPControlPositionEntry& entry, const RECT& P, const RECT& C, const RECT* R);

private:
  std::vector<tagKWPControlPositionEntry> m_entries;
};
