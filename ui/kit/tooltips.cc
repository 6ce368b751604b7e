/*
 * Keeps one topmost tooltip popup for an owner window and registers controls with it as tools
 * keyed by their window handle, so the popup itself watches the mouse over each control. Create
 * must run first: every other method does nothing while the popup handle is null. The tools_ list
 * records which controls have a tool, which lets Set choose between adding, replacing the text and
 * deleting. The destructor destroys the popup if it still exists.
 */
#include "ui/kit/tooltips.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/kit/control.h"

namespace orv::win {

ToolTips::~ToolTips() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool ToolTips::Create(HWND owner) {
  owner_ = owner;
  // TTS_NOPREFIX keeps '&' in texts as itself, and TTS_ALWAYSTIP shows hints even while the owner
  // window is inactive.
  hwnd_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                          WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, Instance(), nullptr);
  if (hwnd_ != nullptr) SendMessageA(hwnd_, WM_SETFONT, WPARAM(SharedFonts().normal), FALSE);
  return hwnd_ != nullptr;
}

namespace {
// The structure's size that comctl32 5.8 (XP without a manifest) accepts as
// well as version 6: without the reserved field newer headers add.
TOOLINFOA ToolFor(HWND owner, HWND control) {
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS makes the popup hook that
  // control's mouse messages itself, so the owner relays nothing.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  return tool;
}
}  // namespace

void ToolTips::SetColors(COLORREF back, COLORREF text) {
  if (hwnd_ == nullptr) return;
  SendMessageA(hwnd_, TTM_SETTIPBKCOLOR, WPARAM(back), 0);
  SendMessageA(hwnd_, TTM_SETTIPTEXTCOLOR, WPARAM(text), 0);
}

void ToolTips::Add(HWND control, const std::string& text) {
  if (hwnd_ == nullptr || text.empty()) return;
  TOOLINFOA tool = ToolFor(owner_, control);
  // lpszText is a writable pointer, so a copy is passed; the popup copies the text during the
  // call, so the local string may end afterwards.
  std::string copy = text;
  tool.lpszText = &copy[0];
  // Only a tool the popup accepted is recorded, so Set later updates or deletes only tools that
  // exist.
  if (SendMessageA(hwnd_, TTM_ADDTOOLA, 0, LPARAM(&tool)) != 0) tools_.push_back(control);
}

void ToolTips::Set(HWND control, const std::string& text) {
  if (hwnd_ == nullptr) return;
  const auto known = std::find(tools_.begin(), tools_.end(), control);
  if (known == tools_.end()) {
    Add(control, text);
    return;
  }
  TOOLINFOA tool = ToolFor(owner_, control);
  if (text.empty()) {
    SendMessageA(hwnd_, TTM_DELTOOLA, 0, LPARAM(&tool));
    tools_.erase(known);
    return;
  }
  std::string copy = text;
  tool.lpszText = &copy[0];
  SendMessageA(hwnd_, TTM_UPDATETIPTEXTA, 0, LPARAM(&tool));
}

std::string ToolTips::TextOf(HWND control) const {
  if (hwnd_ == nullptr) return {};
  // The buffer starts empty so a control without a tool yields an empty string.
  char buffer[512] = "";
  TOOLINFOA tool = ToolFor(owner_, control);
  tool.lpszText = buffer;
  SendMessageA(hwnd_, TTM_GETTEXTA, 0, LPARAM(&tool));
  return buffer;
}

void ToolTips::SetText(HWND control, const std::string& text) {
  if (hwnd_ == nullptr) return;
  TOOLINFOA tool = ToolFor(owner_, control);
  // Any existing tool for the control is deleted first so Add registers it afresh.
  SendMessageA(hwnd_, TTM_DELTOOLA, 0, LPARAM(&tool));
  Add(control, text);
}

}  // namespace orv::win
