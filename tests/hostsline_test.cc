/*
 * Checks ParseHostsLine on single hosts-file lines: which lines count as entries, and the address
 * and lower-cased host it splits out of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "scan/diskscan.h"

namespace orv {
namespace {

TEST(HostsLineTest, Parsing) {
  struct Case {
    const char* line;
    bool entry;
    const char* address;
    const char* host;
  } cases[] = {
      {"127.0.0.1 ads.example.test", true, "127.0.0.1", "ads.example.test"},
      {"   10.0.0.1   Ads.Example.TEST  # note", true, "10.0.0.1", "ads.example.test"},
      {"127.0.0.1\tads.example.test", true, "127.0.0.1\tads.example.test", ""},
      {"1.1.1 ab", false, "", ""},  // exactly eight characters
      {"# 127.0.0.1 ads.example.test", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string address, host;
    // A tab does not split the line: the whole text becomes the address with an empty host, yet
    // the line still counts as an entry.
    EXPECT_EQ(ParseHostsLine(c.line, address, host), c.entry) << c.line;
    if (!c.entry) continue;
    EXPECT_EQ(address, c.address) << c.line;
    EXPECT_EQ(host, c.host) << c.line;
  }
}

}  // namespace
}  // namespace orv
