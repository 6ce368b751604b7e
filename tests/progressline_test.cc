#include "tools/progressline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using Fields = std::vector<std::string>;

TEST(ProgressLineTest, FieldsFitTheTerminalAndThePathKeepsItsEnd) {
  struct Case {
    Fields fields;
    int columns;
    std::string line;
  };
  const std::string path = "C:\\Program Files\\Common Files\\System\\deeper\\";
  const Case cases[] = {
      {{"Scanning files on C:", "12 scanned", "0 found", "C:\\a\\"}, 80,
       "Scanning files on C: | 12 scanned | 0 found | C:\\a\\"},
      // The path gives up its beginning first; the last column stays free.
      {{"Scanning", "12 scanned", "0 found", path}, 50, "Scanning | 12 scanned | 0 found | ...stem\\deeper\\"},
      {{"Scanning", "12 scanned", "0 found", path}, 39, "Scanning | 12 scanned | 0 found | ...\\"},
      // When even the other fields do not fit, the line is cut at its end.
      {{"Deep scanning files on C:", "123456 scanned", path}, 30, "Deep scanning files on C: | 1"},
      // No path yet: no empty field at the end.
      {{"Writing first.bckp", "3 files", ""}, 80, "Writing first.bckp | 3 files"},
      {{std::string(100, 'x')}, 20, std::string(19, 'x')},
      // An unknown width counts as 80.
      {{"s", std::string(200, 'p')}, 0, "s | ..." + std::string(72, 'p')},
      // A byte of the code page is one column; controls cannot reach the terminal.
      {{"Scanning", "C:\\Caf\xE9\\\x1b]0;owned\x07\\\ttab\\"}, 80, "Scanning | C:\\Caf\xE9\\?]0;owned?\\?tab\\"},
  };
  for (const Case& c : cases) {
    const std::string line = FitProgressLine(c.fields, c.columns);
    EXPECT_EQ(c.line, line) << c.columns << " " << c.fields.back();
    EXPECT_LT(line.size(), static_cast<size_t>(c.columns > 0 ? c.columns : 80));
  }
}

TEST(ProgressLineTest, ControlCharactersAreMaskedButLineEndsAndTabsStay) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain \xE9 text", "plain \xE9 text"},
      {"\x1b[2Jwiped", "?[2Jwiped"},
      {"title\x1b]0;x\x07", "title?]0;x?"},
      {"a\tb\r\nc\n", "a\tb\r\nc\n"},
      {"over\rwrite", "over?write"},
      {"end\r", "end?"},
      {std::string("nul\0del\x7f", 8), "nul?del?"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(masked, MaskControls(text)) << text;
}

// A terminal that keeps what it was sent, with a clock the test moves.
struct FakeTerminal {
  TerminalOutput Output(bool escapes) {
    TerminalOutput out;
    out.write = [this](std::string_view text) { written += text; };
    out.columns = [this] { return columns; };
    out.milliseconds = [this] { return now; };
    out.escapes = escapes;
    return out;
  }
  std::string written;
  int columns = 40;
  uint64_t now = 1000;
};

TEST(ProgressLineTest, RedrawsAtMostEveryTenthOfASecondAndErasesAtTheEnd) {
  FakeTerminal terminal;
  {
    ProgressDisplay display(terminal.Output(true));
    display.Clear();  // nothing drawn, nothing to erase
    EXPECT_EQ("", terminal.written);
    EXPECT_TRUE(display.Due());
    display.Show({"Scanning", "1 scanned"});
    EXPECT_EQ("\rScanning | 1 scanned\x1b[K", terminal.written);
    terminal.now += ProgressDisplay::kRedrawMilliseconds - 1;
    EXPECT_FALSE(display.Due());
    display.Show({"Scanning", "2 scanned"});
    EXPECT_EQ("\rScanning | 1 scanned\x1b[K", terminal.written);
    terminal.now += 1;
    terminal.written.clear();
    // The width is read anew for every line.
    terminal.columns = 20;
    display.Show({"Scanning", "C:\\Caf\xE9\\and a long folder\\"});
    EXPECT_EQ("\rScanning | ...lder\\\x1b[K", terminal.written);
    display.Show({"Scanning", "C:\\Caf\xE9\\"});  // not due: dropped
    EXPECT_EQ("\rScanning | ...lder\\\x1b[K", terminal.written);
    display.Show({"Deep scanning", "C:\\"}, true);  // a new section comes at once
    EXPECT_EQ("\rScanning | ...lder\\\x1b[K\rDeep scanning | C:\\\x1b[K", terminal.written);
    terminal.written.clear();
    display.Clear();
    EXPECT_EQ("\r\x1b[K", terminal.written);
    terminal.written.clear();
    // After an erase the next line comes at once; the code page's bytes
    // reach the terminal as UTF-8.
    display.Show({"Scanning", "C:\\Caf\xE9\\"});
    EXPECT_EQ("\rScanning | C:\\Caf\xC3\xA9\\\x1b[K", terminal.written);
    terminal.written.clear();
  }
  EXPECT_EQ("\r\x1b[K", terminal.written);  // erased when the display goes
}

TEST(ProgressLineTest, WithoutEscapesBlanksOverwriteTheLongestLineDrawn) {
  FakeTerminal terminal;
  ProgressDisplay display(terminal.Output(false));
  display.Show({"Scanning", "C:\\long\\"});
  EXPECT_EQ("\rScanning | C:\\long\\", terminal.written);
  terminal.now += ProgressDisplay::kRedrawMilliseconds;
  terminal.written.clear();
  display.Show({"Scanning", "C:\\"});
  EXPECT_EQ("\rScanning | C:\\" + std::string(5, ' '), terminal.written);
  terminal.written.clear();
  display.Clear();
  EXPECT_EQ("\r" + std::string(19, ' ') + "\r", terminal.written);
}

}  // namespace
}  // namespace orv
