/*
 * Converts between an ObjectListImage and its tab-separated text form. FormatObjectListSource
 * writes family lines, then each record line followed by an optional after line, then an optional
 * end line. ParseObjectListSource reads the text line by line: SplitTabs cuts each line, Unescape
 * undoes the escapes in every field but the keyword, and CheckObjectListImage has the last word.
 * The parser enforces the order the formatter writes: families before records, after lines only
 * following a record, and nothing after the end line.
 */
#include "tools/objlistsource.h"

#include <vector>

#include "base/text.h"

namespace orv {

namespace {

// Returns one part more than there are tabs, keeping empty fields: "a\t\tb" gives "a", "", "b".
// The parts point into `line`.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  for (;;) {
    const size_t tab = line.find('\t', pos);
    if (tab == std::string_view::npos) {
      parts.push_back(line.substr(pos));
      return parts;
    }
    parts.push_back(line.substr(pos, tab - pos));
    pos = tab + 1;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes the listing escapes. False on a backslash that starts no escape.
bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'x': {
        // \x needs two characters after the x, so "\x4" at the end of the text fails.
        if (i + 2 >= s.size()) return false;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        // For example, "\x7F" gives 7*16+15 = 127.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

std::string FormatObjectListSource(const ObjectListImage& image) {
  std::string out;
  // Families come first because the parser refuses a family line once a record has been read.
  for (const std::string& name : image.families) out += "family\t" + EscapeForListing(name) + "\n";
  for (const ObjectListImage::Record& record : image.records) {
    out += "record";
    for (const std::string& field : record.field) out += "\t" + EscapeForListing(field);
    out += "\n";
    // Omitted when the byte is reflayout::kCommentEnd.
    if (record.after != reflayout::kCommentEnd)
      out += "after\t" + EscapeForListing(std::string(1, record.after)) + "\n";
  }
  // Omitted when the tail is the single byte 0xFF.
  if (image.tail != std::string(1, '\xFF')) out += "end\t" + EscapeForListing(image.tail) + "\n";
  return out;
}

bool ParseObjectListSource(std::string_view text, ObjectListImage& image, std::string& error) {
  // On failure the image keeps what was read before the bad line.
  image = ObjectListImage();
  bool sawEnd = false;
  size_t pos = 0;
  // lineNo counts empty lines too, so error numbers match the text. A last line without a newline
  // ends the loop through pos = size + 1.
  for (int lineNo = 1; pos < text.size(); ++lineNo) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // CR LF line ends are read like LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;

    const std::string where = "line " + std::to_string(lineNo) + ": ";
    const std::vector<std::string_view> parts = SplitTabs(line);
    std::vector<std::string> values(parts.size());
    // The keyword (part 0) is not unescaped, so values[0] stays empty. A bad escape is reported
    // before the keyword is looked at, even on an unknown keyword or after the end line.
    for (size_t i = 1; i < parts.size(); ++i) {
      if (!Unescape(parts[i], values[i])) {
        error = where + "bad escape in field " + std::to_string(i);
        return false;
      }
    }
    const std::string_view keyword = parts[0];
    if (sawEnd) {
      error = where + "nothing may follow the end line";
      return false;
    }
    if (keyword == "family") {
      if (parts.size() != 2) {
        error = where + "a family line holds one name";
        return false;
      }
      if (!image.records.empty()) {
        error = where + "family names must come before the records";
        return false;
      }
      image.families.push_back(values[1]);
    } else if (keyword == "record") {
      if (parts.size() != 1 + reflayout::kFieldCount) {
        error = where + "a record line holds 12 fields, not " + std::to_string(parts.size() - 1);
        return false;
      }
      ObjectListImage::Record record;
      for (int f = 0; f < reflayout::kFieldCount; ++f) record.field[f] = values[f + 1];
      image.records.push_back(std::move(record));
    } else if (keyword == "after") {
      // Exactly one byte after unescaping, such as "\x01". A second after line for the same record
      // overwrites the first.
      if (parts.size() != 2 || values[1].size() != 1 || image.records.empty()) {
        error = where + "an after line follows a record and holds one byte";
        return false;
      }
      image.records.back().after = values[1][0];
    } else if (keyword == "end") {
      if (parts.size() != 2) {
        error = where + "an end line holds one text";
        return false;
      }
      image.tail = values[1];
      sawEnd = true;
    } else {
      error = where + "unknown keyword '" + EscapeForListing(keyword) + "'";
      return false;
    }
  }
  // The lines may be well-formed and the image still be refused here.
  return CheckObjectListImage(image, error);
}

}  // namespace orv
