// The hover hints of a window's controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orv::win {

// The hints shown when the cursor rests on a control.
class ToolTips {
 public:
  ToolTips() = default;
  ~ToolTips();
  ToolTips(const ToolTips&) = delete;
  ToolTips& operator=(const ToolTips&) = delete;
  bool Create(HWND owner);
  HWND Handle() const { return hwnd_; }
  // The hints' background and text colours.
  void SetColors(COLORREF back, COLORREF text);
  // Shows `text` (plain, '&' as itself) over `control`; an empty text adds nothing.
  void Add(HWND control, const std::string& text);
  // Shows `text` over `control` in place of the hint it had; an empty text
  // takes the hint away.
  void Set(HWND control, const std::string& text);
  // The hint of `control`, empty when it has none.
  std::string TextOf(HWND control) const;
  // Replaces the hint of `control` (adds it when it had none; an empty text
  // removes it).
  void SetText(HWND control, const std::string& text);

 private:
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  std::vector<HWND> tools_;  // the controls that have a hint
};

}  // namespace orv::win
