#include "scan/fingerprint.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

std::string Bytes(size_t n, unsigned seed = 7) {
  std::string b(n, '\0');
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return b;
}

// The sums written out the slow way, straight from the definition.
std::string ShortByHand(const std::string& b) {
  unsigned sum = 0;
  for (size_t i = 0; i < b.size() && i < 1536; i += 32) sum += static_cast<unsigned char>(b[i]) + i;
  return std::to_string(sum) + std::to_string(b.size());
}

TEST(FingerprintTest, ShortFingerprint) {
  EXPECT_EQ("", ShortFingerprintOf(Bytes(512), 512));
  const std::string b513 = Bytes(513);
  // 513 bytes: offsets 0, 32, ..., 512 all count.
  unsigned sum = 0;
  for (size_t i = 0; i <= 512; i += 32) sum += static_cast<unsigned char>(b513[i]) + i;
  EXPECT_EQ(std::to_string(sum) + "513", ShortFingerprintOf(b513, 513));
  const std::string b2000 = Bytes(2000);
  EXPECT_EQ(ShortByHand(b2000), ShortFingerprintOf(b2000.substr(0, 1600), 2000));
  // Only the first 1536 bytes matter.
  std::string changed = b2000;
  changed[1536] = 'x';
  EXPECT_EQ(ShortFingerprintOf(b2000, 2000), ShortFingerprintOf(changed, 2000));
}

TEST(FingerprintTest, LongFingerprint) {
  const std::string small = Bytes(100);
  EXPECT_EQ("", LongFingerprintOf(small, false));  // a file read directly
  EXPECT_NE("", LongFingerprintOf(small, true));   // the same file in use, through a copy
  EXPECT_EQ("", LongFingerprintOf(Bytes(64), true));

  // 600 bytes: offsets 0..598 step 2 from the start, 300..598 from the middle.
  const std::string b = Bytes(600);
  int64_t sum = 0;
  for (size_t i = 0; i < 600; i += 2) sum += static_cast<unsigned char>(b[i]) + i;
  for (size_t j = 300; j < 600; j += 2) sum += static_cast<unsigned char>(b[j]) + j;
  const std::string expected = std::to_string(sum) + std::to_string(static_cast<unsigned char>(b[300])) +
                               std::to_string(static_cast<unsigned char>(b[596])) + "600";
  EXPECT_EQ(expected, LongFingerprintOf(b, false));

  // A file large enough for the sum of offsets to pass 2^31 shows a negative sum
  // (16382 middle offsets near 150000 add up to about 2.46e9.)
  EXPECT_EQ('-', LongFingerprintOf(std::string(300000, '\xFF'), false)[0]);
}

TEST(FingerprintTest, PatternSearchFindsMatchesAtBothEnds) {
  struct Case {
    std::string bytes, pattern;
    size_t found;
  };
  const Case cases[] = {
      {"abcdef<tag>", "<tag>", 11},      // ends at the very last byte
      {"<tag>abcdef", "<tag>", 5},       // only at the very start
      {"xyxyxy", "xy", 6},               // the last occurrence wins
      {"abc", "abcd", 0},                // pattern longer than the file
      {"a", "a", 0},                     // files under two bytes are not searched
      {"abc", "", 0},
      {std::string("ab\0cd", 5), std::string("b\0c", 3), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, FindPatternBackwards(c.bytes, c.pattern)) << c.pattern;

  int polls = 0;
  EXPECT_EQ(0u, FindPatternBackwards(std::string(200000, 'a'), "b", [&polls] { return ++polls == 2; }));
  EXPECT_EQ(2, polls);
}

}  // namespace
}  // namespace orv
