// The language files and the skin shipped in data/.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ui/model/language.h"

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

}  // namespace
}  // namespace orv
