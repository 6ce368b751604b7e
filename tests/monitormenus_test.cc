// The monitor window's menus and closing, decided without a window: the
// filter page's cells and check marks, removing allowed programs, clearing
// the event log and the close request, each with its question.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "monitor/menus.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

// Fixture with a five-entry allowed list, a message recorder whose answer each case sets before
// the call under test, and the default text table that supplies the English questions.
class FilterMenuTest : public ::testing::Test {
 protected:
  // Clears first so that every call in a loop starts from the same five entries; only the first
  // letter of each Match differs, which is what Names() reads back.
  void Fill() {
    list.Clear();
    for (const char* name : {"a.exe", "b.exe", "c.exe", "d.exe", "e.exe"}) {
      tbot* entry = list.New();
      entry->Location = "C:\\apps\\";
      entry->Match = name;
    }
  }
  // Joins the first letter of each Match in list order, so a removal and the order of what is left
  // read as one string: removing b and d from "abcde" gives "ace".
  std::string Names() const {
    std::string out;
    for (const auto& entry : list) out += std::string(entry->Match).substr(0, 1);
    return out;
  }
  tbotlist list;
  test::RecordingMessages messages;
  TextTable texts;
};

// Marks match entries by position, so indices 1 and 3 are b.exe and d.exe. With confirmation on,
// one question naming the count is shown before anything goes, and the return value is the number
// removed.
TEST_F(FilterMenuTest, TwoOfFiveCheckedAskWithTheCountAndKeepTheRestInOrder) {
  Fill();
  EXPECT_EQ(2, RemoveCheckedAllowed(list, {false, true, false, true, false}, true, messages, texts));
  EXPECT_EQ("ace", Names());
  ASSERT_EQ(1u, messages.shown.size());
  EXPECT_EQ(MessageKind::Question, messages.shown[0].first);
  EXPECT_EQ("2 objects will be removed. Continue?", messages.shown[0].second);
}

TEST_F(FilterMenuTest, NothingGoesWithoutACheckOrAnOk) {
  struct Case {
    const char* what;
    std::vector<bool> checked;
    bool confirm, answer;
    int removed;
    const char* left;
    size_t questions;
  };
  // Nothing checked asks nothing even with confirmation on; a No answer still costs one question
  // but removes nothing; with confirmation off no question is shown and the answer is ignored; a
  // mark vector shorter than the list leaves the unmarked tail in place; all five checked empties
  // the list.
  const Case cases[] = {
      {"nothing checked", {false, false, false, false, false}, true, true, 0, "abcde", 0},
      {"cancelled", {true, false, false, false, false}, true, false, 0, "abcde", 1},
      {"no confirmation: no question", {true, false, false, false, true}, false, false, 2, "bcd", 0},
      {"marks shorter than the list", {false, true}, false, true, 1, "acde", 0},
      {"every entry", {true, true, true, true, true}, true, true, 5, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill();
    // Reset per case so the question count and the answer belong to this case alone, not to
    // earlier ones.
    messages.shown.clear();
    messages.answer = c.answer;
    EXPECT_EQ(c.removed, RemoveCheckedAllowed(list, c.checked, c.confirm, messages, texts));
    EXPECT_EQ(c.left, Names());
    EXPECT_EQ(c.questions, messages.shown.size());
  }
}

// ChangeChecks edits the vector in place: Invert flips each mark, while All and None set every
// mark whatever it held before.
TEST_F(FilterMenuTest, SelectDeselectAndInvertTheMarks) {
  std::vector<bool> checks = {true, false, false};
  ChangeChecks(checks, CheckChange::Invert);
  EXPECT_EQ(checks, (std::vector<bool>{false, true, true}));
  ChangeChecks(checks, CheckChange::All);
  EXPECT_EQ(checks, (std::vector<bool>{true, true, true}));
  ChangeChecks(checks, CheckChange::None);
  EXPECT_EQ(checks, (std::vector<bool>{false, false, false}));
}

// The file cell is Location followed by Match, cut to 128 characters (100 L plus 28 m); the vendor
// cell is cut to 128 and the comment to 255, and the icon column has no text. With two vendors,
// family 2, -1 and 99 are all out of range and show "Unknown".
TEST_F(FilterMenuTest, CellsAreCutAndAnUnknownFamilyIsUnknown) {
  const std::vector<std::string> vendors = {"Unknown", std::string(200, 'v')};
  tbot entry;
  entry.Location = std::string(100, 'L');
  entry.Match = std::string(100, 'm');
  entry.Comment = std::string(300, 'c');
  entry.Family = 1;
  EXPECT_EQ(std::string(100, 'L') + std::string(28, 'm'), FilterCellText(entry, vendors, kFilterFile));
  EXPECT_EQ(std::string(128, 'v'), FilterCellText(entry, vendors, kFilterVendor));
  EXPECT_EQ(std::string(255, 'c'), FilterCellText(entry, vendors, kFilterComment));
  EXPECT_EQ("", FilterCellText(entry, vendors, kFilterIcon));
  for (int family : {2, -1, 99}) {
    entry.Family = family;
    EXPECT_EQ("Unknown", FilterCellText(entry, vendors, kFilterVendor)) << family;
  }
}

// Closing is granted without a question when confirmation is off or the session is ending, even if
// the answer would be No; otherwise the answer decides.
TEST(MonitorQuestionsTest, ClearingAndClosingAskOnlyWithConfirmation) {
  TextTable texts;
  struct Case {
    const char* what;
    bool sessionEnding, confirm, answer;
    bool granted;
    size_t questions;
  };
  const Case closing[] = {
      {"confirmation off", false, false, false, true, 0},
      {"OK", false, true, true, true, 1},
      {"Cancel", false, true, false, false, 1},
      {"the session ends: yes without asking", true, true, false, true, 0},
  };
  for (const Case& c : closing) {
    SCOPED_TRACE(c.what);
    test::RecordingMessages messages;
    messages.answer = c.answer;
    EXPECT_EQ(c.granted, MayCloseMonitor(c.sessionEnding, c.confirm, messages, texts));
    ASSERT_EQ(c.questions, messages.shown.size());
    if (c.questions) {
      EXPECT_EQ("Do you want to terminate Kestrin ?", messages.shown[0].second);
    }
  }
  // One recorder serves both calls: with confirmation on, a No answer refuses clearing, and with
  // confirmation off clearing is allowed unasked, so only one question is recorded.
  test::RecordingMessages messages;
  messages.answer = false;
  EXPECT_FALSE(ConfirmClearEvents(true, messages, texts));
  EXPECT_TRUE(ConfirmClearEvents(false, messages, texts));
  ASSERT_EQ(1u, messages.shown.size());
  EXPECT_EQ(MessageKind::Question, messages.shown[0].first);
  EXPECT_EQ("Clear Kestrin eventlog?", messages.shown[0].second);
}

TEST(MonitorQuestionsTest, TheExportDialogTakesTextFilesByDefault) {
  TextTable texts;
  const ExportDialogTexts dialog = EventLogExportDialog(texts);
  EXPECT_EQ("Export event-log", dialog.title);
  EXPECT_EQ("txt", dialog.extension);
  // The filter holds embedded NUL separators and a double NUL at the end; the explicit length 29
  // keeps them, since building from a C string would stop at the first NUL.
  EXPECT_EQ(std::string("Text document (*.txt)\0*.TXT\0\0", 29), dialog.filter);
}

}  // namespace
}  // namespace orv
