// The splash window `Torv6splash`: borderless, on top, centred on the
// screen, the program's banner and one status line. Where the system can
// (the NT family from version 5 on, with SetLayeredWindowAttributes in
// user32) it fades in from fully transparent on a 1 ms timer, two percent a
// tick; elsewhere the fade counts as finished at once. Its close timer frees
// it one second after it is started.
#pragma once

#include <string>

#include "ui/model/skin.h"
#include "ui/kit/window.h"

namespace orv::win {

class Torv6splash : public Window {
 public:
  enum : int { kStatusId = 10 };
  constexpr static int kWidth = 520, kHeight = 112;

  // `skinBanner`: the skin's banner picture, empty for the built-in one.
  Torv6splash(const ColorSet& colors, const std::string& skinBanner);
  ~Torv6splash() override;

  // Creates it hidden; false when it cannot be made.
  bool Create();
  // Shows it and starts the fade-in.
  void Show();
  bool FadeFinished() const { return percent_ >= 100; }
  int Percent() const { return percent_; }
  bool Layered() const { return layered_; }
  // Replaces the status text and repaints at once.
  void SetStatus(const std::string& text);
  std::string Status() const;
  // Starts the one-second close timer; the window goes on its first tick.
  void StartCloseTimer();
  bool Closed() const { return hwnd_ == nullptr; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  void SetOpacity();

  HBITMAP banner_ = nullptr;
  Label* status_ = nullptr;
  bool layered_ = false;
  int percent_ = 0;
  using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  SetLayered setLayered_ = nullptr;
};

}  // namespace orv::win
