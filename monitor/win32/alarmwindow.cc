/*
 * Builds and runs the topmost alarm dialog from an AlarmContent: label widths are measured once at
 * construction, Open creates the window, lays it out with LayOutAlarm and adds the labels and two
 * buttons, and later resizes re-run the layout and move the existing controls. Both buttons go
 * through Finish; ShowAlarm polls Answered from its modal loop. The background is painted from the
 * same layout boxes as the controls.
 */
#include "monitor/win32/alarmwindow.h"

#include <utility>

#include "ui/kit/smallwindows.h"

namespace orv::win {
namespace {

constexpr int kWidth = 440, kHeight = 300;

// One box in two forms, RECT for GDI painting and PixelRect for controls, both as left, top,
// right, bottom with right = left + width.
RECT BoxRect(const AlarmBox& b) { return RECT{b.left, b.top, b.left + b.width, b.top + b.height}; }
PixelRect BoxPixels(const AlarmBox& b) { return PixelRect{b.left, b.top, b.left + b.width, b.top + b.height}; }

// Measures with the screen's device context, restoring its old font before release; the result is
// the single-line width in pixels.
int TextWidth(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

}  // namespace

Tksevwin::Tksevwin(AlarmContent content, const ColorSet& colors, HICON icon)
    : content_(std::move(content)), icon_(icon) {
  SetColors(colors);
  // Measured once, in row order, so labelWidths_[i] is the width of rows[i]; every later layout
  // reuses these numbers.
  for (const AlarmRow& row : content_.rows) labelWidths_.push_back(TextWidth(SharedFonts().normal, row.label));
}

bool Tksevwin::Open() {
  if (!CreateWindowAt("Kestrin Event", WS_OVERLAPPEDWINDOW & ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX),
                      WS_EX_TOPMOST, CentredOn(nullptr, kWidth, kHeight), nullptr, kClassName))
    return false;
  // Only the buttons end it.
  EnableMenuItem(GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  const ColorSet& c = Colors();
  SetBackground(Rgb(c[SkinColor::Frame3]));
  const SIZE client = ClientSize();
  // Laid out only after creation because it needs the real client size; whether an icon is present
  // is passed along.
  layout_ = LayOutAlarm(client.cx, client.cy, labelWidths_, icon_ != nullptr);
  const auto line = [this](int id, const std::string& text, const AlarmBox& box, COLORREF color, HFONT font) {
    Label& label = Add<Label>();
    label.Create(*this, id, text, BoxPixels(box));
    label.SetFont(font);
    label.SetTextColor(color);
  };
  const Fonts& fonts = SharedFonts();
  line(kHeaderId, content_.header, layout_.header, Rgb(c[SkinColor::Headerfont]), fonts.header);
  SetControlColors(GetDlgItem(hwnd_, kHeaderId), Rgb(c[SkinColor::Headerfont]), Rgb(c[SkinColor::Headerback]));
  line(kWarningId, content_.warning, layout_.warning, Rgb(c[SkinColor::FontWarningState4]), fonts.bold);
  line(kSentenceId, content_.sentence, layout_.sentence, Rgb(c[SkinColor::FontWarningState4]), fonts.normal);
  line(kAttemptId, content_.attempt, layout_.attempt, Rgb(c[SkinColor::FontSectionHeadline]), fonts.bold);
  line(kPromptId, content_.prompt, layout_.prompt, Rgb(c[SkinColor::FontWarningState4]), fonts.normal);
  // Bounded by both sizes, so rows the layout has no boxes for get no controls.
  for (size_t i = 0; i < content_.rows.size() && i < layout_.labels.size(); ++i) {
    line(kLabelId + int(i), content_.rows[i].label, layout_.labels[i], Rgb(c[SkinColor::Fontdark]), fonts.normal);
    line(kValueId + int(i), content_.rows[i].value, layout_.values[i], Rgb(c[SkinColor::Fontregular]), fonts.normal);
  }
  line(kTimeId, content_.time, layout_.time, Rgb(c[SkinColor::Fontregular]), fonts.normal);
  SetControlColors(GetDlgItem(hwnd_, kTimeId), Rgb(c[SkinColor::Fontregular]), Rgb(c[SkinColor::Framebottom]));
  Add<Button>().Create(*this, kAcceptId, content_.accept, BoxPixels(layout_.accept));
  Add<Button>().Create(*this, kBlockId, content_.block, BoxPixels(layout_.block), true);
  OnCommand(kAcceptId, [this] { Finish(AlarmAnswer::Accept); });
  OnCommand(kBlockId, [this] { Finish(AlarmAnswer::Block); });
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  return true;
}

void Tksevwin::Place() {
  const SIZE client = ClientSize();
  // Same label widths, new client size; controls are found by id and an id with no control is
  // skipped, so the loop may run past the created rows.
  layout_ = LayOutAlarm(client.cx, client.cy, labelWidths_, icon_ != nullptr);
  const auto move = [this](int id, const AlarmBox& box) {
    if (Control* control = ControlById(id)) control->Move(BoxPixels(box));
  };
  move(kHeaderId, layout_.header);
  move(kWarningId, layout_.warning);
  move(kSentenceId, layout_.sentence);
  move(kAttemptId, layout_.attempt);
  move(kPromptId, layout_.prompt);
  for (size_t i = 0; i < layout_.values.size(); ++i) move(kValueId + int(i), layout_.values[i]);
  move(kTimeId, layout_.time);
  move(kAcceptId, layout_.accept);
  move(kBlockId, layout_.block);
  // The whole client is erased so PaintBackground redraws the header shade, bar and icon at the
  // new boxes.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Tksevwin::Finish(AlarmAnswer answer) {
  // Stored before DestroyWindow, so ShowAlarm can still read the answer after the window is gone.
  answer_ = answer;
  answered_ = true;
  DestroyWindow(hwnd_);
}

void Tksevwin::PaintBackground(HDC dc, const RECT& client) {
  const ColorSet& c = Colors();
  // Base background first, then the two gradients and the icon, each painted over the one before.
  Window::PaintBackground(dc, client);
  RECT header = BoxRect(layout_.header);
  FillShade(dc, header, Rgb(c[SkinColor::Headerback]), Rgb(c[SkinColor::Headerbottom]));
  RECT bar = BoxRect(layout_.bar);
  FillShade(dc, bar, Rgb(c[SkinColor::Framebottom]), Rgb(c[SkinColor::Frameback]));
  if (icon_ != nullptr) DrawIcon(dc, layout_.icon.left, layout_.icon.top, icon_);
}

LRESULT Tksevwin::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // An empty label list, as before Open's first layout, leaves the controls where they are.
      if (!layout_.labels.empty()) Place();
      return 0;
    case WM_GETMINMAXINFO: {
      auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
      // The minimum is a client size; AdjustWindowRectEx turns it into the outer window size the
      // system tracks.
      RECT r{0, 0, kAlarmMinWidth, kAlarmMinHeight};
      AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_TOPMOST);
      info.ptMinTrackSize.x = r.right - r.left;
      info.ptMinTrackSize.y = r.bottom - r.top;
      return 0;
    }
    case WM_CLOSE: return 0;  // only the buttons end it
    default: return Window::OnMessage(message, wParam, lParam);
  }
}

AlarmAnswer ShowAlarm(HWND owner, const AlarmContent& content, const ColorSet& colors, HICON icon,
                      const std::function<bool()>& cancelled) {
  Tksevwin window(content, colors, icon);
  if (!window.Open()) return AlarmAnswer::Block;  // nobody can be asked: the change is undone
  // The loop checks this after messages; `cancelled` is called only when it is set.
  RunModal(window, owner, [&] { return window.Answered() || (cancelled && cancelled()); });
  // Anything but a button (a stop, the end of the program or the session,
  // the owner destroyed) leaves the question unanswered.
  return window.Answered() ? window.Answer() : AlarmAnswer::Unanswered;
}

}  // namespace orv::win
