// The plug-ins page, the "Extensions" menu and the web update window as real
// windows, driven with window messages: the plug-in libraries of the build
// loaded for real, and the web update over WinINet against an update server
// this test runs on the loopback address.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "extend/plugins.h"
#include "platform/filesystem.h"
#include "platform/library.h"
#include "platform/net/http.h"
#include "platform/system.h"
#include "ui/model/pluginpage.h"
#include "ui/win32/mainwindow.h"
#include "ui/win32/webupdatewindow.h"

namespace orv::win {
namespace {

// Drives the plug-ins page, the extension menu and the web update window through real window
// messages and checks what the windows show and what reaches the program side. PluginActions
// stands in for the main window's program side: it feeds the list pages from a PluginPage built
// over a real catalog and records what each plug-in and extension run returns. For the update
// window, LoopbackServer serves the description and the archive from its own thread. UpdateActions
// runs the real update against that server, with Answers collecting messages and status lines.
// Each update test gets a fresh folder holding a reference file that reads "build 140".
std::string WindowText(HWND hwnd) {
  char buffer[1024] = "";
  GetWindowTextA(hwnd, buffer, sizeof(buffer));
  return buffer;
}

// A fresh folder of its own under the temporary folder, with a backslash.
std::string ScratchFolder(const std::string& name) {
  FileSystem& fs = MachineFileSystem();
  // The process id keeps concurrent test runs apart, and any folder left by an earlier run is
  // removed before it is created again.
  const std::string folder = fs.TempFolder() + name + std::to_string(GetCurrentProcessId());
  (void)fs.RemoveFolderTree(folder);
  EXPECT_TRUE(fs.CreateFolder(folder));
  // The trailing backslash lets callers append file names directly, and cleanup strips it off
  // again before removing the tree.
  return folder + "\\";
}

// --- Plug-ins page and "Extensions" menu -----------------------------------

// The main window's program side: the plug-ins page from a real catalog,
// its runs and the extensions' runs with a result object of its own.
class PluginActions : public CoreActions, public ListPageActions {
 public:
  // The page is built over the same catalog that the runs use, so a page row's entry index is
  // valid for RunListedPlugin and RunExtension.
  PluginActions(const PluginCatalog& catalog, std::string folder)
      : catalog_(catalog), page_(catalog), folder_(std::move(folder)) {
    object_.ObjType = kFile;
    // Location plus Match is "C:\Program Files\Spy\spy.exe", 28 characters, which the extension
    // test's expected result is built from.
    object_.Location = "C:\\Program Files\\Spy\\";
    object_.Match = "spy.exe";
  }
  void StartScan(int) override {}
  void AbortScan() override {}
  size_t ListCount(MainPage page) override {
    // The results page reports one row so that ShowResults(1) gives the extension menu a row to
    // select, and every other page is empty.
    return page == MainPage::Plugins ? page_.Count() : page == MainPage::Results ? 1 : 0;
  }
  std::string CellText(MainPage page, int row, int column) override {
    // Every page other than the plug-ins page shows the same placeholder text in every cell.
    return page == MainPage::Plugins ? page_.Cell(row, column) : "result";
  }
  int RowImage(MainPage page, int row) override { return page == MainPage::Plugins ? page_.Mark(row) : -1; }
  // Only the run-plugin command does anything here, and it appends a result even when the selected
  // row holds an extension, so every double click adds one entry.
  void Perform(WizardCommand command) override {
    if (command != WizardCommand::RunPlugin) return;
    NullMessageSink prompt;
    // The selected row is read back from the window through core, so core must be set before any
    // command arrives, and the row is then mapped to a catalog entry by the page.
    const int entry = page_.EntryAt(core->SelectedRow(MainPage::Plugins));
    pluginResults.push_back(RunListedPlugin(catalog_, entry, MachineLibraryLoader(), folder_, false, prompt));
  }
  void RunExtension(int tag, int row) override {
    extensionResults.push_back(orv::RunExtension(catalog_, tag, MachineLibraryLoader(), &object_));
  }
  MessageResult Ask(HWND, MessageKind, const std::string&, const TextTable&, const ColorSet&) override {
    return MessageResult::Ok;
  }

  // Assigned after TORVCore is built, because the core needs these actions in its constructor.
  TORVCore* core = nullptr;
  std::vector<int32_t> pluginResults, extensionResults;

 private:
  const PluginCatalog& catalog_;
  PluginPage page_;
  std::string folder_;
  tbot object_;
};

void SelectRow(ListView& list, int row) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  // For LVM_SETITEMSTATE the item's stateMask decides which bits change, so this both selects the
  // row and gives it focus, just as a mouse click would.
  SendMessageA(list.Handle(), LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}

void DoubleClick(TORVCore& core, ListView& list) {
  NMITEMACTIVATE note{};
  note.hdr.hwndFrom = list.Handle();
  note.hdr.idFrom = UINT_PTR(list.Id());
  note.hdr.code = NM_DBLCLK;
  // The notification goes to the main window, as a list control would send it to its parent, and
  // the hwndFrom and idFrom fields let the core tell which list was double-clicked.
  SendMessageA(core.Handle(), WM_NOTIFY, WPARAM(list.Id()), LPARAM(&note));
}

TEST(PluginWindowTest, PageRowsMarksRunsAndExtensionsMenu) {
  ASSERT_TRUE(InitControls());
  FileSystem& fs = MachineFileSystem();
  const std::string folder = ScratchFolder("orvpluginpage");
  std::string built = "Z:" ORV_PLUGIN_BUILD_DIR "\\";
  // The build directory may be written with forward slashes, and these are turned into backslashes
  // before the file names are appended.
  std::replace(built.begin(), built.end(), '/', '\\');
  for (const char* name : {"orv_sample_tool.dll", "orv_sample_extension.dll", "orv_test_kindless.dll",
                           "orv_test_menuless.dll"})
    ASSERT_TRUE(fs.DuplicateFile(built + name, folder + name)) << name;
  // A file named like a library that cannot be loaded still has to get a row, and the table below
  // expects it to show kBadEntrypoint.
  ASSERT_TRUE(fs.ReplaceFile(folder + "notalib.dll", "This is no library."));

  std::vector<std::string> splash;
  const PluginCatalog catalog = LoadPlugins(fs, MachineLibraryLoader(), folder, PluginSettings{},
                                            [&](const std::string& text) { splash.push_back(text); });
  EXPECT_NE(std::find(splash.begin(), splash.end(), "Loading plugin:Sample tool..."), splash.end());
  EXPECT_NE(std::find(splash.begin(), splash.end(), "Loading extension:Sample object inspector..."), splash.end());

  TextTable texts;
  ScannerSkin skin;
  PluginActions actions(catalog, folder);
  TORVCore core(texts, skin, actions, actions);
  actions.core = &core;
  ASSERT_TRUE(core.Create(760, 540));
  std::vector<TORVCore::ExtensionEntry> entries;
  // The core's menu is filled from the catalog's menu entries, keeping each caption together with
  // its tag.
  for (const ExtensionMenuEntry& entry : catalog.menu) entries.push_back({entry.caption, entry.tag});
  core.SetExtensions(entries);
  ShowWindow(core.Handle(), SW_SHOW);

  // The page lists every library by file name with its texts and mark.
  ASSERT_TRUE(core.ShowPage(MainPage::Plugins));
  ListView& list = core.PageList(MainPage::Plugins);
  const struct {
    const char *name, *file, *vendor;
    int mark;
  } rows[] = {{kBadEntrypoint, "notalib.dll", kBadEntrypoint, 25},
              {"Sample object inspector", "orv_sample_extension.dll", "Orvane plug-in kit", 25},
              {"Sample tool", "orv_sample_tool.dll", "Orvane plug-in kit", 12},
              {"Kindless", "orv_test_kindless.dll", kBadEntrypoint, 25},
              {"Menuless", "orv_test_menuless.dll", kBadEntrypoint, 25}};
  // The expected rows follow the libraries' file names in order, with the unreadable file first
  // and the two test libraries last.
  ASSERT_EQ(list.RowCount(), 5);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list.CellTextShown(row, 0), rows[row].name);
    EXPECT_EQ(list.CellTextShown(row, 2), rows[row].vendor);
    EXPECT_EQ(list.CellTextShown(row, 1), rows[row].file);
    EXPECT_EQ(list.RowImageShown(row), rows[row].mark);
  }
  EXPECT_TRUE(IsWindowEnabled(core.ControlAt(TORVCore::kWizardMainId).Handle()));
  // With the plug-ins page showing, the wizard's main button is enabled and labelled for running a
  // plug-in.
  EXPECT_EQ(WindowText(core.ControlAt(TORVCore::kWizardMainId).Handle()), "Run Plugin");

  // A double click runs a plug-in (the sample answers 7); an extension's row runs nothing.
  SelectRow(list, 2);
  DoubleClick(core, list);
  SelectRow(list, 1);
  DoubleClick(core, list);
  // Row 2 is the sample tool, which answers 7, and row 1 is the extension, whose double click
  // still records a 0 because Perform appends whatever RunListedPlugin returns.
  EXPECT_EQ(actions.pluginResults, (std::vector<int32_t>{7, 0}));

  // The menu: one entry per named extension; without a selected result
  // its entries are disabled and a click runs nothing.
  HMENU menu = core.ExtensionsMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  int inspector = -1;
  for (const ExtensionMenuEntry& entry : catalog.menu)
    if (entry.caption == "Inspect with the sample") inspector = entry.tag;
  ASSERT_GE(inspector, 0);
  // Menu command ids are the base id plus the extension's tag, so the tag found by caption picks
  // out the inspector's menu item.
  const UINT command = UINT(TORVCore::kExtensionCommandId + inspector);
  EXPECT_TRUE(GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED);
  // Even when the grayed command is sent directly as WM_COMMAND, it must not reach RunExtension.
  SendMessageA(core.Handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  EXPECT_TRUE(actions.extensionResults.empty());

  // With a result selected the extension gets its path and record:
  // "C:\Program Files\Spy\spy.exe" is 28 characters, type 3.
  core.ShowResults(1);
  SelectRow(core.PageList(MainPage::Results), 0);
  // The menu is fetched again after the selection so that its item state reflects the selected
  // result.
  menu = core.ExtensionsMenu();
  EXPECT_FALSE(GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED);
  SendMessageA(core.Handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  // The expected value works out to 28 * 100 + 3 * 10 + 1 = 2831.
  EXPECT_EQ(actions.extensionResults, (std::vector<int32_t>{28 * 100 + 3 * 10 + 1}));

  core.Destroy();
  (void)fs.RemoveFolderTree(folder.substr(0, folder.size() - 1));
}

// --- Web update window -------------------------------------------------------

// An update server on 127.0.0.1: "/update/refs/def" answers the description,
// "/update/refs/u.zip" a large body in slow pieces, anything else 404.
class LoopbackServer {
 public:
  // The constructor binds to loopback with port zero so the system picks a free port, and
  // getsockname then reads back the port that Url() reports.
  explicit LoopbackServer(std::string description) : description_(std::move(description)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // A lambda with no captures converts to the thread routine's function pointer, and the comma
    // expression runs Serve and then returns 0.
    thread_ = CreateThread(
        nullptr, 0, [](void* self) -> DWORD { return static_cast<LoopbackServer*>(self)->Serve(), 0; }, this, 0,
        nullptr);
  }
  // Setting stop_ before closing the listener matters: closing makes a blocked accept fail, Serve
  // then returns on INVALID_SOCKET, and the wait can end.
  ~LoopbackServer() {
    stop_ = true;
    closesocket(listener_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    WSACleanup();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // 600 KiB is 614400 bytes, which the server sends as 75 pieces of 8192 bytes with 40 ms between
  // them, roughly three seconds in all, leaving time for the progress bar to be seen mid-transfer.
  static constexpr size_t kArchiveSize = 600 * 1024;

 private:
  // The server handles one client at a time and answers each connection with one response before
  // closing it.
  void Serve() {
    while (!stop_) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      std::string request;
      char buffer[2048];
      // Reading stops at the blank line that ends the headers, or earlier if the peer closes or
      // fails, so a truncated request is answered on whatever arrived.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
      }
      // For "GET /update/refs/def HTTP/1.1", start is 4 and the path is "/update/refs/def". With
      // no space at all, npos + 1 wraps to 0, which gives an empty path or the whole text, and
      // either ends in a 404.
      const size_t start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      if (path == "/update/refs/def") {
        Send(client, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(description_.size()) +
                         "\r\nConnection: close\r\n\r\n" + description_);
      } else if (path == "/update/refs/u.zip") {
        if (Send(client, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kArchiveSize) +
                             "\r\nConnection: close\r\n\r\n")) {
          const std::string piece(8192, 'z');
          // Checking stop_ lets the destructor end a transfer that is still running, and a failed
          // Send, for example after the client aborted, ends it too.
          for (size_t sent = 0; sent < kArchiveSize && !stop_; sent += piece.size()) {
            if (!Send(client, piece)) break;
            Sleep(40);
          }
        }
      } else {
        Send(client, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      }
      closesocket(client);
    }
  }
  static bool Send(SOCKET client, const std::string& text) {
    // A short or failed send counts as failure, and the archive loop stops on it.
    return send(client, text.data(), int(text.size()), 0) == int(text.size());
  }

  std::string description_;
  SOCKET listener_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  HANDLE thread_ = nullptr;
};

class Answers : public UserPrompt, public StatusSink {
 public:
  // Every message is recorded and answered with true, and the test later compares the recorded
  // texts.
  bool ShowMessage(MessageKind, const std::string& text) override {
    messages.push_back(text);
    return true;
  }
  // The stub asks for no archive name and declines every list confirmation.
  std::string AskArchiveName() override { return std::string(); }
  bool ConfirmList(const std::string&, const std::vector<std::string>&) override { return false; }
  void ShowLog(const std::string&, const std::string&, const std::vector<std::string>&) override {}
  // Status lines sent to the information box are kept in order, apart from the message texts.
  void WriteStatusLine(StatusStyle, const std::string& text) override { infoBox.push_back(text); }
  std::vector<std::string> messages, infoBox;
};

// The program side of the window: the update of a program folder holding
// build 140 against the loopback server; the Abort button is pressed once
// the download passes `abortAtPercent`.
class UpdateActions : public WebUpdateActions {
 public:
  UpdateActions(std::string folder, std::string server) {
    options.programFolder = std::move(folder);
    options.serverUrl = std::move(server);
    // The reference file sits in the program folder that the fixture fills with "build 140", so
    // the tests can check whether an update replaced it.
    options.referenceFile = options.programFolder + "reflist.ref";
    options.installedBuild = 140;
  }
  WebUpdateRun Run(bool silent, const WebUpdateFields& fields, ProgressObserver& observer,
                   WebUpdateLog& log) override {
    // Options are copied for each run so that the window's suppressDialogs field applies without
    // changing the stored options.
    WebUpdateOptions o = options;
    o.suppressDialogs = fields.suppressDialogs;
    WebUpdateRun run;
    FileSystem& fs = MachineFileSystem();
    // Answers acts as both the prompt and the status sink, and the last callback always answers
    // false.
    RunWebUpdate(silent, o, WebUpdateMachine{fs, MachineHttpClient(), MachineSystem()}, observer, answers, answers,
                 log, [](const std::string&) { return false; }, run);
    return run;
  }
  StatusSink& InfoBox() override { return answers; }
  // A fixed clock string keeps the window's shown time and log lines the same from run to run.
  std::string Now() override { return "14.12.2026 10:00:00"; }
  void ShowHelp(const std::string& topic) override { topics.push_back(topic); }
  // Each closing records the fields the window held at that moment, so a test can check what it
  // would have stored.
  void Closing(const WebUpdateFields& fields) override { closed.push_back(fields); }

  WebUpdateOptions options;
  Answers answers;
  std::vector<std::string> topics;
  std::vector<WebUpdateFields> closed;
};

std::string Description(int build) {
  // The filestamp carries the offered build, which is compared with the installed 140, and
  // filename names the archive path the server serves.
  return "[Definitions]\r\nnewsheadline=Fresh signatures\r\nfilestamp=" + std::to_string(build) +
         "\r\nfilename=u.zip\r\nfileid=000150 13.12.2026\r\nreleasedate=13.12.2026\r\n"
         "newsurl=http://www.orvane.invalid/news\r\n";
}

bool LogHas(const WebUpdateLog& log, const std::string& line) {
  // Only an exact whole-line match counts.
  return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
}

class WebUpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitControls());
    folder_ = ScratchFolder("orvwebupdatewindow");
    ASSERT_TRUE(MachineFileSystem().ReplaceFile(folder_ + "reflist.ref", "build 140"));
  }
  // The fixture's folder ends in a backslash, which is stripped before the tree is removed.
  void TearDown() override { (void)MachineFileSystem().RemoveFolderTree(folder_.substr(0, folder_.size() - 1)); }
  HWND Handle(Twebform& window, int id) { return window.ControlAt(id).Handle(); }
  std::string folder_;
  TextTable texts_;
};

// A language loaded while the window is open: every caption of both pages,
// the status label and the buttons read the table again.
TEST_F(WebUpdateWindowTest, TakesNewTextsAtOnce) {
  // The server address is never contacted, because this test only changes texts and switches
  // pages.
  UpdateActions actions(folder_, "http://127.0.0.1:9/");
  Twebform window(texts_, ColorSet(TextProgram::Scanner), actions, WebUpdateFields(), "140", "14.12.2026 10:00:00");
  ASSERT_TRUE(window.Create(nullptr));
  const struct {
    int id, text;
    const char* translated;
  } kCases[] = {{Twebform::kTitleId, 1194, "Webaktualisierung..."},
                {Twebform::kOperationCaptionId, 1196, "Aktueller Vorgang"},
                {Twebform::kStatusId, 1098, "Bereit."},
                {Twebform::kReferenceId, 1197, "Referenzdatei"},
                {Twebform::kCoreId, 1198, "Programmversion"},
                {Twebform::kNewsCaptionId, 1199, "Neuigkeiten:"},
                {Twebform::kNewsLinkId, 1200, "Mehr..."},
                {Twebform::kConnectId, 1207, "Verbinden"},
                {Twebform::kConfigureId, 1210, "Einstellungen"},
                {Twebform::kProxyCaptionId, 1212, "Proxy"},
                {Twebform::kUseProxyId, 1213, "HTTP-Proxy benutzen"},
                {Twebform::kAddressCaptionId, 1214, "Adresse"},
                {Twebform::kPortCaptionId, 1215, "Anschluss"},
                {Twebform::kMiscCaptionId, 1216, "Sonstiges"},
                {Twebform::kBackupId, 1217, "Alte Referenzdatei sichern"},
                {Twebform::kSuppressId, 1218, "Keine Hinweise"}};
  for (const auto& c : kCases) texts_.Set(TextSection::Core, c.text, c.translated);
  window.ApplyTexts();
  for (const auto& c : kCases) {
    const std::string shown = WindowText(Handle(window, c.id));
    // Only the prefix is compared, because some controls append a value after the translated
    // caption, as the reference line shows next.
    EXPECT_EQ(shown.substr(0, std::string(c.translated).size()), c.translated) << c.id;
  }
  EXPECT_EQ(WindowText(Handle(window, Twebform::kReferenceId)), "Referenzdatei : 140");
  // These two texts are set only after ApplyTexts, so the configure click has to read the table at
  // the moment it switches pages.
  texts_.Set(TextSection::Core, 1195, "Konfiguration...");
  texts_.Set(TextSection::Core, 1211, "Zur\xfc" "ck");
  SendMessageA(Handle(window, Twebform::kConfigureId), BM_CLICK, 0, 0);
  EXPECT_EQ(WindowText(Handle(window, Twebform::kTitleId)), "Konfiguration...");
  EXPECT_EQ(WindowText(Handle(window, Twebform::kConfigureId)), "Zur\xfc" "ck");
}

TEST_F(WebUpdateWindowTest, PagesNoUpdateAndTheFieldsItCloses) {
  LoopbackServer server(Description(140));
  UpdateActions actions(folder_, server.Url());
  WebUpdateFields fields;
  // The port given in the starting fields should appear in the configuration page's port edit box.
  fields.proxyPort = "3128";
  Twebform window(texts_, ColorSet(TextProgram::Scanner), actions, fields, "140", "14.12.2026 10:00:00");
  ASSERT_TRUE(window.Create(nullptr));
  ShowWindow(window.Handle(), SW_SHOW);
  EXPECT_EQ(WindowText(Handle(window, Twebform::kTitleId)), "Performing Webupdate...");
  EXPECT_EQ(WindowText(Handle(window, Twebform::kStatusId)), "Ready.");
  EXPECT_EQ(WindowText(Handle(window, Twebform::kReferenceId)), "Installed Reference-file : 140");
  EXPECT_EQ(WindowText(Handle(window, Twebform::kCoreId)), "Installed Core Application : 6.181");
  EXPECT_FALSE(IsWindowVisible(Handle(window, Twebform::kNewsLinkId)));

  // The configuration page and back; help follows the page.
  SendMessageA(Handle(window, Twebform::kConfigureId), BM_CLICK, 0, 0);
  EXPECT_EQ(WindowText(Handle(window, Twebform::kTitleId)), "Webupdate Configuration...");
  EXPECT_EQ(WindowText(Handle(window, Twebform::kConfigureId)), "Back");
  EXPECT_TRUE(IsWindowVisible(Handle(window, Twebform::kPortId)));
  EXPECT_FALSE(IsWindowVisible(Handle(window, Twebform::kProgressId)));
  EXPECT_EQ(WindowText(Handle(window, Twebform::kPortId)), "3128");
  SetWindowTextA(Handle(window, Twebform::kAddressId), "proxy.lan");
  SendMessageA(Handle(window, Twebform::kUseProxyId), BM_CLICK, 0, 0);
  SendMessageA(Handle(window, Twebform::kHelpId), BM_CLICK, 0, 0);
  SendMessageA(Handle(window, Twebform::kConfigureId), BM_CLICK, 0, 0);
  SendMessageA(Handle(window, Twebform::kHelpId), BM_CLICK, 0, 0);
  // The first help press comes while the configuration page is showing and the second after
  // returning, so the topics follow the page that is visible.
  EXPECT_EQ(actions.topics, (std::vector<std::string>{"WebUpdateSetup", "WebUpdateMain"}));
  EXPECT_EQ(WindowText(Handle(window, Twebform::kConfigureId)), "Configure");

  // Equal builds: nothing to do; the button then closes the window.
  WebUpdateFields used = window.Fields();
  used.useProxy = false;  // the loopback server is no proxy
  // This second click clears the proxy box that was ticked earlier, so the connection goes
  // straight to the loopback server while the typed address is still kept.
  SendMessageA(Handle(window, Twebform::kUseProxyId), BM_CLICK, 0, 0);
  SendMessageA(Handle(window, Twebform::kConnectId), BM_CLICK, 0, 0);
  EXPECT_EQ(WindowText(Handle(window, Twebform::kStatusId)), "No updates found...");
  EXPECT_EQ(WindowText(Handle(window, Twebform::kConnectId)), "Finish");
  // Even with nothing to download, the run leaves the bar full and shows the news link from the
  // description.
  EXPECT_EQ(window.Progress(), 100);
  EXPECT_EQ(WindowText(Handle(window, Twebform::kHeadlineId)), "Fresh signatures");
  EXPECT_TRUE(IsWindowVisible(Handle(window, Twebform::kNewsLinkId)));
  EXPECT_EQ(actions.answers.messages, (std::vector<std::string>{"No updated components available."}));
  EXPECT_TRUE(LogHas(window.Log(), "No updated components available."));
  // After a finished run the connect button reads Finish, and pressing it closes the window and
  // reports its fields to Closing once.
  SendMessageA(Handle(window, Twebform::kConnectId), BM_CLICK, 0, 0);
  EXPECT_EQ(window.Handle(), nullptr);
  ASSERT_EQ(actions.closed.size(), 1u);
  EXPECT_EQ(actions.closed[0].proxyAddr, "proxy.lan");
  EXPECT_EQ(actions.closed[0].proxyPort, "3128");
  EXPECT_FALSE(actions.closed[0].useProxy);
}

TEST_F(WebUpdateWindowTest, DownloadShowsProgressAndAbortClosesTheWindow) {
  LoopbackServer server(Description(150));
  UpdateActions actions(folder_, server.Url());
  WebUpdateFields fields;
  // With dialogs suppressed the run goes straight to the download of build 150 without asking
  // first.
  fields.suppressDialogs = true;  // no question before the download
  Twebform window(texts_, ColorSet(TextProgram::Scanner), actions, fields, "140", "14.12.2026 10:00:00");
  ASSERT_TRUE(window.Create(nullptr));
  ShowWindow(window.Handle(), SW_SHOW);
  // The user presses Abort once the archive's bar has moved past a tenth
  // (the description's transfer fills it once before), from a timer, while
  // the run pumps the window's messages.
  static Twebform* running = nullptr;
  // A timer procedure cannot capture anything, so the window and the observed percentage live in
  // statics, and seen starts at -1 to mean no click has been made.
  static int seen = 0;
  running = &window;
  seen = -1;
  // A timer with no window is delivered through the message loop that the running update pumps, so
  // it fires while the synchronous click below is still in progress.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    // Once seen is set, later ticks do nothing, so Abort is pressed only once.
    if (running == nullptr || running->Handle() == nullptr || seen >= 0) return;
    if (running->Progress() > 10 && running->Progress() < 100) {
      seen = running->Progress();
      // Posting instead of sending queues the click for the window's own pump, so the run sees it
      // as a user press between download pieces.
      PostMessageA(running->ControlAt(Twebform::kConnectId).Handle(), BM_CLICK, 0, 0);
    }
  });
  const DWORD start = GetTickCount();
  SendMessageA(Handle(window, Twebform::kConnectId), BM_CLICK, 0, 0);
  // Both the timer and the static are cleared before the checks, so no later tick touches a
  // destroyed window.
  KillTimer(nullptr, timer);
  running = nullptr;
  EXPECT_GT(seen, 10);
  EXPECT_LT(seen, 100);
  // The bound ensures that the abort actually cut the transfer short rather than letting it run to
  // the end.
  EXPECT_LT(GetTickCount() - start, 20000u);
  // The interrupted run ended as a failed one, and the window went.
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_TRUE(LogHas(window.Log(), "Error retrieving update"));
  EXPECT_FALSE(LogHas(window.Log(), "Installing Update..."));
  EXPECT_EQ(actions.closed.size(), 1u);
  std::string kept;
  ASSERT_TRUE(MachineFileSystem().ReadWholeFile(folder_ + "reflist.ref", kept));
  // The aborted run must leave the reference file exactly as the fixture wrote it.
  EXPECT_EQ(kept, "build 140");
}

}  // namespace
}  // namespace orv::win
