// The lines of the list exports: the HTML report, the text report and the
// registry bookmark file. Dialogs, writing and printing are the window's; these
// functions only build what is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// What a list shows: its column captions and, per row, the texts of every
// column, in the order shown. A column that shows only a picture has an empty
// text.
struct ReportTable {
  std::vector<std::string> captions;
  std::vector<std::vector<std::string>> rows;
};

// A report title: the list's title text ("Orvane 6 Scanning Result," ...), a
// blank, and the export time (the user's short date and long time).
std::string ReportTitle(std::string_view titleText, std::string_view when);

// `text` with "&", "<", ">", the double quote and the apostrophe replaced by
// their character references, so that it shows as text in a browser.
std::string HtmlEscape(std::string_view text);

// How a list's reports are laid out.
struct ReportForm {
  // The first column heads check marks: its caption is left blank.
  bool blankFirstCaption = true;
  // The title line is the file's first line and the character set line
  // follows it (a browser reads that line anywhere in the first 1024 bytes);
  // otherwise the character set line comes first.
  bool titleFirst = false;
};

// The HTML report: the character set line and the title line, then the list
// as a table with a header row. The table itself is not changed. Every
// caption and cell text is escaped. No lines for a list without rows.
std::vector<std::string> HtmlReportLines(const ReportTable& table, std::string_view title,
                                         const ReportForm& form = ReportForm());

// The text report: the title, 48 hyphens, the captions and then each row, the
// columns separated by a blank. No lines for a list without rows.
std::vector<std::string> TextReportLines(const ReportTable& table, std::string_view title,
                                         const ReportForm& form = ReportForm());

// The bytes of a report file: each line followed by CR LF.
std::string ReportFileBytes(const std::vector<std::string>& lines);

// One row of a list as the bookmark file needs it.
struct BookmarkRow {
  int32_t objType = 0;
  int32_t rootKey = 0;
  std::string_view keyPath;  // the object's Location
  std::string_view family;   // the family text the list shows
};

// The field separator of bookmark lines.
inline constexpr char kBookmarkSeparator = '\x12';

struct BookmarkLines {
  std::vector<std::string> lines;
  // Registry rows left out because a field held the separator, a CR or a LF:
  // such a line would split into forged bookmarks when read back.
  int leftOut = 0;
};

// A line per registry row (RegKey, RegValue, RegData), in list order: the root
// name, "\" and the key path; the export time; the family text, separated by
// kBookmarkSeparator. Rows of other types give no line. No lines means the
// window warns that no registry keys were chosen.
BookmarkLines RegistryBookmarkLines(const std::vector<BookmarkRow>& rows, std::string_view when);

}  // namespace orv
