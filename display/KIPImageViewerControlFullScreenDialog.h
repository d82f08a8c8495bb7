// The image preview: a modal, maximised dialog built at run time with a
// viewer, a caption label and an OK button, which may close itself after a
// number of seconds with a visible countdown.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "controls/KCTRLPButton.h"
#include "controls/KCTRLPColorStatic.h"
#include "controls/KCTRLPDialog.h"
#include "display/KIPImageViewerControl.h"
#include "imaging/KIPImage.h"
#include "support/KSPTimer.h"
#include "support/KWPControlPositionList.h"

// The dialog template in memory: the header and three empty strings (no
// menu, the default class, no title).
#pragma pack(push, 2)
struct PreviewDialogTemplate {
  DLGTEMPLATE header;
  WORD menu;
  WORD windowClass;
  WORD title;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(PreviewDialogTemplate) == 24);
static_assert(offsetof(PreviewDialogTemplate, menu) == 18);

class CKIPImageViewerControlFullScreenDialog : public CKCTRLPDialog {
public:
  static constexpr UINT kViewerId = 100;
  static constexpr UINT kLabelId = 101;
  static constexpr DWORD kTemplateStyle = 0x80CD0000;
  static constexpr int kMinimumWidth = 1024;
  static constexpr int kMinimumHeight = 768;

  CKIPImageViewerControlFullScreenDialog();
  ~CKIPImageViewerControlFullScreenDialog() override;

  // The template with parent as owner, for DoModal; false when it cannot be set.
  bool PrepareTemplate(CWnd* parent);
  void SetOkBitmap(UINT bitmapId, COLORREF transparent) {
    m_okBitmapId = bitmapId;
    m_okBitmapTransparent = transparent;
  }
  void SetPreviewImage(CKIPImage* image, bool takeOwnership);
  void SetSeconds(uint32_t seconds) { m_seconds = seconds; }
  void StartCountdown();
  void UpdateCountdownText();

  BOOL OnInitDialog() override;
  BOOL DestroyWindow() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

  CKIPImageViewerControl& Viewer() { return m_viewer; }
  CKCTRLPColorStatic& Label() { return m_label; }
  uint32_t GetRemainingSeconds() const { return m_remaining; }
  bool IsCountingDown() const { return m_timer.IsRunning(); }

private:
  void ReleaseImage();

  std::unique_ptr<PreviewDialogTemplate> m_template;
  CKWPControlPositionList m_positions;
  CKIPImageViewerControl m_viewer;
  CKCTRLPButton m_ok;
  CKCTRLPColorStatic m_label;
  UINT m_okBitmapId = 0;
  COLORREF m_okBitmapTransparent = 0xFFFFFFFF;
  CKIPImage* m_image = nullptr;
  bool m_ownsImage = false;
  uint32_t m_seconds = 0;
  uint32_t m_remaining = 0;
  CKSPTimer m_timer;
};

// Shows the image modally; with seconds not 0 the preview closes itself
// after that many seconds. Nothing for a null image.
void ShowImagePreviewDialog(CWnd* parent, CKIPImage* image, bool takeOwnership, UINT okBitmapId,
                            COLORREF okBitmapTransparent, uint32_t seconds);

// How long a countdown second lasts: 1000 ms.
uint32_t PreviewCountdownInterval();
// For tests: another length while it lives.
class PreviewCountdownIntervalScope {
public:
  explicit PreviewCountdownIntervalScope(uint32_t intervalMs);
  ~PreviewCountdownIntervalScope();
  PreviewCountdownIntervalScope(const PreviewCountdownIntervalScope&) = delete;
  PreviewCountdownIntervalScope& operator=(const PreviewCountdownIntervalScope&) = delete;

private:
  uint32_t m_previous;
};
