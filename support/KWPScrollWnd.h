// A plain child window whose content is larger than its client area,
// scrolled with the window's own scroll bars and the mouse wheel. Sizes and
// positions are in pixels. The class "KWPScrollWnd" has no cursor and no
// background brush: a derived window sets the cursor and paints the whole
// client area, reading the position from GetDeviceScrollPosition.
#pragma once

#include <windows.h>

#include "framework/CRect.h"
#include "framework/CWnd.h"

class CKWPScrollWnd : public CWnd {
public:
  enum AdjustType { adjustBorder = 0, adjustOutside = 1 };

  CKWPScrollWnd();
  ~CKWPScrollWnd() override;

  using CWnd::Create;
  // TRUE at once when the window exists.
  virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle);
  // Low byte: the horizontal scroll code, high byte: the vertical one, 0xFF
  // for no change on that axis.
  virtual BOOL OnScroll(UINT scrollCodes, UINT position, BOOL doScroll);
  // FALSE when nothing would move; with doScroll clear nothing is changed.
  virtual BOOL OnScrollBy(SIZE delta, BOOL doScroll);
  // Moves the pixels that stay visible, between the two hooks.
  virtual void ScrollContent(int dx, int dy, const RECT* scrollRect, const RECT* clipRect);
  virtual void OnBeforeScroll(int dx, int dy, const RECT* scrollRect, const RECT* clipRect);
  virtual void OnAfterScroll(int dx, int dy, const RECT* scrollRect, const RECT* clipRect);
  // The window rectangle for a client rectangle; adjustOutside leaves room
  // for the scroll bars the content needs.
  virtual void CalcWindowRect(RECT* client, UINT adjustType);

  // A page dimension of 0 is a tenth of the total, a line dimension of 0 a
  // tenth of the page.
  void SetScrollSizes(SIZE total, const SIZE& page = CSize(0, 0), const SIZE& line = CSize(0, 0));
  CSize GetTotalSize() const { return m_totalSize; }
  CSize GetPageSize() const { return m_pageSize; }
  CSize GetLineSize() const { return m_lineSize; }
  // Content smaller than the client area is shown centred on that axis.
  void SetCentring(BOOL on) { m_centring = on; }
  BOOL IsCentring() const { return m_centring; }

  // Negative on a centred axis.
  POINT GetDeviceScrollPosition() const;
  void ScrollToDevicePosition(int x, int y, bool throughHook);
  // Puts the point at the middle of the client area as far as the limits
  // allow; the content is not scrolled, the caller repaints.
  void CenterOnPoint(int x, int y);
  void GetScrollBarSizes(SIZE* out) const;
  // The client size without the shown bars; false when no bar fits.
  bool GetTrueClientSize(SIZE* client, SIZE* scrollBars) const;
  // For a client size: which bars are needed (needBars->cx the horizontal,
  // ->cy the vertical one), the scroll ranges and the position kept within
  // them. insideClient: the bars take their room from that size.
  void GetScrollBarState(SIZE client, SIZE* needBars, SIZE* range, POINT* move, bool insideClient) const;
  void UpdateBars();
  BOOL DoMouseWheel(UINT keys, short delta, CPoint point);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
  // Nothing with Shift or Ctrl held.
  BOOL OnMouseWheel(UINT keys, short delta, CPoint point) override;

protected:
  CSize m_totalSize{0, 0};
  CSize m_pageSize{0, 0};
  CSize m_lineSize{0, 0};
  BOOL m_centring = FALSE;
  BOOL m_insideUpdate = FALSE;

private:
  // The largest position of the bar; 0 while it is not shown.
  int GetScrollLimit(int bar) const;
  int NewPosition(int bar, UINT code, int current) const;
  void ShowBar(int bar, bool needed, int total, int page, int range);
};

// Lines one wheel notch scrolls, as the system is set up; 0xFFFFFFFF means a
// page. Looked up on the first call.
UINT GetMouseScrollLines();
// Takes the count as looked up, for tests that need a known one.
void SetMouseScrollLines(UINT lines);
// The next GetMouseScrollLines looks the count up again.
void ForgetMouseScrollLines();
