/*
 * Checks TextTable's built-in texts: every id in each section's range has a non-empty text and the
 * id after the range has none, a few texts are matched exactly, and <BR> markers in either case
 * become CRLF.
 */
#include "core/texttable.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TextTableTest, EverySectionHoldsItsDefaults) {
  struct Case {
    TextSection section;
    int first, last;
  };
  const Case cases[] = {
      {TextSection::Core, 1000, 1325},        {TextSection::General, 1000, 1007},
      {TextSection::InternalEvents, 100, 115}, {TextSection::TweakOptions, 100, 139},
      {TextSection::Additional, 100, 110},     {TextSection::ProcessWatch, 100, 130},
      {TextSection::Kestrin, 1000, 1074},      {TextSection::Cookies, 1000, 1002},
  };
  const TextTable texts;
  for (const Case& c : cases) {
    for (int id = c.first; id <= c.last; ++id)
      EXPECT_FALSE(texts.Get(c.section, id).empty()) << TextSectionName(c.section) << " " << id;
    // One past the last id gives an empty text, so each range is exact at its upper end.
    EXPECT_TRUE(texts.Get(c.section, c.last + 1).empty()) << TextSectionName(c.section);
  }
  EXPECT_EQ("Please choose a scanning mode, then click \"next\" to continue",
            texts.Get(TextSection::Core, 1029));
  EXPECT_EQ("Select drives\\folders to scan", texts.Get(TextSection::Core, 1033));
  EXPECT_EQ("Monitoring active", texts.Get(TextSection::Kestrin, 1043));
}

TEST(TextTableTest, LineBreakMarkersBecomeCrLf) {
  EXPECT_EQ("New reference-file available!\r\nBuild:", TextTable().Get(TextSection::Core, 1241));
  EXPECT_EQ("one\r\ntwo\r\n", ExpandLineBreaks("one<BR>two<br>"));
  // An incomplete marker is left as it is.
  EXPECT_EQ("<b", ExpandLineBreaks("<b"));
}

}  // namespace
}  // namespace orv
