// The private messages between the scanner window and the bridge dialog of
// an exposure. They go by window handle only, so the bridge may live on
// another thread than the window.
#pragma once

#include <windows.h>

// Scanner window to bridge. The status texts are the panel's two lines.
constexpr UINT WM_CAPTURE_STATUS_READY = 0x464;       // S, lParam text
constexpr UINT WM_CAPTURE_STATUS_PROCESSING = 0x465;  // S, lParam text
constexpr UINT WM_CAPTURE_STATUS_PREPARING = 0x466;   // S, lParam text
constexpr UINT WM_CAPTURE_STATUS_NOTICE = 0x467;      // not sent
constexpr UINT WM_CAPTURE_USER_CANCELLED = 0x4C8;     // P
constexpr UINT WM_CAPTURE_FAILED = 0x4C9;             // P, the reason in the last-error text
constexpr UINT WM_CAPTURE_IMAGE_READY = 0x4CA;        // P, lParam the packed DIB
constexpr UINT WM_CAPTURE_QUERY_CALIBRATION = 0x4CB;  // S
constexpr UINT WM_CAPTURE_GET_TARGET_TEXT = 0x4CC;    // S, wParam char buffer, lParam its size
constexpr UINT WM_CAPTURE_GET_TEETH_MASKS = 0x4CD;    // S, wParam u64* permanent, lParam u64* deciduous
constexpr UINT WM_CAPTURE_GET_PROGRESSION_ENTRY = 0x4CE;  // S, lParam UINT_PTR* out
constexpr UINT WM_CAPTURE_GET_LAYOUT_TILE = 0x4CF;        // S, lParam UINT_PTR* out

// Bridge to scanner window; lParam is always the bridge's handle.
constexpr UINT WM_CAPTURE_ENABLE = 0x52C;      // S, wParam 1 with a capture-state record
constexpr UINT WM_CAPTURE_DISABLE = 0x52D;     // P
constexpr UINT WM_CAPTURE_QUERY_BUSY = 0x52F;  // S
constexpr UINT WM_CAPTURE_QUERY_IDLE = 0x530;  // S

// The status kinds the bridge passes on to a capture-state record.
enum CaptureStatusKind : UINT {
  kCaptureStatusReady = 1,
  kCaptureStatusProcessing = 2,
  kCaptureStatusPreparing = 3,
  kCaptureStatusNotice = 4,
};

// The size of the target-text buffer, terminator included.
constexpr UINT kCaptureTargetTextSize = 1024;
