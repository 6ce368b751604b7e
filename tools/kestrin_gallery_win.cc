// orvksgallery: shows the monitor's windows fed from made-up events and
// lists, for looking at them and for the screenshots of the documentation.
// It is not the monitor: nothing is guarded.
//   orvksgallery [events|filter|alarmreg|alarmproc|traymenu|message] [seconds] [rectfile] [skinfile]
// Each scene opens the monitor window on its page (and the alarm window, the
// tray menu or the message window it names) and closes after `seconds`. With `rectfile` it
// writes there the screen rectangle of the scene's window, as "width height
// left top", for cropping a screenshot. With `skinfile` the windows take
// that skin's colours and pictures.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/autostartsnapshot.h"
#include "monitor/alarm.h"
#include "monitor/events.h"
#include "monitor/texts.h"
#include "monitor/win32/alarmwindow.h"
#include "monitor/win32/monitorwindow.h"
#include "platform/filesystem.h"
#include "ui/kit/smallwindows.h"

namespace {

using namespace orv;
using namespace orv::win;

// A MonitorActions whose SetActive and SetAutoBlock ignore their argument, so the view's switches
// change only what the view shows.
class NoActions : public MonitorActions {
 public:
  void SetActive(bool) override {}
  void SetAutoBlock(bool) override {}
};

// The monitor window's frame: its content follows its size.
class Frame : public Window {
 public:
  // Null until main has created the view. Until then WM_SIZE falls through to Window::OnMessage;
  // after that, the view follows the frame's client size.
  KestrinView* view = nullptr;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && view != nullptr) {
      view->Resize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    }
    // The tray menu is owner-drawn with the frame as its owner, so the frame measures and draws
    // its items in the frame's colours.
    if (message == WM_MEASUREITEM) return OwnerDrawnMenu::Measure(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    if (message == WM_DRAWITEM)
      return OwnerDrawnMenu::Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), Colors());
    // Only the tray menu scene sets a timer on the frame. EndMenu ends the menu that menu.Popup is
    // waiting on, so Popup returns and main returns 0.
    if (message == WM_TIMER) {  // the tray menu's scene ends
      EndMenu();
      PostQuitMessage(0);
      return 0;
    }
    // Closing the frame posts WM_QUIT, which makes GetMessageA return 0 and ends main's message
    // loop.
    if (message == WM_CLOSE) {
      PostQuitMessage(0);
      return 0;
    }
    return Window::OnMessage(message, wParam, lParam);
  }
};

// With a window, its screen rectangle replaces the given numbers; with null, the numbers are
// written as they are. For example, (null, 160, 150, 400, 300) writes "160 150 400 300". If the
// file cannot be opened, nothing is written and nothing is reported.
void WriteRect(const char* path, HWND window, int width = 0, int height = 0, int left = 0, int top = 0) {
  RECT r{left, top, left + width, top + height};
  if (window != nullptr) GetWindowRect(window, &r);
  if (FILE* out = std::fopen(path, "w")) {
    std::fprintf(out, "%ld %ld %ld %ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A scene name that no branch below matches shows the events page, as "events" does. A missing
  // or non-numeric `seconds` gives 0, which sets no timer, so the scene stays open until it is
  // closed.
  const std::string scene = argc > 1 ? argv[1] : "events";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
  if (!InitControls()) return 2;
  TextTable texts;
  const MonitorSkin skin = LoadMonitorSkin(MachineFileSystem(), argc > 4 ? argv[4] : "");
  const ColorSet& colors = skin.colors;
  tkestrineventlist events;
  tbotlist allowed;
  const std::vector<std::string> vendors = {"Unknown", "Sample Dialers", "Sample Toolbars"};
  // Three allowed entries, so the filter scene's rows 1 and 2 exist.
  for (const auto& [family, folder, name, comment] :
       {std::tuple{1, "C:\\Program Files\\Dialmate\\", "dialmate.exe", "Dial-up helper"},
        std::tuple{2, "C:\\Program Files\\Barsearch\\", "bsupdate.exe", "Toolbar updater"},
        std::tuple{7, "C:\\WINDOWS\\", "notepad.exe", "Allowed by the user"}}) {
    tbot* entry = allowed.New();
    entry->Family = family;
    entry->Location = folder;
    entry->Match = name;
    entry->Comment = comment;
  }
  NoActions actions;
  Frame frame;
  frame.SetColors(colors);
  if (!frame.CreateWindowAt("Brennic Kestrin", WS_OVERLAPPEDWINDOW, 0, PixelRect{60, 60, 60 + 632, 60 + 324},
                            nullptr))
    return 2;
  KestrinView view(texts, colors, events, allowed, vendors, actions);
  if (!view.Create(frame.Handle())) return 2;
  // Set only after Create succeeded; from here on, WM_SIZE resizes the view.
  frame.view = &view;
  view.ApplySkin(skin.pictures);
  view.SetSwitches(true, false);
  view.SetProcessCount(23);
  // Each event goes into the list first, and then the view is told, so the view finds the new
  // entry when it is told.
  const auto add = [&](int32_t kind, const EventText& text, const std::string& when) {
    events.Add(kind, text, when);
    view.EventAdded();
  };
  add(kEventRegistry,
      RegistryEvent(texts, "HKEY_CURRENT_USER", "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Updater", "",
                    "C:\\Temp\\updater.exe", texts.Get(kTextAutostartAttempt), texts.Get(kTextBlocked)),
      "14.12.2026 10:02:11");
  add(kEventRegistry,
      RegistryEvent(texts, "HKEY_CURRENT_USER", "Software\\Microsoft\\Internet Explorer\\Main", "Start Page",
                    "about:blank", "http://search.example/", texts.Get(kTextBrowserHijackAttempt),
                    texts.Get(kTextBlocked)),
      "14.12.2026 10:04:37");
  add(kEventProcess, ProcessEvent(texts, "dialmate.exe", "C:\\Program Files\\Dialmate\\", false),
      "14.12.2026 10:06:02");
  add(kEventCookie, CookieEvent(texts, "user@ads.example[1].txt", 148), "14.12.2026 10:07:45");
  view.ToggleRow(1);
  ShowWindow(frame.Handle(), SW_SHOW);
  UpdateWindow(frame.Handle());

  // `shown` is the window whose rectangle is written. It is the frame unless an alarm or message
  // window is opened below, and a message window takes precedence over an alarm.
  std::unique_ptr<Tksevwin> alarm;
  HWND shown = frame.Handle();
  std::unique_ptr<MessageWindow> message;
  if (scene == "filter") {
    view.ShowPage(MonitorPage::Filter);
    view.SetFilterCheck(1, true);
    // Selects and focuses row 2 of the filter list, the third allowed entry, beside the check set
    // on row 1.
    ListView_SetItemState(view.FilterView().Handle(), 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (scene == "message") {
    message = std::make_unique<MessageWindow>(texts, colors, TextProgram::Monitor);
    message->Open(frame.Handle(), MessageKind::Question,
                  "2 " + texts.Get(kTextRemoveSelectedQuestion) + "<br>" + texts.Get(TextSection::Kestrin, 1071));
  } else if (scene == "alarmreg") {
    ChangeDescription change;
    change.found = true;
    change.kind = kValueAdded;
    change.valueName = "Updater";
    change.newData = "C:\\Temp\\updater.exe";
    alarm = std::make_unique<Tksevwin>(RegistryAlarm(texts, 1, change, "10:02:11"), colors);
  } else if (scene == "alarmproc") {
    tbot signature;
    signature.Category = 1;
    signature.Family = 1;
    signature.Comment = "Dial-up helper";
    alarm = std::make_unique<Tksevwin>(
        ProcessAlarmContent(texts, "C:\\Program Files\\Dialmate\\dialmate.exe", signature, vendors, "10:06:02"),
        colors, LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WARNING)));
  }
  if (alarm) {
    alarm->Open();
    shown = alarm->Handle();
  }
  if (message) shown = message->Handle();
  // Popup does not return until a choice is made or the timer's EndMenu runs. The rectangle is
  // therefore written from fixed numbers before the menu opens, placed at the point 400,300 that
  // Popup uses. The function returns without the message loop.
  if (scene == "traymenu") {
    // The menu waits for a choice; the timer below ends the wait.
    if (argc > 3) WriteRect(argv[3], nullptr, 160, 150, 400, 300);
    if (seconds > 0) SetTimer(frame.Handle(), 1, UINT(seconds) * 1000, nullptr);
    OwnerDrawnMenu menu;
    FillTrayMenu(menu, texts, true);
    SetForegroundWindow(frame.Handle());
    menu.Popup(frame.Handle(), 400, 300);
    return 0;
  }
  if (argc > 3) WriteRect(argv[3], shown);
  // A timer without a window posts WM_TIMER with a null hwnd, which the loop below catches; for
  // example, 5 seconds sets 5000 ms.
  if (seconds > 0) SetTimer(nullptr, 0, UINT(seconds) * 1000, nullptr);
  MSG msg;
  // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
