// A window of a plain class whose background and content a test paints, as
// the module's dialogs paint theirs: the erase handler gives the
// background, the paint handler the content.
#pragma once

#include <functional>

#include "framework/Afx.h"

class PaintedWindow : public CWnd {
public:
  using Painter = std::function<void(PaintedWindow* window, CDC* dc)>;

  // A visible top-level window without a frame at the screen rectangle.
  bool CreateTopLevel(const RECT& screenRect, DWORD extraStyle = 0);
  // A visible child at the rectangle of the parent's client area.
  bool CreateChild(CWnd* parent, const RECT& rect, DWORD extraStyle = 0);
  // Paints the window now, background first.
  void Repaint();

  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;

  Painter onErase;
  Painter onPaint;
};
