// The scanner maker's DSD ActiveX control, hosted in a window: each method
// is one dispatch call by the control's own identifier. A call the control
// does not answer gives 0 (an unknown return code) or an empty text.
#pragma once

#include "framework/Afx.h"

class CDsd : public CWnd {
public:
  // {F56A37C5-7049-11D0-9A3F-00C095ED7DD4}
  static const CLSID ClassId;
  // The control's window id in the scanner window; its events come only from it.
  static constexpr UINT ControlId = 17000;

  // Creates the control itself (by class identifier), not a window class.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              LPVOID createParam = nullptr) override;

  long Configure(long mode, long options, LPCSTR workFolder);
  long CloseScanner();
  long ShowSetup(long flags);
  CString GetDescription();
  long SetImageFile(LPCSTR path);
  long GetVersion();
  long Activate(long flags);
  long GetImageFormat();
  long ShowAdvancedSetup(long flags);
  long SetOpenMode(long mode);
  long EndTransfer();
  CString GetImageInfo();

  // Dispatch identifiers of the methods above.
  enum DispatchId : DISPID {
    DispConfigure = 1,
    DispCloseScanner = 2,
    DispShowSetup = 3,
    DispGetDescription = 5,
    DispSetImageFile = 6,
    DispGetVersion = 8,
    DispActivate = 9,
    DispGetImageFormat = 13,
    DispShowAdvancedSetup = 16,
    DispSetOpenMode = 17,
    DispEndTransfer = 18,
    DispGetImageInfo = 20,
  };
  // Dispatch identifiers of its two events, each with one I4.
  enum EventId : DISPID { EventImageDone = 1, EventHardwareStatus = 2 };

private:
  long CallLong(DISPID id);
  long CallLong(DISPID id, long value);
  CString CallText(DISPID id);
};
