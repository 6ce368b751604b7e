// orvgallery: shows the scanner's windows fed from a small demo state, for
// looking at them and for the screenshots of the documentation. It is not
// the scanner: no scan runs, the figures are made up.
//   orvgallery [status|scanmode|scanning|results|ignorelist|quarantine|report|message|about|splash|
//               plugins|webupdate|webupdateconfig|processwatch|processwatch-icons|scanend|skinned|
//               skinned-results|demo|prefs-PAGE]
//              [seconds] [rectfile]
// PAGE: general, scanning, advanced, kestrin, tweak or automation.
// A scene named with "de-" before it is shown in English, then switched to
// the German language file "German.ini" beside the program as choosing it
// in the preferences does: the open windows take its texts at once.
// Each scene opens the main window on its page (and the small window it
// names) and closes after `seconds` (0: when the user closes it). With
// `rectfile` it writes there the screen rectangle of the scene's window,
// as "width height left top", for cropping a screenshot. "skinned" shows
// the status page (with an outdated reference file) and "skinned-results"
// the result page in the skin skins\Tidewater\Tidewater.ini of the current
// folder (a copy of data\skins\Tidewater).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/filesystem.h"
#include "report/reportexport.h"
#include "ui/model/language.h"
#include "ui/win32/listpages.h"
#include "ui/win32/mainwindow.h"
#include "ui/win32/preferences.h"
#include "ui/win32/processwatch.h"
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

class DemoActions : public CoreActions, public ListPageActions {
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
  // The list pages show the demo lists.
  ListPages* pages = nullptr;
  size_t ListCount(MainPage page) override { return page == MainPage::Plugins ? 3 : pages->Count(page); }
  std::string CellText(MainPage page, int row, int column) override {
    if (page == MainPage::Plugins) {
      static const char* const rows[3][4] = {
          {"Sample object inspector", "orv_sample_extension.dll", "Orvane plug-in kit", "Reads an object."},
          {"Sample tool", "orv_sample_tool.dll", "Orvane plug-in kit", "Runs on its own."},
          {"Startup list printer", "startprint.dll", "Example Tools", "Prints start-ups."}};
      return row >= 0 && row < 3 && column >= 0 && column < 4 ? rows[row][column] : "";
    }
    return pages->Cell(page, row, column);
  }
  bool RowChecked(MainPage page, int row) override { return pages->Checked(page, row); }
  void ToggleRow(MainPage page, int row) override { pages->Toggle(page, row); }
  void SortList(MainPage page, int column) override { pages->Sort(page, column); }
  std::string RowHint(MainPage page, int row) override { return pages->Hint(page, row); }
  bool RowBold(MainPage page, int row) override { return pages->Bold(page, row); }
  int RowImage(MainPage page, int row) override {
    // The plug-ins page's marks: the extension first, then two plug-ins.
    if (page == MainPage::Plugins) return row == 0 ? 25 : 12;
    return pages->Image(page, row);
  }
  void ListMenu(MainPage page, int focused, int x, int y) override {
    pages->Menu(page, focused, core->SelectedRow(page), x, y);
  }
  void ListCommand(MainPage page, int command, int focused) override { pages->Command(page, command, focused); }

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

const std::vector<std::string> kDemoFamilies = {"Gravelnet Toolbar", "Murkwell Spy", "Pellucid Dialer"};

void AddDemo(tbotlist& list, int32_t type, int32_t root, const char* location, const char* valueName,
             const char* match, int32_t family, int32_t category, const char* comment) {
  tbot o;
  o.ObjType = type;
  o.RootKey = root;
  o.Location = location;
  o.ValueName = valueName;
  o.Match = match;
  o.Family = family;
  o.Category = category;
  o.Comment = comment;
  list.AddCopy(o);
}

// What a scan of a machine with three made-up pests finds.
void DemoResults(tbotlist& list) {
  AddDemo(list, 0, 2, "Software\\Gravelnet", "", "", 0, 1, "Toolbar settings");
  AddDemo(list, 1, 1, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "", "GravUpdate", 0, 1,
          "Starts the updater");
  AddDemo(list, 2, 1, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page", "murkwell.test", 1, 4,
          "Home page hijack");
  AddDemo(list, 3, 0, "C:\\Program Files\\Gravelnet", "", "gravtool.exe", 0, 0, "Updater");
  AddDemo(list, 3, 0, "C:\\WINDOWS\\system32", "", "gravhook.dll", 0, 0, "Browser hook");
  AddDemo(list, 4, 0, "C:\\Program Files", "", "Gravelnet", 0, 0, "Program folder");
  AddDemo(list, 5, 0, "C:\\WINDOWS\\Temp", "", "murkwell.exe", 1, 2, "Keystroke logger");
  AddDemo(list, 6, 0, "Protocol_Catalog9\\Catalog_Entries", "", "murklsp.dll", 1, 2, "Layered provider");
  AddDemo(list, 9, 0, "", "hosts", "127.0.0.1 ads.pellucid.test", 2, 3, "Hosts entry");
  AddDemo(list, 3, 0, "C:\\WINDOWS", "", "pdial.exe", 2, 3, "Dialer");
}

void DemoIgnoreList(tbotlist& list) {
  AddDemo(list, 3, 0, "C:\\Tools", "", "remote-admin.exe", 1, 0, "Kept on purpose");
  AddDemo(list, 0, 2, "Software\\Pellucid", "", "", 2, 3, "");
  AddDemo(list, 1, 1, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "", "PDialer", 2, 3, "");
}

std::vector<QuarantineRow> DemoQuarantine() {
  return {{"auto-quarantine- 14-12-2026 09-41-10.bckp", "18 kb", "14.12.2026 09:41:10", "8"},
          {"before-cleanup.bckp", "912 bytes", "02.12.2026 17:05:44", "3"},
          {"auto-quarantine- 28-11-2026 08-02-51.bckp", "1204 kb", "28.11.2026 08:02:51", "10"}};
}

// A report as it is opened: the lines of the HTML file, shown as text.
class ReportWindow : public Window {
 public:
  bool Open(HWND owner, const std::string& title, const std::vector<std::string>& lines) {
    if (!CreateWindowAt(title, WS_OVERLAPPEDWINDOW, 0, CentredOn(owner, 700, 420), owner)) return false;
    const SIZE client = ClientSize();
    auto& text = Add<RichEdit>();
    text.Create(*this, 10, PixelRect{0, 0, client.cx, client.cy});
    std::string all;
    for (const std::string& line : lines) all += line + "\r\n";
    text.AppendLine(all, RGB(0, 0, 0), false, 8);
    ShowWindow(hwnd_, SW_SHOW);
    return true;
  }
};

// The preferences of a fresh installation, with the monitor started at
// Windows start and the guard level "Medium".
Settings DemoSettings() {
  Settings s;
  for (int flag : {0, 1, 4, 5, 6, 11, 12, 14, 26, 27, 28, 29}) s.options.pref[size_t(flag)] = true;
  for (int flag : {1, 6, 11, 14, 15, 23, 24, 29, 35, 39}) s.prefChainEx[size_t(flag)] = 1;
  s.options.shellExtension = true;
  s.options.monitorAutostart = true;
  s.skipKb = 4096;
  s.ksMode = 1;
  s.logFilePath = "C:\\Program Files\\Orvane\\Logs";
  s.refFile = "C:\\Program Files\\Orvane\\reflist.ref";
  s.kvPath = "C:\\Program Files\\Keyvista\\Keyvista.exe";
  s.startupMode = 2;
  return s;
}

class DemoPrefActions : public PrefActions {
 public:
  void Apply(const PrefValues&, const std::string&) override {}
};

// The preferences page of a "prefs-PAGE" scene, -1 for none.
int PrefsPage(const std::string& scene) {
  static const char* const kPages[] = {"general", "scanning", "advanced", "kestrin", "tweak", "automation"};
  for (int i = 0; i < 6; ++i)
    if (scene == std::string("prefs-") + kPages[i]) return i;
  return -1;
}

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
  std::string scene = argc > 1 ? argv[1] : "demo";
  const bool german = scene.compare(0, 3, "de-") == 0;
  if (german) scene.erase(0, 3);
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
  if (!InitControls()) return 2;

  TextTable texts;
  const bool skinned = scene == "skinned" || scene == "skinned-results";
  const ScannerSkin skin = skinned ? LoadScannerSkin(MachineFileSystem(), "skins\\Tidewater\\Tidewater.ini")
                                              : ScannerSkin();
  DemoActions actions;
  actions.animate = scene == "demo";
  ListPages pages(texts, skin.colors, ListPages::Hooks{});
  actions.pages = &pages;
  tbotlist results, ignore;
  DemoResults(results);
  DemoIgnoreList(ignore);
  pages.BuildResults(results, kDemoFamilies, false);
  pages.BuildIgnoreList(ignore, kDemoFamilies);
  pages.FillQuarantine(DemoQuarantine());
  TORVCore core(texts, skin, actions, actions);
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
  std::unique_ptr<ReportWindow> report;
  DemoPrefActions prefActions;
  std::unique_ptr<Tprefform> prefs;
  DemoUpdate update;
  std::unique_ptr<Twebform> webUpdate;
  DemoWatch watchActions;
  std::unique_ptr<Tpprocwin> watch;
  pages.SetOwner(core.Handle());
  if (scene == "skinned") {
    CoreState state = DemoState();
    state.statusForm = StatusForm::Outdated;
    core.SetState(state);
  } else if (scene == "results" || scene == "report" || scene == "skinned-results") {
    core.ShowResults(size_t(results.Count()));
    // The user has ticked the first family's rows; the provider is marked by itself.
    pages.Command(MainPage::Results, kMenuCheckFamily, 0);
    ListView_SetItemState(core.PageList(MainPage::Results).Handle(), 3, LVIS_FOCUSED | LVIS_SELECTED,
                          LVIS_FOCUSED | LVIS_SELECTED);
    if (scene == "report") {
      std::vector<std::string> captions;
      for (int id = 1126; id <= 1131; ++id) captions.push_back(texts.Get(TextSection::Core, id));
      const std::string title = ReportTitle(texts.Get(TextSection::Core, 1250), "14.12.2026 09:41:10");
      report = std::make_unique<ReportWindow>();
      report->Open(core.Handle(), "scan-report.htm", HtmlReportLines(pages.Results().AsReportTable(captions), title));
    }
  } else if (scene == "ignorelist") {
    core.ShowPage(MainPage::IgnoreList);
  } else if (scene == "quarantine") {
    core.ShowPage(MainPage::Quarantine);
    ListView_SetItemState(core.PageList(MainPage::Quarantine).Handle(), 0, LVIS_FOCUSED | LVIS_SELECTED,
                          LVIS_FOCUSED | LVIS_SELECTED);
  } else if (PrefsPage(scene) >= 0) {
    prefs = std::make_unique<Tprefform>(texts, skin.colors, prefActions);
    if (!prefs->Create(core.Handle())) return 2;
    prefs->FillPreferences(DemoSettings(), {"(English Default)", "Deutsch"}, 0, "C:\\Program Files\\Orvane\\Lang\\");
    prefs->SelectPreferencePage(PrefsPage(scene));
    ShowWindow(prefs->Handle(), SW_SHOW);
    // The cursor away from the window: no hover hint over the picture.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    if (PrefsPage(scene) == int(PrefPage::Tweak)) {
      // The first group open, as its heading's focus shows it.
      SendMessageA(prefs->TweakTree().Handle(), TVM_SELECTITEM, TVGN_CARET, LPARAM(prefs->TweakItem(0)));
      SetFocus(prefs->TweakTree().Handle());
    }
  } else if (scene == "processwatch" || scene == "processwatch-icons") {
    watch = std::make_unique<Tpprocwin>(skin.colors, watchActions);
    if (!watch->Create(core.Handle())) return 2;
    watch->SetShowIcons(scene == "processwatch-icons");
    watch->Show();
    static_cast<Button&>(watch->ControlAt(Tpprocwin::kExamineId)).Click();
    // The cursor away from the window: no hint over the lists.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  } else if (scene == "webupdate" || scene == "webupdateconfig") {
    webUpdate = std::make_unique<Twebform>(texts, skin.colors, update, WebUpdateFields(), "4217", "14.12.2026 09:41:00");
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
  } else if (scene == "scanend") {
    // A scan that found nothing: its result picture below the summary.
    core.ShowPage(MainPage::ScanMode);
    static_cast<Button&>(core.ControlAt(TORVCore::kWizardMainId)).Click();
    core.SetScanStatus("Finished.");
    ScanFigures figures = MidScanFigures();
    figures.processesFound = figures.keysFound = figures.valuesFound = figures.filesFound = 0;
    figures.foldersFound = figures.ignored = 0;
    core.SetFigures(figures);
    core.ScanEnded(false, 0);
  } else if (scene == "message") {
    message = std::make_unique<MessageWindow>(texts, skin.colors);
    message->Open(core.Handle(), MessageKind::Question, texts.Get(TextSection::Core, 1235));
  } else if (scene == "about") {
    about = std::make_unique<AboutWindow>(texts, skin.colors, std::string());
    about->Open(core.Handle());
  }

  if (german) {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, length);
    file = file.substr(0, file.find_last_of('\\') + 1) + "German.ini";
    (void)LoadLanguageFile(MachineFileSystem(), file, TextProgram::Scanner, texts);
    pages.ApplyTexts();
    core.ApplyTexts();
    if (prefs) prefs->ApplyTexts();
    if (webUpdate) webUpdate->ApplyTexts();
  }
  if (argc > 3) {
    HWND shown = message     ? message->Handle()
                 : about     ? about->Handle()
                 : splash    ? splash->Handle()
                 : report    ? report->Handle()
                 : prefs     ? prefs->Handle()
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
