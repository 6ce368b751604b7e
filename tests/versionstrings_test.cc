#include <gtest/gtest.h>

#include <string>

#include "helper/filedetails.h"

namespace orv {
namespace {

TEST(VersionStrings, TranslationKey) {
  struct Row {
    std::string table;
    const char* key;
  };
  const Row rows[] = {
      {std::string("\x09\x04\xB0\x04", 4), "040904B0"},
      {std::string("\x07\x04\xE4\x04", 4), "040704E4"},
      // Several entries: the last one.
      {std::string("\x09\x04\xB0\x04\x07\x04\xE4\x04", 8), "040704E4"},
      {std::string(32, '\x11'), "11111111"},
      {std::string(33, '\x11'), ""},
      {std::string("\x09\x04", 2), "0409"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.key, TranslationKey(row.table)) << row.table.size();
}

TEST(VersionStrings, Cleaning) {
  struct Row {
    std::string text;
    const char* clean;
  };
  const Row rows[] = {
      {"1.2.3.4", "1.2.3.4"},
      {"Sample\ttext", "Sample "},  // cut at the tab, which becomes a space
      {"Line one\r\nLine two", "Line one "},
      {"Maker \xA9 2004", "Maker  "},  // above 126
      {"a\x13z", "a "},
      {"a\x14z", "a\x14z"},  // 20 and above stay
      {"~~", "~~"},
      {"X", ""},   // one character is left out
      {"\t", ""},
      {"\tX", ""},  // cut to the space alone, then left out
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.clean, CleanVersionText(row.text)) << row.text;
}

}  // namespace
}  // namespace orv
