// An edit box that shows a grey prompt, its cue text, while it is empty.
#pragma once

#include <windows.h>

#include "framework/Controls.h"

class CKCTRLPEdit : public CEdit {
public:
  // Repaints (with erasing) when the window exists.
  void SetCueText(const char* text);

  void OnPaint() override;
  // Repaints on a change and on gaining or losing the focus, and leaves
  // these notifications to the parent as well.
  BOOL OnReflectedCommand(UINT code) override;

  CString m_cueText;
  COLORREF m_cueColor = RGB(0xC0, 0xC0, 0xC0);

private:
  void DrawCueText();
};
