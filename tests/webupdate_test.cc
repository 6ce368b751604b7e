// The web update's engine: the description file, the build comparison, the
// digest, and runs against a stand-in server (questions, abort, events, the
// safe installation). The real clients against a real server are tested by
// tests/update/webupdate_test.sh.
#include <map>

#include <gtest/gtest.h>

#include "core/cipher.h"
#include "core/zip/zipwriter.h"
#include "extend/sha256.h"
#include "extend/updatedescription.h"
#include "extend/webupdate.h"
#include "extend/webupdateview.h"
#include "support/fakes.h"
#include "support/recording_host.h"
#include "tools/refsource.h"

namespace orv {
namespace {

// Every key is given except fileid, releasedate and newsurl, so those three come back as their
// defaults, while the SHA256 value is stored in lower case: "ABcd" is read as "abcd".
TEST(UpdateDescriptionTest, KeysAndDefaults) {
  // The lines end in \r\n and none of the expected values holds a \r, so the reader drops the
  // carriage return before it stores a value.
  const UpdateDescription d = ReadUpdateDescription(
      "[Definitions]\r\nfilestamp=150\r\nfilename=upd.zip\r\nnewsheadline=Fresh\r\nSHA256=ABcd\r\n");
  EXPECT_EQ(d.fileStamp, "150");
  EXPECT_EQ(d.fileName, "upd.zip");
  EXPECT_EQ(d.newsHeadline, "Fresh");
  EXPECT_EQ(d.sha256, "abcd");
  EXPECT_EQ(d.fileId, "000001 26.10.2002");
  EXPECT_EQ(d.releaseDate, "26.10.2002");
  EXPECT_EQ(d.newsUrl, kDefaultNewsUrl);
  // Bytes that are no description give every default.
  const UpdateDescription binary = ReadUpdateDescription(std::string("\0\xFF[x\n=\x01", 7));
  EXPECT_EQ(binary.fileStamp, "999999");
  EXPECT_EQ(binary.fileName, "nil");
  EXPECT_EQ(binary.newsHeadline, "-");
  EXPECT_TRUE(binary.sha256.empty());
}

TEST(UpdateDescriptionTest, BuildComparison) {
  // Each case holds the installed build, the server's filestamp text, whether the server counts as
  // newer, and whether the stamp parses. Equal builds are not newer, except that an installed
  // build of 0 counts both "0" and "1" as newer. A stamp with a non-digit ("x5") or an empty stamp
  // is invalid and never newer. "-3" parses but is not newer than 5. An installed 4000000000
  // against "2147483647" is not newer, so the installed value is not wrapped to a negative signed
  // number.
  struct Case {
    uint32_t installed;
    const char* stamp;
    bool newer, valid;
  } cases[] = {
      {140, "140", false, true}, {140, "141", true, true},  {141, "140", false, true},
      {0, "0", true, true},      {0, "1", true, true},      {999999, "999999", false, true},
      {5, "x5", false, false},   {5, "", false, false},     {4000000000u, "2147483647", false, true},
      {5, "-3", false, true},
  };
  for (const Case& c : cases) {
    // The flag starts at the opposite of the expected value, so a call that left it untouched
    // would fail the check below.
    bool valid = !c.valid;
    EXPECT_EQ(ServerBuildIsNewer(c.installed, c.stamp, valid), c.newer) << c.installed << " " << c.stamp;
    EXPECT_EQ(valid, c.valid) << c.stamp;
  }
}

TEST(UpdateDescriptionTest, SafeNames) {
  // Base names that only begin with a device name (CONSOLE, COM0, LPT10) pass, and so do spaces
  // and extra dots inside the base name; every accepted name here ends in .ref, while x.ref.exe
  // and Orvane.exe are refused.
  for (const char* name : {"reflist.ref", "REFLIST2.REF", "a b.ref", "x.y.ref", "CONSOLE.ref", "COM0.ref", "LPT10.ref"})
    EXPECT_TRUE(SafeReferenceName(name)) << name;
  // These are refused: empty names and empty or dot-only base names, any path part (.., slashes, a
  // drive letter), control characters and '?'. So are the reserved device names tried here (CON,
  // NUL, AUX, PRN, COM1, LPT9) in any letter case, also with a trailing space before the dot or a
  // further extension after the name.
  for (const char* name : {"", ".ref", " .ref", "..ref", "../x.ref", "..\\x.ref", "sub/x.ref", "C:x.ref",
                           "x.ref.exe", "Orvane.exe", "x\x01.ref", "x?.ref", "CON.ref", "nul.ref", "Aux.ref",
                           "PRN.ref", "COM1.ref", "lpt9.ref", "NUL .ref", "con.x.ref"})
    EXPECT_FALSE(SafeReferenceName(name)) << name;
  // The archive name ends up in the download address: Offer's filename=u.zip is fetched from
  // .../update/refs/u.zip. A subfolder with '/' passes, while '..' segments, a leading '/',
  // spaces, line breaks, '?', '#', '%' and backslashes are refused.
  for (const char* name : {"upd.zip", "2026/upd.zip"}) EXPECT_TRUE(SafeArchiveName(name)) << name;
  for (const char* name : {"", "../x", "a/../x", "/x", "a b", "a\r\nb", "a?b", "a#b", "a%2e", "a\\b"})
    EXPECT_FALSE(SafeArchiveName(name)) << name;
}

// The four inputs cover an empty message, a single block, a 56-byte message whose padding spills
// into a second block, and a million bytes.
TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string data;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    Sha256 whole;
    whole.Update(c.data.data(), c.data.size());
    EXPECT_EQ(whole.HexDigest(), c.digest);
    // The same in uneven pieces.
    Sha256 pieces;
    // Pieces of 61 bytes never line up with the 64-byte block, so most calls leave a partial block
    // for the next one to finish. For the empty message the loop never runs, and the digest still
    // has to be the empty-input one.
    for (size_t at = 0; at < c.data.size(); at += 61)
      pieces.Update(c.data.data() + at, std::min<size_t>(61, c.data.size() - at));
    EXPECT_EQ(pieces.HexDigest(), c.digest);
  }
}

// A System whose answers are all fixed: an NT-family machine under C:\WINDOWS, no environment
// variables, no files found, no version resources, and DeleteAtRestart refusing. Its date and time
// texts never change, so the lines a run writes can be compared as constants.
class DatedSystem : public System {
 public:
  bool IsNtFamily() const override { return true; }
  std::string WindowsFolder() const override { return "C:\\WINDOWS"; }
  std::string SystemFolder() const override { return "C:\\WINDOWS\\system32"; }
  std::string SpecialFolder(int) const override { return std::string(); }
  bool EnvironmentVariable(const std::string&, std::string&) const override { return false; }
  std::string ExpandEnvironment(const std::string& text) const override { return text; }
  std::string FullPathName(const std::string& path) const override { return path; }
  bool FindFirst(const std::string&, FolderEntry&) const override { return false; }
  std::unique_ptr<VersionResource> ReadVersionResource(const std::string&) const override { return nullptr; }
  std::string ShortDateText(const CivilTime&) const override { return "13.12.2026"; }
  std::string LongTimeText(const CivilTime&) const override { return "10:00:00"; }
  bool DeleteAtRestart(const std::string&) override { return false; }
};

// Builds a small reference file whose name and stamp carry `build`, serializes it and runs
// XorBuffer over the bytes; the fixture stores it in this form at C:\Prog\reflist.ref. Different
// builds give different bytes, so a test tells the installed file from the offered one by
// comparing contents.
std::string ReferenceBytes(int build) {
  RefImage image;
  std::string error;
  const std::string source = "reference \"T-" + std::to_string(build) + "\"\nstamp " + std::to_string(build) +
                             "\nfamily \"F\"\nobject type=3 category=0 family=0 match=\"x.dll\"\n";
  // A parse failure is reported with the parser's message, but the bytes are still built and
  // returned.
  EXPECT_TRUE(ParseSignatureSource(source, image, error)) << error;
  std::string bytes = SerializeReference(image);
  XorBuffer(bytes);
  return bytes;
}

// Answers GET requests from a table of paths; the body comes in pieces.
class StandInServer : public HttpClient {
 public:
  // Each call is recorded first, so a request answered with 404 still counts. A known URL gets
  // Begin with the full length, then the body in 100-byte pieces. Before each piece the receiver
  // may ask to abort, and a piece it refuses also ends the transfer as aborted. A 250-byte body
  // arrives as 100, 100 and 50 bytes; an empty body gets Begin(0) and no Data call.
  HttpResult Get(const HttpRequest& request, HttpReceiver& receiver) override {
    requests.push_back(request);
    HttpResult result;
    auto it = bodies.find(request.url);
    if (it == bodies.end()) {
      result.status = HttpStatus::kHttpError;
      result.httpCode = 404;
      return result;
    }
    receiver.Begin(it->second.size());
    for (size_t at = 0; at < it->second.size(); at += 100) {
      if (receiver.AbortRequested() ||
          !receiver.Data(it->second.data() + at, std::min<size_t>(100, it->second.size() - at))) {
        result.status = HttpStatus::kAborted;
        return result;
      }
    }
    result.status = HttpStatus::kOk;
    return result;
  }
  // Maps a full URL to its body; Offer fills the two URLs that a run fetches.
  std::map<std::string, std::string> bodies;
  std::vector<HttpRequest> requests;
};

class WebUpdateRunTest : public ::testing::Test {
 protected:
  // `machine` is built from fs, server and system, which are declared above it and so are
  // constructed first; declaring machine above them would hand it objects not yet constructed. The
  // log starts with the fixed date-time line.
  WebUpdateRunTest() : machine{fs, server, system}, log("13.12.2026 10:00:00") {
    fs.AddFolder("C:\\Prog");
    fs.Put("C:\\Prog\\reflist.ref", ReferenceBytes(140));
    options.programFolder = "C:\\Prog\\";
    options.serverUrl = "http://updates.test";
    options.referenceFile = "C:\\Prog\\reflist.ref";
    // This matches the stamp 140 of the file put above, so an offer of 140 is not newer and one of
    // 150 is.
    options.installedBuild = 140;
  }
  // Publishes one offer. The description goes to .../update/refs/def with filestamp `build`,
  // fileid "F" plus the build, file name u.zip and any `extra` lines, each ending in a newline.
  // The archive u.zip holds the single member `member` with `data`. Calling Offer again replaces
  // both bodies.
  void Offer(int build, const std::string& member, const std::string& data, const std::string& extra = "") {
    server.bodies["http://updates.test/update/refs/def"] =
        "[Definitions]\nfilestamp=" + std::to_string(build) + "\nfilename=u.zip\nfileid=F" +
        std::to_string(build) + "\nreleasedate=13.12.2026\n" + extra;
    ZipWriter zip;
    EXPECT_TRUE(zip.Add(member, data));
    server.bodies["http://updates.test/update/refs/u.zip"] = zip.Bytes();
  }
  // host is passed for two parameters. The installer lambda records each path and reports success
  // without touching fs. The same `run` receives the results of every Run in a test.
  int Run(bool silent) {
    return RunWebUpdate(silent, options, machine, host, host, infoBox, log,
                        [this](const std::string& path) {
                          installedPaths.push_back(path);
                          return true;
                        },
                        run);
  }
  // Matches whole lines only: a line that merely contains `line` does not count.
  bool LogHas(const std::string& line) const {
    return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
  }

  test::MemoryFileSystem fs;
  StandInServer server;
  DatedSystem system;
  WebUpdateMachine machine;
  test::RecordingHost host;
  test::RecordingStatusSink infoBox;
  WebUpdateLog log;
  WebUpdateOptions options;
  WebUpdateRun run;
  std::vector<std::string> installedPaths;
};

TEST_F(WebUpdateRunTest, QuestionAndAnswers) {
  Offer(150, "reflist.ref", ReferenceBytes(150));
  host.answer = false;
  // Not silent, the run asks the host once; the host answers no, and the run ends as declined.
  EXPECT_EQ(Run(false), kUpdateDeclined);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "New reference-file available!<br>Build:F150,Date:13.12.2026<br>Download and install this file ?");
  EXPECT_EQ(server.requests.size(), 1u);  // the archive was not fetched
  EXPECT_TRUE(installedPaths.empty());
  EXPECT_TRUE(run.newerAvailable);
  EXPECT_FALSE(run.installed);

  // Clearing the questions lets the silent run show that it asks none, while server.requests keeps
  // growing across both runs.
  host.questions.clear();
  EXPECT_EQ(Run(true), kUpdateRan);  // silent: no question
  EXPECT_TRUE(host.questions.empty());
  EXPECT_TRUE(run.installed);
  EXPECT_EQ(installedPaths, std::vector<std::string>{"C:\\Prog\\reflist.ref"});
  std::string bytes;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Prog\\reflist.ref", bytes));
  EXPECT_EQ(bytes, ReferenceBytes(150));
  EXPECT_FALSE(fs.DirectoryExists("C:\\Prog\\Cache"));
  // requests[0] was the declined run's description request, so index 1 is the first request of the
  // silent run.
  EXPECT_EQ(server.requests[1].accept, "text/html, */*");
}

// An offer of the installed build 140 is not newer. The host is told so in a message, and no event
// is sent even with logEvents on; suppressDialogs then silences the message.
TEST_F(WebUpdateRunTest, NoUpdateTellsAndSendsNoEvent) {
  Offer(140, "reflist.ref", ReferenceBytes(140));
  options.logEvents = true;
  EXPECT_EQ(Run(false), kUpdateNotNeeded);
  EXPECT_FALSE(run.newerAvailable);
  EXPECT_EQ(host.informed, std::vector<std::string>{"No updated components available."});
  EXPECT_TRUE(host.events.empty());
  options.suppressDialogs = true;
  host.informed.clear();
  EXPECT_EQ(Run(false), kUpdateNotNeeded);
  EXPECT_TRUE(host.informed.empty());
}

TEST_F(WebUpdateRunTest, EventOfAnInstalledUpdate) {
  const std::string data = ReferenceBytes(150);
  Offer(150, "reflist.ref", data);
  options.logEvents = true;
  EXPECT_EQ(Run(true), kUpdateRan);
  ASSERT_EQ(host.events.size(), 1u);
  // Fields are joined by '^', with an empty field before the event title. Size is the length of
  // the reference file itself (data.size()), not of the zip that carried it.
  EXPECT_EQ(host.events[0], "Date: 13.12.2026^Build: F150^Size " + std::to_string(data.size()) +
                                "^Retrieving update...Success.^^Orvane event (Webupdate performed)^"
                                "Update successfully downlodaded and installed.^");
}

// The status line, the log, the information box and the event take the
// language's texts of the web update.
TEST_F(WebUpdateRunTest, TextsOfTheLanguage) {
  const std::string data = ReferenceBytes(150);
  Offer(150, "reflist.ref", data, "newsheadline=Neu\nnewsurl=http://news.test/\n");
  TextTable texts;
  texts.Set(TextSection::Core, 1194, "Webaktualisierung l\xe4uft...");
  texts.Set(TextSection::Core, 1199, "Neuigkeiten:");
  texts.Set(TextSection::Core, 1204, "Wird geladen...");
  texts.Set(TextSection::InternalEvents, 108, "Erfolg.");
  texts.Set(TextSection::InternalEvents, 110, "Wird installiert...");
  texts.Set(TextSection::InternalEvents, 114, "Installiert.");
  // options keeps a pointer to `texts`, which lives to the end of the test and so outlives both
  // runs.
  options.texts = &texts;
  options.logEvents = true;
  EXPECT_EQ(Run(true), kUpdateRan);
  EXPECT_TRUE(LogHas("Wird geladen..."));
  // The news line is text 1199 followed directly by the headline and then the news URL in
  // parentheses; both come from the extra description lines.
  EXPECT_TRUE(LogHas("Neuigkeiten:Neu (http://news.test/)"));
  EXPECT_NE(std::find(host.status.begin(), host.status.end(), "Wird geladen..."), host.status.end());
  ASSERT_FALSE(infoBox.lines.empty());
  // The information box's first line is the fixed date and time, a space, then text 1194.
  EXPECT_EQ(infoBox.lines[0].second, "13.12.2026 10:00:00 Webaktualisierung l\xe4uft...");
  EXPECT_TRUE(LogHas("Wird installiert..."));
  EXPECT_TRUE(LogHas("13.12.2026 10:00:00 Erfolg."));
  ASSERT_EQ(host.events.size(), 1u);
  // The event joins the download text 1204 and the success text 108 into one field, and carries
  // text 114 as a field of its own.
  EXPECT_NE(host.events[0].find("^Wird geladen...Erfolg.^"), std::string::npos);
  EXPECT_NE(host.events[0].find("^Installiert.^"), std::string::npos);
  // Without a language the English texts.
  options.texts = nullptr;
  host.events.clear();
  // A further build, 160, is offered, so the second run also has something newer to install.
  Offer(160, "reflist.ref", ReferenceBytes(160));
  EXPECT_EQ(Run(true), kUpdateRan);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_NE(host.events[0].find("^Retrieving update...Success.^"), std::string::npos);
}

TEST_F(WebUpdateRunTest, AbortDuringTheDownload) {
  // Data that does not shrink, so that the archive comes in many pieces.
  std::string noise;
  uint32_t state = 1;
  // Each step multiplies and adds on a 32-bit state and keeps its top eight bits as the next byte.
  // 5000 such bytes stay far larger than the server's 100-byte pieces.
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((state = state * 1103515245 + 12345) >> 24);
  Offer(150, "reflist.ref", noise);
  // The description's pieces pass; the archive's are stopped by the user.
  host.stopAfterPumps = 4;
  options.logEvents = true;
  // The run still returns kUpdateRan: the abort shows in run.installed, run.failure, the log and
  // the event, not in the result code.
  EXPECT_EQ(Run(true), kUpdateRan);
  EXPECT_FALSE(run.installed);
  EXPECT_TRUE(run.newerAvailable);  // the reference file stays outdated
  EXPECT_TRUE(LogHas("Error retrieving update"));
  EXPECT_NE(run.failure.find("aborted"), std::string::npos) << run.failure;
  EXPECT_TRUE(installedPaths.empty());
  std::string bytes;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Prog\\reflist.ref", bytes));
  EXPECT_EQ(bytes, ReferenceBytes(140));
  ASSERT_EQ(host.events.size(), 1u);
  // The failed run's event has "-" for date and build and 0 for size, and reports that nothing was
  // installed.
  EXPECT_EQ(host.events[0], "Date: -^Build: -^Size 0^Error retrieving update^^Orvane event (Webupdate performed)^"
                            "No updates installed.^");
}

TEST_F(WebUpdateRunTest, AFileThatDoesNotLoadReplacesNothing) {
  // backupReference is on, yet no .old copy appears, the installer is never called and the file
  // keeps build 140's bytes: a member that does not load as a reference file is refused.
  Offer(150, "reflist.ref", "not a reference file");
  options.backupReference = true;
  EXPECT_EQ(Run(true), kUpdateRan);
  EXPECT_FALSE(run.installed);
  EXPECT_TRUE(installedPaths.empty());
  EXPECT_FALSE(fs.FileExists("C:\\Prog\\reflist.ref.old"));
  std::string bytes;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Prog\\reflist.ref", bytes));
  EXPECT_EQ(bytes, ReferenceBytes(140));
  // run.fileId stays "-" after the refused install, though the description named F150, while
  // run.referenceFile still names the target.
  EXPECT_EQ(run.fileId, "-");
  EXPECT_EQ(run.referenceFile, "C:\\Prog\\reflist.ref");
}

TEST_F(WebUpdateRunTest, ProxyOfTheSettings) {
  Offer(140, "reflist.ref", ReferenceBytes(140));
  options.useProxy = true;
  // The spaces around the address are trimmed and the port text is read as a number; the
  // description request is capped at kDescriptionLimit bytes.
  options.proxyAddr = " 10.0.0.8 ";
  options.proxyPort = "3128";
  EXPECT_EQ(Run(true), kUpdateNotNeeded);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].proxy.host, "10.0.0.8");
  EXPECT_EQ(server.requests[0].proxy.port, 3128);
  EXPECT_EQ(server.requests[0].maxBytes, kDescriptionLimit);
  // 70000 exceeds 65535, the largest TCP port. The run sends no request at all (the count stays at
  // the 1 from the first run), logs the retrieval error and still returns kUpdateRan.
  options.proxyPort = "70000";
  EXPECT_EQ(Run(true), kUpdateRan);
  EXPECT_EQ(server.requests.size(), 1u);
  EXPECT_TRUE(LogHas("Error retrieving update"));
}

TEST(WebUpdateLogTest, NameAndFolder) {
  test::MemoryFileSystem fs;
  fs.AddFolder("C:\\Prog");
  WebUpdateLog log("13.12.2026 10:00:00");
  // The settings folder named here does not exist in fs, and the file is written into the program
  // folder instead.
  LogSaveOptions where;
  where.programFolder = "C:\\Prog\\";
  where.settingsFolder = "C:\\Missing";
  DateTime now;
  now.year = 2026, now.month = 12, now.day = 3, now.hour = 9, now.minute = 5, now.second = 7;
  EXPECT_EQ(log.Save(fs, where, now), "");  // only its first two lines
  log.Add("Retrieving update...");
  // The name is "WebUpdate-log " followed by day, month and year joined by '-', a space, then
  // hour, minute and second joined by '-'. Each field is padded to two digits, so day 3 becomes 03
  // and minute 5 becomes 05.
  EXPECT_EQ(log.Save(fs, where, now), "C:\\Prog\\WebUpdate-log 03-12-2026 09-05-07.txt");
  std::string bytes;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Prog\\WebUpdate-log 03-12-2026 09-05-07.txt", bytes));
  // The file starts with the constructor's text plus "...", then an empty line, then the added
  // lines, each ended by \r\n.
  EXPECT_EQ(bytes, "13.12.2026 10:00:00...\r\n\r\nRetrieving update...\r\n");
}

TEST(NewsAddressTest, OnlyWebAddressesOpen) {
  for (const char* url : {"http://x.test/", "HTTPS://x.test"}) EXPECT_TRUE(NewsAddressOpens(url)) << url;
  for (const char* url : {"", "file:///C:/x.exe", "C:\\Windows\\notepad.exe", "javascript:x", "httpx://a"})
    EXPECT_FALSE(NewsAddressOpens(url)) << url;
}

TEST(WebUpdateViewTest, PagesButtonsAndRuns) {
  const TextTable texts;
  WebUpdateView view(texts);
  EXPECT_EQ(view.Title(), "Performing Webupdate...");
  EXPECT_EQ(view.ConfigureCaption(), "Configure");
  EXPECT_EQ(view.HelpTopic(), "WebUpdateMain");
  EXPECT_EQ(view.StatusLabel(), "Ready.");
  EXPECT_EQ(view.ConnectCaption(), "Connect");
  view.ToggleConfiguration();
  EXPECT_EQ(view.Title(), "Webupdate Configuration...");
  EXPECT_EQ(view.ConfigureCaption(), "Back");
  EXPECT_EQ(view.HelpTopic(), "WebUpdateSetup");
  // Connect runs once from either page, on the main page.
  EXPECT_EQ(view.Connect(), WebUpdateView::ConnectAction::kRun);
  EXPECT_EQ(view.page(), WebUpdateView::Page::kMain);
  EXPECT_EQ(view.StatusLabel(), "Connecting to Brennic server...");
  EXPECT_EQ(view.ConnectCaption(), "Abort");
  EXPECT_EQ(view.Connect(), WebUpdateView::ConnectAction::kClose);  // Abort

  // Each case gives the result code handed to RunEnded, the status shown after it, and how many
  // lines the log then holds. A fresh log holds two, so a declined run adds three lines and the
  // other results add none.
  struct Case {
    int result;
    const char* status;
    size_t logLines;
  } cases[] = {{kUpdateNotNeeded, "No updates found...", 2},
               {kUpdateDeclined, "Update aborted by user...", 5},
               {kUpdateRan, "Webupdate complete", 2}};
  for (const Case& c : cases) {
    // Each view is put into the running state with Connect before RunEnded is called.
    WebUpdateView ran(texts);
    (void)ran.Connect();
    WebUpdateLog log("d");
    test::RecordingStatusSink infoBox;
    WebUpdateRun run;
    run.newsUrl = "file:///C:/x.exe";
    ran.RunEnded(c.result, run, log, infoBox, "13.12.2026 10:00:00");
    EXPECT_EQ(ran.StatusLabel(), c.status);
    EXPECT_EQ(ran.ConnectCaption(), "Finish");
    EXPECT_EQ(ran.Connect(), WebUpdateView::ConnectAction::kClose);
    EXPECT_EQ(log.lines().size(), c.logLines) << c.status;
    // A news address that is no web address shows the link but opens nothing.
    EXPECT_TRUE(ran.NewsLinkVisible());
    EXPECT_EQ(ran.NewsAddressToOpen(), "");
  }
  // Both labels join the table's text, " : " and a value; the core version 6.181 comes from the
  // view itself.
  EXPECT_EQ(view.ReferenceLabel("ORV-1"), "Installed Reference-file : ORV-1");
  EXPECT_EQ(view.CoreLabel(), "Installed Core Application : 6.181");
}

// The view reads the table whenever it is asked, so a language loaded during
// its life shows at once; the declined run's log and information lines are
// the table's too.
TEST(WebUpdateViewTest, TextsComeFromTheTableWhenAsked) {
  TextTable texts;
  WebUpdateView view(texts);
  (void)view.Connect();
  // These are the ids the view looks up, each set to a German text after the view exists and has
  // already entered the running state.
  const struct {
    TextSection section;
    int id;
    const char* text;
  } kTexts[] = {{TextSection::Core, 1194, "Aktualisierung..."}, {TextSection::Core, 1197, "Referenzdatei"},
                {TextSection::Core, 1198, "Programm"},          {TextSection::Core, 1201, "Verbinde..."},
                {TextSection::Core, 1206, "Abgebrochen..."},   {TextSection::Core, 1208, "Abbrechen"},
                {TextSection::Core, 1209, "Fertig"},           {TextSection::Core, 1210, "Einstellen"},
                {TextSection::InternalEvents, 115, "Nichts installiert."}};
  for (const auto& t : kTexts) texts.Set(t.section, t.id, t.text);
  EXPECT_EQ(view.Title(), "Aktualisierung...");
  EXPECT_EQ(view.StatusLabel(), "Verbinde...");
  EXPECT_EQ(view.ConnectCaption(), "Abbrechen");
  EXPECT_EQ(view.ConfigureCaption(), "Einstellen");
  EXPECT_EQ(view.ReferenceLabel("ORV-1"), "Referenzdatei : ORV-1");
  EXPECT_EQ(view.CoreLabel(), "Programm : 6.181");
  WebUpdateLog log("d");
  test::RecordingStatusSink infoBox;
  view.RunEnded(kUpdateDeclined, WebUpdateRun(), log, infoBox, "t");
  EXPECT_EQ(view.StatusLabel(), "Abgebrochen...");
  EXPECT_EQ(view.ConnectCaption(), "Fertig");
  // The first two lines come from the log's own start: "d" plus "...", then an empty line. The
  // declined run adds an empty line, text 1206 and the event text 115.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"d...", "", "", "Abgebrochen...", "Nichts installiert."}));
  ASSERT_EQ(infoBox.lines.size(), 2u);
  // Each information line is the time text passed to RunEnded, a space, then the text.
  EXPECT_EQ(infoBox.lines[1].second, "t Nichts installiert.");
}

}  // namespace
}  // namespace orv
