/*
 * Holds what every kit control shares: the shared fonts, the colour and rectangle conversions, and
 * Control's child-window creation with its cached state. Control keeps the text it last set and
 * the rectangle it was last moved to, so SetText and Move skip calls that would change nothing.
 * Show and Enable read the window's current state before calling.
 */
#include "ui/kit/control.h"

#include "ui/kit/window.h"

namespace orv::win {

namespace {

HFONT MakeFont(int points, bool bold, bool underline) {
  HDC dc = GetDC(nullptr);
  // A negative height asks for the character height in device pixels: 8 points on a 96 dpi screen
  // gives -MulDiv(8, 96, 72) = -11.
  const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(nullptr, dc);
  return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "Tahoma");
}

}  // namespace

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

COLORREF Rgb(SkinRgb value) { return COLORREF(value & 0xFFFFFF); }

const Fonts& SharedFonts() {
  // The fonts are created once, on the first call, and kept for the life of the program.
  static const Fonts fonts{MakeFont(8, false, false), MakeFont(8, true, false),
                           MakeFont(9, true, false), MakeFont(14, false, false),
                           MakeFont(7, false, false), MakeFont(8, false, true)};
  return fonts;
}

std::string NoPrefix(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // Each '&' is doubled, so "A & B" becomes "A && B".
    if (c == '&') out += '&';
  }
  return out;
}

bool Control::CreateChild(Window& parent, int id, const char* className, DWORD style,
                          DWORD exStyle, const std::string& text, const PixelRect& r) {
  parent_ = &parent;
  id_ = id;
  text_ = text;
  textKept_ = true;
  // A zero-size rectangle asks for the parent's planned place for `id`. When there is one it
  // counts as placed, so a later Move to the same place is skipped.
  const PixelRect* planned = r.Width() == 0 && r.Height() == 0 ? parent.PlannedRect(id) : nullptr;
  if (planned != nullptr) {
    rect_ = *planned;
    placed_ = true;
  }
  const PixelRect& at = planned != nullptr ? *planned : r;
  hwnd_ = CreateWindowExA(exStyle, className, Displayed(text).c_str(),
                          WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.Width(), at.Height(),
                          parent.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          Instance(), nullptr);
  // Each created control starts with the shared normal font.
  if (hwnd_ != nullptr) SetFont(SharedFonts().normal);
  return hwnd_ != nullptr;
}

// Each call below is a round trip to the window system (under Wine, to its
// server): one that would change nothing is left out, which keeps pages that
// are refreshed often cheap.
void Control::SetText(const std::string& text) {
  if (textKept_ && text == text_) return;
  text_ = text;
  textKept_ = true;
  SetWindowTextA(hwnd_, Displayed(text).c_str());
}

std::string Control::Text() const {
  // Until a text is kept, the text is read from the window; an empty window text gives an empty
  // string.
  if (textKept_) return text_;
  const int length = GetWindowTextLengthA(hwnd_);
  std::string text(size_t(length) + 1, '\0');
  text.resize(size_t(GetWindowTextA(hwnd_, &text[0], length + 1)));
  return text;
}

void Control::Move(const PixelRect& r) {
  if (placed_ && r.left == rect_.left && r.top == rect_.top && r.right == rect_.right &&
      r.bottom == rect_.bottom)
    return;
  placed_ = true;
  rect_ = r;
  MoveWindow(hwnd_, r.left, r.top, r.Width(), r.Height(), TRUE);
}

void Control::Show(bool shown) {
  if (Visible() == shown) return;
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(hwnd_, shown ? SW_SHOWNA : SW_HIDE);
}

bool Control::Visible() const {
  return (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::Enable(bool enabled) {
  if (Enabled() == enabled) return;
  EnableWindow(hwnd_, enabled);
}

bool Control::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void Control::SetFont(HFONT font) { SendMessageA(hwnd_, WM_SETFONT, WPARAM(font), TRUE); }

void Control::SetColors(COLORREF text, COLORREF back) {
  // Without a parent no colours are stored and the control is only repainted.
  if (parent_ != nullptr) parent_->SetControlColors(hwnd_, text, back);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::SetTextColor(COLORREF color) {
  if (parent_ != nullptr) parent_->SetControlColor(hwnd_, color);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace orv::win
