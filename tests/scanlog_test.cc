/*
 * Tests for the scan log: the header StartScanLog writes for each option, the dated file name, the
 * folder SaveScanLog picks, and a failed save. Header tests compare the whole log line by line.
 * The save tests run over an in-memory file system that holds only the program's log folder and
 * one other folder.
 */
#include "report/scanlog.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "report/exceptionlog.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

// Minimal header with only the creation time and reference number; every include flag keeps its
// default.
ScanLogHeader Plain() {
  ScanLogHeader h;
  h.created = "Sunday, 13 December 2026 15:04:05";
  h.referenceNumber = "ORV-SAMPLE-2026.12";
  return h;
}

TEST(ScanLogTest, HeaderWithEveryOptionOff) {
  // The log starts with a stale line that is absent afterwards, so StartScanLog replaces the log's
  // contents rather than appending to them.
  LogLines log = {"left over from the last scan"};
  StartScanLog(log, Plain(), TextTable());
  const LogLines expected = {
      "",
      "Brennic Orvane 6 Build 6.181",
      "Logfile created on  :Sunday, 13 December 2026 15:04:05",
      "Using reference-file :ORV-SAMPLE-2026.12",
      std::string(54, '_'),
      "",
  };
  EXPECT_EQ(expected, log);
}

TEST(ScanLogTest, HeaderWithEveryOptionOn) {
  ScanLogHeader h = Plain();
  h.includeNames = true;
  // With the computer name left empty, the header prints "(Unknown)".
  h.userName = "ann";  // the computer name could not be read
  h.includeEnvironment = true;
  h.referenceStatus = {"Reference Number : R", "Internal build : 7"};
  // Byte counts are shown in kb by integer division by 1024: 2048*1024+1023 gives 2048 kb, and
  // 1024 gives 1 kb. The third value, 37, is printed as "63 %", which is 100 minus it.
  h.system = {2, "Intel x86", 37, 2048 * 1024 + 1023, 1024, 4096, 2048, 8192, 5120, "Windows XP"};
  h.includeCommandLine = true;
  h.arguments = {"C:\\data", "+a"};
  h.includeBasicSettings = true;
  h.basic.deepScan = true;
  h.basic.skipLargeFiles = true;
  h.basic.sizeLimitKb = 4096;
  h.basic.scanHostsFile = true;
  h.includeExtendedSettings = true;
  h.tweaksOn = {"Show splash screen"};
  h.includePathsInLog = 1;
  h.programFolder = "C:\\Orvane\\";
  h.referenceFile = "C:\\Orvane\\reflist.ref";
  h.languageFile = "C:\\Orvane\\Lang\\(English Default).ini";
  h.logFolder = "C:\\Orvane\\Logs\\";
  LogLines log;
  StartScanLog(log, h, TextTable());
  const LogLines expected = {
      "",
      "Brennic Orvane 6 Build 6.181",
      "Logfile created on  :Sunday, 13 December 2026 15:04:05",
      "Using reference-file :ORV-SAMPLE-2026.12",
      "Computer name:(Unknown)",
      "User name:ann",
      std::string(54, '_'),
      "",
      "Reffile status:",
      std::string(25, '='),
      "Reference Number : R",
      "Internal build : 7",
      "",
      "Memory + processor status:",
      std::string(26, '='),
      "Number of processors : 2",
      "Processor architecture : Intel x86",
      "Memory available:63 %",
      "Total physical memory:2048 kb",
      "Available physical memory:1 kb",
      "Total page file size:4 kb",
      "Available on page file:2 kb",
      "Total virtual memory:8 kb",
      "Available virtual memory:5 kb",
      "OS:Windows XP",
      "",
      "Command Line",
      std::string(25, '='),
      "Parameter Set : C:\\data",
      "Parameter Set : +a",
      "",
      "Orvane Settings",
      std::string(25, '='),
      "Set : Activate in-depth scan (Recommended)",
      "Set : Skip files larger than 4096 KB",
      "Set : Scan my Hosts file",
      "",
      "Extended Orvane Settings",
      std::string(25, '='),
      "Set : Show splash screen",
      "",
      "Paths:",
      std::string(25, '='),
      "Orvane Path: : C:\\Orvane\\",
      "Reference-file Path: : C:\\Orvane\\reflist.ref",
      "Language-file : : C:\\Orvane\\Lang\\(English Default).ini",
      "Log-file path: : C:\\Orvane\\Logs\\",
      "",
  };
  EXPECT_EQ(expected, log);

  // Two arguments produced the command-line block; a single argument leaves it out.
  h.arguments = {"+s"};  // one argument: no command-line block
  StartScanLog(log, h, TextTable());
  for (const std::string& line : log) EXPECT_NE("Command Line", line);
}

TEST(ScanLogTest, SavedUnderTheDatedNameInTheRightFolder) {
  // Day-month-year and hour-minute-second, zero-padded and joined with dashes so the result can be
  // used in a file name.
  EXPECT_EQ("21-07-2002 14-05-09", FileNameDate({2002, 7, 21, 14, 5, 9}));

  test::MemoryFileSystem fs;
  fs.AddFolder("C:\\Orvane\\Logs");
  fs.AddFolder("D:\\Given");
  struct Case {
    bool autoSave, override;
    std::string overrideFolder, settingsFolder, expectedFolder;
  };
  // Without auto-save or override nothing is saved and the path is empty. A settings folder with
  // or without a trailing backslash gets one. A missing folder, a bare "\\" or an empty folder
  // falls back to the program folder. An existing override folder wins even without auto-save.
  const Case cases[] = {
      {false, false, "", "C:\\Orvane\\Logs\\", ""},
      {true, false, "", "C:\\Orvane\\Logs\\", "C:\\Orvane\\Logs\\"},
      {true, false, "", "C:\\Orvane\\Logs", "C:\\Orvane\\Logs\\"},
      {true, false, "", "C:\\Missing\\", "C:\\Orvane\\"},
      {true, false, "", "\\", "C:\\Orvane\\"},
      {true, false, "", "", "C:\\Orvane\\"},
      {false, true, "D:\\Given", "C:\\Orvane\\Logs\\", "D:\\Given\\"},
      {false, true, "D:\\Nowhere", "C:\\Orvane\\Logs\\", "C:\\Orvane\\"},
  };
  const LogLines log = {"", "line"};
  for (const Case& c : cases) {
    LogSaveOptions options{c.autoSave, c.override, c.overrideFolder, c.settingsFolder, "C:\\Orvane\\"};
    const std::string path = SaveScanLog(fs, log, options, {2002, 7, 21, 14, 5, 9});
    if (c.expectedFolder.empty()) {
      EXPECT_EQ("", path);
      continue;
    }
    EXPECT_EQ(c.expectedFolder + "Orvane-log 21-07-2002 14-05-09.txt", path);
    std::string text;
    ASSERT_TRUE(fs.ReadWholeFile(path, text));
    // Each log line, the leading empty one included, ends in CRLF.
    EXPECT_EQ("\r\nline\r\n", text);
  }
}

TEST(ScanLogTest, FailedSaveRaises) {
  // When ReplaceFile fails, SaveScanLog throws FileError instead of returning a path.
  struct ReadOnly : test::MemoryFileSystem {
    bool ReplaceFile(const std::string&, const std::string&) override { return false; }
  } fs;
  LogSaveOptions options{true, false, "", "", "C:\\Orvane\\"};
  EXPECT_THROW(SaveScanLog(fs, {"x"}, options, {2002, 7, 21, 14, 5, 9}), FileError);
}

}  // namespace
}  // namespace orv
