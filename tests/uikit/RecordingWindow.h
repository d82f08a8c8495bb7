// A top-level window that records the input it gets, as a control would
// see it: mouse messages with their point, key flags, the modifier state
// GetKeyState gives and the capture; keys, characters, commands and the
// choice of its pop-up menu. It paints a known picture: a blue client area
// with a red square at (10, 10)-(30, 30). A child "pad" (id 11) hands the
// capture to this window when pressed, as a splitter does; an edit (id 10)
// takes typing. Safe to read from another thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "framework/Afx.h"

constexpr COLORREF kRecordingBackground = RGB(0, 64, 192);
constexpr COLORREF kRecordingSquare = RGB(224, 0, 0);
constexpr int kRecordingEditId = 10;
constexpr int kRecordingPadId = 11;
// Commands of the pop-up menu that a right click opens.
constexpr UINT kCopyCommand = 31;
constexpr UINT kDeleteCommand = 32;  // greyed
constexpr UINT kDeepCommand = 33;    // in a submenu

struct InputEvent {
  UINT message = 0;
  POINT at{};
  WPARAM flags = 0;
  bool control = false;  // GetKeyState while handling
  bool shift = false;
  bool captured = false;  // this window had the capture
};

class RecordingWindow : public CWnd {
public:
  // Creates the window on the calling thread, visible, with the menu
  // IDM_FRAME.
  RecordingWindow();
  ~RecordingWindow() override;

  std::vector<InputEvent> Events() const;
  std::vector<InputEvent> Events(UINT message) const;
  std::vector<UINT> Keys() const;
  std::string Characters() const;
  std::vector<UINT> Commands() const;
  // What the pop-up menu returned, one entry per right click.
  std::vector<UINT> MenuResults() const;
  void Clear();
  // Whether View > Zoom is enabled when its pop-up opens.
  void AllowZoom(bool allow);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnContextMenu(HWND window, CPoint point) override;
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
  void Record(UINT message, WPARAM wParam, LPARAM lParam);

  mutable std::mutex m_lock;
  std::vector<InputEvent> m_events;
  std::vector<UINT> m_keys;
  std::string m_characters;
  std::vector<UINT> m_commands;
  std::vector<UINT> m_menuResults;
  bool m_zoomAllowed = true;
  CMenu m_menu;
  HWND m_pad = nullptr;
};
