// Feeds arbitrary texts to the list exports: the HTML and text reports and
// the registry bookmark lines. The input is split at 0x1F into cells and at
// 0x1E into rows; the first row is the captions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report/reportexport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReportTable table;
  std::vector<std::string> row(1);
  for (char c : bytes) {
    if (c == '\x1E') {
      (table.captions.empty() ? table.captions : table.rows.emplace_back()) = row;
      row.assign(1, std::string());
    } else if (c == '\x1F') {
      row.emplace_back();
    } else {
      row.back() += c;
    }
  }
  table.rows.push_back(row);
  const std::string title = ReportTitle(bytes.substr(0, 16), "14.12.2026 12:00:00");
  (void)ReportFileBytes(HtmlReportLines(table, title));
  (void)ReportFileBytes(TextReportLines(table, title));
  for (const std::string& text : row)
    if (HtmlEscape(text).find_first_of("<>\"'") != std::string::npos) __builtin_trap();

  std::vector<BookmarkRow> rows;
  for (size_t i = 0; i < table.rows.size(); ++i) {
    const std::vector<std::string>& cells = table.rows[i];
    BookmarkRow bookmark;
    bookmark.objType = static_cast<int32_t>(i % 13);
    bookmark.rootKey = static_cast<int32_t>(cells.size() % 7);
    bookmark.keyPath = cells[0];
    bookmark.family = cells.back();
    rows.push_back(bookmark);
  }
  // A line never splits into more bookmarks or lines than its own.
  for (const std::string& line : RegistryBookmarkLines(rows, "14.12.2026 12:00:00").lines) {
    size_t separators = 0;
    for (char c : line) {
      if (c == '\r' || c == '\n') __builtin_trap();
      separators += c == kBookmarkSeparator;
    }
    if (separators != 2) __builtin_trap();
  }
  return 0;
}
