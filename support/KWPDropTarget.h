// The windows that accept a drop during a drag that the owner runs itself
// with the mouse captured, and which of them lies under a point. It sends
// nothing and takes no part in OLE drag and drop: the owner decides what a
// drop means.
#pragma once

#include <windows.h>

#include <vector>

class CKWPDropTarget {
public:
  CKWPDropTarget() = default;
  virtual ~CKWPDropTarget();
  CKWPDropTarget(const CKWPDropTarget&) = delete;
  CKWPDropTarget& operator=(const CKWPDropTarget&) = delete;

  virtual void RemoveAll();
  // Appends the window unless it is listed; NULL stands for any window.
  virtual void Add(HWND window);
  virtual void Remove(HWND window);
  virtual bool Contains(HWND window) const;
  // In list order: a NULL entry answers WindowFromPoint at once; a listed
  // window answers when it exists, is visible and enabled and its window
  // rectangle holds the screen point. NULL when none does.
  virtual HWND HitTest(int x, int y) const;
  // The point in the client coordinates of from; NULL for a missing from.
  virtual HWND HitTestClient(HWND from, int x, int y) const;

  // Index in the list, or -1.
  int Find(HWND window) const;

private:
  std::vector<HWND> m_windows;
};
