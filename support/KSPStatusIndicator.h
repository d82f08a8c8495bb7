// The program-wide progress display: six slots that long operations open with
// a text and a maximum, report progress into and close again. A display
// manager, when one is attached, shows the open slots; without one the slots
// still record their progress. Used on the user-interface thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/CString.h"

class CKSPStatusDisplayManagerBase;

constexpr UINT kStatusSlotCount = 6;
// What OpenSlot gives when every slot is taken; calls with it do nothing.
constexpr UINT kNoStatusSlot = kStatusSlotCount;

struct KSPStatusSlot {
  uint8_t inUse = 0;
  COLORREF color = 0;
  COLORREF backColor = 0;
  char text[256] = {};
  double maximum = 0.0;
  double current = 0.0;
  double previous = 0.0;  // the fraction before the last shown change
  uint32_t userValue = 0;
};

class CKSPStatusIndicatorCore {
public:
  explicit CKSPStatusIndicatorCore(bool enabled = true) : m_enabled(enabled) {}
  CKSPStatusIndicatorCore(const CKSPStatusIndicatorCore&) = delete;
  CKSPStatusIndicatorCore& operator=(const CKSPStatusIndicatorCore&) = delete;

  // The first free slot, started with text and maximum; kNoStatusSlot when
  // all are in use.
  UINT OpenSlot(const char* text, double maximum, uint32_t userValue);
  void StartSlot(UINT index, const char* text, double maximum);
  // The previous text.
  CString SetSlotText(UINT index, const char* text);
  // The previous colour.
  COLORREF SetSlotColor(UINT index, COLORREF color);
  COLORREF SetSlotBackColor(UINT index, COLORREF color);
  // value in units of the slot's maximum. Changes smaller than the redraw
  // step are dropped, so reporting every row of an image redraws about a
  // hundred times.
  void SetSlotProgress(UINT index, double value);
  void CloseSlot(UINT index);
  KSPStatusSlot* GetSlot(UINT index);

  // The previous manager, after its bars are destroyed.
  CKSPStatusDisplayManagerBase* SetDisplayManager(CKSPStatusDisplayManagerBase* manager);
  void NotifyDisplayManager(UINT index, bool textChanged);

private:
  bool Usable(UINT index) const { return m_enabled && index < kStatusSlotCount; }

  bool m_enabled = true;
  double m_redrawStep = 0.01;
  KSPStatusSlot m_slots[kStatusSlotCount];
  CKSPStatusDisplayManagerBase* m_manager = nullptr;
};

extern CKSPStatusIndicatorCore GlobalStatusIndicatorCore;

// The shape of the image operations' progress function: the fraction done.
typedef void (*StatusProgressCallback)(double fraction);

// Reports the fraction into slot 0 of the global core; open the slot with
// maximum 1.0.
void StatusSlotProgressCallback(double fraction);
// The callback of slot 0 to 5; for any other index one that does nothing.
StatusProgressCallback GetStatusSlotProgressCallback(int index);

// A slot of the global core held on the stack for an operation's duration;
// it is closed when the object goes.
class CKSPStatusIndicator {
public:
  explicit CKSPStatusIndicator(const char* text = "", double maximum = 1.0, uint32_t userValue = 0);
  virtual ~CKSPStatusIndicator();
  CKSPStatusIndicator(const CKSPStatusIndicator&) = delete;
  CKSPStatusIndicator& operator=(const CKSPStatusIndicator&) = delete;

  UINT GetIndex() const { return m_index; }

  virtual CString SetText(const char* text);
  virtual void SetTextFormatted(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
  virtual COLORREF SetColor(COLORREF color);
  virtual COLORREF SetBackColor(COLORREF color);
  virtual void SetProgress(float value);
  virtual void SetProgress(int value);
  virtual void SetProgress(unsigned int value);
  virtual void SetProgress(double value);
  // Frees the slot; later calls on this object do nothing.
  virtual void Close();
  virtual void Start();
  virtual void Start(const char* text);
  virtual void Start(const char* text, int maximum);
  virtual void Start(const char* text, unsigned int maximum);
  virtual void Start(const char* text, double maximum);

private:
  UINT m_index = kNoStatusSlot;
};
