// The content of a slide-out panel: a strip of small bitmap buttons and
// separators that wraps to fit the panel's parent. The buttons carry ids
// from the strip's own pool; a click becomes the caller's command id,
// posted to the notify window (or the panel's parent). Optional tool tips,
// optional collapse of the panel after each command.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "controls/ButtonStripItems.h"
#include "controls/ButtonStripLayout.h"
#include "controls/KCTRLPButton.h"
#include "controls/KCTRLPSliderCtrl.h"
#include "framework/CString.h"
#include "framework/CommonControls.h"
#include "support/KSPBackground.h"

class CKCTRLPButtonSliderContainer : public CKCTRLPSliderContainer {
public:
  // One past the pool, as the command range the strip answers.
  static constexpr UINT kLastCommandControlId = ButtonStripItems::kFirstControlId + ButtonStripItems::kCapacity;

  CKCTRLPButtonSliderContainer();
  ~CKCTRLPButtonSliderContainer() override;

  // None of the setters repaints; sizes take effect at the next layout.
  void SetButtonSize(int width, int height);
  void SetNotifyWindow(CWnd* window) { m_notifyWindow = window; }
  void SetCollapseOnCommand(BOOL collapse) { m_collapseOnCommand = collapse; }
  void SetBackground(const CKSPBackground* background) { m_background.CopyFrom(background); }
  void SetSeparatorSize(int size);
  void SetVertical(BOOL vertical);
  int GetItemCount() const { return m_items.GetCount(); }

  // None when the strip is full, no id is free, the window cannot be made,
  // or the bitmap is missing while failWhenBitmapMissing is set.
  CKCTRLPButton* AddButton(LPCSTR bitmapName, UINT commandId, COLORREF transparent, const char* toolTip,
                           BOOL failWhenBitmapMissing);
  CKCTRLPButton* AddButtonById(UINT bitmapId, UINT commandId, COLORREF transparent, const char* toolTip,
                               BOOL failWhenBitmapMissing) {
    return AddButton(MAKEINTRESOURCEA(bitmapId), commandId, transparent, toolTip, failWhenBitmapMissing);
  }
  // Nothing on an empty strip or after a separator.
  void AddSeparator();
  void EnableButtonToolTips(BOOL enable);
  CKCTRLPButton* FindButton(UINT commandId) const { return m_items.FindButton(commandId); }
  CToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }

  void GetDesiredSize(SIZE& size) override;
  int GetHandleLength() override { return m_buttonHeight; }
  void OnCreated() override;
  void Draw(CDC* dc) override;
  void Layout() override;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Set directly by the owner.
  int m_wrapSpacing = 0;  // extra gap between wrapped rows or columns
  // Off: the command id is the message number, the strip in wParam.
  BOOL m_sendAsCommand = 1;

private:
  // The defaults of a new strip; the ids of buttons held stay taken.
  void ResetSettings();
  ButtonStripMetrics Metrics() const;
  // What the panel's parent leaves beside the panel's offset and handle.
  SIZE AvailableArea() const;
  void RegisterToolTip(CKCTRLPButton* button);
  BOOL AnswerToolTipText(NMTTDISPINFOA* info);

  ButtonStripItems m_items;
  std::vector<std::unique_ptr<CKCTRLPButton>> m_buttons;
  int m_buttonWidth = 40;
  int m_buttonHeight = 40;
  int m_separatorSize = 10;
  CWnd* m_notifyWindow = nullptr;
  CKSPBackground m_background;
  BOOL m_collapseOnCommand = 0;
  BOOL m_vertical = 1;
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  CString m_toolTipText;
};
