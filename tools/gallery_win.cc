// orvgallery: shows the scanner's windows fed from a small demo state, for
// looking at them and for the screenshots of the documentation. It is not
// the scanner: no scan runs, the figures are made up.
//   orvgallery [status|scanmode|scanning|message|about|splash|plugins|webupdate|
//               webupdateconfig|processwatch|demo] [seconds] [rectfile]
// Each scene opens the main window on its page (and the small window it
// names) and closes after `seconds` (0: when the user closes it). With
// `rectfile` it writes there the screen rectangle of the scene's window,
// as "width height left top", for cropping a screenshot.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/win32/mainwindow.h"
#include "ui/win32/processwatch.h"
#include "ui/win32/splash.h"
#include "ui/win32/webupdatewindow.h"

namespace {

using namespace orv;
using namespace orv::win;

CoreState DemoState() {
  CoreState state;
  state.statusForm = StatusForm::Ready;
  state.referenceNumber = "4217";
  state.statistics.lastScan = "14.12.2026 09:41";
  state.statistics.objectsRemoved = 37;
  state.statistics.scansTotal = 12;
  state.statistics.ignoreListEntries = 3;
  state.statistics.quarantinedObjects = 21;
  state.statistics.monitorRunning = true;
  state.lastScanMode = 1;
  state.lastDeepScan = true;
  state.prerequisites.scanRegistry = true;
  return state;
}

// Figures of a scan half-way through its disk section.
ScanFigures MidScanFigures() {
  ScanFigures figures;
  figures.runningProcesses = 31;
  figures.processesFound = 1;
  figures.keysFound = 4;
  figures.valuesFound = 6;
  figures.filesFound = 2;
  figures.foldersFound = 0;
  figures.ignored = 1;
  figures.scanned = 48213;
  return figures;
}

class DemoActions : public CoreActions {
 public:
  TORVCore* core = nullptr;
  bool animate = true;

  void StartScan(int) override {
    if (!animate) return;
    tick_ = 0;
    SetTimer(core->Handle(), kDemoTimer, 60, &DemoActions::OnTimer);
    self_ = this;
  }
  void AbortScan() override {
    KillTimer(core->Handle(), kDemoTimer);
    core->ScanEnded(true, 0);
  }
  void ShowHelp(const std::string& topic) override {
    Ask(core->Handle(), MessageKind::Information, "Help topic " + topic, texts_, colors_);
  }
  size_t ListCount(MainPage page) override {
    return page == MainPage::Results ? 14 : page == MainPage::Quarantine ? 2 : page == MainPage::Plugins ? 3 : 0;
  }
  std::string CellText(MainPage page, int row, int column) override {
    if (page == MainPage::Plugins) {
      static const char* const rows[3][4] = {
          {"Sample object inspector", "orv_sample_extension.dll", "Orvane plug-in kit", "Reads an object."},
          {"Sample tool", "orv_sample_tool.dll", "Orvane plug-in kit", "Runs on its own."},
          {"Startup list printer", "startprint.dll", "Example Tools", "Prints start-ups."}};
      return row >= 0 && row < 3 && column >= 0 && column < 4 ? rows[row][column] : "";
    }
    if (page == MainPage::Quarantine)
      return column == 0 ? "14-12-2026 09-4" + std::to_string(row) + "-10.bckp" : "Archive";
    return column == 0 ? "Sample object " + std::to_string(row + 1) : "HKEY_LOCAL_MACHINE";
  }

 private:
  static constexpr UINT_PTR kDemoTimer = 77;
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { self_->Tick(); }
  void Tick() {
    ++tick_;
    ScanFigures figures = MidScanFigures();
    figures.scanned = tick_ * 731;
    figures.filesFound = tick_ / 30;
    core->SetFigures(figures);
    core->SetScanStatus("Scanning files and folders");
    core->SetOperation("C:\\Program Files\\Sample " + std::to_string(tick_));
    core->SetScanProgress(tick_, 100);
    if (tick_ >= 100) {
      KillTimer(core->Handle(), kDemoTimer);
      core->ScanEnded(false, size_t(figures.Identified()));
    }
  }

  static DemoActions* self_;
  int tick_ = 0;
  TextTable texts_;
  ColorSet colors_{TextProgram::Scanner};
};

DemoActions* DemoActions::self_ = nullptr;

// The web update window's program side: a run that finds build 4217 current.
class DemoUpdate : public WebUpdateActions {
 public:
  WebUpdateRun Run(bool, const WebUpdateFields&, ProgressObserver& observer, WebUpdateLog&) override {
    WebUpdateRun run;
    run.result = kUpdateNotNeeded;
    run.newsHeadline = "Signatures for 14 new families";
    run.newsUrl = "http://www.orvane.invalid/news";
    observer.ProgressBarStart(100);
    for (int i = 0; i < 100; ++i) observer.ProgressBarStep();
    return run;
  }
  StatusSink& InfoBox() override { return sink_; }
  std::string Now() override { return "14.12.2026 09:41:00"; }

 private:
  NullStatusSink sink_;
};

// The process watch window's program side: the gallery itself is the known target.
class DemoWatch : public ProcessWatchActions {
 public:
  bool IsKnownTarget(const std::string& path) override {
    return path.size() >= 14 && path.compare(path.size() - 14, 14, "orvgallery.exe") == 0;
  }
  bool Ask(const std::string&) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "demo";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
  if (!InitControls()) return 2;

  TextTable texts;
  ScannerSkin skin;
  DemoActions actions;
  actions.animate = scene == "demo";
  TORVCore core(texts, skin, actions);
  actions.core = &core;
  core.EndProgramOnClose(true);
  if (!core.Create(760, 540)) return 2;
  core.SetState(DemoState());
  core.WriteStatusLine(0, "Initialization details");
  core.WriteStatusLine(1, "Reference file");
  core.WriteStatusLine(2, "Reference file 4217 loaded");
  core.WriteStatusLine(3, "1,204 objects in 96 families");
  ShowWindow(core.Handle(), SW_SHOW);
  UpdateWindow(core.Handle());

  std::unique_ptr<MessageWindow> message;
  std::unique_ptr<AboutWindow> about;
  std::unique_ptr<Torv6splash> splash;
  DemoUpdate update;
  std::unique_ptr<Twebform> webUpdate;
  DemoWatch watchActions;
  std::unique_ptr<Tpprocwin> watch;
  if (scene == "processwatch") {
    watch = std::make_unique<Tpprocwin>(skin.colors, watchActions);
    if (!watch->Create(core.Handle())) return 2;
    watch->Show();
    static_cast<Button&>(watch->ControlAt(Tpprocwin::kExamineId)).Click();
  } else if (scene == "webupdate" || scene == "webupdateconfig") {
    webUpdate = std::make_unique<Twebform>(skin.colors, update, WebUpdateFields(), "4217", "14.12.2026 09:41:00");
    if (!webUpdate->Create(core.Handle())) return 2;
    ShowWindow(webUpdate->Handle(), SW_SHOW);
    const int button = scene == "webupdate" ? Twebform::kConnectId : Twebform::kConfigureId;
    static_cast<Button&>(webUpdate->ControlAt(button)).Click();
  } else if (scene == "plugins") {
    core.ShowPage(MainPage::Plugins);
  } else if (scene == "splash") {
    // The splash over the window as start-up shows it, half-way through loading.
    splash = std::make_unique<Torv6splash>(skin.colors, std::string());
    if (!splash->Create()) return 2;
    splash->Show();
    splash->SetStatus("Loading reference-file..");
  } else if (scene == "scanmode") {
    core.ShowPage(MainPage::ScanMode);
  } else if (scene == "scanning") {
    core.ShowPage(MainPage::ScanMode);
    static_cast<Button&>(core.ControlAt(TORVCore::kWizardMainId)).Click();
    core.SetScanStatus("Scanning files and folders");
    core.SetOperation("C:\\Program Files\\Sample Tools\\update.dll");
    core.SetScanProgress(46, 100);
    core.SetFigures(MidScanFigures());
  } else if (scene == "message") {
    message = std::make_unique<MessageWindow>(texts, skin.colors);
    message->Open(core.Handle(), MessageKind::Question, texts.Get(TextSection::Core, 1235));
  } else if (scene == "about") {
    about = std::make_unique<AboutWindow>(texts, skin.colors, std::string());
    about->Open(core.Handle());
  }

  if (argc > 3) {
    HWND shown = message     ? message->Handle()
                 : about     ? about->Handle()
                 : splash    ? splash->Handle()
                 : webUpdate ? webUpdate->Handle()
                 : watch     ? watch->Handle()
                             : core.Handle();
    RECT r{};
    GetWindowRect(shown, &r);
    if (FILE* out = std::fopen(argv[3], "w")) {
      std::fprintf(out, "%ld %ld %ld %ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
      std::fclose(out);
    }
  }
  if (seconds > 0) SetTimer(nullptr, 0, UINT(seconds) * 1000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
    if (core.PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
