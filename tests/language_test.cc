/*
 * Tests for turning a language file into a TextTable. ApplyLanguageFile copies the values of the
 * sections a program reads over the built-in defaults. LoadLanguageFile reads through a file
 * system and resets the table to defaults even when the file is missing. WriteLanguageFile
 * produces bytes that parse back to the same texts. Section headers match in any letter case,
 * '<br>' in any case becomes CR LF, and scanner texts are cut to their field while monitor texts
 * stay whole. The list tests cover LanguageList, CurrentLanguageIndex and ChosenLanguageFile,
 * which falls back to the default file name.
 */
#include "ui/model/language.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace orv {
namespace {

// Name of the scanner's core section, used to query the written file.
const char kCore[] = "Orvane Core";

TEST(LanguageFileTest, KeysReplaceTextsAndMissingKeysKeepDefaults) {
  IniFile file;
  // The headers are written in other letter cases than the defaults use and must still match.
  file.Parse(
      "[orvane core]\r\n1102=Los\r\n1099=eins<BR>zwei<br>drei\r\n"
      "[GENERAL]\r\n1000=Schluessel\r\n1007=Zwischenablage\r\n"
      "[Kestrin]\r\n1043=Waechter an\r\n");
  TextTable texts;
  ApplyLanguageFile(file, TextProgram::Scanner, texts);
  EXPECT_EQ("Los", texts.Get(TextSection::Core, 1102));
  EXPECT_EQ("eins\r\nzwei\r\ndrei", texts.Get(TextSection::Core, 1099));
  // An id absent from the file keeps its default.
  EXPECT_EQ("Next", texts.Get(TextSection::Core, 1103));
  EXPECT_EQ("Schluessel", texts.Get(TextSection::General, 1000));
  EXPECT_EQ("Zwischenablage", texts.Get(TextSection::General, 1007));
  // The first type name follows General text 1000, so a loaded value reaches the type-name list
  // too.
  EXPECT_EQ("Schluessel", texts.TypeNames()[0]);
  // The scanner does not read the monitor's section.
  EXPECT_EQ("Monitoring active", texts.Get(TextSection::Kestrin, 1043));
}

TEST(LanguageFileTest, MonitorReadsOnlyItsSectionsAndTheSharedTypeNames) {
  IniFile file;
  file.Parse(
      "[Kestrin]\r\n1043=Waechter an\r\n[General]\r\n1005=Prozess\r\n1007=Zwischenablage\r\n"
      "[Orvane Core]\r\n1102=Los\r\n");
  TextTable texts;
  ApplyLanguageFile(file, TextProgram::Monitor, texts);
  EXPECT_EQ("Waechter an", texts.Get(TextSection::Kestrin, 1043));
  EXPECT_EQ("Monitoring off", texts.Get(TextSection::Kestrin, 1065));
  EXPECT_EQ("Prozess", texts.Get(TextSection::General, 1005));
  // General 1007 is not among the monitor's texts, so the file's value is ignored and the default
  // stays; the same holds for the core section.
  EXPECT_EQ("To Cliboard", texts.Get(TextSection::General, 1007));
  EXPECT_EQ("Start", texts.Get(TextSection::Core, 1102));
}

TEST(LanguageFileTest, LoadingAgainResetsWhatTheNewFileDoesNotHold) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\Orv\\lang\\a.ini", "[Orvane Core]\r\n1102=Los\r\n");
  TextTable texts;
  EXPECT_TRUE(LoadLanguageFile(fs, "C:\\Orv\\lang\\a.ini", TextProgram::Scanner, texts));
  EXPECT_EQ("Los", texts.Get(TextSection::Core, 1102));
  // A missing file returns false yet still resets the table, so the earlier "Los" is gone.
  EXPECT_FALSE(LoadLanguageFile(fs, "C:\\Orv\\lang\\gone.ini", TextProgram::Scanner, texts));
  EXPECT_EQ("Start", texts.Get(TextSection::Core, 1102));
}

// Whatever the file holds, every text of the program is either the file's
// value or the default: never empty, never longer than the field.
TEST(LanguageFileTest, BadFilesGiveDefaultsForWhatTheyCannotSupply) {
  std::string binary;
  // Since 131 is odd, each run of 256 consecutive i yields all 256 byte values, zero included.
  for (int i = 0; i < 4096; ++i) binary += char((i * 131 + 7) & 0xFF);
  const std::string longValue(100000, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    bool present;
  };
  // These cover an unknown section, unknown ids such as 999 and 1326, non-numeric and negative
  // ids, and keys before any section header; all of them must be ignored.
  const Case cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"binary", binary, true},
      {"binary section header", "[Orvane Core]\r\n" + binary, true},
      {"unknown sections and ids",
       "[Nothing]\r\n1102=x\r\n[Orvane Core]\r\n999=x\r\n1326=x\r\nabc=x\r\n-1=x\r\n", true},
      {"no section", "1102=Los\r\n", true},
      {"over-long value", "[Orvane Core]\r\n1098=" + longValue + "\r\n", true},
  };
  for (const Case& c : cases) {
    test::MemoryFileSystem fs;
    if (c.present) fs.Put("C:\\lang\\x.ini", c.bytes);
    for (TextProgram program : {TextProgram::Scanner, TextProgram::Monitor}) {
      TextTable texts;
      // The return value is not checked, because only the resulting texts matter here.
      LoadLanguageFile(fs, "C:\\lang\\x.ini", program, texts);
      const TextTable defaults;
      for (size_t i = 0; i < kDefaultTextCount; ++i) {
        const DefaultText& d = kDefaultTexts[i];
        const std::string& text = texts.Get(d.section, d.id);
        // The one expected change is the scanner's over-long core text 1098, cut to
        // kScannerTextLimit characters.
        const bool cut = c.name == std::string("over-long value") &&
                         program == TextProgram::Scanner && d.section == TextSection::Core &&
                         d.id == 1098;
        EXPECT_EQ(cut ? std::string(kScannerTextLimit, 'x') : defaults.Get(d.section, d.id), text)
            << c.name << " " << d.id;
      }
    }
  }
}

TEST(LanguageFileTest, ScannerTextsAreCutToTheirFieldMonitorTextsStayWhole) {
  const std::string longText(300, 'a');
  IniFile file;
  file.Parse("[Orvane Core]\r\n1098=" + longText + "\r\n[Kestrin]\r\n1043=" + longText + "\r\n");
  TextTable scanner;
  ApplyLanguageFile(file, TextProgram::Scanner, scanner);
  // 300 characters are cut to 255 for the scanner, while the monitor keeps all 300.
  EXPECT_EQ(std::string(255, 'a'), scanner.Get(TextSection::Core, 1098));
  TextTable monitor;
  ApplyLanguageFile(file, TextProgram::Monitor, monitor);
  EXPECT_EQ(longText, monitor.Get(TextSection::Kestrin, 1043));
}

TEST(LanguageFileTest, CutToFieldCases) {
  struct Case {
    std::string text;
    size_t limit;
    std::string expected;
  };
  // Text is cut at the limit and at an embedded zero. With "ab\r\ncd", a limit of 3 would end on a
  // lone CR, so it drops back to "ab"; a limit of 4 keeps the whole pair.
  const Case cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"ab\r\ncd", 3, "ab"},   // no CR left without its LF
      {"ab\r\ncd", 4, "ab\r\n"},
      {std::string("ab\0cd", 5), 10, "ab"},
      {"", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, CutToField(c.text, c.limit)) << c.text << " " << c.limit;
}

TEST(LanguageFileTest, WrittenFileReadsBackAsTheSameTable) {
  TextTable changed;
  changed.Set(TextSection::Core, 1102, "Los");
  changed.Set(TextSection::Kestrin, 1043, "zwei\r\nZeilen");
  const std::string bytes = WriteLanguageFile(changed);
  IniFile file;
  file.Parse(bytes);
  // CR LF is written out as "<br>".
  EXPECT_EQ("zwei<br>Zeilen", file.ReadString("Kestrin", "1043", ""));
  // Texts ending in a blank cannot be written; their defaults stay.
  EXPECT_FALSE(file.ValueExists(kCore, "1040"));
  // The skipped text's section and id still appear in the written bytes, though not as a readable
  // value.
  EXPECT_NE(std::string::npos, bytes.find("Orvane Core 1040"));
  for (TextProgram program : {TextProgram::Scanner, TextProgram::Monitor}) {
    TextTable read;
    ApplyLanguageFile(file, program, read);
    for (size_t i = 0; i < kDefaultTextCount; ++i) {
      const DefaultText& d = kDefaultTexts[i];
      // Only texts the program reads are compared, since the others keep their defaults by design.
      if (ProgramReadsText(program, d.section, d.id)) {
        EXPECT_EQ(changed.Get(d.section, d.id), read.Get(d.section, d.id)) << d.id;
      }
    }
  }
}

TEST(LanguageListTest, ListsIniFilesWithoutTheirExtension) {
  // Entries are listed in the given order after "(English Default)". The ".ini" extension matches
  // in any case, and read-only, hidden or system attributes do not exclude a file. Directories and
  // names like "notes.ini.txt" are left out, and a bare ".ini" is listed as ".ini".
  auto file = [](const char* name, uint32_t attributes = kAttrArchive) {
    FolderEntry e;
    e.name = name;
    e.attributes = attributes;
    return e;
  };
  const std::vector<FolderEntry> entries = {
      file("German.ini"),  file("French.INI", kAttrReadOnly | kAttrHidden | kAttrSystem),
      file("German.det"),  file("flag.bmp"),
      file("sub.ini", kAttrDirectory), file(".ini"),
      file("notes.ini.txt"),
  };
  const std::vector<std::string> expected = {"(English Default)", "German", "French", ".ini"};
  const std::vector<std::string> list = LanguageList(entries);
  EXPECT_EQ(expected, list);
  EXPECT_EQ(std::vector<std::string>{"(English Default)"}, LanguageList({}));

  struct Case {
    const char* current;
    size_t index;
  };
  // The current file is matched by its name without extension, in any case, and regardless of the
  // folder's case. An unknown or empty path gives index 0, the default entry.
  const Case cases[] = {
      {"C:\\Orv\\lang\\French.ini", 2}, {"C:\\Orv\\lang\\german.ini", 1},
      {"C:\\Orv\\Lang\\(English Default).ini", 0}, {"C:\\Orv\\lang\\Klingon.ini", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.index, CurrentLanguageIndex(list, c.current)) << c.current;
}

TEST(LanguageListTest, ChoosingALanguageFallsBackToTheDefaultName) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\Orv\\lang\\German.ini", "");
  EXPECT_EQ("C:\\Orv\\lang\\German.ini", ChosenLanguageFile(fs, "C:\\Orv\\lang\\", "German"));
  // French has no file, so the default file name is returned instead. The default name itself maps
  // to its own path even though no such file exists.
  EXPECT_EQ("C:\\Orv\\lang\\(English Default).ini",
            ChosenLanguageFile(fs, "C:\\Orv\\lang\\", "French"));
  EXPECT_EQ("C:\\Orv\\lang\\(English Default).ini",
            ChosenLanguageFile(fs, "C:\\Orv\\lang\\", "(English Default)"));
}

}  // namespace
}  // namespace orv
