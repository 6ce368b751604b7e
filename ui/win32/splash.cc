/*
 * Builds and runs the splash window. Create uses the layered style only when
 * SetLayeredWindowAttributes can be found on an NT system from version 5 on, then adds the status
 * label under the banner band and sets the starting percent. Show starts the fade timer unless the
 * fade is already finished, and each tick raises the percent and reapplies the opacity until it
 * reaches 100. StartCloseTimer arms a one-second timer whose first tick destroys the window.
 * PaintBackground draws the shaded band, the cropped banner, the name and a rule under the band.
 */
#include "ui/win32/splash.h"

#include <algorithm>

#include "ui/model/smallwindows.h"
#include "ui/kit/smallwindows.h"

namespace orv::win {
namespace {

// The two timer ids let OnMessage tell a fade tick from the close tick.
constexpr UINT_PTR kFadeTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
// Height in pixels of the top band: the status label starts 12 pixels below it and the rule is
// drawn right at it.
constexpr int kBannerHeight = 70;

// Layered windows are new with Windows 2000; the function is looked up so
// that the program still starts where it is missing.
bool NtFiveOrLater() {
  // GetVersionExA needs dwOSVersionInfoSize set first; when the call fails the system counts as
  // older, so no layering is tried.
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExA(&version)) return false;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

}  // namespace

Torv6splash::Torv6splash(const ColorSet& colors, const std::string& skinBanner) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Frame6]));
  banner_ = LoadPicture(skinBanner, "MAIN");
}

Torv6splash::~Torv6splash() {
  Destroy();
  if (banner_ != nullptr) DeleteObject(banner_);
}

bool Torv6splash::Create() {
  // GetProcAddress yields null when user32 lacks the function, and layered_ follows from that
  // null.
  if (NtFiveOrLater())
    setLayered_ = reinterpret_cast<SetLayered>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetLayeredWindowAttributes")));
  layered_ = setLayered_ != nullptr;
  const DWORD exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (layered_ ? WS_EX_LAYERED : 0);
  if (!CreateWindowAt("Orvane 6", WS_POPUP | WS_BORDER, exStyle, CentredOn(nullptr, kWidth, kHeight),
                      nullptr))
    return false;
  const SIZE client = ClientSize();
  status_ = &Add<Label>();
  status_->Create(*this, kStatusId, "", PixelRect{16, kBannerHeight + 12, client.cx - 16, client.cy - 8},
                  Label::Left);
  status_->SetFont(SharedFonts().normal);
  status_->SetColors(Rgb(Colors()[SkinColor::Fontdark]), Rgb(Colors()[SkinColor::Frame6]));
  // Without layering the fade counts as finished from the start, so Show starts no timer; with it
  // the opacity for 0 is applied before the window is ever shown.
  percent_ = layered_ ? 0 : 100;
  if (layered_) SetOpacity();
  return true;
}

void Torv6splash::SetOpacity() {
  if (setLayered_ != nullptr && hwnd_ != nullptr)
    setLayered_(hwnd_, 0, BYTE(SplashOpacity(percent_)), LWA_ALPHA);
}

void Torv6splash::Show() {
  if (hwnd_ == nullptr) return;
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd_);
  if (!FadeFinished()) SetTimer(hwnd_, kFadeTimer, 1, nullptr);
}

void Torv6splash::SetStatus(const std::string& text) {
  if (status_ == nullptr || hwnd_ == nullptr) return;
  status_->SetText(text);
  UpdateWindow(status_->Handle());
  UpdateWindow(hwnd_);
}

std::string Torv6splash::Status() const { return status_ != nullptr ? status_->Text() : std::string(); }

void Torv6splash::StartCloseTimer() {
  if (hwnd_ != nullptr) SetTimer(hwnd_, kCloseTimer, 1000, nullptr);
}

LRESULT Torv6splash::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kFadeTimer) {
    // The cap keeps the percent at exactly 100 even when the step would overshoot, so FadeFinished
    // turns true and the timer is killed.
    percent_ = std::min(100, percent_ + kSplashFadeStep);
    SetOpacity();
    if (FadeFinished()) KillTimer(hwnd_, kFadeTimer);
    return 0;
  }
  if (message == WM_TIMER && wParam == kCloseTimer) {
    KillTimer(hwnd_, kCloseTimer);
    // A splash still fading counts as faded once it goes.
    percent_ = 100;
    Destroy();
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

void Torv6splash::PaintBackground(HDC dc, const RECT& client) {
  Window::PaintBackground(dc, client);
  RECT header{client.left, client.top, client.right, client.top + kBannerHeight};
  FillShade(dc, header, Rgb(Colors()[ColorOf(ScannerElement::HeaderShadeEnd)]),
            Rgb(Colors()[ColorOf(ScannerElement::HeaderShadeStart)]));
  if (banner_ != nullptr) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, banner_);
    BITMAP info{};
    GetObjectA(banner_, sizeof(info), &info);
    // At most the client width and the band height are copied, so a larger banner picture is
    // cropped to the band.
    BitBlt(dc, 0, 0, std::min<int>(info.bmWidth, client.right), std::min<int>(info.bmHeight, kBannerHeight),
           source, 0, 0, SRCCOPY);
    // The old object goes back before DeleteDC so the banner bitmap is not left selected; the
    // destructor frees it.
    SelectObject(source, old);
    DeleteDC(source);
  }
  // The program's name over the banner.
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF color = ::SetTextColor(dc, Rgb(Colors()[SkinColor::FontSectionHeadline]));
  HGDIOBJ font = SelectObject(dc, SharedFonts().large);
  static const char kName[] = "Orvane 6";
  TextOutA(dc, 20, 18, kName, int(sizeof(kName) - 1));
  SelectObject(dc, font);
  ::SetTextColor(dc, color);
  SetBkMode(dc, mode);
  // A two-pixel rule in the outline colour under the band.
  RECT rule{client.left, client.top + kBannerHeight, client.right, client.top + kBannerHeight + 2};
  HBRUSH outline = CreateSolidBrush(Rgb(Colors()[SkinColor::FrameOutline]));
  FillRect(dc, &rule, outline);
  DeleteObject(outline);
}

}  // namespace orv::win
