/*
 * Case-free comparison, trimming, decimal parsing, line splitting, path splitting and two escapes
 * for logs and listings, all over bytes in the system code page. Each function stands alone and
 * keeps no state, and the case-folding ones go through AsciiLower or AsciiUpper, so only A to Z
 * change case.
 */
#include "base/text.h"

#include "base/errors.h"

namespace orv {

std::string EscapeControls(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    // A control byte becomes four characters; LF (0x0A) is written as "<0A>", so the output can be
    // up to four times the input.
    out += '<';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    out += '>';
  }
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return std::string(s.substr(b, e - b));
}

bool TryStrToInt(std::string_view s, int32_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // Only spaces are skipped in front; a blank after the digits, as in "12 ", fails the digit check
  // below.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
    // The bound is 2^31 rather than 2^31 - 1, so that "-2147483648" can still be read; checking
    // inside the loop keeps `value` from overflowing on long digit runs.
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  // Only a positive 2147483648 reaches this point out of range: "2147483648" fails here, while
  // "-2147483648" has already become -2147483648 and passes.
  if (value > 2147483647LL) return false;
  out = static_cast<int32_t>(value);
  return true;
}

int32_t StrToInt(std::string_view s) {
  int32_t v = 0;
  if (!TryStrToInt(s, v))
    throw ConversionError("'" + EscapeForListing(s) + "' is not a valid integer value");
  return v;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF counts as one ending, so "a\r\n\nb" gives "a", "" and "b", not an extra empty line
    // between "a" and the blank line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) (out += line) += "\r\n";
  return out;
}

std::string FolderOfPath(std::string_view path) {
  const size_t end = path.find_last_of("\\:");
  // "C:\\a\\b.txt" gives "C:\\a\\", "C:file" gives "C:" and "file" gives "".
  return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

std::string NameOfPath(std::string_view path) {
  const size_t end = path.find_last_of("\\:");
  return std::string(end == std::string_view::npos ? path : path.substr(end + 1));
}

std::string CleanCommandPath(std::string_view command) {
  if (command.size() < 2) return std::string(command);
  std::string text = LowerCase(command);
  for (char& c : text)
    if (c == '"') c = ' ';
  text = Trim(text);
  for (const char* extension : {".reg", ".exe", ".dll"}) {
    const size_t at = text.find(extension);
    // Each cut keeps the four characters of the extension. "\"C:\\App.EXE\" /run" becomes
    // "c:\\app.exe  /run" after lower-casing, blanking the quotes and trimming, and is then cut to
    // "c:\\app.exe".
    if (at != std::string::npos) text.resize(at + 4);
  }
  return text;
}

std::string EscapeForListing(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // Tab, LF and CR never reach this test because the cases above handle them. Bytes from
        // 0x80 to 0xFD pass through unchanged.
        if (c < 0x20 || c == 0xFE || c == 0xFF) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace orv
