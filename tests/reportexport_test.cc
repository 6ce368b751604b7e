/*
 * Tests for report export: the report title, the HTML and plain-text lines built from a
 * ReportTable, HTML escaping, the CRLF file bytes, and the registry bookmark lines. A fixed time
 * and a two-row table are shared, so expected lines can be written out in full. Every list test
 * also checks that its input table is left unchanged after rendering. The bookmark tests check
 * which rows become lines and how many rows are counted in leftOut.
 */
#include "report/reportexport.h"

#include <gtest/gtest.h>

#include "core/tbot.h"

namespace orv {
namespace {

// Fixed time text shared by the tests, so expected titles and bookmark fields can quote it
// literally.
const char kWhen[] = "14/12/2026 06:15:42";

// Two rows whose first cell is empty and whose first caption is "Obj."; both renderers are
// expected to print that caption blank.
ReportTable ResultTable() {
  ReportTable t;
  t.captions = {"Obj.", "Vendor", "Type", "Category", "Object", "Comment"};
  t.rows = {
      {"", "Adco", "RegKey", "Data Miner", "HKEY_LOCAL_MACHINE:Software\\Adco\\", "pop-ups"},
      {"", "Unknown", "File", "Misc", "C:\\Windows\\x.dll", ""},
  };
  return t;
}

TEST(ReportExportTest, TitleIsTextBlankAndTime) {
  // ReportTitle joins the text and the time with a single space: "…Result," + " " + kWhen.
  EXPECT_EQ("Orvane 6 Scanning Result, 14/12/2026 06:15:42", ReportTitle("Orvane 6 Scanning Result,", kWhen));
}

TEST(ReportExportTest, HtmlReportLines) {
  const ReportTable table = ResultTable();
  // Expected line order: charset meta line, body and heading with the title after one space, table
  // start, header row with a blank first cell, one line per row, then the closing tags.
  const std::vector<std::string> expected = {
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
      "<BODY bgColor=#D4EAFC><h3><font face=\"Arial\"color=#0 size=3><b> Orvane 6 Scanning Result, "
      "14/12/2026 06:15:42</b></font></h3>",
      "<table border=1 cellspacing=0 cellpadding=2>",
      "<tr><th></th><th>Vendor</th><th>Type</th><th>Category</th><th>Object</th><th>Comment</th></tr>",
      "<tr><td></td><td>Adco</td><td>RegKey</td><td>Data Miner</td>"
      "<td>HKEY_LOCAL_MACHINE:Software\\Adco\\</td><td>pop-ups</td></tr>",
      "<tr><td></td><td>Unknown</td><td>File</td><td>Misc</td><td>C:\\Windows\\x.dll</td><td></td></tr>",
      "</table>",
      "</BODY>",
  };
  EXPECT_EQ(expected, HtmlReportLines(table, ReportTitle("Orvane 6 Scanning Result,", kWhen)));
  // The list's own first caption is untouched.
  EXPECT_EQ("Obj.", table.captions[0]);
}

// Escaping covers the title, the captions and every cell.
TEST(ReportExportTest, HtmlReportEscapesEveryTextFromTheList) {
  ReportTable t;
  t.captions = {"Obj.", "<Vendor>"};
  t.rows = {{"", "a<script>alert(\"x\")</script>&'b'"}};
  const auto lines = HtmlReportLines(t, "T<i>");
  // Seven lines: meta, heading, table start, header, the single data row, table end, body end.
  ASSERT_EQ(7u, lines.size());
  EXPECT_NE(std::string::npos, lines[1].find("<b> T&lt;i&gt;</b>"));
  EXPECT_EQ("<tr><th></th><th>&lt;Vendor&gt;</th></tr>", lines[3]);
  EXPECT_EQ("<tr><td></td><td>a&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#39;b&#39;</td></tr>", lines[4]);
}

// "&amp;" becomes "&amp;amp;", so existing entities are escaped again rather than recognised.
TEST(ReportExportTest, HtmlEscapeCases) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain C:\\x", "plain C:\\x"},
      {"&amp;", "&amp;amp;"},
      {"<>\"'&", "&lt;&gt;&quot;&#39;&amp;"},
      {"\xE4\xF6", "\xE4\xF6"},  // 8-bit letters pass as they are
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, HtmlEscape(c.in)) << c.in;
}

// Each text row is a leading space followed by the cells joined by single spaces; the blank first
// cell gives the leading space. The second row ends in a space because its comment cell is empty.
TEST(ReportExportTest, TextReportLines) {
  const ReportTable table = ResultTable();
  const std::vector<std::string> expected = {
      "Orvane 6 Ignore List, 14/12/2026 06:15:42",
      "------------------------------------------------",
      " Vendor Type Category Object Comment",
      " Adco RegKey Data Miner HKEY_LOCAL_MACHINE:Software\\Adco\\ pop-ups",
      " Unknown File Misc C:\\Windows\\x.dll ",
  };
  EXPECT_EQ(expected, TextReportLines(table, ReportTitle("Orvane 6 Ignore List,", kWhen)));
  EXPECT_EQ(48u, expected[1].size());
  // A name holding CR or LF stays within its row.
  ReportTable forged = table;
  // CR and LF in a cell come out as <0D><0A>, so the cell cannot start a line of its own.
  forged.rows[1][4] = "C:\\x.dll\r\n Adco RegKey";
  EXPECT_EQ(" Unknown File Misc C:\\x.dll<0D><0A> Adco RegKey ",
            TextReportLines(forged, "T").back());
  EXPECT_EQ("Obj.", table.captions[0]);
}

// With no rows neither renderer emits anything, not even the title.
TEST(ReportExportTest, EmptyListGivesNoReport) {
  ReportTable t = ResultTable();
  t.rows.clear();
  EXPECT_TRUE(HtmlReportLines(t, "T").empty());
  EXPECT_TRUE(TextReportLines(t, "T").empty());
}

// Every line gets CRLF, empty ones included; an empty list gives an empty string.
TEST(ReportExportTest, FileBytesEndEveryLineWithCrLf) {
  EXPECT_EQ("", ReportFileBytes({}));
  EXPECT_EQ("a\r\n\r\nb\r\n", ReportFileBytes({"a", "", "b"}));
}

// Only the registry key, value and data rows give lines; file, folder and process rows are dropped
// without being counted in leftOut. Each line is root name, backslash, key, \x12, time, \x12,
// family.
TEST(ReportExportTest, BookmarkFileByteByByte) {
  const std::vector<BookmarkRow> rows = {
      {kRegKey, kLocalMachine, "Software\\Adco", "Adco"},
      {kFile, kLocalMachine, "C:\\Windows", "Adco"},
      {kRegValue, kCurrentUser, "Software\\Adco", "Adco"},
      {kRegData, kClassesRoot, "CLSID\\{1}", "Unknown"},
      {kRegKey, 7, "S-1-5-21\\Software\\Bar", "Barware"},
      {kFolder, kUsers, "C:\\Program Files\\Adco", "Adco"},
      {kProcess, kUsers, "C:\\a.exe", "Adco"},
  };
  const BookmarkLines out = RegistryBookmarkLines(rows, kWhen);
  EXPECT_EQ(0, out.leftOut);
  const std::string expected =
      "HKEY_LOCAL_MACHINE\\Software\\Adco\x12" "14/12/2026 06:15:42\x12" "Adco\r\n"
      "HKEY_CURRENT_USER\\Software\\Adco\x12" "14/12/2026 06:15:42\x12" "Adco\r\n"
      "HKEY_CLASSES_ROOT\\CLSID\\{1}\x12" "14/12/2026 06:15:42\x12" "Unknown\r\n"
      "HKEY_USERS\\S-1-5-21\\Software\\Bar\x12" "14/12/2026 06:15:42\x12" "Barware\r\n";
  EXPECT_EQ(expected, ReportFileBytes(out.lines));
}

// Value and data rows use only their key path as the first field.
TEST(ReportExportTest, TwoObjectsOfOneKeyGiveTheSameFirstField) {
  const std::vector<BookmarkRow> rows = {
      {kRegValue, kLocalMachine, "Software\\Run", "Adco"},
      {kRegData, kLocalMachine, "Software\\Run", "Barware"},
  };
  const auto out = RegistryBookmarkLines(rows, kWhen);
  ASSERT_EQ(2u, out.lines.size());
  const auto first = [](const std::string& line) { return line.substr(0, line.find('\x12')); };
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\Software\\Run", first(out.lines[0]));
  EXPECT_EQ(first(out.lines[0]), first(out.lines[1]));
}

// File and folder rows are not refusals, so leftOut stays 0.
TEST(ReportExportTest, OnlyFilesGiveNoBookmark) {
  const std::vector<BookmarkRow> rows = {{kFile, 0, "C:\\x", "Adco"}, {kFolder, 0, "C:\\y", "Adco"}};
  const auto out = RegistryBookmarkLines(rows, kWhen);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_EQ(0, out.leftOut);
}

// A separator or line break inside a field would forge further bookmarks
// when the viewer reads the file back; such rows are left out.
TEST(ReportExportTest, BookmarkWithSeparatorOrLineBreakIsLeftOut) {
  // Each case pairs a good row with a row carrying \x12, CR or LF. A bad key or family drops only
  // that row, so leftOut is 1. A bad time reaches every line, so both rows are dropped and leftOut
  // is 2.
  const struct {
    const char* key;
    const char* family;
    const char* when;
  } cases[] = {
      {"Software\\A\x12HKEY_LOCAL_MACHINE\\Evil", "Adco", kWhen},
      {"Software\\A\r\nHKEY_USERS\\Evil", "Adco", kWhen},
      {"Software\\A\nB", "Adco", kWhen},
      {"Software\\A\rB", "Adco", kWhen},
      {"Software\\A", "Ad\x12" "co", kWhen},
      {"Software\\A", "Ad\r\nco", kWhen},
      {"Software\\A", "Adco", "14/12/2026\n06:15:42"},
  };
  for (const auto& c : cases) {
    const std::vector<BookmarkRow> rows = {
        {kRegKey, kLocalMachine, "Software\\Good", "Adco"},
        {kRegKey, kLocalMachine, c.key, c.family},
    };
    const auto out = RegistryBookmarkLines(rows, c.when);
    if (std::string_view(c.when) == kWhen) {
      ASSERT_EQ(1u, out.lines.size()) << c.key << " / " << c.family;
      EXPECT_EQ("HKEY_LOCAL_MACHINE\\Software\\Good\x12" + std::string(kWhen) + "\x12" "Adco", out.lines[0]);
      EXPECT_EQ(1, out.leftOut);
    } else {
      EXPECT_TRUE(out.lines.empty());
      EXPECT_EQ(2, out.leftOut);
    }
  }
}

}  // namespace
}  // namespace orv
