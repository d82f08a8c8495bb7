// Display managers of the status slots. The window manager shows every open
// slot as a label and a progress bar side by side in a host window, the bar
// index being the slot index; it reads the texts and fractions of
// GlobalStatusIndicatorCore.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "framework/CommonControls.h"
#include "framework/GdiObjects.h"
#include "support/KSPStatusIndicator.h"

class CWnd;

class CKSPStatusDisplayManagerBase {
public:
  CKSPStatusDisplayManagerBase() = default;
  CKSPStatusDisplayManagerBase(const CKSPStatusDisplayManagerBase&) = delete;
  CKSPStatusDisplayManagerBase& operator=(const CKSPStatusDisplayManagerBase&) = delete;

  virtual bool ShowBar(UINT index) = 0;
  virtual void HideBar(UINT index) = 0;
  virtual void UpdateBar(UINT index, bool textChanged) = 0;
  virtual void HideAllBars() = 0;
  virtual void DestroyAllBars() = 0;
  virtual ~CKSPStatusDisplayManagerBase() = default;
  // The previous value.
  virtual uint32_t SetUserData(uint32_t value);

private:
  uint32_t m_userData = 0;
};

// A progress bar that paints only when told to: after painting itself it
// leaves nothing invalid.
class CKSPGSWSDMProgressCtrl : public CProgressCtrl {
public:
  void OnPaint() override;
};

struct KSPStatusBar {
  uint8_t visible = 0;
  char label[256] = {};
  std::unique_ptr<CKSPGSWSDMProgressCtrl> control;
  RECT barRect = {};
  RECT labelRect = {};
};

class CKSPStatusGenericWndStatusDisplayManager : public CKSPStatusDisplayManagerBase {
public:
  CKSPStatusGenericWndStatusDisplayManager();
  ~CKSPStatusGenericWndStatusDisplayManager() override;

  // False without a host window or when the bar cannot be made.
  bool ShowBar(UINT index) override;
  void HideBar(UINT index) override;
  void UpdateBar(UINT index, bool textChanged) override;
  void HideAllBars() override;
  void DestroyAllBars() override;

  virtual void DestroyBar(UINT index);
  virtual void LayoutBars();
  virtual bool CreateBar(UINT index);
  virtual void UpdateBarPosition(UINT index);
  virtual void DrawBarLabel(KSPStatusBar* bar);
  virtual void RedrawBarLabel(UINT index);
  // The previous host; every bar is destroyed.
  virtual CWnd* SetHostWindow(CWnd* host);
  // 0 shares the host's width among the bars.
  virtual void SetBarWidth(uint32_t width) { m_barWidth = width; }
  // 0 lays out every visible bar.
  virtual void SetMaxVisibleBars(uint32_t count) { m_maxVisibleBars = count; }
  // Show the host with the first visible bar and hide it with the last.
  virtual void SetAutoShowHost(bool on) { m_autoShowHost = on; }
  virtual KSPStatusBar* GetBar(UINT index);
  virtual bool IsBarVisible(UINT index) const;
  virtual UINT GetVisibleBarCount() const;

  const LOGFONTA& GetLabelFontDescription() const { return m_labelFontDescription; }

private:
  bool HasControl(UINT index) const { return index < kStatusSlotCount && m_bars[index].control; }
  void PlaceBar(KSPStatusBar& bar, CDC& dc, const RECT& client, int x, int cellWidth);

  KSPStatusBar m_bars[kStatusSlotCount];
  LOGFONTA m_labelFontDescription = {};
  CFont m_labelFont;  // made when a label is first drawn
  CWnd* m_host = nullptr;
  uint32_t m_barWidth = 0;
  uint32_t m_maxVisibleBars = 0;
  uint8_t m_autoShowHost = 0;
};

extern CKSPStatusGenericWndStatusDisplayManager GlobalStatusDisplayManager;
