/*
 * Converts text between Windows-1252 and little-endian UTF-16 or UTF-8. Bytes 0x80 to 0x9F go
 * through the table; every other byte is its own code point. Characters the code page lacks become
 * '?', except in the exact conversion, which fails instead.
 */
#include "base/codepage.h"

#include <cstdint>

namespace orv {

namespace {

// Windows-1252 0x80 to 0x9F.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t CodePointOf(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c;
}

// The byte of `cp`; false when the code page lacks it.
bool ByteOf(uint32_t cp, char& out) {
  // Example: U+00E9 gives byte 0xE9 directly; code points outside both ranges are searched in the
  // table.
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
    out = static_cast<char>(cp);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) {
      out = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

char ByteOrQuestion(uint32_t cp) {
  char c = '?';
  return ByteOf(cp, c) ? c : '?';
}

// At most three bytes are written, which covers every value CodePointOf returns. Example: 0xE9
// gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point at `i` and its length in bytes; false for a byte that
// starts no valid sequence (the length is then 1).
bool NextCodePoint(const std::string& utf8, size_t i, uint32_t& cp, size_t& length) {
  const unsigned char c = static_cast<unsigned char>(utf8[i]);
  length = 1;
  if (c < 0x80) {
    cp = c;
    return true;
  }
  // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800, and returns false with
  // length 3, so the caller skips all three bytes. Lead bytes 0xC0, 0xC1, 0xF5 and above, and
  // stray continuation bytes, fail with length 1.
  uint32_t min = 0;
  if (c >= 0xF0 && c < 0xF5) length = 4, cp = c & 0x07, min = 0x10000;
  else if (c >= 0xE0 && c < 0xF0) length = 3, cp = c & 0x0F, min = 0x800;
  else if (c >= 0xC2 && c < 0xE0) length = 2, cp = c & 0x1F, min = 0x80;
  else return false;
  if (i + length > utf8.size()) {
    length = 1;
    return false;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return false;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  return cp >= min && cp < 0x110000 && !(cp >= 0xD800 && cp < 0xE000);
}

}  // namespace

std::string Cp1252FromUtf16(const std::string& utf16) {
  std::string out;
  out.reserve(utf16.size() / 2);
  // Each pair of bytes is one unit, low byte first; a trailing odd byte is dropped.
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    uint32_t unit = static_cast<unsigned char>(utf16[i]) | (static_cast<unsigned char>(utf16[i + 1]) << 8);
    // A valid surrogate pair takes four bytes and gives one '?'; a high surrogate without a valid
    // low one takes two bytes and also gives '?'.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < utf16.size()) {
      const uint32_t low = static_cast<unsigned char>(utf16[i + 2]) | (static_cast<unsigned char>(utf16[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) i += 2;  // one character the code page lacks
      unit = 0xFFFD;
    }
    out += ByteOrQuestion(unit);
  }
  return out;
}

std::string Utf16FromCp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    const uint32_t cp = CodePointOf(c);
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

std::string Cp1252FromUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    size_t length = 1;
    out += NextCodePoint(utf8, i, cp, length) ? ByteOrQuestion(cp) : '?';
    i += length;
  }
  return out;
}

std::string Utf8FromCp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(out, CodePointOf(c));
  return out;
}

// All or nothing: on failure `out` is left as it was.
bool ExactCp1252FromUtf8(const std::string& utf8, std::string& out) {
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    size_t length = 1;
    char c = 0;
    if (!NextCodePoint(utf8, i, cp, length) || !ByteOf(cp, c)) return false;
    text += c;
    i += length;
  }
  out.swap(text);
  return true;
}

}  // namespace orv
