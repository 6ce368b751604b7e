// The base of every control of the window kit, and what all of them share:
// the fonts, the rectangle and colour conversions, the plain-text captions.
#pragma once

#include <windows.h>

#include <string>

#include "ui/model/mainlayout.h"
#include "ui/model/skin.h"

namespace orv::win {

HINSTANCE Instance();

RECT ToRect(const PixelRect& r);
COLORREF Rgb(SkinRgb value);  // skin colours are stored as COLORREF already

// The fonts every window of the program shares.
struct Fonts {
  HFONT normal, bold, header, large, small, link;
};
const Fonts& SharedFonts();

// `text` with each '&' doubled, for the controls that would take '&' as a
// mnemonic prefix.
std::string NoPrefix(const std::string& text);

class Window;

class Control {
 public:
  virtual ~Control() = default;
  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }
  void SetText(const std::string& text);
  // The text as given to SetText (or read from the control before that).
  std::string Text() const;
  void Move(const PixelRect& r);
  void Show(bool shown);
  bool Visible() const;
  void Enable(bool enabled);
  bool Enabled() const;
  void SetFont(HFONT font);
  // The text colour; painted over the parent's background colour, or over
  // `back` when the control stands on a part painted in another colour.
  void SetTextColor(COLORREF color);
  void SetColors(COLORREF text, COLORREF back);

 protected:
  bool CreateChild(Window& parent, int id, const char* className, DWORD style, DWORD exStyle,
                   const std::string& text, const PixelRect& r);
  // The text as the window is given it (prefix escaping for buttons).
  virtual std::string Displayed(const std::string& text) const { return text; }

  HWND hwnd_ = nullptr;
  int id_ = 0;
  Window* parent_ = nullptr;
  std::string text_;
  bool textKept_ = false;
  PixelRect rect_{};  // where Move last put it
  bool placed_ = false;
};

}  // namespace orv::win
