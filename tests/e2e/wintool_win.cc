// Small window chores for the end-to-end scripts: wait for a window class to
// appear, ask it to close, or start a program with a command line as the
// shell writes it.
//   orv_wintool wait-window CLASS SECONDS    exit 0 when it exists in time
//   orv_wintool close-window CLASS           posts WM_CLOSE; exit 1 when none
//   orv_wintool wait-title TITLE SECONDS     exit 0 when a visible window titled
//                                           TITLE exists in time
//   orv_wintool close-title TITLE            posts WM_CLOSE to the window titled
//                                           TITLE; exit 1 when none
//   orv_wintool dblclick CLASS ID            double-clicks the first row of list
//                                           ID of window CLASS
//   orv_wintool run COMMANDLINE              starts a program with exactly that
//                                           command line, as the shell does,
//                                           and exits with its exit code
//   orv_wintool wizard CHOICE SECONDS        drives the scanner's main window
//                                           as a user does: waits for the end
//                                           of its start-up, presses Start,
//                                           picks choice 1, 2 or 3 on the
//                                           scan-mode page, presses Next, waits
//                                           for the end of the scan and prints
//                                           the scanning page: "header", then
//                                           "scanned", then one line per
//                                           summary figure, label TAB value.
//                                           Exit 1 when a step does not happen
//                                           within SECONDS
//   orv_wintool undo-time NAME COUNT         sets the string value NAME under the
//                                           current user's Run key COUNT times and
//                                           prints the milliseconds until each
//                                           was undone (gone again)
//   orv_wintool cpu-time CLASS               prints the processor time, in ms, of
//                                           the process owning window CLASS
//   orv_wintool dialog TITLE SECONDS         shows a dialog-class window (class
//                                           "IEDummyFrame") titled TITLE; exit 0
//                                           when something closes it in time
//   orv_wintool command CLASS ID             sends WM_COMMAND ID (a menu command) to
//                                           window CLASS and waits until it is handled
//   orv_wintool rows CLASS ID                prints the row count of list ID of
//                                           window CLASS, and "visible" or "hidden"
//   orv_wintool select-first CLASS ID SECONDS  selects the first row of list ID as
//                                           the Home key does; exit 0 once selected
//   orv_wintool key CLASS ID VKEY            presses and releases key VKEY (a
//                                           virtual-key code) on control ID
//   orv_wintool save-as TITLE PATH SECONDS   waits for the save dialog titled
//                                           TITLE, enters PATH as the file name
//                                           and presses OK; exit 0 once it is gone
//   orv_wintool listen CLASS SECONDS         shows a window of class CLASS for SECONDS
//                                           and prints the identifier of each
//                                           copy-data message it receives, with
//                                           "sender" when wParam named a window;
//                                           closing the window ends it early
//   orv_wintool open-prefs SECONDS          waits for the end of the scanner's
//                                           start-up, clicks its "Settings"
//                                           picture and waits for the
//                                           preferences window; exit 1 when
//                                           either does not come in time
//   orv_wintool click CLASS ID [SECONDS]     presses control ID of window CLASS and
//                                           waits until the press is handled; with
//                                           SECONDS, first waits until the control
//                                           is visible and enabled
//   orv_wintool set-text CLASS ID TEXT       sets the text of control ID
//   orv_wintool slide CLASS ID POSITION      moves track bar ID as a user does
//   orv_wintool text CLASS ID                prints the text of control ID (controls
//                                           of the window's children are found too)
//   orv_wintool reg-value KEY NAME           prints [data] of the string value
//                                           NAME of HKEY_LOCAL_MACHINE\KEY
//                                           ("" for the default value); exit 1
//                                           when it is missing
//   orv_wintool press CLASS ID SECONDS       waits for a window of CLASS, presses
//                                           its button ID and waits for the window
//                                           to go; exit 1 when either does not
//                                           happen in time
//   orv_wintool post CLASS ID                presses button ID of the window of
//                                           CLASS without waiting for what follows
//   orv_wintool visible CLASS                exit 0 when the window of CLASS is
//                                           shown and not minimised
//   orv_wintool minimise CLASS               minimises the window of CLASS
//   orv_wintool hotkey CLASS ATOM            posts WM_HOTKEY to window CLASS with the
//                                           number of the global atom ATOM as the
//                                           hot key's id; exit 1 when either is missing
//   orv_wintool hotkey-taken VKEY MODIFIERS  exit 0 when another program holds the
//                                           system-wide hot key (RegisterHotKey fails)
//   orv_wintool send CLASS ID TEXT           sends a copy-data message ID with TEXT
//                                           to window CLASS, with a window of its
//                                           own as the sender (wParam); exit 0
//                                           when the receiver answered 1
//   orv_wintool rect CLASS                   prints the outer rectangle of window
//                                           CLASS: left top width height
//   orv_wintool screen                       prints the screen's width and height,
//                                           then the work area: left top right bottom
//   orv_wintool foreground CLASS             exit 0 when window CLASS is the
//                                           foreground window
//   orv_wintool select CLASS ID INDEX        selects item INDEX of list box ID as a
//                                           click does (LB_SETCURSEL, then LBN_SELCHANGE)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The control ids of the scanner's main window (ui/win32/mainwindow.h).
constexpr int kStartButton = 201, kSecondButton = 202, kHeader = 207, kScanned = 503,
              kFigureLabel = 520, kFigureValue = 540, kFigureRows = 9, kDetails = 700;
constexpr int kChoices[] = {400, 402, 404};  // custom, selected paths, smart
constexpr int kSettingsPicture = 121;

// Another process's control text; WM_GETTEXT is carried across processes.
std::string TextOf(HWND control) {
  char buffer[1024] = "";
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(control, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL,
                           30000, &length))
    return std::string();
  return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

template <class Condition>
bool WaitFor(int seconds, Condition condition) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) return true;
    Sleep(100);
  }
  return false;
}

bool Click(HWND control) {
  DWORD_PTR ignored = 0;
  return control != nullptr && SendMessageTimeoutA(control, BM_CLICK, 0, 0, SMTO_NORMAL, 120000, &ignored) != 0;
}

// The scanner's main window once its start-up is over, or null.
HWND StartedScanner(int seconds) {
  HWND main = nullptr;
  // Start-up is over once the reference load has written its lines into
  // the initialization details; a message sent then is taken only after
  // the rest of the loading sequence, which processes no messages.
  if (!WaitFor(seconds, [&] {
        main = FindWindowA("TORVCORE", nullptr);
        return main != nullptr && IsWindowVisible(main) && !TextOf(GetDlgItem(main, kDetails)).empty();
      })) {
    std::fprintf(stderr, "no main window at the end of its start-up\n");
    return nullptr;
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
  return main;
}

int OpenPreferences(int seconds) {
  HWND main = StartedScanner(seconds);
  if (main == nullptr) return 1;
  // The window is modal: the click is posted, so that this driver goes on.
  PostMessageA(GetDlgItem(main, kSettingsPicture), BM_CLICK, 0, 0);
  if (!WaitFor(seconds, [] {
        HWND prefs = FindWindowA("Tprefform", nullptr);
        return prefs != nullptr && IsWindowVisible(prefs);
      })) {
    std::fprintf(stderr, "no preferences window\n");
    return 1;
  }
  return 0;
}

// EnumChildWindows' callback: the first descendant with the id asked for.
struct ChildSearch {
  int id;
  HWND found;
};
BOOL CALLBACK FindChild(HWND child, LPARAM search) {
  auto* s = reinterpret_cast<ChildSearch*>(search);
  if (GetDlgCtrlID(child) != s->id) return TRUE;
  s->found = child;
  return FALSE;
}

// Control ID of the window of CLASS: a child of it, else the first deeper
// descendant with that id (for content held in an inner window).
HWND ControlOf(const char* windowClass, int id) {
  HWND window = FindWindowA(windowClass, nullptr);
  if (window == nullptr) return nullptr;
  if (HWND child = GetDlgItem(window, id)) return child;
  ChildSearch search{id, nullptr};
  EnumChildWindows(window, &FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int Wizard(int choice, int seconds) {
  HWND main = StartedScanner(seconds);
  if (main == nullptr) return 1;
  if (!Click(GetDlgItem(main, kStartButton)) || !Click(GetDlgItem(main, kChoices[choice - 1]))) {
    std::fprintf(stderr, "cannot press Start or pick the choice\n");
    return 1;
  }
  // Next starts the scan inside the button's handler: posted, so that this
  // driver can watch the page while the scan runs.
  PostMessageA(GetDlgItem(main, kStartButton), BM_CLICK, 0, 0);
  // "Show logfile" appears when the scan has ended.
  if (!WaitFor(seconds, [&] { return IsWindowVisible(GetDlgItem(main, kSecondButton)) != FALSE; })) {
    std::fprintf(stderr, "the scan did not end\n");
    return 1;
  }
  std::printf("header\t%s\n", TextOf(GetDlgItem(main, kHeader)).c_str());
  std::printf("scanned\t%s\n", TextOf(GetDlgItem(main, kScanned)).c_str());
  for (int row = 0; row < kFigureRows; ++row)
    std::printf("%s\t%s\n", TextOf(GetDlgItem(main, kFigureLabel + row)).c_str(),
                TextOf(GetDlgItem(main, kFigureValue + row)).c_str());
  return 0;
}

}  // namespace

namespace {
LRESULT CALLBACK ListenProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    std::printf("%lu%s\n", static_cast<unsigned long>(data->dwData),
                IsWindow(reinterpret_cast<HWND>(wParam)) ? " sender" : "");
    std::fflush(stdout);
    return 1;
  }
  if (message == WM_CLOSE) {
    DestroyWindow(window);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    DestroyWindow(window);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "wizard") == 0) {
    const int choice = std::atoi(argv[2]);
    if (choice < 1 || choice > 3) return 2;
    return Wizard(choice, std::atoi(argv[3]));
  }
  if (argc >= 3 && std::strcmp(argv[1], "open-prefs") == 0) return OpenPreferences(std::atoi(argv[2]));
  if (argc >= 4 && std::strcmp(argv[1], "click") == 0) {
    // With SECONDS: first wait until the control is visible and enabled.
    HWND control = ControlOf(argv[2], std::atoi(argv[3]));
    if (argc >= 5 && !WaitFor(std::atoi(argv[4]), [&] {
          control = ControlOf(argv[2], std::atoi(argv[3]));
          return control && IsWindowVisible(control) && IsWindowEnabled(control);
        }))
      return 1;
    return Click(control) ? 0 : 1;
  }
  if (argc >= 5 && std::strcmp(argv[1], "set-text") == 0) {
    HWND control = ControlOf(argv[2], std::atoi(argv[3]));
    DWORD_PTR ignored = 0;
    return control != nullptr && SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]),
                                                     SMTO_NORMAL, 30000, &ignored)
               ? 0
               : 1;
  }
  if (argc >= 5 && std::strcmp(argv[1], "slide") == 0) {
    HWND slider = ControlOf(argv[2], std::atoi(argv[3]));
    if (slider == nullptr) return 1;
    const int position = std::atoi(argv[4]);
    SendMessageA(slider, TBM_SETPOS, TRUE, position);
    SendMessageA(GetParent(slider), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(slider));
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "text") == 0) {
    HWND control = ControlOf(argv[2], std::atoi(argv[3]));
    if (control == nullptr) return 1;
    std::printf("%s\n", TextOf(control).c_str());
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "reg-value") == 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, argv[2], 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 1;
    char data[2048] = "";
    DWORD size = sizeof data - 1, kind = 0;
    const LONG got = RegQueryValueExA(key, argv[3], nullptr, &kind, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (got != ERROR_SUCCESS || kind != REG_SZ) return 1;
    std::printf("[%s]\n", data);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "wait-window") == 0) {
    const int tenths = std::atoi(argv[3]) * 10;
    for (int i = 0; i < tenths; ++i) {
      if (FindWindowA(argv[2], nullptr)) return 0;
      Sleep(100);
    }
    return 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
    // One argument, the whole command line; the program reads it as given.
    char* command = _strdup(argv[2]);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                        &process);
    std::free(command);
    if (!started) return 3;
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 4;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
  }
  // A visible top-level window titled TITLE within SECONDS.
  if (argc >= 4 && std::strcmp(argv[1], "wait-title") == 0) {
    return WaitFor(std::atoi(argv[3]), [&] {
             HWND window = FindWindowA(nullptr, argv[2]);
             return window != nullptr && IsWindowVisible(window);
           })
               ? 0
               : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "close-title") == 0) {
    HWND window = FindWindowA(nullptr, argv[2]);
    return window && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  // A double click on the first row of list control ID of the window of
  // CLASS, under its header, posted as the mouse would send it.
  if (argc >= 4 && std::strcmp(argv[1], "dblclick") == 0) {
    HWND list = ControlOf(argv[2], std::atoi(argv[3]));
    if (list == nullptr) return 1;
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT bar{};
    if (header != nullptr) GetClientRect(header, &bar);
    const LPARAM at = MAKELPARAM(60, bar.bottom + 6);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
      PostMessageA(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "close-window") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    return window && PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (argc >= 4 && std::strcmp(argv[1], "undo-time") == 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return 1;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
      const char data[] = "C:\\undo-time.exe";
      QueryPerformanceCounter(&start);
      RegSetValueExA(key, argv[2], 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
      double ms = -1;
      for (;;) {
        QueryPerformanceCounter(&now);
        ms = 1000.0 * double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (RegQueryValueExA(key, argv[2], nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (ms > 5000) {
          ms = -1;
          break;
        }
        Sleep(0);
      }
      std::printf("%.1f\n", ms);
      Sleep(200);
    }
    RegCloseKey(key);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "dialog") == 0) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DialogProcedure;
    windowClass.lpszClassName = "IEDummyFrame";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "IEDummyFrame", argv[2], WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10,
                                  200, 100, nullptr, nullptr, nullptr, nullptr);
    if (!window) return 2;
    SetTimer(nullptr, 0, std::atoi(argv[3]) * 1000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER) return 1;  // nobody closed it
      DispatchMessageA(&msg);
    }
    return 0;
  }
  if (argc >= 5 && std::strcmp(argv[1], "press") == 0) {
    const int seconds = std::atoi(argv[4]);
    const int id = std::atoi(argv[3]);
    // A window is found as soon as it exists; its buttons come a moment later.
    HWND window = nullptr, button = nullptr;
    // Several windows may share the class (the scanner's hidden ones): the
    // shown one with the button is meant.
    struct Search {
      const char* className;
      int id;
      HWND window, button;
    } search{argv[2], id, nullptr, nullptr};
    if (!WaitFor(seconds, [&] {
          search.window = search.button = nullptr;
          EnumWindows(
              [](HWND candidate, LPARAM param) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(param);
                char name[64] = {0};
                GetClassNameA(candidate, name, sizeof name);
                HWND control = GetDlgItem(candidate, s.id);
                if (std::strcmp(name, s.className) != 0 || !IsWindowVisible(candidate) || control == nullptr)
                  return TRUE;
                s.window = candidate;
                s.button = control;
                return FALSE;
              },
              reinterpret_cast<LPARAM>(&search));
          window = search.window;
          button = search.button;
          return button != nullptr;
        }))
      return 1;
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return WaitFor(seconds, [&] { return !IsWindow(window); }) ? 0 : 1;
  }
  if (argc >= 4 && std::strcmp(argv[1], "post") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    const int id = std::atoi(argv[3]);
    HWND button = window ? GetDlgItem(window, id) : nullptr;
    if (button == nullptr) return 1;
    return PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "visible") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    return window && IsWindowVisible(window) && !IsIconic(window) ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "rect") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    RECT r{};
    if (!window || !GetWindowRect(window, &r)) return 1;
    std::printf("%ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right - r.left), long(r.bottom - r.top));
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "screen") == 0) {
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return 1;
    std::printf("%d %d %ld %ld %ld %ld\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                long(work.left), long(work.top), long(work.right), long(work.bottom));
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "foreground") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    return window && GetForegroundWindow() == window ? 0 : 1;
  }
  if (argc >= 5 && std::strcmp(argv[1], "select") == 0) {
    HWND list = ControlOf(argv[2], std::atoi(argv[3]));
    if (list == nullptr) return 1;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(list, LB_SETCURSEL, WPARAM(std::atoi(argv[4])), 0, SMTO_NORMAL, 30000, &result) ||
        LRESULT(result) == LB_ERR)
      return 1;
    SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(std::atoi(argv[3]), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "minimise") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    return window && ShowWindow(window, SW_MINIMIZE) >= 0 ? 0 : 1;
  }
  if (argc >= 4 && std::strcmp(argv[1], "hotkey") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    const ATOM id = GlobalFindAtomA(argv[3]);
    return window && id != 0 && PostMessageA(window, WM_HOTKEY, WPARAM(id), 0) ? 0 : 1;
  }
  if (argc >= 4 && std::strcmp(argv[1], "hotkey-taken") == 0) {
    if (RegisterHotKey(nullptr, 1, UINT(std::atoi(argv[3])), UINT(std::atoi(argv[2])))) {
      UnregisterHotKey(nullptr, 1);
      return 1;
    }
    return 0;
  }
  // send CLASS ID TEXT [SENDER-CLASS]: WM_COPYDATA with our own window in
  // wParam, or the first window of SENDER-CLASS (another program's); a
  // receiver that does not answer within 10 s fails it.
  if (argc >= 5 && std::strcmp(argv[1], "send") == 0) {
    HWND target = FindWindowA(argv[2], nullptr);
    HWND self = CreateWindowExA(0, "STATIC", "sender", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND claimed = argc >= 6 ? FindWindowA(argv[5], nullptr) : self;
    if (!target || !self || !claimed) return 1;
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(std::atoi(argv[3]));
    data.cbData = static_cast<DWORD>(std::strlen(argv[4]) + 1);
    data.lpData = argv[4];
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(claimed),
                                             reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000, &answer);
    DestroyWindow(self);
    return sent != 0 && answer == 1 ? 0 : 1;
  }
  // count-windows CLASS: how many top-level windows of the class exist.
  if (argc >= 3 && std::strcmp(argv[1], "count-windows") == 0) {
    int count = 0;
    for (HWND w = FindWindowExA(nullptr, nullptr, argv[2], nullptr); w != nullptr;
         w = FindWindowExA(nullptr, w, argv[2], nullptr))
      ++count;
    std::printf("%d\n", count);
    return 0;
  }
  // short-path PATH: the 8.3 form of an existing path.
  if (argc >= 3 && std::strcmp(argv[1], "short-path") == 0) {
    char path[MAX_PATH] = {};
    if (GetShortPathNameA(argv[2], path, MAX_PATH) == 0) return 1;
    std::printf("%s\n", path);
    return 0;
  }
  // place CLASS X Y W H: moves and sizes the window as a user would.
  if (argc >= 7 && std::strcmp(argv[1], "place") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    return window && SetWindowPos(window, nullptr, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                                  std::atoi(argv[6]), SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  // state CLASS: "shown" or "hidden", then "topmost" or "normal".
  if (argc >= 3 && std::strcmp(argv[1], "state") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    if (!window) return 1;
    const bool topmost = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    std::printf("%s %s\n", IsWindowVisible(window) ? "shown" : "hidden", topmost ? "topmost" : "normal");
    return 0;
  }
  // quit-thread CLASS: WM_QUIT posted to the thread of the window.
  if (argc >= 3 && std::strcmp(argv[1], "quit-thread") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    const DWORD thread = window ? GetWindowThreadProcessId(window, nullptr) : 0;
    return thread != 0 && PostThreadMessageA(thread, WM_QUIT, 0, 0) ? 0 : 1;
  }
  // end-session CLASS: the session-end question and its end, as Windows
  // sends them; each must be answered within 10 s.
  if (argc >= 3 && std::strcmp(argv[1], "end-session") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    DWORD_PTR answer = 0;
    if (!window || !SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 10000, &answer)) return 1;
    return SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &answer) ? 0 : 1;
  }
  // rewrite NAME SECONDS: writes the Run value NAME again whenever it is
  // gone, for SECONDS; prints how often it wrote.
  if (argc >= 4 && std::strcmp(argv[1], "rewrite") == 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return 1;
    const DWORD end = GetTickCount() + DWORD(std::atoi(argv[3])) * 1000;
    int writes = 0;
    const char data[] = "C:\\rewrite.exe";
    while (int(GetTickCount() - end) < 0) {
      if (RegQueryValueExA(key, argv[2], nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        RegSetValueExA(key, argv[2], 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
        ++writes;
      }
      Sleep(1);
    }
    RegCloseKey(key);
    std::printf("%d\n", writes);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "listen") == 0) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &ListenProcedure;
    windowClass.lpszClassName = argv[2];
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, argv[2], "listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!window) return 2;
    SetTimer(nullptr, 0, std::atoi(argv[3]) * 1000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
      DispatchMessageA(&msg);
    }
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "command") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    DWORD_PTR ignored = 0;
    return window && SendMessageTimeoutA(window, WM_COMMAND, WPARAM(std::atoi(argv[3])), 0, SMTO_NORMAL, 120000,
                                         &ignored)
               ? 0
               : 1;
  }
  if (argc >= 4 && std::strcmp(argv[1], "rows") == 0) {
    HWND list = ControlOf(argv[2], std::atoi(argv[3]));
    if (!list) return 1;
    std::printf("%d %s\n", int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)), IsWindowVisible(list) ? "visible" : "hidden");
    return 0;
  }
  if (argc >= 5 && std::strcmp(argv[1], "select-first") == 0) {
    HWND list = ControlOf(argv[2], std::atoi(argv[3]));
    if (!list) return 1;
    return WaitFor(std::atoi(argv[4]), [&] {
             // The list view answers the key without having the focus.
             PostMessageA(list, WM_KEYDOWN, VK_HOME, 0);
             Sleep(200);
             return SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) == 0;
           })
               ? 0
               : 1;
  }
  if (argc >= 5 && std::strcmp(argv[1], "key") == 0) {
    HWND control = ControlOf(argv[2], std::atoi(argv[3]));
    if (!control) return 1;
    const WPARAM key = WPARAM(std::atoi(argv[4]));
    PostMessageA(control, WM_KEYDOWN, key, 0);
    PostMessageA(control, WM_KEYUP, key, LPARAM(0xC0000001));
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(control, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);  // handled by now
    return 0;
  }
  if (argc >= 5 && std::strcmp(argv[1], "save-as") == 0) {
    // The common save dialog titled TITLE: the file name goes in its name
    // field (an edit, or the combo box that holds one), then OK.
    const int seconds = std::atoi(argv[4]);
    HWND dialog = nullptr;
    if (!WaitFor(seconds, [&] { return (dialog = FindWindowA("#32770", argv[2])) != nullptr; })) return 1;
    Sleep(300);  // its controls are made after the window
    HWND name = nullptr;
    for (int id : {1148, 1152}) {  // cmb13, edt1
      name = GetDlgItem(dialog, id);
      if (name != nullptr && IsWindowVisible(name)) break;
      name = nullptr;
    }
    if (name == nullptr) return 1;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]), SMTO_NORMAL, 30000, &ignored);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return WaitFor(seconds, [&] { return !IsWindow(dialog); }) ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "cpu-time") == 0) {
    HWND window = FindWindowA(argv[2], nullptr);
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId)) return 1;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    FILETIME created, exited, kernel, user;
    if (!process || !GetProcessTimes(process, &created, &exited, &kernel, &user)) return 1;
    const auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    std::printf("%.1f\n", double(ticks(kernel) + ticks(user)) / 10000.0);
    CloseHandle(process);
    return 0;
  }
  return 2;
}
