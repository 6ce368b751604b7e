/*
 * Checks MatchesMask against whole names: '*' stands for any run of characters, including none,
 * '?' stands for exactly one character, and letter case does not count.
 */
#include "base/wildcard.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// "aaab" against "*aab" needs the star to take only the first 'a', so a match that lets the star
// run too far has to step back.
TEST(WildcardTest, Masks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"user@nimble[1].txt", "*@nimble*.txt", true}, {"USER@NIMBLE.TXT", "*@nimble*.txt", true},
      {"user@other.txt", "*@nimble*.txt", false},    {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false},                    {"abc", "a*b*c*", true},
      {"", "*", true},                               {"", "?", false},
      {"aaab", "*aab", true},                        {"log.txt", "log.txt", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Wildcards, MatchLikeFileMasks) {
  struct Row {
    const char* name;
    const char* mask;
    bool match;
  };
  // An empty mask refuses "x", while "*" accepts the empty name.
  const Row rows[] = {
      {"abc.exe", "*.exe", true},   {"ABC.EXE", "a?c.*", true},  {"abc", "abc*", true},
      {"abc.exe", "*.dll", false},  {"ab", "a?c", false},        {"aXbXc", "a*b*c", true},
      {"abcbd", "a*bd", true},      {"", "*", true},             {"x", "", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.match, MatchesMask(row.name, row.mask)) << row.name << " " << row.mask;
}

}  // namespace
}  // namespace orv
