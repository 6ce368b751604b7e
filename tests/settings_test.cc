/*
 * Checks how LoadSettings and SaveSettings move the scanner's settings between an INI file in the
 * program folder, the registry and the in-memory Settings, using an in-memory file system and
 * registry. Each case seeds prefs.ini or the Run key, calls Load and often Save through the
 * fixture, then reads the file back as raw bytes or parsed by IniFile. Every case that saves loads
 * first, because saving writes from the flag bytes, marks and registry states the load left in
 * memory. The last two suites check the comma-list helpers and DriveOf on their own.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/memory_registry.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

constexpr const char* kFolder = "C:\\Program Files\\Orvane\\";
constexpr const char* kPrefs = "C:\\Program Files\\Orvane\\prefs.ini";

// Counts Pause and Resume calls so the missing-file case can show that a load pauses the monitor
// once and resumes it once.
class CountingMonitorPause : public MonitorPause {
 public:
  void Pause() override { ++pauses; }
  void Resume() override { ++resumes; }
  int pauses = 0, resumes = 0;
};

class SettingsTest : public ::testing::Test {
 protected:
  // Fixes the program folder, executable path and Windows folder that the defaults are built from.
  // The default ScanPaths of D: matches this Windows folder's drive. The Run key is created here
  // so SetRunValue can open it without creating it.
  SettingsTest() {
    facts.programFolder = kFolder;
    facts.programPath = std::string(kFolder) + "Orvane.exe";
    facts.windowsFolder = "D:\\WINNT";
    registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyAllAccess, true);
  }

  // Bundles references to the fixture's fakes. Each Load and Save call builds a fresh one.
  SettingsEnv Env() { return SettingsEnv{fs, registry, monitor, facts}; }
  // With a default OverrideValue, prefs.ini in the program folder is the file read and written,
  // and the cases below rely on this.
  void Load(const OverrideValue& o = OverrideValue()) { LoadSettings(settings, o, Env()); }
  void Save(const OverrideValue& o = OverrideValue()) { SaveSettings(settings, o, Env()); }
  // The result of ReadWholeFile is ignored, so a failed read returns whatever data holds, which
  // starts out empty.
  std::string File(const std::string& path = kPrefs) {
    std::string data;
    fs.ReadWholeFile(path, data);
    return data;
  }
  IniFile Ini(const std::string& path = kPrefs) {
    IniFile ini;
    ini.Parse(File(path));
    return ini;
  }
  // Stores a placeholder string of the given registry type in the existing Run key. The key is
  // opened without create, so it must already exist.
  void SetRunValue(const std::string& name, uint32_t kind) {
    EXPECT_EQ(kRegOk, registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyAllAccess, false)
        ->SetValue(name, kind, RegStringData("x")));
  }

  test::MemoryFileSystem fs;
  MemoryRegistry registry;
  CountingMonitorPause monitor;
  StartupFacts facts;
  Settings settings;
};

TEST_F(SettingsTest, AMissingFileIsCreatedWithTheDefaults) {
  SetRunValue("Kestrin", kRegSz);  // the defaults remove the monitor's autostart
  // No prefs.ini exists, so this load writes the defaults, creates the Logs folder and applies the
  // registry side effects.
  Load();

  // The new file, byte for byte: the flag sections, then the few other keys.
  const std::set<int> prefOn = {0, 1, 4, 5, 6, 11, 12, 14, 26, 27, 28, 29};
  // Indices of the UserPrefChainEx flags that default to 1. That section has 41 keys, c0 to c40,
  // seven more than the 34 in UserPrefChain.
  const std::set<int> tweakOn = {1, 6, 11, 14, 15, 23, 24, 29, 35, 39};
  std::string expected = "[UserPrefChain]\r\n";
  // Each key is written as cN=0 or cN=1 ending in CRLF, so c0 through c33 give 34 lines.
  for (int i = 0; i < 34; ++i) expected += "c" + std::to_string(i) + (prefOn.count(i) ? "=1\r\n" : "=0\r\n");
  expected += "\r\n[UserPrefChainEx]\r\n";
  for (int i = 0; i < 41; ++i) expected += "c" + std::to_string(i) + (tweakOn.count(i) ? "=1\r\n" : "=0\r\n");
  expected +=
      "\r\n[Custom]\r\nSkipKb=4096\r\nKSmode=1\r\n"
      "\r\n[EngineStats]\r\nlastDeepScn=1\r\n"
      "\r\n[Paths]\r\n"
      "logfilepath=C:\\Program Files\\Orvane\\Logs\r\n"
      "Reffile=C:\\Program Files\\Orvane\\reflist.ref\r\n"
      "langfile=C:\\Program Files\\Orvane\\Lang\\(English Default).ini\r\n"
      "ScanPaths=D:\r\n";
  EXPECT_EQ(expected, File());
  EXPECT_TRUE(fs.DirectoryExists("C:\\Program Files\\Orvane\\Logs"));

  // What the scanner then runs with.
  for (int i = 0; i < 34; ++i) EXPECT_EQ(prefOn.count(i) == 1, settings.options.pref[i]) << "c" << i;
  for (int i = 0; i < 41; ++i) EXPECT_EQ(tweakOn.count(i) == 1, settings.options.tweak[i]) << "x" << i;
  EXPECT_EQ(std::vector<std::string>{"D:"}, settings.scanPaths);
  EXPECT_TRUE(settings.singleScanPaths.empty());
  EXPECT_EQ("C:\\Program Files\\Orvane\\Logs", settings.logFilePath);
  EXPECT_EQ("C:\\Program Files\\Orvane\\reflist.ref", settings.refFile);
  // waveFile gets a default even though the new file has no Wavefile key, so not every in-memory
  // default is written out.
  EXPECT_EQ("C:\\Program Files\\Orvane\\alert.wav", settings.waveFile);
  EXPECT_EQ("", settings.useSkin);
  EXPECT_EQ(4096, settings.skipKb);
  EXPECT_EQ(1, settings.ksMode);
  EXPECT_TRUE(settings.lastDeepScan);
  EXPECT_EQ("-", settings.lastScan);
  EXPECT_EQ(320, settings.mainX);
  EXPECT_EQ(440, settings.mainH);
  EXPECT_TRUE(settings.doMinimizeKS);
  EXPECT_FALSE(settings.useProxy);
  EXPECT_EQ("127.0.0.1", settings.proxyAddr);
  EXPECT_EQ("8080", settings.proxyPort);
  EXPECT_TRUE(settings.backupReferenceBox);
  EXPECT_FALSE(settings.quietUpdateBox);
  // Registry states: the verb was registered, the monitor's value removed.
  EXPECT_TRUE(settings.options.shellExtension);
  EXPECT_FALSE(settings.options.monitorAutostart);
  // Run-at-startup is off because the Run key holds no value for the scanner. Only the monitor's
  // value was set, and the load removed it.
  EXPECT_FALSE(settings.options.Pref(kPrefRunAtStartup));
  EXPECT_EQ(1, monitor.pauses);
  EXPECT_EQ(1, monitor.resumes);
}

TEST_F(SettingsTest, EmptyPathsFallBackToTheProgramFolder) {
  fs.Put(kPrefs, "[Paths]\r\nlogfilepath=\r\nReffile=\r\nScanPaths=C:,\"D:\\My Files\",E:\\\r\n");
  Load();
  // The log path falls back to the bare program folder, not to the Logs subfolder written on first
  // creation.
  EXPECT_EQ(kFolder, settings.logFilePath);
  EXPECT_EQ("C:\\Program Files\\Orvane\\reflist.ref", settings.refFile);
  EXPECT_EQ((std::vector<std::string>{"C:", "D:\\My Files", "E:\\"}), settings.scanPaths);
  // Keys missing from an existing file take the read fallbacks, which differ from the values
  // written to a new file: KSmode is 0 against 1, and SkipKb is 64 against 4096.
  EXPECT_EQ(0, settings.ksMode);
  EXPECT_EQ(64, settings.skipKb);
}

TEST_F(SettingsTest, ACommandLineSettingsFileIsReadButNeverWritten) {
  const std::string other = "E:\\mine.ini";
  fs.Put(other, "[Custom]\r\nSkipKb=77\r\n");
  // The override names a file to read in place of prefs.ini.
  OverrideValue o{true, other};
  Load(o);
  EXPECT_EQ(77, settings.skipKb);
  const std::string created = File();  // the program folder's file was still created
  ASSERT_FALSE(created.empty());

  settings.skipKb = 1;
  settings.options.shellExtension = false;
  // A save with an override active writes neither file and leaves the registry alone. The shell
  // verb registered at load therefore stays, even though shellExtension was cleared.
  Save(o);
  EXPECT_EQ(created, File());
  EXPECT_EQ("[Custom]\r\nSkipKb=77\r\n", File(other));
  EXPECT_TRUE(ShellVerbRegistered(registry));  // the save did nothing at all

  // An override whose file is missing, or empty, reads the program folder's file.
  for (const std::string& name : {std::string("E:\\missing.ini"), std::string()}) {
    // Each of these loads falls back to prefs.ini, whose SkipKb of 4096 replaces the 77 read
    // earlier.
    Load(OverrideValue{true, name});
    EXPECT_EQ(4096, settings.skipKb);
  }
}

// Each flag is stored as the integer modulo 256 and counts as on only when that byte is 1. So 257
// and -255 both give 1, -1 gives 255 and 256 gives 0. Text that is not a whole integer gives 0,
// including an empty value and 1.0.
TEST_F(SettingsTest, FlagsAreBytesAndOnOnlyWhenExactlyOne) {
  struct Case {
    const char* stored;
    uint8_t byte;
  } cases[] = {{"1", 1}, {"257", 1}, {"-255", 1}, {"2", 2}, {"256", 0},
               {"-1", 255}, {"abc", 0}, {"", 0}, {"1.0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    fs.Put(kPrefs, std::string("[UserPrefChain]\r\nc4=") + c.stored +
                       "\r\n[UserPrefChainEx]\r\nc3=" + c.stored + "\r\n");
    Load();
    // prefChain and prefChainEx keep the raw byte, while options and tweakMarks keep only whether
    // it equals 1.
    EXPECT_EQ(c.byte, settings.prefChain[kPrefScanProcesses]);
    EXPECT_EQ(c.byte, settings.prefChainEx[kTweakReanalyze]);
    EXPECT_EQ(c.byte == 1, settings.options.Pref(kPrefScanProcesses));
    EXPECT_EQ(c.byte == 1, settings.options.Tweak(kTweakReanalyze));
    EXPECT_EQ(c.byte == 1, settings.tweakMarks[kTweakReanalyze]);
  }
}

// The spare flags c32 and c40 are written back differently. c32 is written as 1 only when its byte
// is 1, and as 0 otherwise, while c40 keeps its raw byte. For 300 the byte is 300 mod 256 = 44, so
// c40 becomes 44 and c32 becomes 0. For 2, c32 becomes 0 and c40 stays 2.
TEST_F(SettingsTest, SpareFlagsSurviveASaveAsTheRulesSay) {
  struct Case {
    const char* stored;
    const char* c32;  // as written back
    const char* c40;
  } cases[] = {{"0", "0", "0"}, {"1", "1", "1"}, {"2", "0", "2"}, {"257", "1", "1"},
               {"300", "0", "44"}, {"-1", "0", "255"}, {"x", "0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    fs.Put(kPrefs, std::string("[UserPrefChain]\r\nc32=") + c.stored +
                       "\r\n[UserPrefChainEx]\r\nc40=" + c.stored + "\r\n");
    Load();
    Save();
    const IniFile ini = Ini();
    EXPECT_EQ(c.c32, ini.ReadString("UserPrefChain", "c32", "missing"));
    EXPECT_EQ(c.c40, ini.ReadString("UserPrefChainEx", "c40", "missing"));
    // Both saves must produce the same values, so the first save's in-memory result matches what
    // it wrote.
    Save();  // and again, from what the first save left in memory
    EXPECT_EQ(c.c32, Ini().ReadString("UserPrefChain", "c32", "missing"));
    EXPECT_EQ(c.c40, Ini().ReadString("UserPrefChainEx", "c40", "missing"));
  }
}

TEST_F(SettingsTest, SaveBuildsTheFlagsFromOptionsMarksAndBoxes) {
  fs.Put(kPrefs, "[UserPrefChain]\r\nc15=1\r\n");
  Load();
  settings.options.pref.fill(true);  // c15..c25 hold nothing and stay 0
  settings.options.pref[kPrefRunAtStartup] = false;
  settings.tweakMarks.fill(true);    // headings are written as 0
  settings.backupReferenceBox = false;  // the two boxes win over the tree
  settings.quietUpdateBox = true;
  settings.tweakMarks[kTweakQuietUpdate] = false;
  Save();
  const IniFile ini = Ini();
  for (int i = 0; i < 34; ++i) {
    // Expected UserPrefChain: 1 everywhere except c15 to c25, the run-at-startup flag cleared
    // above, and the startup scan mode flag, which is written as 0 even though its option was set.
    const bool on = !(i >= 15 && i <= 25) && i != kPrefRunAtStartup && i != kPrefStartupScanMode;
    EXPECT_EQ(on ? "1" : "0", ini.ReadString("UserPrefChain", "c" + std::to_string(i), "")) << i;
  }
  for (int i = 0; i < 40; ++i) {
    // Expected UserPrefChainEx: 1 for every marked tweak except headings and backup-reference,
    // which follows backupReferenceBox. Quiet-update follows quietUpdateBox, so it is 1 even
    // though its mark was cleared.
    const bool on = !IsTweakHeading(i) && i != kTweakBackupReference;
    EXPECT_EQ(on ? "1" : "0", ini.ReadString("UserPrefChainEx", "c" + std::to_string(i), "")) << i;
  }
  // Copying the saved flags back into options shows that the two boxes' values reached the tweak
  // flags.
  CopyFlagsToOptions(settings);
  EXPECT_TRUE(settings.options.Tweak(kTweakQuietUpdate));
  EXPECT_FALSE(settings.options.Tweak(kTweakBackupReference));
}

TEST_F(SettingsTest, SaveRewritesPathsAndKeepsOtherKeys) {
  // my.ref exists so it can be kept as the reference file later, while gone.ref does not exist.
  fs.Put("C:\\Program Files\\Orvane\\my.ref", "ref");
  fs.Put(kPrefs,
         "[Paths]\r\nWavefile=C:\\old.wav\r\nUseSkin=C:\\old.skn\r\nStray=x\r\n"
         "BannedSites=C:\\b.txt\r\nIEDefaultfile=C:\\ie.ini\r\nReffile=C:\\gone.ref\r\n"
         "[StartupPrefs]\r\nMonitorOnly=5\r\n"
         "[EngineStats]\r\nAccessBlocks=12\r\n"
         "[Custom]\r\nSkipPlugins=1\r\n");
  Load();
  EXPECT_EQ(12, settings.accessBlocks);
  settings.waveFile.clear();
  settings.useSkin.clear();
  settings.scanPaths = {"C:", "D:\\Two, Three"};
  Save();

  const IniFile ini = Ini();
  // Paths is rebuilt in a fixed order. Stray is dropped, Wavefile and UseSkin are left out once
  // cleared, and BannedSites and IEDefaultfile keep their old values at the end.
  EXPECT_EQ((std::vector<std::string>{"logfilepath", "KVpath", "langfile", "Reffile", "ScanPaths",
                                      "SingleScanPaths", "BannedSites", "IEDefaultfile"}),
            ini.ReadSection("Paths"));
  // The item that contains a comma is quoted; the plain drive is not.
  EXPECT_EQ("C:,\"D:\\Two, Three\"", ini.ReadString("Paths", "ScanPaths", ""));
  // A configured reference file that does not exist becomes the default one.
  EXPECT_EQ("C:\\Program Files\\Orvane\\reflist.ref", ini.ReadString("Paths", "Reffile", ""));
  EXPECT_EQ("C:\\Program Files\\Orvane\\reflist.ref", settings.refFile);
  EXPECT_EQ("C:\\b.txt", ini.ReadString("Paths", "BannedSites", ""));
  // Keys of other sections that the scanner does not write survive.
  EXPECT_EQ("5", ini.ReadString("StartupPrefs", "MonitorOnly", ""));
  EXPECT_EQ("12", ini.ReadString("EngineStats", "AccessBlocks", ""));
  EXPECT_EQ("1", ini.ReadString("Custom", "SkipPlugins", ""));

  // my.ref exists, so this time the configured reference file is written as it stands, and the
  // restored wave file brings its key back.
  settings.refFile = "C:\\Program Files\\Orvane\\my.ref";
  settings.waveFile = "C:\\new.wav";
  Save();
  EXPECT_EQ("C:\\Program Files\\Orvane\\my.ref", Ini().ReadString("Paths", "Reffile", ""));
  EXPECT_EQ("C:\\new.wav", Ini().ReadString("Paths", "Wavefile", ""));
}

TEST_F(SettingsTest, WindowPositionsFollowTheRememberTweak) {
  fs.Put(kPrefs, "[WindowMetrics]\r\nmainx=5\r\nmainy=6\r\nmainw=800\r\nmainh=500\r\n");
  Load();
  EXPECT_EQ(320, settings.mainX);  // not read while the tweak is off
  settings.mainX = 99;
  // With the tweak off, the save leaves the file's WindowMetrics keys as they were.
  Save();
  EXPECT_EQ("5", Ini().ReadString("WindowMetrics", "mainx", ""));  // left in place

  // Setting the mark turns the remember-positions tweak on for the next save and load.
  settings.tweakMarks[kTweakRememberPositions] = true;
  Save();
  EXPECT_EQ("99", Ini().ReadString("WindowMetrics", "mainx", ""));
  Load();
  EXPECT_EQ(99, settings.mainX);
  EXPECT_EQ(710, settings.mainW);  // the in-memory size was saved over 800
}

TEST_F(SettingsTest, RegistryStatesAreReadAtEveryLoad) {
  fs.Put(kPrefs, "[UserPrefChain]\r\nc10=1\r\n");
  struct Case {
    uint32_t scannerKind;  // kRegNone: no value
    bool monitor;
    bool verb;
  } cases[] = {{kRegNone, false, false}, {kRegSz, true, true}, {kRegExpandSz, false, true}};
  for (const Case& c : cases) {
    // The Run key is rebuilt on each pass so values from the previous case cannot leak into the
    // next.
    registry.DeleteKeyTree(RegRoot::LocalMachine, kRunKey);
    registry.OpenKey(RegRoot::LocalMachine, kRunKey, kKeyAllAccess, true);
    if (c.scannerKind != kRegNone) SetRunValue("Orvane", c.scannerKind);
    if (c.monitor) SetRunValue("Kestrin", kRegSz);
    SetShellVerb(registry, facts.programPath, c.verb);
    Load();
    // Run-at-startup counts as on only when the scanner's value is a plain string; an expandable
    // string reads as off.
    EXPECT_EQ(c.scannerKind == kRegSz, settings.options.Pref(kPrefRunAtStartup));
    EXPECT_EQ(c.monitor, settings.options.monitorAutostart);
    EXPECT_EQ(c.verb, settings.options.shellExtension);
  }
}

TEST_F(SettingsTest, SaveSetsTheExplorerVerbAfterWriting) {
  // An empty file still loads. After that, each save sets or removes the registry verb to match
  // shellExtension.
  fs.Put(kPrefs, "");
  Load();
  settings.options.shellExtension = true;
  Save();
  EXPECT_TRUE(ShellVerbRegistered(registry));
  settings.options.shellExtension = false;
  Save();
  EXPECT_FALSE(ShellVerbRegistered(registry));
}

TEST_F(SettingsTest, AFailedWriteLeavesTheOldFile) {
  const std::string old = "[Custom]\r\nSkipKb=12\r\n";
  fs.Put(kPrefs, old);
  Load();
  settings.skipKb = 99;
  // After FailWrites, writes fail, and the old bytes must survive unchanged rather than being
  // truncated or partly replaced.
  fs.FailWrites();
  Save();
  EXPECT_EQ(old, File());
}

TEST(CommaTextTest, SplitsWhatItJoins) {
  // The round trips include the empty list and items with spaces at either end, quotes, commas and
  // an empty item.
  const std::vector<std::vector<std::string>> lists = {
      {}, {"C:"}, {"C:", "D:\\x"}, {"a b", " lead", "trail ", "q\"uote", "c,omma", ""}};
  for (const auto& list : lists) EXPECT_EQ(list, SplitCommaText(CommaText(list)));
  // Items containing a comma or a space are quoted, and an embedded quote is doubled.
  EXPECT_EQ("C:,\"D:\\My Files,2\",\"say \"\"hi\"\"\"",
            CommaText({"C:", "D:\\My Files,2", "say \"hi\""}));
  // When splitting, spaces around unquoted items are trimmed while inner spaces stay, and text
  // after a closing quote up to the next comma is dropped.
  EXPECT_EQ((std::vector<std::string>{"a", "b c", "d"}), SplitCommaText(" a , b c ,\"d\"junk"));
}

TEST(DriveOfTest, TakesTheDrivePart) {
  // DriveOf returns the letter and colon with its case kept, the server and share for a UNC path,
  // or an empty string when there is no drive.
  EXPECT_EQ("C:", DriveOf("C:\\WINDOWS"));
  EXPECT_EQ("d:", DriveOf("d:"));
  EXPECT_EQ("\\\\srv\\share", DriveOf("\\\\srv\\share\\windows"));
  EXPECT_EQ("", DriveOf("WINDOWS"));
}

}  // namespace
}  // namespace orv
