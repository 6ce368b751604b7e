#include "core/runstate.h"

#include <gtest/gtest.h>

#include "core/cmdline.h"

namespace orv {
namespace {

struct Case {
  std::vector<std::string> params;
  int startupMode;  // from the settings, for the first-instance switches
  int scanMode;
  bool autoRun, silent, pathScan, startupScan;
  std::string target;
  OverrideValue prefs;
};

TEST(CommandLineTest, SwitchesSetTheRunState) {
  const OverrideValue nil;
  const Case cases[] = {
      {{}, 0, 0, false, false, false, false, "", nil},
      {{"+s"}, 0, 7, true, true, false, false, "", nil},
      {{"+S"}, 0, 7, true, true, false, false, "", nil},
      {{"+silent"}, 0, 4, false, false, false, false, "", nil},  // no switch: mode 4 for any parameter
      {{"-s"}, 0, 4, false, false, false, false, "", nil},
      {{"/s"}, 0, 4, false, false, false, false, "", nil},
      {{"+s", "+p:C:\\my prefs.ini"}, 0, 5, true, true, false, false, "", {true, "C:\\my prefs.ini"}},
      {{"+p:"}, 0, 4, false, false, false, false, "", nil},
      {{"+P:   "}, 0, 5, false, false, false, false, "", {true, ""}},
      {{"+p:  Cfg.INI "}, 0, 5, false, false, false, false, "", {true, "Cfg.INI"}},
      {{"+p:_nil"}, 0, 4, false, false, false, false, "", nil},
      {{"+p:", "+p:second.ini"}, 0, 4, false, false, false, false, "", nil},  // only the first counts
      {{"+s", "+a"}, 0, 7, true, true, false, false, "+s", nil},
      {{"C:\\Data", "+a", "+1"}, 0, 8, true, false, false, false, "C:\\Data", nil},
      {{"+p:x.ini", "+a"}, 0, 7, true, false, false, false, "+p:x.ini", {true, "x.ini"}},
      {{"D:\\", "+SD"}, 0, 4, true, false, true, false, "D:\\", nil},
      {{"D:\\", "+sd", "+s"}, 0, 4, true, true, true, false, "D:\\", nil},
      {{"+b1"}, 0, 6, true, false, false, true, "", nil},
      {{"D:\\", "+SD", "+b1"}, 0, 6, true, false, false, true, "D:\\", nil},
      {{"+c"}, 0, 0, false, false, false, true, "", nil},
      {{"+c"}, 1, 5, false, false, false, true, "", nil},
      {{"+c"}, 2, 6, false, false, false, true, "", nil},
      {{"+b1", "+c"}, 0, 6, true, false, false, true, "", nil},
  };
  for (const Case& c : cases) {
    RunState s;
    ApplyCommandLine(c.params, s);
    s.StartupMode = c.startupMode;
    ApplyFirstInstanceSwitches(c.params, s);
    std::string name;
    for (const auto& p : c.params) name += p + " ";
    EXPECT_EQ(c.scanMode, ScanModeNumber(s.ScanMode)) << name;
    EXPECT_EQ(c.autoRun, s.AutoRun) << name;
    EXPECT_EQ(c.silent, s.Silent) << name;
    EXPECT_EQ(c.pathScan, s.PathScan) << name;
    EXPECT_EQ(c.startupScan, s.StartupScan) << name;
    EXPECT_EQ(c.target, s.ScanTarget) << name;
    EXPECT_EQ(c.prefs.on, s.PrefsOverride.on) << name;
    EXPECT_EQ(c.prefs.text, s.PrefsOverride.text) << name;
  }
}

TEST(CommandLineTest, RefAndLogOverrides) {
  RunState s;
  ApplyCommandLine({"+r: D:\\sigs\\new.ref", "+L:D:\\Logs\\"}, s);
  EXPECT_TRUE(s.RefOverride.on);
  EXPECT_EQ("D:\\sigs\\new.ref", s.RefOverride.text);
  EXPECT_TRUE(s.LogOverride.on);
  EXPECT_EQ("D:\\Logs\\", s.LogOverride.text);
  EXPECT_EQ(ScanMode::kPath, s.ScanMode);
}

TEST(CommandLineTest, SecondInstanceForwardsOnlyPathScans) {
  RunState s;
  const std::vector<std::string> pathScan = {"C:\\Some Folder", "+SD"};
  ApplyCommandLine(pathScan, s);
  EXPECT_TRUE(ShouldForward(pathScan, s));
  EXPECT_EQ("@C:\\Some Folder^_nil^_nil^_nil^", ForwardedCommandLine(pathScan, s).text);

  const std::vector<std::string> withPrefs = {"C:\\x", "+SD", "+p:a.ini"};
  ApplyCommandLine(withPrefs, s);
  EXPECT_EQ("@C:\\x^a.ini^_nil^_nil^", ForwardedCommandLine(withPrefs, s).text);

  RunState other;
  EXPECT_FALSE(ShouldForward({"C:\\x", "+a"}, other));
  EXPECT_FALSE(ShouldForward({}, other));
  other.StopFlag = 99;
  EXPECT_FALSE(ShouldForward(pathScan, other));
}

// Command lines as the shell, the autostart entry and a user write them.
// Quotes group and are dropped; a backslash is an ordinary character, also
// right before a closing quote.
TEST(CommandLineTest, SplittingTheCommandLine) {
  using Words = std::vector<std::string>;
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"Orvane.exe", {"Orvane.exe"}},
      // The explorer verb on a drive and on a folder.
      {R"("C:\Program Files\Orvane\Orvane.exe" "C:\" "+SD")",
       {R"(C:\Program Files\Orvane\Orvane.exe)", R"(C:\)", "+SD"}},
      {R"("C:\Program Files\Orvane\Orvane.exe" "D:\My Data\" "+SD")",
       {R"(C:\Program Files\Orvane\Orvane.exe)", R"(D:\My Data\)", "+SD"}},
      {R"(Orvane.exe "D:\" +a)", {"Orvane.exe", R"(D:\)", "+a"}},
      {R"(Orvane.exe +s "+l:C:\logs\")", {"Orvane.exe", "+s", R"(+l:C:\logs\)"}},
      {R"(Orvane.exe "+p:C:\my prefs.ini")", {"Orvane.exe", R"(+p:C:\my prefs.ini)"}},
      // A quote may open in the middle of a word; blanks and tabs in runs
      // separate once; control characters separate like blanks.
      {"Orvane.exe  +p:\"C:\\a b\\x.ini\"\t\t+s", {"Orvane.exe", "+p:C:\\a b\\x.ini", "+s"}},
      {"Orvane.exe\x01+s\r\n+a", {"Orvane.exe", "+s", "+a"}},
      // Doubled backslashes stay doubled; "\"" is no escaped quote.
      {R"(Orvane.exe \\server\share\ "a\"b c)", {"Orvane.exe", R"(\\server\share\)", R"(a\b)", "c"}},
      // Quotes alone make an empty word; an open quote runs to the end.
      {R"(Orvane.exe "" +SD)", {"Orvane.exe", "", "+SD"}},
      {R"(Orvane.exe "C:\open ended +SD)", {"Orvane.exe", R"(C:\open ended +SD)"}},
      {"\"+p:   \" +s", {"+p:   ", "+s"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.words, SplitCommandLine(c.line)) << c.line;
    Words parameters = c.words;
    if (!parameters.empty()) parameters.erase(parameters.begin());
    EXPECT_EQ(parameters, CommandLineParameters(c.line)) << c.line;
  }

  // The drive verb reaches the switches as a path scan of the drive.
  RunState s;
  const Words params = CommandLineParameters(R"("C:\Program Files\Orvane\Orvane.exe" "C:\" "+SD")");
  ApplyCommandLine(params, s);
  EXPECT_TRUE(s.PathScan);
  EXPECT_EQ(R"(C:\)", s.ScanTarget);
  EXPECT_EQ("@C:\\^_nil^_nil^_nil^", ForwardedCommandLine(params, s).text);
}

}  // namespace
}  // namespace orv
