// The system tools over the POSIX machine stand-in, with a recording shell,
// desktop and process starter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_registry.h"
#include "platform/posix/posix_shell.h"
#include "remedy/exregistry.h"
#include "tests/posix_machine.h"
#include "ui/model/smallwindows.h"
#include "systemtools/systemtools.h"

namespace orv {
namespace {

// Shell that does nothing and records each request as one text line in call order, so a test can
// compare the whole sequence at once.
class FakeShell : public Shell {
 public:
  bool DeletePath(const std::string& path, bool toRecycleBin) override {
    calls.push_back("delete " + path + (toRecycleBin ? " recycle" : ""));
    return true;
  }
  bool Execute(const std::string& verb, const std::string& file,
               const std::string& parameters) override {
    // Empty parameters add no trailing space, so the help call records as "open" plus the path
    // with one space.
    calls.push_back(verb + " " + file + (parameters.empty() ? "" : " " + parameters));
    return true;
  }
  bool ShowProperties(const std::string& path) override {
    calls.push_back("properties " + path);
    return true;
  }
  std::vector<std::string> calls;
};

// A desktop where the viewer's window appears once the viewer was started and
// given its pause.
class FakeDesktop : public Desktop {
 public:
  // Every lookup is logged by class name and answers the current window, where 0 means none was
  // found.
  WindowHandle FindTopLevelWindow(const std::string& className) override {
    looked.push_back(className);
    return window;
  }
  bool SendCopyData(WindowHandle target, WindowHandle sender, uintptr_t identifier,
                    const std::string& data) override {
    sent.push_back({target, sender, identifier, data});
    return true;
  }
  bool WorkArea(ScreenRect& area) const override {
    if (!hasWorkArea) return false;
    area = workArea;
    return true;
  }
  // Waits are summed; once the fake starter has marked the viewer started, a pause makes the
  // window 0x4242 appear unless appearsAfterStart is off.
  void Pause(uint32_t milliseconds) override {
    paused += milliseconds;
    if (started && appearsAfterStart) window = 0x4242;
  }
  int32_t ScreenWidth() const override { return 800; }
  int32_t ScreenHeight() const override { return 600; }

  struct Sent {
    WindowHandle target, sender;
    uintptr_t identifier;
    std::string data;
  };
  WindowHandle window = 0;
  bool started = false, appearsAfterStart = true;
  // With hasWorkArea off, WorkArea fails, and callers have to fall back to the 800 by 600 screen.
  bool hasWorkArea = true;
  ScreenRect workArea{0, 0, 1024, 738};
  uint32_t paused = 0;
  std::vector<std::string> looked;
  std::vector<Sent> sent;
};

// Process listing and termination report nothing; only Run matters, and it is tied to the desktop
// so that a successful start lets the viewer's window appear on the next pause.
class FakeProcesses : public Processes {
 public:
  explicit FakeProcesses(FakeDesktop& desktop) : desktop_(desktop) {}
  std::vector<uint32_t> ProcessIds() override { return {}; }
  bool Details(uint32_t, ProcessDetails&) override { return false; }
  std::vector<ProcessEntry> Snapshot() override { return {}; }
  bool TerminateNt(uint32_t) override { return false; }
  bool TerminateLegacy(uint32_t) override { return false; }
  bool Run(const std::string& commandLine) override {
    runs.push_back(commandLine);
    // A failed start also clears started, so no window can appear afterwards.
    desktop_.started = startable;
    return startable;
  }
  bool startable = true;
  std::vector<std::string> runs;

 private:
  FakeDesktop& desktop_;
};

// Members are built in declaration order, so desktop exists before processes takes it and
// everything exists before tools takes references to them; system and fs come from PosixMachine.
class SystemToolsTest : public test::PosixMachine {
 protected:
  FakeShell shell;
  FakeDesktop desktop;
  FakeProcesses processes{desktop};
  MemoryRegistry registry;
  TextTable texts;
  SystemTools tools{system, fs, registry, shell, desktop, processes, texts};
};

// First case: the viewer's window already exists, so nothing is run and the key is sent as copy
// data ending in one zero byte, with identifier 0 and the caller's window 0x99 as sender.
TEST_F(SystemToolsTest, RegistryViewerIsFoundOrStartedAndSentTheKey) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.exe";
  desktop.window = 0x1234;
  EXPECT_TRUE(tools.JumpToRegistryKey("C:\\Tools\\kv.exe", key, 0x99));
  EXPECT_TRUE(processes.runs.empty());
  ASSERT_EQ(1u, desktop.sent.size());
  EXPECT_EQ(0x1234u, desktop.sent[0].target);
  EXPECT_EQ(0x99u, desktop.sent[0].sender);
  EXPECT_EQ(0u, desktop.sent[0].identifier);
  EXPECT_EQ(key + std::string(1, '\0'), desktop.sent[0].data);
  EXPECT_EQ("TRegViewForm", desktop.looked.at(0));

  // Second case: no window, so the viewer is started with its spaced path quoted and /orvcall
  // appended, and the key goes to the window that appears after waiting.
  desktop.window = 0;
  desktop.sent.clear();
  EXPECT_TRUE(tools.JumpToRegistryKey("C:\\Program Files\\Key Vista\\kv.exe", key, 0x99));
  EXPECT_EQ(std::vector<std::string>{"\"C:\\Program Files\\Key Vista\\kv.exe\" /orvcall"},
            processes.runs);
  // The waits add up to 10 ms before the window is found.
  EXPECT_EQ(10u, desktop.paused);
  ASSERT_EQ(1u, desktop.sent.size());
  EXPECT_EQ(0x4242u, desktop.sent[0].target);
}

TEST_F(SystemToolsTest, MissingRegistryViewerDoesNothing) {
  // The window never appears, so the call fails after starting the viewer; a path that is already
  // quoted is not quoted again.
  desktop.appearsAfterStart = false;
  EXPECT_FALSE(tools.JumpToRegistryKey("\"C:\\Tools\\kv.exe\"", "HKEY_USERS\\x", 1));
  EXPECT_EQ(std::vector<std::string>{"\"C:\\Tools\\kv.exe\" /orvcall"}, processes.runs);
  // A start that fails gives false as well.
  processes.startable = false;
  EXPECT_FALSE(tools.JumpToRegistryKey("C:\\gone.exe", "HKEY_USERS\\x", 1));
  processes.runs.clear();
  // A blank path starts nothing and sends nothing.
  EXPECT_FALSE(tools.JumpToRegistryKey("  ", "HKEY_USERS\\x", 1));
  EXPECT_TRUE(processes.runs.empty()) << "no path, nothing to start";
  EXPECT_TRUE(desktop.sent.empty());
}

TEST_F(SystemToolsTest, ShellActions) {
  // Only the Cache folder exists; the expected list holds one delete of it, so NoCache fails
  // without reaching the shell.
  MakeFolder("C:\\Orvane\\Cache\\x");
  EXPECT_TRUE(tools.ShellDelete("C:\\spy\\tree", true));
  EXPECT_TRUE(tools.ShellDelete("C:\\spy\\file.dll", false));
  EXPECT_TRUE(tools.EmptyCacheFolder("C:\\Orvane\\Cache"));
  EXPECT_FALSE(tools.EmptyCacheFolder("C:\\Orvane\\NoCache"));
  // Exploring a file opens its folder, with the trailing backslash, not the file itself.
  EXPECT_TRUE(tools.ExploreFolder("C:\\Program Files\\Spy\\spy.exe"));
  EXPECT_TRUE(tools.ShowFileProperties("C:\\Program Files\\Spy\\spy.exe"));
  // The help file is manual.chm inside the program folder passed in with its backslash.
  EXPECT_TRUE(tools.OpenHelpFile("C:\\Orvane\\"));
  const std::vector<std::string> expected = {
      "delete C:\\spy\\tree recycle",
      "delete C:\\spy\\file.dll",
      "delete C:\\Orvane\\Cache",  // the cache never goes to the recycle bin
      "explore C:\\Program Files\\Spy\\",
      "properties C:\\Program Files\\Spy\\spy.exe",
      "open C:\\Orvane\\manual.chm",
  };
  EXPECT_EQ(expected, shell.calls);
}

TEST_F(SystemToolsTest, NamesFoldersAndDates) {
  EXPECT_EQ("ORVMACHINE", tools.GetComputerName());
  EXPECT_EQ("Owner", tools.GetUserName());
  // Empty names become a parenthesised fallback word, and the text table's General 1006 entry
  // replaces that word once it is set.
  system.SetComputerName("");
  system.SetUserName("");
  EXPECT_EQ("(Unknown)", tools.GetComputerName());
  texts.Set(TextSection::General, 1006, "Unbekannt");
  EXPECT_EQ("(Unbekannt)", tools.GetUserName());

  EXPECT_EQ("C:\\WINDOWS", tools.GetWindowsFolder());
  EXPECT_EQ("C:\\WINDOWS\\system32", tools.GetSystemFolder());
  EXPECT_FALSE(tools.GetLongDate().empty());

  // The cookies folder is the Cookies value of the Shell Folders key; with the value missing, or
  // holding a non-string value, the answer is empty.
  EXPECT_EQ("", tools.GetCookiesFolder());
  // In registry text a backslash is written doubled, so the value reads C:\Cookies.
  LoadRegistryText(registry,
                   "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                   "Explorer\\Shell Folders]\n\"Cookies\"=\"C:\\\\Cookies\"\n");
  EXPECT_EQ("C:\\Cookies", tools.GetCookiesFolder());
  LoadRegistryText(registry,
                   "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                   "Explorer\\Shell Folders]\n\"Cookies\"=dword:00000001\n");
  EXPECT_EQ("", tools.GetCookiesFolder()) << "not a string";
}

TEST_F(SystemToolsTest, SystemFactsForTheScanLog) {
  // Version 4.10 with the build row named Second Edition in the name table; two processors at
  // level 6 and revision 0x0801.
  system.SetVersion({4, 10, 0x040A08AE, kPlatformWindows});
  system.SetProcessor({0, 2, 6, 0x0801});
  // Fields in order: load, total and available physical, total and available page file, total and
  // available virtual.
  system.SetMemory({55, 100 << 20, 40 << 20, 200 << 20, 150 << 20, 2u << 30, 1u << 30});
  const SystemFacts facts = tools.ReadSystemFacts();
  EXPECT_EQ(2u, facts.processors);
  EXPECT_EQ("Intel Pentium III", facts.processorName);
  EXPECT_EQ(55u, facts.memoryLoad);
  EXPECT_EQ(100u << 20, facts.totalPhysical);
  EXPECT_EQ(40u << 20, facts.availablePhysical);
  EXPECT_EQ(200u << 20, facts.totalPageFile);
  EXPECT_EQ(150u << 20, facts.availablePageFile);
  EXPECT_EQ(2ull << 30, facts.totalVirtual);
  EXPECT_EQ(1ull << 30, facts.availableVirtual);
  EXPECT_EQ("Windows 98 Second Edition", facts.systemName);
  // Selector 3 is available physical memory in KiB: 40 MiB / 1024 = 40 × 1024.
  EXPECT_EQ(40u * 1024, tools.GetMemoryFigure(3));
}

TEST_F(SystemToolsTest, SnapUsesTheScreenWithoutAWorkArea) {
  int32_t x = 700, y = 2;
  desktop.workArea = {0, 0, 1280, 1000};
  // Inside 1280 by 1000, x 700 is far from both edges and stays; y 2 lies within three pixels of
  // the top and becomes 0.
  tools.SnapToWorkArea(200, 100, x, y);
  EXPECT_EQ(700, x);
  EXPECT_EQ(0, y);
  desktop.hasWorkArea = false;
  // Without a work area the 800-pixel screen applies: 700 + 200 passes its right edge, so x
  // becomes 800 − 200 = 600.
  tools.SnapToWorkArea(200, 100, x, y);
  EXPECT_EQ(600, x) << "the 800-pixel screen's right edge";
}

TEST_F(SystemToolsTest, FileSizesAndDates) {
  MakeFolder("C:\\Data\\Sub");
  PutFile("C:\\Data\\Report.TXT", std::string(1023, 'r'));
  PutFile("C:\\Data\\Sub\\inner.bin", "12345");
  // Lookup ignores case, a pattern takes its first match's size, and no match or a missing folder
  // gives 0.
  EXPECT_EQ(1023u, tools.GetFileSize32("c:\\data\\report.txt"));
  EXPECT_EQ(1023u, tools.GetFileSize32("C:\\Data\\*.txt"));
  EXPECT_EQ(0u, tools.GetFileSize32("C:\\Data\\*.doc"));
  EXPECT_EQ(0u, tools.GetFileSize32("C:\\Nowhere\\x"));

  FolderEntry entry;
  ASSERT_TRUE(system.FindFirst("C:\\Data\\Report.TXT", entry));
  // With a 90-minute offset the local time of day is UTC plus 90 minutes modulo a day, for example
  // 23:00 UTC giving 00:30.
  system.SetUtcOffsetMinutes(90);
  CivilTime local;
  ASSERT_TRUE(tools.FileTimeToDateTime(entry.modified, local));
  const CivilTime utc = CivilFromFileTime(entry.modified);
  EXPECT_EQ((utc.hour * 60 + utc.minute + 90) % (24 * 60), local.hour * 60 + local.minute);
  const std::string expected = system.ShortDateText(local) + " " + system.LongTimeText(local);
  EXPECT_EQ(expected, tools.GetFileDateText("C:\\DATA\\report.txt"));
  EXPECT_EQ("", tools.GetFileDateText("C:\\Data\\*.txt")) << "the first match has another name";
  EXPECT_EQ("", tools.GetFileDateText("C:\\Data\\missing.txt"));

  system.SetUtcOffsetMinutes(0);
  // A time with the top bit set cannot be converted; zero converts to the start of the file-time
  // count.
  EXPECT_FALSE(tools.FileTimeToDateTime(FileTime(1) << 63, local));
  EXPECT_TRUE(tools.FileTimeToDateTime(0, local));
  EXPECT_EQ(1601, local.year);
}

// The detail window's rows that read the machine, by object type.
TEST_F(SystemToolsTest, ObjectFactsBySizeDateAndDescription) {
  MakeFolder("C:\\Prog\\Gravel");
  MakeFolder("C:\\Orv");
  PutFile("C:\\Prog\\gravtool.exe", std::string(1500, 'g'));
  PutFile("C:\\Orv\\description.ini",
          "[Gravelnet Toolbar]\r\ncontent=Adds a bar.<BR>Watches.\r\ninfourl=WWW.Example.org\r\n");
  const std::string fileDate = tools.GetFileDateText("C:\\Prog\\gravtool.exe");
  const std::string folderDate = tools.GetFileDateText("C:\\Prog\\Gravel");
  ASSERT_FALSE(fileDate.empty());
  ASSERT_FALSE(folderDate.empty());
  const std::string today = system.ShortDateText(system.LocalNow());
  // Types 3 and 5 read a file at location plus match and type 4 a folder; the 0 and 2 rows give
  // today's date; only type 3 shows a size, "0 Bytes" when the file is missing.
  struct Case {
    int type;
    const char *location, *match, *size;
    std::string lastActivity;
  } cases[] = {
      {3, "C:\\Prog\\", "gravtool.exe", "1500 Bytes", fileDate},
      {3, "C:\\Prog", "gravtool.exe", "1500 Bytes", fileDate},  // joined by one backslash
      {3, "C:\\Prog\\", "gone.exe", "0 Bytes", ""},
      {4, "C:\\Prog\\", "Gravel", "-", folderDate},
      {5, "C:\\Prog\\", "gravtool.exe", "-", fileDate},
      {0, "Software\\Gravel", "", "-", today},
      {2, "Software\\Run", "C:\\Prog\\gravtool.exe", "-", today},
  };
  for (const Case& c : cases) {
    tbot object;
    object.ObjType = c.type;
    object.Location = c.location;
    object.Match = c.match;
    const ObjectFacts facts = ReadObjectFacts(tools, system, fs, "C:\\Orv\\", object, "Gravelnet Toolbar");
    EXPECT_EQ(c.size, facts.size) << c.type << " " << c.match;
    EXPECT_EQ(c.lastActivity, facts.lastActivity) << c.type << " " << c.match;
  }
  // A default object only reads the description: description.ini in the given folder, under the
  // section named for the object, with <BR> turned into CRLF and the link lower-cased; a missing
  // section or folder gives the fixed fallback text.
  tbot object;
  ObjectFacts facts = ReadObjectFacts(tools, system, fs, "C:\\Orv\\", object, "Gravelnet Toolbar");
  EXPECT_EQ("Adds a bar.\r\nWatches.", facts.description.content);
  EXPECT_EQ("www.example.org", facts.description.link);
  facts = ReadObjectFacts(tools, system, fs, "C:\\Orv\\", object, "Murkwell Spy");
  EXPECT_EQ("No Detail Information Available.", facts.description.content);
  EXPECT_EQ("", facts.description.link);
  facts = ReadObjectFacts(tools, system, fs, "C:\\Nowhere\\", object, "Gravelnet Toolbar");
  EXPECT_EQ("No Detail Information Available.", facts.description.content);
}

TEST_F(SystemToolsTest, UnconvertibleFileTimeIsUnknown) {
  // A system whose local-time conversion always fails turns a found file's date into "unknown"
  // rather than an empty string.
  struct NoLocalTime : PosixSystem {
    using PosixSystem::PosixSystem;
    bool ToLocalTime(FileTime, CivilTime&) const override { return false; }
  } broken(fs);
  SystemTools brokenTools(broken, fs, registry, shell, desktop, processes, texts);
  PutFile("C:\\a.txt", "a");
  EXPECT_EQ("unknown", brokenTools.GetFileDateText("C:\\a.txt"));
}

// Everything below the folder, at any depth, ends up with only the archive bit plus the directory
// bit for folders, losing hidden and read-only.
TEST_F(SystemToolsTest, ArchiveAttributeBelowAFolder) {
  MakeFolder("C:\\Q\\One\\Two");
  PutFile("C:\\Q\\a.txt", "a");
  PutFile("C:\\Q\\One\\b.txt", "b");
  PutFile("C:\\Q\\One\\Two\\c.txt", "c");
  const struct {
    const char* path;
    uint32_t after;
  } below[] = {
      {"C:\\Q\\a.txt", kAttrArchive},
      {"C:\\Q\\One", kAttrDirectory | kAttrArchive},
      {"C:\\Q\\One\\b.txt", kAttrArchive},
      {"C:\\Q\\One\\Two", kAttrDirectory | kAttrArchive},
      {"C:\\Q\\One\\Two\\c.txt", kAttrArchive},
  };
  for (const auto& entry : below) ASSERT_TRUE(fs.SetAttributes(entry.path, kAttrHidden)) << entry.path;
  // b.txt is also read-only, to show that this bit is cleared too.
  ASSERT_TRUE(fs.SetAttributes("C:\\Q\\One\\b.txt", kAttrReadOnly | kAttrHidden));
  ASSERT_TRUE(fs.SetAttributes("C:\\Q", kAttrHidden));
  tools.SetArchiveOnly("C:\\Q");
  uint32_t attributes = 0;
  for (const auto& entry : below) {
    ASSERT_TRUE(fs.GetAttributes(entry.path, attributes)) << entry.path;
    EXPECT_EQ(entry.after, attributes) << entry.path;
  }
  ASSERT_TRUE(fs.GetAttributes("C:\\Q", attributes));
  EXPECT_EQ(kAttrDirectory | kAttrHidden, attributes) << "the folder itself is left as it is";
}

// Recycle requests fail and leave the tree; a plain delete removes the whole tree, found
// regardless of case; a second delete or an empty path fails.
TEST_F(SystemToolsTest, PosixShellDeletesATreeButHasNoRecycleBin) {
  MakeFolder("C:\\Gone\\Deep\\Deeper");
  PutFile("C:\\Gone\\a.txt", "a");
  PutFile("C:\\Gone\\Deep\\Deeper\\b.txt", "b");
  PosixShell posixShell(fs);
  EXPECT_FALSE(posixShell.DeletePath("C:\\gone", true));
  EXPECT_TRUE(fs.DirectoryExists("C:\\Gone"));
  EXPECT_TRUE(posixShell.DeletePath("C:\\gone", false));
  EXPECT_FALSE(fs.DirectoryExists("C:\\Gone"));
  EXPECT_FALSE(posixShell.DeletePath("C:\\Gone", false));
  EXPECT_FALSE(posixShell.DeletePath("", false));
}

}  // namespace
}  // namespace orv
