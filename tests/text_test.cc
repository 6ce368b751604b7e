/*
 * Checks the text helpers: strict integer parsing, case-insensitive comparison that folds only
 * ASCII letters, two ways of escaping bytes, splitting and joining of CRLF lines, splitting a path
 * into folder and name, and reducing a command line to a lower-case program path.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace orv {
namespace {

TEST(TextTest, IntegerConversion) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Leading blanks and a sign are accepted; a trailing blank, a hex prefix, trailing letters, an
  // empty text, a lone sign and 2147483648 all fail.
  const Case cases[] = {
      {"0", true, 0},         {"42", true, 42},          {"-7", true, -7},
      {"+7", true, 7},        {"  12", true, 12},        {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},                  {"2147483648", false, 0},
      {"", false, 0},         {"-", false, 0},           {"1 ", false, 0},
      {"0x10", false, 0},     {"12a", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = -99;
    EXPECT_EQ(c.ok, TryStrToInt(c.text, v)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, v) << c.text;
      EXPECT_EQ(c.value, StrToInt(c.text));
    } else {
      // A failed parse leaves the output untouched, and StrToInt throws ConversionError for the
      // same texts.
      EXPECT_EQ(-99, v) << c.text;
      EXPECT_THROW(StrToInt(c.text), ConversionError) << c.text;
    }
  }
}

TEST(TextTest, CaseFoldingAndEscaping) {
  EXPECT_TRUE(SameText("Software\\ABC", "software\\abc"));
  EXPECT_FALSE(SameText("\xC4", "\xE4"));
  EXPECT_TRUE(EndsWithText("TOOL.EXE", ".exe"));
  EXPECT_FALSE(EndsWithText("exe", ".exe"));
  // The listing escape doubles backslashes, writes tab, newline and CR as letters, writes 0x01,
  // 0xFE and 0xFF as \x hex pairs, and passes 0x80 through.
  EXPECT_EQ("a\\\\b\\tc\\nd\\re\\x01\\xFE\\xFF\x80", EscapeForListing("a\\b\tc\nd\re\x01\xFE\xFF\x80"));
  // Logs and reports: control bytes only, paths keep their backslashes.
  EXPECT_EQ("C:\\a<0D><0A>b<09><00><7F>\xE9~", EscapeControls(std::string("C:\\a\r\nb\t\0\x7F\xE9~", 12)));
}

TEST(TextTest, LineSplittingAndJoining) {
  // CRLF, a lone LF and a lone CR each end a line; a final line break adds no empty line.
  EXPECT_EQ((std::vector<std::string>{"a", "", "b", "c"}), SplitLines("a\r\n\nb\rc"));
  EXPECT_EQ((std::vector<std::string>{"a"}), SplitLines("a\r\n"));
  EXPECT_TRUE(SplitLines("").empty());
  EXPECT_EQ("a\r\n\r\n", JoinLinesCrLf({"a", ""}));
}

TEST(TextTest, FolderAndNameOfAPath) {
  EXPECT_EQ("C:\\Program Files\\Spy\\", FolderOfPath("C:\\Program Files\\Spy\\spy.exe"));
  EXPECT_EQ("spy.exe", NameOfPath("C:\\Program Files\\Spy\\spy.exe"));
  // A drive-relative path splits after the colon, giving a folder with no backslash.
  EXPECT_EQ("C:", FolderOfPath("C:spy.exe"));
  EXPECT_EQ("spy.exe", NameOfPath("C:spy.exe"));
  EXPECT_EQ("", FolderOfPath("spy.exe"));
  EXPECT_EQ("spy.exe", NameOfPath("spy.exe"));
  // A path ending in a backslash has an empty name.
  EXPECT_EQ("", NameOfPath("C:\\Folder\\"));
}

TEST(TextTest, CommandPathOfACommandText) {
  struct Row {
    const char* command;
    const char* path;
  };
  const Row rows[] = {
      {"\"C:\\Program Files\\X\\x.exe\" -a", "c:\\program files\\x\\x.exe"},
      {"C:\\WINDOWS\\System32\\RUNDLL32.EXE shell32.dll,Control_RunDLL", "c:\\windows\\system32\\rundll32.exe"},
      {"regsvr32 /s C:\\A\\b.DLL /u", "regsvr32 /s c:\\a\\b.dll"},
      // ".reg" is cut first, then ".exe": the earlier ".exe" wins.
      {"C:\\x.exe C:\\y.reg", "c:\\x.exe"},
      {"regedit.exe /s \"C:\\My Files\\fix.reg\"", "regedit.exe"},
      {"  \"\"  notepad \"", "notepad"},
      {"C:\\tool.com /x", "c:\\tool.com /x"},
      {".exe", ".exe"},
      {"X", "X"},   // under two characters: unchanged, not even lower case
      {"\"", "\""},
      {"", ""},
  };
  // Per the rows, quotes are dropped, ".exe" ends the path before any ".reg", ".dll" and ".com" do
  // not end it, and texts under two characters come back unchanged.
  for (const Row& row : rows) EXPECT_EQ(row.path, CleanCommandPath(row.command)) << row.command;
}

}  // namespace
}  // namespace orv
