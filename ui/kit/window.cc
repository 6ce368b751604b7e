/*
 * Supplies the window class and procedure behind every Window: CreateWindowAt passes the object as
 * the creation parameter, Procedure stores it on WM_NCCREATE and forwards later messages to
 * OnMessage, whose default hands them to Route. Route answers the messages controls send their
 * parent from tables the setters fill: command and notify handlers by id, text and background
 * colours by control handle, link hot states, picture buttons, list views and skinned check boxes;
 * what it leaves goes to DefWindowProc. InitControls must succeed before a window is created, and
 * RunModal and ProcessEvents pump messages.
 */
#include "ui/kit/window.h"

#include <algorithm>

#include "platform/win32/systemlibrary.h"

namespace orv::win {

namespace {

const char kWindowClass[] = "TOrvWindow";

bool RegisterClassNamed(const char* name) {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Window::Procedure;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hIcon = LoadIconA(Instance(), "ORVANE");
  wc.lpszClassName = name;
  // A class already registered counts as success, so the same className can be passed to
  // CreateWindowAt for further windows.
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterLayerClass() {
  static bool registered = false;
  // Only success is remembered; a failed registration is tried again on the next call.
  if (!registered) registered = RegisterClassNamed(kWindowClass);
  return registered;
}

std::function<void()>& ExceptionHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void SetWindowExceptionHandler(std::function<void()> handler) {
  ExceptionHandler() = std::move(handler);
}

bool InitControls() {
  // A failure stays in state 2, so later calls return false at once without loading anything
  // again.
  static int state = 0;  // 0 not tried, 1 loaded, 2 failed
  if (state == 0) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES |
                                              ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                                              ICC_STANDARD_CLASSES};
    const bool common = InitCommonControlsEx(&icc) != FALSE;
    const bool rich = LoadSystemLibrary("riched20.dll") != nullptr;
    // The rich edit library and the layer's class must succeed too, or the whole setup counts as
    // failed.
    state = common && rich && RegisterLayerClass() ? 1 : 2;
  }
  return state == 1;
}

// colors_ is declared before background_, so it is already built when its window background colour
// is read here.
Window::Window() : background_(Rgb(colors_[SkinColor::Windowback])) {}

Window::~Window() {
  // The window is destroyed before the brushes are deleted, so messages it still receives while
  // being destroyed find them alive.
  Destroy();
  if (backgroundBrush_ != nullptr) DeleteObject(backgroundBrush_);
  if (tileBrush_ != nullptr) DeleteObject(tileBrush_);
  for (auto& entry : brushes_) DeleteObject(entry.second);
}

bool Window::CreateWindowAt(const std::string& title, DWORD style, DWORD exStyle,
                            const PixelRect& r, HWND owner, const char* className) {
  if (!InitControls()) return false;
  if (className != nullptr && !RegisterClassNamed(className)) return false;
  // this travels as the creation parameter that Procedure picks up on WM_NCCREATE; without it no
  // message would reach the object.
  hwnd_ = CreateWindowExA(exStyle, className != nullptr ? className : kWindowClass, title.c_str(),
                          style, r.left, r.top, r.Width(),
                          r.Height(), owner, nullptr, Instance(), this);
  return hwnd_ != nullptr;
}

void Window::Destroy() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    DestroyWindow(hwnd_);
    // A modal loop waiting for this window's end wakes up at once: the
    // answer may have come in a message sent from another thread, which
    // GetMessage handles without returning.
    PostMessageA(nullptr, WM_NULL, 0, 0);
  }
  // Cleared also when the window was already gone, so Handle() reports null and a RunModal loop on
  // this window ends.
  hwnd_ = nullptr;
}

Control* Window::ControlById(int id) const {
  for (const auto& control : controls_)
    if (control->Id() == id) return control.get();
  return nullptr;
}

void Window::Place(int id, const PixelRect& r) {
  if (Control* control = ControlById(id)) {
    control->Move(r);
    return;
  }
  // The entry stays in planned_ after the control exists; later calls for the id move the control
  // directly.
  planned_[id] = r;
}

const PixelRect* Window::PlannedRect(int id) const {
  const auto found = planned_.find(id);
  return found == planned_.end() ? nullptr : &found->second;
}

void Window::SetBackground(COLORREF color) {
  background_ = color;
  // The brush is dropped here and made again from the new colour the next time PaintBackground or
  // Route needs it.
  if (backgroundBrush_ != nullptr) DeleteObject(backgroundBrush_);
  backgroundBrush_ = nullptr;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void Window::SetControlColor(HWND control, COLORREF text) { controlColors_[control] = text; }

void Window::SetLinkColors(Label& link, COLORREF normal, COLORREF hot) {
  links_[link.Handle()] = Link{normal, hot, false};
  link.SetTextColor(normal);
}

bool Window::LinkHot(const Label& link) const {
  auto found = links_.find(link.Handle());
  return found != links_.end() && found->second.isHot;
}

void Window::SetBackPicture(COLORREF back, HBITMAP tile) {
  tiledBack_ = back;
  tile_ = tile;
  if (tileBrush_ != nullptr) DeleteObject(tileBrush_);
  // A null tile leaves no pattern brush, so PaintTiled fills with the plain colour and Route stops
  // tiling controls.
  tileBrush_ = tile != nullptr ? CreatePatternBrush(tile) : nullptr;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void Window::PaintTiled(HDC dc, const RECT& r) {
  if (tileBrush_ == nullptr) {
    HBRUSH brush = CreateSolidBrush(tiledBack_);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return;
  }
  POINT old{};
  // The brush origin is put at the context's 0,0 so tiles start at the window's top left corner,
  // then restored for later painting on the same context.
  SetBrushOrgEx(dc, 0, 0, &old);
  FillRect(dc, &r, tileBrush_);
  SetBrushOrgEx(dc, old.x, old.y, nullptr);
}

void Window::SetControlColors(HWND control, COLORREF text, COLORREF back) {
  controlColors_[control] = text;
  controlBacks_[control] = back;
}

SIZE Window::ClientSize() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

PixelRect Window::CentredOn(HWND other, int width, int height) {
  RECT outer{};
  if (other != nullptr && IsWindow(other)) {
    GetWindowRect(other, &outer);
  } else {
    outer = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  // Both coordinates are clamped at 0. Example: a 400 × 300 window centred on a 1024 × 768 screen
  // gets left (1024 − 400) / 2 = 312 and top 234; one wider than the screen starts at 0 instead of
  // off its left edge.
  const int left = std::max<LONG>(0, outer.left + (outer.right - outer.left - width) / 2);
  const int top = std::max<LONG>(0, outer.top + (outer.bottom - outer.top - height) / 2);
  return PixelRect{left, top, left + width, top + height};
}

void Window::CentreOn(HWND other) {
  RECT own{};
  GetWindowRect(hwnd_, &own);
  const PixelRect r = CentredOn(other, own.right - own.left, own.bottom - own.top);
  SetWindowPos(hwnd_, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void Window::PaintBackground(HDC dc, const RECT& client) {
  // Created lazily and kept until the background colour changes or the object ends.
  if (backgroundBrush_ == nullptr) backgroundBrush_ = CreateSolidBrush(background_);
  FillRect(dc, &client, backgroundBrush_);
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Route(message, wParam, lParam);
}

LRESULT Window::Route(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd_, &r);
      PaintBackground(reinterpret_cast<HDC>(wParam), r);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HWND control = reinterpret_cast<HWND>(lParam);
      // The text colour is the control's own entry, else the skin's regular font colour; the
      // transparent mode lets the returned brush show behind the text.
      auto found = controlColors_.find(control);
      ::SetTextColor(dc, found != controlColors_.end() ? found->second
                                                     : Rgb(colors_[SkinColor::Fontregular]));
      SetBkMode(dc, TRANSPARENT);
      auto back = controlBacks_.find(control);
      // Tiling applies only when a tile is set and the control's background equals the colour
      // given with it to SetBackPicture.
      if (back != controlBacks_.end() && tileBrush_ != nullptr && back->second == tiledBack_) {
        // The tiles continue under the control: its corner in the window's
        // coordinates is the brush's origin.
        POINT corner{0, 0};
        MapWindowPoints(control, hwnd_, &corner, 1);
        SetBrushOrgEx(dc, -corner.x, -corner.y, nullptr);
        return reinterpret_cast<LRESULT>(tileBrush_);
      }
      if (back != controlBacks_.end()) {
        // One brush per colour, shared by all controls with that background and deleted in the
        // destructor; the system does not delete brushes returned for these messages.
        HBRUSH& brush = brushes_[back->second];
        if (brush == nullptr) brush = CreateSolidBrush(back->second);
        return reinterpret_cast<LRESULT>(brush);
      }
      // Controls without a background of their own are painted over the window's background brush.
      if (backgroundBrush_ == nullptr) backgroundBrush_ = CreateSolidBrush(background_);
      return reinterpret_cast<LRESULT>(backgroundBrush_);
    }
    case WM_COMMAND: {
      // Handlers are looked up by the control or menu id in the low word.
      auto found = commands_.find(LOWORD(wParam));
      const int code = HIWORD(wParam);
      // Button clicks, link clicks and menu commands (code 0 from a menu).
      if (found != commands_.end() && (code == BN_CLICKED || code == STN_CLICKED)) {
        Handler handler = found->second;  // the handler may replace itself
        handler();
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      NMHDR& header = *reinterpret_cast<NMHDR*>(lParam);
      // Notifications are tried in order: the custom draw of registered check boxes, then the list
      // view with that id, which may leave the message unclaimed, then a notify handler, and
      // otherwise DefWindowProc.
      if (header.code == NM_CUSTOMDRAW && checks_.count(header.hwndFrom) != 0)
        return DrawCheck(reinterpret_cast<NMCUSTOMDRAW&>(header));
      auto list = lists_.find(int(header.idFrom));
      if (list != lists_.end()) {
        LRESULT result = 0;
        if (list->second->OnNotify(header, result)) return result;
      }
      auto found = notifies_.find(int(header.idFrom));
      if (found != notifies_.end()) return found->second(header);
      break;
    }
    case WM_SETCURSOR: {
      // The drawn button and the link under the cursor turn hot, every other one not.
      const HWND under = reinterpret_cast<HWND>(wParam);
      // Each registered picture button is told whether it is the window under the cursor.
      for (auto& entry : pictures_) entry.second->SetHot(entry.second->Handle() == under);
      for (auto& entry : links_) {
        const bool hot = entry.first == under && IsWindowEnabled(under);
        // Only links whose state changed are recoloured and redrawn, so a resting cursor causes no
        // repainting.
        if (entry.second.isHot == hot) continue;
        entry.second.isHot = hot;
        controlColors_[entry.first] = hot ? entry.second.hot : entry.second.normal;
        InvalidateRect(entry.first, nullptr, TRUE);
      }
      if (links_.count(under) != 0 && IsWindowEnabled(under)) {
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
        // Returning TRUE keeps DefWindowProc from setting the class arrow over the hand.
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Owner-drawn menu items are tried first; after them only button controls registered as
      // pictures are drawn here.
      if (OwnerDrawnMenu::Measure(item)) return TRUE;
      break;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (OwnerDrawnMenu::Draw(item, colors_)) return TRUE;
      auto picture = pictures_.find(int(item.CtlID));
      if (item.CtlType == ODT_BUTTON && picture != pictures_.end()) {
        picture->second->Draw(item);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

ScannerPicture Window::CheckPicture(bool checked, bool enabled) {
  // A disabled box keeps showing its state: the dark mark when checked.
  if (!enabled) return checked ? ScannerPicture::CheckMark : ScannerPicture::CheckBoxDeactivated;
  return ListCheckPicture(checked);
}

LRESULT Window::DrawCheck(NMCUSTOMDRAW& draw) {
  // Only the prepaint stage is handled, and returning CDRF_SKIPDEFAULT there leaves all drawing of
  // the box to this method.
  if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  HWND box = draw.hdr.hwndFrom;
  const bool checked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  HBITMAP picture = SkinBitmap(CheckPicture(checked, IsWindowEnabled(box) != FALSE));
  if (picture == nullptr) return CDRF_DODEFAULT;  // a program without the pictures
  HDC dc = draw.hdc;
  RECT r{};
  GetClientRect(box, &r);
  // The background and the caption's colour as the box would have them.
  HBRUSH back = reinterpret_cast<HBRUSH>(Route(WM_CTLCOLORBTN, WPARAM(dc), LPARAM(box)));
  // Route also selected the text colour and transparent mode into dc, which the caption below is
  // drawn with.
  if (back != nullptr) FillRect(dc, &r, back);
  BITMAP info{};
  GetObjectA(picture, sizeof(info), &info);
  const int top = r.top + (r.bottom - r.top - info.bmHeight) / 2;
  DrawPicture(dc, picture, RECT{r.left, top, r.left + info.bmWidth, top + info.bmHeight});
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : SharedFonts().normal);
  char caption[512] = "";
  GetWindowTextA(box, caption, sizeof(caption));
  // The caption starts 4 pixels right of the picture and is centred vertically.
  RECT text{r.left + info.bmWidth + 4, r.top, r.right, r.bottom};
  DrawTextA(dc, caption, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  // The focus rectangle is drawn only while the box has focus and its UI state does not hide focus
  // cues.
  if (GetFocus() == box && (SendMessageA(box, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
    RECT extent = text;
    // DT_CALCRECT only measures. Example: a 13-pixel-high caption in a 17-pixel box gives a
    // rectangle from top (17 − 13) / 2 − 1 = 1 to 1 + 13 + 2 = 16, one pixel wider than the text
    // on each side.
    DrawTextA(dc, caption, -1, &extent, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    const int height = extent.bottom - extent.top;
    extent.top = r.top + (r.bottom - r.top - height) / 2 - 1;
    extent.bottom = extent.top + height + 2;
    extent.left -= 1;
    extent.right += 1;
    DrawFocusRect(dc, &extent);
  }
  // The previous font is put back because the context belongs to the control's own painting.
  SelectObject(dc, oldFont);
  return CDRF_SKIPDEFAULT;
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = nullptr;
  // Messages sent before WM_NCCREATE find no stored object and go to DefWindowProc.
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  // From WM_NCDESTROY on, the handle no longer points at the object so no later message reaches
  // it, and hwnd_ becomes null for Handle() and Destroy.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  // No exception crosses into the system's code that called us.
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    // The handler is guarded by its own catch, and 0 is returned for the message whatever it was.
    if (ExceptionHandler()) {
      try {
        ExceptionHandler()();
      } catch (...) {
      }
    }
    return 0;
  }
}

// ---- Loops -----------------------------------------------------------------

void RunModal(Window& window, HWND owner, const std::function<bool()>& done) {
  // The loop ends when the window's handle becomes null or done() reports true, checked before
  // each message is taken.
  if (owner != nullptr) EnableWindow(owner, FALSE);
  MSG msg;
  while (window.Handle() != nullptr && !done()) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // GetMessage returned 0 for WM_QUIT: it is posted again so the outer message loop also ends.
    if (got == 0) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    // A negative result means GetMessage failed, which ends the loop.
    if (got < 0) break;
    // IsDialogMessage gives the modal window keyboard navigation such as Tab between controls;
    // messages it takes are not dispatched again.
    if (!IsDialogMessageA(window.Handle(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (owner != nullptr) {
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
}

void ProcessEvents() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is posted again so the main loop that called this still sees it and ends.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace orv::win
