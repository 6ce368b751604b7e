/*
 * Turns a ReportTable into the lines of an HTML or plain-text report, joins report lines into CR
 * LF file bytes, and builds registry bookmark lines. Both report builders give no lines at all for
 * a table without rows, and both take their header captions from ShownCaptions, so the form can
 * blank the first one. ReportFileBytes works on the output of either. RegistryBookmarkLines keeps
 * only registry rows and counts in leftOut those it cannot write as a single line.
 */
#include "report/reportexport.h"

#include <utility>

#include "base/text.h"
#include "core/tbot.h"

namespace orv {
namespace {

std::string CaptionShown(const ReportTable& table, size_t column, const ReportForm& form) {
  // Only the first column's caption can be blanked, and only when the form asks; `column` must lie
  // within table.captions.
  return column == 0 && form.blankFirstCaption ? std::string() : table.captions[column];
}

std::string HtmlRow(const char* cell, const std::vector<std::string>& texts) {
  const std::string open = std::string("<") + cell + ">";
  const std::string close = std::string("</") + cell + ">";
  std::string line = "<tr>";
  // Each cell's text is escaped, so a name holding '<' or '&' shows as text rather than as markup.
  for (const std::string& text : texts) line += open + HtmlEscape(text) + close;
  line += "</tr>";
  return line;
}

// One line of the text report: a name holding CR or LF cannot begin a line.
std::string JoinedByBlank(const std::vector<std::string>& texts) {
  std::string line;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) line += ' ';
    line += EscapeControls(texts[i]);
  }
  return line;
}

std::vector<std::string> ShownCaptions(const ReportTable& table, const ReportForm& form) {
  std::vector<std::string> captions;
  for (size_t i = 0; i < table.captions.size(); ++i) captions.push_back(CaptionShown(table, i, form));
  return captions;
}

// A field holding CR, LF or the 0x12 character would not stay on one bookmark line, so such a row
// is left out.
bool FitsBookmark(std::string_view field) {
  return field.find_first_of(std::string_view("\x12\r\n", 3)) == std::string_view::npos;
}

}  // namespace

std::string ReportTitle(std::string_view titleText, std::string_view when) {
  std::string title(titleText);
  title += ' ';
  title += when;
  return title;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::vector<std::string> HtmlReportLines(const ReportTable& table, std::string_view title, const ReportForm& form) {
  std::vector<std::string> lines;
  // An empty table yields no lines, not even the title, so the caller can tell that there is
  // nothing to write.
  if (table.rows.empty()) return lines;
  lines.reserve(table.rows.size() + 6);
  // The texts are in the system's code page; without this a browser guesses.
  lines.push_back("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">");
  lines.push_back("<BODY bgColor=#D4EAFC><h3><font face=\"Arial\"color=#0 size=3><b> " + HtmlEscape(title) +
                  "</b></font></h3>");
  // With titleFirst the title line comes before the charset meta line.
  if (form.titleFirst) std::swap(lines[0], lines[1]);
  lines.push_back("<table border=1 cellspacing=0 cellpadding=2>");
  lines.push_back(HtmlRow("th", ShownCaptions(table, form)));
  for (const auto& row : table.rows) lines.push_back(HtmlRow("td", row));
  lines.push_back("</table>");
  lines.push_back("</BODY>");
  return lines;
}

std::vector<std::string> TextReportLines(const ReportTable& table, std::string_view title, const ReportForm& form) {
  std::vector<std::string> lines;
  if (table.rows.empty()) return lines;
  lines.reserve(table.rows.size() + 3);
  lines.emplace_back(title);
  lines.emplace_back(48, '-');
  lines.push_back(JoinedByBlank(ShownCaptions(table, form)));
  for (const auto& row : table.rows) lines.push_back(JoinedByBlank(row));
  return lines;
}

std::string ReportFileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  // Every line, the last one included, ends in CR LF; an empty list gives an empty string.
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

BookmarkLines RegistryBookmarkLines(const std::vector<BookmarkRow>& rows, std::string_view when) {
  BookmarkLines out;
  for (const BookmarkRow& row : rows) {
    // Rows of other object types are skipped without being counted in leftOut.
    if (row.objType != kRegKey && row.objType != kRegValue && row.objType != kRegData) continue;
    std::string key = RootName(row.rootKey);
    key += '\\';
    key += row.keyPath;
    // `when` is checked for every row, so an unfit `when` leaves out every registry row: three
    // registry rows give leftOut 3 and no lines.
    if (!FitsBookmark(key) || !FitsBookmark(when) || !FitsBookmark(row.family)) {
      ++out.leftOut;
      continue;
    }
    std::string line = std::move(key);
    line += kBookmarkSeparator;
    line += when;
    line += kBookmarkSeparator;
    line += row.family;
    out.lines.push_back(std::move(line));
  }
  return out;
}

}  // namespace orv
