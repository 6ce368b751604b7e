// The language files and the skin shipped in data/.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "core/texttable.h"
#include "extend/webupdateview.h"
#include "tests/support/fakes.h"
#include "ui/model/hintwindow.h"
#include "ui/model/language.h"
#include "ui/model/preferences.h"
#include "ui/model/skin.h"
#include "ui/model/wizard.h"

namespace orv {
namespace {

std::string ReadDataFile(const std::string& name) {
  std::ifstream in(std::string(ORV_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ShippedLanguageTest, EnglishFileIsTheBuiltInTable) {
  EXPECT_EQ(WriteLanguageFile(TextTable()), ReadDataFile("lang/English.ini"));
}

TEST(ShippedLanguageTest, GermanFileTranslatesTheMainWindow) {
  const std::string bytes = ReadDataFile("lang/German.ini");
  ASSERT_FALSE(bytes.empty());
  IniFile file;
  file.Parse(bytes);
  TextTable texts;
  ApplyLanguageFile(file, TextProgram::Scanner, texts);
  EXPECT_EQ("Weiter", texts.Get(TextSection::Core, 1103));
  EXPECT_EQ("Abbrechen", texts.Get(TextSection::Core, 1104));
  // Written in the system code page (Windows-1252), not UTF-8.
  EXPECT_EQ("Pr\xFC" "fen", texts.Get(TextSection::Core, 1117).substr(0, 6));
  // Every key of the file is a text of the table, so nothing in it is lost.
  for (const std::string& section : file.Sections()) {
    for (const std::string& key : file.ReadSection(section)) {
      bool known = false;
      for (size_t i = 0; i < kDefaultTextCount; ++i)
        known = known || (section == TextSectionName(kDefaultTexts[i].section) &&
                          key == std::to_string(kDefaultTexts[i].id));
      EXPECT_TRUE(known) << section << " " << key;
    }
  }
}

// The windows a language switch re-captions at once (the preferences with
// its tweak tree, the web update window and the lines of its run, the
// process watch window) have a German text for each caption.
TEST(ShippedLanguageTest, GermanFileTranslatesThePreferencesAndTheWebUpdateWindow) {
  IniFile file;
  file.Parse(ReadDataFile("lang/German.ini"));
  const struct {
    TextSection section;
    int first, last;
  } kRanges[] = {{TextSection::Core, 1140, 1218},
                 {TextSection::Core, 1290, 1300},
                 {TextSection::TweakOptions, 100, 139},
                 {TextSection::InternalEvents, 100, 115},
                 {TextSection::Additional, 100, 100},
                 {TextSection::ProcessWatch, 100, 107},
                 {TextSection::ProcessWatch, 123, 130}};
  for (const auto& range : kRanges)
    for (int id = range.first; id <= range.last; ++id)
      EXPECT_FALSE(file.ReadString(TextSectionName(range.section), std::to_string(id), "").empty())
          << TextSectionName(range.section) << " " << id;
}

// The monitor reads the same file: each of its texts has a German one.
TEST(ShippedLanguageTest, GermanFileTranslatesEveryMonitorText) {
  IniFile file;
  file.Parse(ReadDataFile("lang/German.ini"));
  for (size_t i = 0; i < kDefaultTextCount; ++i) {
    const DefaultText& text = kDefaultTexts[i];
    if (!ProgramReadsText(TextProgram::Monitor, text.section, text.id)) continue;
    const std::string german = file.ReadString(TextSectionName(text.section), std::to_string(text.id), "");
    EXPECT_FALSE(german.empty()) << TextSectionName(text.section) << " " << text.id;
  }
  TextTable texts;
  ApplyLanguageFile(file, TextProgram::Monitor, texts);
  EXPECT_EQ("\xDC" "berwachung aktiv", texts.Get(TextSection::Kestrin, 1043));
  EXPECT_EQ("Gr\xF6\xDF" "e:", texts.Get(TextSection::Cookies, 1002));
}

// Every help topic the windows ask for: the pages of the main window and of
// the preferences from their tables, the web update window's pages, and every
// topic named where a help button is wired (the literals of "ShowHelp(...)",
// "ShowHelpTopic(...)" and of a window's own "showHelp_(...)").
std::set<std::string> HelpTopicsUsedInCode() {
  std::set<std::string> topics;
  for (int page = 0; page < kMainPageCount; ++page) topics.insert(PageHelpTopic(MainPage(page)));
  for (int page = 0; page < kPrefPageCount; ++page) topics.insert(PageInfo(PrefPage(page)).helpTopic);
  const TextTable texts;
  WebUpdateView update(texts);
  topics.insert(update.HelpTopic());
  update.ToggleConfiguration();
  topics.insert(update.HelpTopic());
  const std::regex call("[Ss]howHelp(Topic|_)?\\(([^()]*)\\)"), literal("\"([A-Za-z]+)\"");
  for (const char* folder : {"ui", "monitor", "extend", "apps"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ORV_SOURCE_DIR) + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cc" && ext != ".h") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator m(source.begin(), source.end(), call), end; m != end; ++m) {
        const std::string argument = (*m)[2];
        for (std::sregex_iterator t(argument.begin(), argument.end(), literal); t != end; ++t)
          topics.insert((*t)[1]);
      }
    }
  }
  return topics;
}

TEST(ShippedLanguageTest, HelpFilesHaveEveryTopicTheWindowsShow) {
  const std::set<std::string> topics = HelpTopicsUsedInCode();
  // The wired help buttons are found, not just the tables.
  EXPECT_EQ(1u, topics.count("ProcessWatch"));
  EXPECT_EQ(1u, topics.count("WebUpdateSetup"));
  EXPECT_EQ(1u, topics.count("KestrinFilter"));
  EXPECT_EQ(1u, topics.count("Objectdetails"));
  for (const char* name : {"lang/English.det", "lang/German.det", "default.det"}) {
    IniFile file;
    file.Parse(ReadDataFile(name));
    for (const std::string& topic : topics)
      EXPECT_FALSE(file.ReadString(topic, "content", "").empty()) << name << " " << topic;
  }
  // The fallback file is the English one, and German has every English topic.
  IniFile english, german, fallback;
  english.Parse(ReadDataFile("lang/English.det"));
  german.Parse(ReadDataFile("lang/German.det"));
  fallback.Parse(ReadDataFile("default.det"));
  for (const std::string& topic : english.Sections()) {
    EXPECT_EQ(english.ReadString(topic, "content", ""), fallback.ReadString(topic, "content", "x"))
        << topic;
    EXPECT_FALSE(german.ReadString(topic, "content", "").empty()) << topic;
  }
}

// The default installation, as packaging/package.sh stages it and
// packaging/orvane.nsi installs it with the settings of a first install: the
// files the setup puts in the program folder and in Lang\, and the language
// file it names. Every topic the windows ask for reads its own text there.
TEST(ShippedLanguageTest, DefaultInstallationResolvesEveryHelpTopic) {
  const std::string package = ReadDataFile("../packaging/package.sh");
  const std::string setup = ReadDataFile("../packaging/orvane.nsi");
  ASSERT_FALSE(package.empty());
  ASSERT_FALSE(setup.empty());
  const std::string folder = "C:\\Program Files\\Orvane\\";
  test::MemoryFileSystem installed;
  size_t count = 0;
  // Single files staged from data/ and installed from the stage's root.
  const std::regex staged("\ncp \"\\$src/data/([^\"]+)\" \"\\$stage/([^\"/]+)\""),
      folderStaged("\ncp \"\\$src\"/data/([a-z]+)/\\* \"\\$stage/([A-Za-z]+)/\"");
  for (std::sregex_iterator m(package.begin(), package.end(), staged), end; m != end; ++m) {
    const std::string name = (*m)[2];
    if (setup.find("File \"${STAGE}\\" + name + "\"") == std::string::npos) continue;
    installed.Put(folder + name, ReadDataFile((*m)[1]));
    ++count;
  }
  for (std::sregex_iterator m(package.begin(), package.end(), folderStaged), end; m != end; ++m) {
    const std::string target = (*m)[2];
    if (setup.find("File \"${STAGE}\\" + target + "\\*.*\"") == std::string::npos) continue;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ORV_DATA_DIR) + "/" + std::string((*m)[1]))) {
      installed.Put(folder + target + "\\" + entry.path().filename().string(),
                    ReadDataFile(std::string((*m)[1]) + "/" + entry.path().filename().string()));
      ++count;
    }
  }
  ASSERT_GE(count, 4u) << "the file lists of package.sh and orvane.nsi were not understood";
  std::smatch language;
  ASSERT_TRUE(std::regex_search(setup, language,
                                std::regex("\"Paths\" \"langfile\" \"\\$INSTDIR\\\\([^\"]+)\"")));
  const std::string languageFile = folder + std::string(language[1]);
  for (const std::string& topic : HelpTopicsUsedInCode())
    EXPECT_NE(ExpandLineBreaks(kNoHelpContent), ReadHelpTopic(installed, languageFile, folder, topic))
        << topic << " with " << languageFile;
}

TEST(ShippedSkinTest, TidewaterGivesEveryColourOfTheSet) {
  IniFile file;
  file.Parse(ReadDataFile("skins/Tidewater/Tidewater.ini"));
  for (size_t i = 0; i < kSkinColorCount; ++i)
    EXPECT_TRUE(file.ValueExists("Colorset", SkinColorKey(SkinColor(i)))) << SkinColorKey(SkinColor(i));
  const ColorSet colors = ReadColorSet(file, TextProgram::Scanner);
  EXPECT_EQ(0xE6EEDCu, colors[SkinColor::Windowback]);
  EXPECT_NE(ColorSet(TextProgram::Scanner)[SkinColor::Listheader], colors[SkinColor::Listheader]);
  // Every picture a skin may replace is there, as a 24-bit Windows bitmap.
  for (const char* name : {"main.bmp", "bck1.bmp", "bck2.bmp", "defbtn1.bmp", "defbtn2.bmp",
                           "defbtn3.bmp", "bt11.bmp", "bt53.bmp", "bt61.bmp", "bt62.bmp",
                           "sprite1.bmp", "arrow1.bmp", "arrow2.bmp", "glyph1.bmp", "glyph6.bmp",
                           "checkbox1.bmp", "checkbox4.bmp", "slider.bmp", "ksgrad1.bmp",
                           "ksgrad2.bmp"}) {
    const std::string bmp = ReadDataFile(std::string("skins/Tidewater/") + name);
    ASSERT_GT(bmp.size(), 54u) << name;
    EXPECT_EQ("BM", bmp.substr(0, 2)) << name;
    EXPECT_EQ(24, bmp[28]) << name;
  }
}

}  // namespace
}  // namespace orv
