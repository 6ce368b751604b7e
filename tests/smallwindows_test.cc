// The hint window, the message window and the detail window's rows.
#include <gtest/gtest.h>

#include "tests/support/fakes.h"
#include "ui/model/hintwindow.h"
#include "ui/model/smallwindows.h"

namespace orv {
namespace {

// Only the text after the last dot of the file name is replaced: "lang.d\German" has no dot in its
// name, so ".det" is appended, and "a.b.ini" keeps "a.b".
TEST(HintWindowTest, HelpFileIsTheLanguageFileWithAnotherExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Orv\\lang\\German.ini", "C:\\Orv\\lang\\German.det"},
      {"C:\\Orv\\Lang\\(English Default).ini", "C:\\Orv\\Lang\\(English Default).det"},
      {"C:\\Orv\\lang.d\\German", "C:\\Orv\\lang.d\\German.det"},
      {"C:\\Orv\\lang\\a.b.ini", "C:\\Orv\\lang\\a.b.det"},
  };
  for (const auto& [language, help] : cases) EXPECT_EQ(help, HelpFilePath(language));
}

// Topic names match sections with case ignored ("status" finds [Status]), and both "<BR>" and
// "<br>" become CRLF in the returned text.
TEST(HintWindowTest, TopicsComeFromTheHelpFileOrDefaultDet) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\Orv\\lang\\German.det", "[Status]\r\ncontent=Zeile eins<BR>Zeile zwei<br>drei\r\n");
  fs.Put("C:\\Orv\\default.det", "[Status]\r\ncontent=fallback\r\n[Prepare]\r\ncontent=p\r\n");
  struct Case {
    const char* language;
    const char* topic;
    const char* expected;
  };
  // default.det in the given folder is read only when the language's own .det file is absent, as
  // for French.ini or an empty language path. An existing file without the topic goes straight to
  // the fixed message.
  const Case cases[] = {
      {"C:\\Orv\\lang\\German.ini", "status", "Zeile eins\r\nZeile zwei\r\ndrei"},
      // The language's own file lacks the topic: no second look in default.det.
      {"C:\\Orv\\lang\\German.ini", "Prepare",
       "No Content for this topic\r\nPlease see the orvane manual."},
      {"C:\\Orv\\lang\\French.ini", "Status", "fallback"},
      {"", "Prepare", "p"},
      {"C:\\Orv\\lang\\French.ini", "Nothing",
       "No Content for this topic\r\nPlease see the orvane manual."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ReadHelpTopic(fs, c.language, "C:\\Orv\\", c.topic)) << c.topic;
  // With no files at all the same fixed message comes back, so the caller never gets an empty
  // string here.
  test::MemoryFileSystem empty;
  EXPECT_EQ("No Content for this topic\r\nPlease see the orvane manual.",
            ReadHelpTopic(empty, "C:\\x.ini", "C:\\", "Status"));
}

// On a 1024x768 screen the hint is 321 wide and textHeight + 24 tall, so 40 gives 64. At x 924 the
// box would end at 1245, so it is moved left to end at 1016. At y 740 it is moved up to end at
// 736.
TEST(HintWindowTest, PlacedAtTheCursorInsideTheScreen) {
  struct Case {
    int x, y, textHeight;
    PixelRect expected;
  };
  // A 924-tall box is taller than the screen, so only its top is pinned to 0. Its bottom is
  // allowed past 768.
  const Case cases[] = {
      {100, 100, 40, {100, 100, 421, 164}},
      {924, 100, 40, {695, 100, 1016, 164}},   // 100 pixels from the right edge
      {100, 740, 40, {100, 672, 421, 736}},    // 32 above the bottom
      {10, 10, 900, {10, 0, 331, 924}},        // taller than the screen
      {-5, -5, 40, {0, 0, 321, 64}},           // never left of or above the screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, PlaceHint(c.x, c.y, c.textHeight, 1024, 768)) << c.x << "," << c.y;
}

// The three starts show where hiding begins: 804 - 1804 = -1000 counts as hidden, but 805 - 1804 =
// -999 does not.
TEST(HintWindowTest, ClosingMovement) {
  // Without moving hints the window leaves on the first tick from 804 down.
  for (const auto& [start, hidden] : {std::pair{804, true}, std::pair{805, false}, std::pair{0, true}}) {
    HintSlide slide(0);
    int top = start;
    EXPECT_EQ(hidden, slide.Tick(top)) << start;
    EXPECT_EQ(start - 1804, top);
  }
  // Moving hints slide up, each step 4 pixels longer than the last.
  HintSlide slide(1);
  // After n ticks the steps 5, 9, 13, … add up to 2n² + 3n pixels. The loop caps at 1000 ticks so
  // that a slide that never hides fails the test instead of hanging it.
  int top = 300;
  std::vector<int> steps;
  int ticks = 0;
  bool hidden = false;
  while (!hidden && ticks < 1000) {
    const int before = top;
    hidden = slide.Tick(top);
    steps.push_back(before - top);
    ++ticks;
  }
  ASSERT_TRUE(hidden);
  EXPECT_GT(ticks, 3);
  EXPECT_EQ(5, steps[0]);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i - 1] + 4, steps[i]);
  EXPECT_LT(top, -999);
}

// In a 430-wide window the OK and Cancel pair spans 71..359, centred on 215, with a 32-pixel gap
// between the 128-wide buttons. A lone OK button starts at 143.
TEST(MessageWindowTest, ButtonsAroundTheCentre) {
  struct Case {
    MessageKind kind;
    int listHeight, questionHeight;
    bool cancel;
    int okLeft, cancelLeft, height;
  };
  const Case cases[] = {
      {MessageKind::Question, 0, 0, true, 71, 231, 115},
      {MessageKind::Information, 0, 0, false, 143, 0, 115},
      {MessageKind::Warning, 0, 0, false, 143, 0, 115},
      {MessageKind::Error, 0, 0, false, 143, 0, 115},
      {MessageKind::ListQuestion, 200, 30, true, 71, 231, 355},
  };
  // The OK button always ends 10 pixels above the client bottom. With the 200-pixel list and the
  // 30-pixel question, the window grows from 115 to 355.
  for (const Case& c : cases) {
    const MessageLayout l = LayoutMessageWindow(c.kind, 430, c.listHeight, c.questionHeight);
    EXPECT_EQ(c.cancel, l.cancelShown);
    EXPECT_EQ(c.okLeft, l.ok.left);
    EXPECT_EQ(128, l.ok.Width());
    if (c.cancel) {
      EXPECT_EQ(c.cancelLeft, l.cancel.left);
      EXPECT_EQ(l.ok.top, l.cancel.top);
    }
    EXPECT_EQ(c.height, l.clientHeight);
    EXPECT_EQ(c.height - 10, l.ok.bottom);
  }
}

TEST(MessageWindowTest, ALongTextGrowsTheWindowAndMovesTheButtons) {
  // A 14-pixel text still ends at 48, the bottom of the 32-pixel picture that starts at 16. Its
  // width is 338, so it ends 14 pixels inside the 424-wide window.
  const MessageLayout shortText = LayoutMessageWindow(MessageKind::Question, 424, 0, 0, 14);
  EXPECT_EQ(115, shortText.clientHeight);
  EXPECT_EQ((PixelRect{72, 16, 72 + 338, 48}), shortText.text);  // never lower than the picture
  EXPECT_EQ((PixelRect{24, 16, 56, 48}), shortText.picture);
  // The height sums the text top (16), the 100-pixel text, a 12-pixel gap, the 25-pixel button row
  // and the 10-pixel bottom margin, giving 163.
  const MessageLayout longText = LayoutMessageWindow(MessageKind::Error, 424, 0, 0, 100);
  EXPECT_EQ(16 + 100 + 12 + 25 + 10, longText.clientHeight);
  EXPECT_EQ(longText.clientHeight - 10, longText.ok.bottom);
  EXPECT_EQ(116, longText.text.bottom);
  EXPECT_GE(longText.ok.top, longText.text.bottom);
}

// A scanner error shows the Warning picture and a list question the Information picture. Only
// monitor messages get the Error picture and a window class of their own.
TEST(MessageWindowTest, EachProgramHasItsOwnFace) {
  TextTable texts;
  struct Case {
    TextProgram program;
    MessageKind kind;
    const char* title;
    MessagePicture picture;
    bool ownClass;
  };
  const Case cases[] = {
      {TextProgram::Scanner, MessageKind::Question, "Orvane 6", MessagePicture::Question, false},
      {TextProgram::Scanner, MessageKind::Error, "Orvane 6", MessagePicture::Warning, false},
      {TextProgram::Scanner, MessageKind::ListQuestion, "Orvane 6", MessagePicture::Information, false},
      {TextProgram::Monitor, MessageKind::Question, "Kestrin", MessagePicture::Question, true},
      {TextProgram::Monitor, MessageKind::Information, "Kestrin", MessagePicture::Information, true},
      {TextProgram::Monitor, MessageKind::Error, "Kestrin", MessagePicture::Error, true},
  };
  for (const Case& c : cases) {
    const MessageFace face = MessageFaceOf(c.program, c.kind, texts);
    EXPECT_EQ(c.title, face.title);
    EXPECT_EQ(c.picture, face.picture) << c.title << int(c.kind);
    EXPECT_EQ(c.ownClass, face.className != nullptr);
  }
  // The buttons' captions come from each program's section of the text table.
  texts.Set(TextSection::Kestrin, 1009, "Ja");
  texts.Set(TextSection::Kestrin, 1010, "Abbrechen");
  const MessageFace monitor = MessageFaceOf(TextProgram::Monitor, MessageKind::Question, texts);
  EXPECT_EQ("Ja", monitor.ok);
  EXPECT_EQ("Abbrechen", monitor.cancel);
  EXPECT_STREQ("Tksmessage", monitor.className);
  // The Kestrin entries set above do not reach scanner messages, which keep "OK".
  EXPECT_EQ("OK", MessageFaceOf(TextProgram::Scanner, MessageKind::Question, texts).ok);
}

// The opacity is percent × 255 / 100, rounded to the nearest even on a tie: 10 gives 25.5 → 26, 30
// gives 76.5 → 76, 50 gives 127.5 → 128. Inputs outside 0..100 are clamped to 0 or 255.
TEST(SplashTest, OpacityRoundsHalvesToEven) {
  const std::pair<int, int> cases[] = {{0, 0},    {2, 5},     {10, 26},  {30, 76},  {50, 128},
                                       {70, 178}, {90, 230},  {98, 250}, {100, 255}, {-4, 0},
                                       {120, 255}};
  for (const auto& [percent, opacity] : cases) EXPECT_EQ(opacity, SplashOpacity(percent)) << percent;
}

// Only risks 0 to 2 have their own text and colour. Risk 3 and risk -1 both fall back to text 1054
// with the first warning colour.
TEST(DetailWindowTest, RowsWithoutTheMachine) {
  const std::pair<int, RiskText> risks[] = {
      {0, {1054, SkinColor::FontWarningState1}}, {1, {1055, SkinColor::FontWarningState2}},
      {2, {1056, SkinColor::FontWarningState3}}, {3, {1054, SkinColor::FontWarningState1}},
      {-1, {1054, SkinColor::FontWarningState1}},
  };
  for (const auto& [risk, expected] : risks) {
    EXPECT_EQ(expected.text, RiskLevelText(risk).text) << risk;
    EXPECT_EQ(expected.color, RiskLevelText(risk).color) << risk;
  }
  const std::vector<std::string> families = {"Alpha", "Beta"};
  // An index outside the family list, past the end or negative, returns the fixed "Uknonwn" string
  // rather than failing.
  EXPECT_EQ("Beta", DetailName(families, 1));
  EXPECT_EQ("Uknonwn", DetailName(families, 2));
  EXPECT_EQ("Uknonwn", DetailName(families, -1));

  // Kind 3 joins folder and file with exactly one backslash, whether or not the folder already
  // ends in one. Kind 2 writes the key, the quoted value name and the path in brackets.
  EXPECT_EQ("C:\\Prog\\x.exe", DetailLocation(3, "C:\\Prog\\", "", "x.exe"));
  EXPECT_EQ("C:\\Prog\\x.exe", DetailLocation(3, "C:\\Prog", "", "x.exe"));
  EXPECT_EQ("Software\\Run \"Start\" (c:\\x.exe)", DetailLocation(2, "Software\\Run", "Start", "c:\\x.exe"));
}

TEST(DetailWindowTest, FamilyDescriptionAndLink) {
  IniFile file;
  file.Parse(
      "[Alpha]\r\ncontent=one<BR>two\r\ninfourl=HTTP://Example.Test/A\r\n"
      "[Beta]\r\ninfourl=example.test\r\n[Gamma]\r\ninfourl=WWW.EXAMPLE.TEST\r\n");
  struct Case {
    const char* family;
    const char* content;
    const char* link;
  };
  const Case cases[] = {
      {"Alpha", "one\r\ntwo", "http://example.test/a"},
      {"Beta", "No Detail Information Available.", ""},
      {"Gamma", "No Detail Information Available.", "www.example.test"},
      {"Delta", "No Detail Information Available.", ""},
  };
  for (const Case& c : cases) {
    const ObjectDescription d = DescribeFamily(file, c.family);
    EXPECT_EQ(c.content, d.content) << c.family;
    EXPECT_EQ(c.link, d.link) << c.family;
  }
  // Each label is joined to its value with no space between and ends in CRLF. The description
  // comes last after "Description:", followed by one more CRLF.
  EXPECT_EQ("Vendor:Alpha\r\nRisk LevelLow\r\nDescription:one\r\ntwo\r\n",
            DetailClipboardText({{"Vendor:", "Alpha"}, {"Risk Level", "Low"}}, "one\r\ntwo"));
}

}  // namespace
}  // namespace orv
