/*
 * Checks Cp1252ToUtf8, which turns code page 1252 bytes into UTF-8 text. DecodeOne turns
 * single-byte outputs back into code points, so the expectations read as byte-to-character pairs.
 * A separate test compares whole converted strings.
 */
#include "tools/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orv {
namespace {

// Decodes one UTF-8 sequence of one to three bytes; -1 when it is not one.
int32_t DecodeOne(const std::string& s) {
  // Bytes are read as unsigned char so the masks and the comparisons with 0x80 and above see 0 to
  // 255, not negative values from a signed char.
  const auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  // The lead byte must be at least 0xC2, since C0 and C1 could only encode values below 0x80. For
  // example, C3 A9 gives 3 << 6 | 0x29 = 0xE9.
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80 && b(0) >= 0xC2)
    return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    const int32_t code = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return code >= 0x800 ? code : -1;
  }
  return -1;
}

TEST(CodePageTest, EveryByteBecomesItsCharacter) {
  struct Case {
    unsigned char byte;
    int32_t code;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x82, 0x201A},
      {0x8A, 0x0160}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122},
      {0x9C, 0x0153}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xAF, 0x00AF}, {0xE9, 0x00E9},
      {0xFE, 0x00FE}, {0xFF, 0x00FF},
      // Undefined in the code page: the replacement character, never a C1 control.
      {0x81, 0xFFFD}, {0x8D, 0xFFFD}, {0x8F, 0xFFFD}, {0x90, 0xFFFD}, {0x9D, 0xFFFD},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.code, DecodeOne(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte)))))
        << std::hex << int(c.byte);
  // Every byte from 0x80 up must decode to a well-formed character at or above 0xA0. This rules
  // out both -1 and the C1 control range.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const int32_t code = DecodeOne(Cp1252ToUtf8(std::string(1, static_cast<char>(byte))));
    EXPECT_TRUE(code >= 0xA0) << std::hex << byte << " gives " << code;
  }
}

TEST(CodePageTest, TextsKeepTheirOrder) {
  EXPECT_EQ("Caf\xC3\xA9 \xE2\x82\xAC" "5\r\n", Cp1252ToUtf8("Caf\xE9 \x80" "5\r\n"));
  std::string separator;
  for (int i = 0; i < 38; ++i) separator += "\xC2\xAF";
  EXPECT_EQ(separator, Cp1252ToUtf8(std::string(38, '\xAF')));
  EXPECT_EQ("", Cp1252ToUtf8(""));
}

}  // namespace
}  // namespace orv
