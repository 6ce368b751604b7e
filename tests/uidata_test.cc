// The language files and the skin shipped in data/.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "extend/webupdateview.h"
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
// topic named where a help button is wired (the literals of "ShowHelp(...)").
std::set<std::string> HelpTopicsUsedInCode() {
  std::set<std::string> topics;
  for (int page = 0; page < kMainPageCount; ++page) topics.insert(PageHelpTopic(MainPage(page)));
  for (int page = 0; page < kPrefPageCount; ++page) topics.insert(PageInfo(PrefPage(page)).helpTopic);
  WebUpdateView update;
  topics.insert(update.HelpTopic());
  update.ToggleConfiguration();
  topics.insert(update.HelpTopic());
  const std::regex call("ShowHelp(Topic)?\\(([^()]*)\\)"), literal("\"([A-Za-z]+)\"");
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
