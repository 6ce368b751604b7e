/*
 * Tests IniFile as a parser and writer of INI text: which lines become sections and keys, and how
 * numbers and booleans are read with a fallback. It also checks the order and line ends that
 * Serialize writes, and that no written name or value can add a section or key when the text is
 * parsed again.
 */
#include "core/inifile.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(IniFileTest, ReadsLinesAsTheRulesSay) {
  const std::string bytes =
      "orphan=before any section\r\n"
      "[Main]\r\n"
      "  Name = Value with blanks  \r\n"
      "; comment=not a key\n"
      "no equals sign here\n"
      "=empty key\n"
      "path=C:\\a=b\r"            // lone CR ends a line too
      "Dup=first\n"
      "DUP=second\n"
      "[ other ]\n"
      "x=1\n"
      "[MAIN]\n"                  // continues the first section
      "late=yes\n"
      "[broken\n"
      "y=2";                      // no line end at the end of the file
  // Names match without regard to case and are trimmed. Lines before any section, lines starting
  // with ;, lines with no = and empty keys are dropped. A value runs from the first =, so it may
  // contain = itself. For a repeated key the first value wins, and a repeated header continues its
  // section.
  IniFile ini;
  ini.Parse(bytes);

  struct Case {
    const char* section;
    const char* key;
    const char* expected;  // null: missing
  } cases[] = {
      {"main", "name", "Value with blanks"},
      {"MAIN", "NAME", "Value with blanks"},
      {"Main", "path", "C:\\a=b"},
      {"Main", "dup", "first"},
      {"Main", "late", "yes"},
      {"Other", "x", "1"},
      {"Main", "y", "2"},  // "[broken" is no section line
      {"Other", "y", nullptr},
      {"Main", "orphan", nullptr},
      {"Main", "; comment", nullptr},
      {"Main", "no equals sign here", nullptr},
      {"Main", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(c.expected != nullptr, ini.ValueExists(c.section, c.key));
    EXPECT_EQ(c.expected ? c.expected : "fallback", ini.ReadString(c.section, c.key, "fallback"));
  }
  // Names keep their first spelling, trimmed: [ other ] is listed as other, and ReadSection gives
  // keys in first-seen order.
  EXPECT_EQ((std::vector<std::string>{"Main", "other"}), ini.Sections());
  EXPECT_EQ((std::vector<std::string>{"Name", "path", "Dup", "late", "y"}), ini.ReadSection("main"));
}

TEST(IniFileTest, NumbersThatDoNotConvertReadAsTheDefault) {
  struct Case {
    const char* stored;
    int32_t integer;  // with fallback 42
    bool boolean;     // with fallback true
  } cases[] = {
      {"12", 12, true},          {"-5", -5, true},          {"0", 0, false},
      {"2", 2, true},            {"abc", 42, true},         {"", 42, true},
      {"12abc", 42, true},       {"0x10", 42, true},        {"2147483647", 2147483647, true},
      {"2147483648", 42, true},  {"-2147483648", INT32_MIN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    IniFile ini;
    ini.Parse(std::string("[S]\nk=") + c.stored + "\n");
    // Only a whole decimal number within int32 converts; hex, trailing letters, empty text and
    // 2147483648 all fall back. ReadBool takes any converted nonzero number as true and 0 as
    // false.
    EXPECT_EQ(c.integer, ini.ReadInteger("S", "k", 42));
    EXPECT_EQ(c.boolean, ini.ReadBool("S", "k", true));
  }
  IniFile empty;
  EXPECT_EQ(7, empty.ReadInteger("S", "missing", 7));
  EXPECT_FALSE(empty.ReadBool("S", "missing", false));
}

TEST(IniFileTest, WritesInOrderOfFirstWritingWithCrLf) {
  IniFile ini;
  ini.WriteInteger("Custom", "SkipKb", 64);
  ini.WriteString("Paths", "Reffile", "C:\\x\\reflist.ref");
  ini.WriteBool("Custom", "Flag", true);
  ini.WriteInteger("CUSTOM", "SKIPKB", 4096);  // keeps place and first spelling
  ini.WriteBool("Paths", "Off", false);
  // Sections come out in order of first write, every line ends in CRLF, a blank line separates
  // sections, and booleans are written as 1 and 0.
  EXPECT_EQ(
      "[Custom]\r\nSkipKb=4096\r\nFlag=1\r\n"
      "\r\n"
      "[Paths]\r\nReffile=C:\\x\\reflist.ref\r\nOff=0\r\n",
      ini.Serialize());

  IniFile again;
  again.Parse(ini.Serialize());
  EXPECT_EQ(ini.Serialize(), again.Serialize());
}

TEST(IniFileTest, EraseAndDeleteKeepTheRestInOrder) {
  IniFile ini;
  ini.Parse("[A]\na=1\nb=2\nc=3\n[B]\nx=1\n[C]\ny=2\n");
  // DeleteKey takes the section first, so key B is removed from section a.
  ini.DeleteKey("a", "B");
  ini.EraseSection("b");
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_EQ((IniFile::Pairs{{"a", "1"}, {"c", "3"}}), ini.ReadSectionValues("A"));
  EXPECT_EQ("2", ini.ReadString("C", "y", ""));  // the index still finds later sections
  ini.WriteString("B", "z", "new");              // a section written again goes last
  EXPECT_EQ((std::vector<std::string>{"A", "C", "B"}), ini.Sections());
  EXPECT_TRUE(ini.ReadSection("missing").empty());
}

TEST(IniFileTest, AWriteNeverChangesTheShapeOfTheFile) {
  IniFile ini;
  EXPECT_TRUE(ini.WriteString("S", "key", "a\r\n[Injected]\r\nx=1"));
  EXPECT_TRUE(ini.WriteString(" s ", " other ", "v"));  // names are trimmed: same section
  // Keys that are empty, blank, contain = or start with [ or ; are refused, so reading back finds
  // one section with two keys.
  for (const char* refused : {"", "  ", "a=b", "[x", ";x"})
    EXPECT_FALSE(ini.WriteString("S", refused, "y]")) << refused;
  IniFile reread;
  reread.Parse(ini.Serialize());
  EXPECT_EQ((std::vector<std::string>{"S"}), reread.Sections());
  EXPECT_EQ((std::vector<std::string>{"key", "other"}), reread.ReadSection("S"));
  // Each CR and LF in a written value becomes a blank, so the value cannot start a new line.
  EXPECT_EQ("a  [Injected]  x=1", reread.ReadString("S", "key", ""));
}

}  // namespace
}  // namespace orv
