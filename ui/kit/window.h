// A thin layer over Win32 windows and the common controls. A Window owns
// the controls created on it; WM_COMMAND and WM_NOTIFY from a control reach
// the handler registered for its id. Controls are created in code at the
// rectangles the layout models compute and show their texts as plain text:
// '&' is never a mnemonic and nothing in a text is interpreted.
// Only the ANSI functions are used; everything here exists on Windows XP
// with comctl32 version 5.8 or 6. Each control has a header of its own;
// this one includes them all.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/kit/button.h"
#include "ui/kit/checkbox.h"
#include "ui/kit/control.h"
#include "ui/kit/label.h"
#include "ui/kit/listview.h"
#include "ui/kit/menu.h"
#include "ui/kit/progressbar.h"
#include "ui/kit/richedit.h"
#include "ui/kit/skinpictures.h"
#include "ui/kit/tooltips.h"
#include "ui/kit/trackbar.h"
#include "ui/kit/treeview.h"
#include "ui/model/mainlayout.h"
#include "ui/model/skin.h"

namespace orv::win {

// Loads the common controls (list view, tree view, progress bar, track bar)
// and the rich edit library once per process. False when one is missing.
bool InitControls();

// What an exception that reaches a window procedure is handed to, inside the
// procedure's catch block (the program passes the exception log's handler).
// Without one the exception is dropped; it never crosses into the system.
void SetWindowExceptionHandler(std::function<void()> handler);

// A top-level or child window of a class registered by this layer. The
// static procedure keeps `this` from WM_NCCREATE on and forwards every later
// message to OnMessage; exceptions stop there.
class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  // The procedure of the layer's window class.
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // `r` is the outer rectangle. `className` names a class of its own with
  // the layer's procedure (other programs find the window by it); null takes
  // the layer's class.
  bool CreateWindowAt(const std::string& title, DWORD style, DWORD exStyle, const PixelRect& r,
                      HWND owner, const char* className = nullptr);
  void Destroy();

  using Handler = std::function<void()>;
  using NotifyHandler = std::function<LRESULT(NMHDR&)>;
  // The handler of a control's (or menu command's) WM_COMMAND.
  void OnCommand(int id, Handler handler) { commands_[id] = std::move(handler); }
  void OnNotify(int id, NotifyHandler handler) { notifies_[id] = std::move(handler); }

  // Controls created on the window are kept by it.
  template <class T>
  T& Add() {
    controls_.push_back(std::make_unique<T>());
    return static_cast<T&>(*controls_.back());
  }
  Control* ControlById(int id) const;
  // Moves the control with `id`, or, while it does not exist yet, keeps the
  // rectangle it will be created at (a control created with an empty
  // rectangle takes it), so that it is not created once and moved again.
  void Place(int id, const PixelRect& r);
  const PixelRect* PlannedRect(int id) const;

  // The colours controls are painted over and in.
  void SetColors(const ColorSet& colors) { colors_ = colors; }
  const ColorSet& Colors() const { return colors_; }
  void SetBackground(COLORREF color);
  void SetControlColor(HWND control, COLORREF text);
  void SetControlColors(HWND control, COLORREF text, COLORREF back);

  // Client size and the window's centre-on-owner placement.
  SIZE ClientSize() const;
  void CentreOn(HWND other);
  // The outer rectangle of a `width` × `height` window centred on `other`
  // (on the screen when it is null).
  static PixelRect CentredOn(HWND other, int width, int height);

  // The list views and picture buttons whose messages the window answers.
  void RegisterList(ListView* list) { lists_[list->Id()] = list; }
  void RegisterPicture(DrawnButton* picture) { pictures_[picture->Id()] = picture; }
  // A check box drawn with the skin's check box pictures where the system
  // lets its owner draw it (custom draw of comctl32 6).
  void RegisterCheck(HWND box) { checks_.insert(box); }
  // The picture a check box shows: checked, unchecked or deactivated.
  static ScannerPicture CheckPicture(bool checked, bool enabled);
  // A link label: drawn in `normal`, in `hot` while the cursor is over it.
  void SetLinkColors(Label& link, COLORREF normal, COLORREF hot);
  bool LinkHot(const Label& link) const;
  // Controls painted over `back` take `tile` as their background instead,
  // laid from the window's top left corner; PaintTiled fills with it.
  void SetBackPicture(COLORREF back, HBITMAP tile);
  void PaintTiled(HDC dc, const RECT& r);

 protected:
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Paints the client area's background; the default fills it with the
  // background colour.
  virtual void PaintBackground(HDC dc, const RECT& client);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;

 private:
  LRESULT Route(UINT message, WPARAM wParam, LPARAM lParam);

  std::map<int, Handler> commands_;
  std::map<int, NotifyHandler> notifies_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<int, PixelRect> planned_;
  std::map<int, ListView*> lists_;
  std::map<int, DrawnButton*> pictures_;
  struct Link {
    COLORREF normal, hot;
    bool isHot;
  };
  std::map<HWND, Link> links_;
  std::set<HWND> checks_;
  LRESULT DrawCheck(NMCUSTOMDRAW& draw);
  COLORREF tiledBack_ = 0;
  HBITMAP tile_ = nullptr;
  HBRUSH tileBrush_ = nullptr;
  std::map<HWND, COLORREF> controlColors_;
  std::map<HWND, COLORREF> controlBacks_;
  std::map<COLORREF, HBRUSH> brushes_;
  ColorSet colors_{TextProgram::Scanner};
  COLORREF background_;
  HBRUSH backgroundBrush_ = nullptr;
};

// Runs a modal loop until `window` is destroyed or `done` returns true;
// its owner is disabled meanwhile.
void RunModal(Window& window, HWND owner, const std::function<bool()>& done);

// Handles every message that is waiting, without blocking.
void ProcessEvents();

}  // namespace orv::win
