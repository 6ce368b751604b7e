/*
 * Tests the unexpected-error report. BuildErrorReport turns an UnexpectedError record into fixed
 * text lines. HandleUnexpectedError appends those lines to orvdebuglog.txt in the given directory.
 * HandleCurrentException builds the record from whatever exception is in flight.
 * test::MemoryFileSystem keeps files in memory, so each test reads the log back and checks line
 * positions: a report is eight lines, nine for a component, and reports follow earlier text in
 * call order. The section set with SetSection is shared state that shows in every later report.
 */
#include "report/exceptionlog.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/errors.h"
#include "base/text.h"
#include "core/steplabel.h"
#include "platform/lasterror.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

// component selects both the class name and isComponent, so only the true case gains the
// InstanceName line.
UnexpectedError Error(uint32_t code, bool component) {
  UnexpectedError e;
  e.lastError = code;
  e.systemMessage = "Access is denied.";
  e.message = "Stream write error";
  e.timestamp = "13.12.2026 15:04:05";
  e.className = component ? "TRzButton" : "EWriteError";
  e.instanceSize = 24;
  e.isComponent = component;
  e.componentName = "nextbtn1";
  return e;
}

TEST(ExceptionLogTest, ReportLinesForObjectsAndComponents) {
  SetSection("-loadplugin_C:\\Orvane\\Plugins\\clean.dll");
  // The object report is eight lines ending in a 49-character rule of '='.
  const std::vector<std::string> expected = {
      "Exception generated on : 13.12.2026 15:04:05",
      "Orvane 6 Build6.181",
      "ErrorCode : 5",
      "Message : Access is denied.(Stream write error)",
      "Section : -loadplugin_C:\\Orvane\\Plugins\\clean.dll",
      "Object ClassName : EWriteError",
      "Object InstanceSize : 24",
      std::string(49, '='),
  };
  EXPECT_EQ(expected, BuildErrorReport(Error(5, false)));
  // The component report has nine lines, with the instance name inserted at index 7, just before
  // the rule.
  const std::vector<std::string> component = BuildErrorReport(Error(5, true));
  ASSERT_EQ(9u, component.size());
  EXPECT_EQ("Object InstanceName : nextbtn1", component[7]);
}

TEST(ExceptionLogTest, ErrorsAppendInOrderAndCodesZeroAndTwoLeaveNoTrace) {
  test::MemoryFileSystem fs;
  HandleUnexpectedError(fs, "C:\\Orvane\\", Error(0, false));
  HandleUnexpectedError(fs, "C:\\Orvane\\", Error(2, false));
  // Neither code 0 nor code 2 creates the log file.
  EXPECT_FALSE(fs.FileExists("C:\\Orvane\\orvdebuglog.txt"));

  fs.Put("C:\\Orvane\\orvdebuglog.txt", "older line\r\n");
  // Reports go after the existing text: 1 old line, then 8 for the object and 9 for the component.
  // The second report's ErrorCode therefore lands at 1 + 8 + 2 = 11.
  HandleUnexpectedError(fs, "C:\\Orvane\\", Error(5, false));
  HandleUnexpectedError(fs, "C:\\Orvane\\", Error(1400, true));
  std::string text;
  ASSERT_TRUE(fs.ReadWholeFile("C:\\Orvane\\orvdebuglog.txt", text));
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(1u + 8 + 9, lines.size());
  EXPECT_EQ("older line", lines[0]);
  EXPECT_EQ("ErrorCode : 5", lines[3]);
  EXPECT_EQ("ErrorCode : 1400", lines[11]);
  EXPECT_EQ(text.size(), JoinLinesCrLf(lines).size());  // every line ends with CR LF
}

// Raises `error` with the thread's last system error set to `code`, and lets
// the top-level handler catch it.
template <typename E>
void RaiseAndHandle(test::MemoryFileSystem& fs, uint32_t code, const E& error) {
  PrepareExceptionReports();
  try {
    SetLastSystemError(code);
    throw error;
  } catch (...) {
    HandleCurrentException(fs, MachineSystem(), "C:\\Orvane\\");
  }
}

// Returns no lines when the log is missing, because the read result is ignored and text stays
// empty.
std::vector<std::string> LogLines(const test::MemoryFileSystem& fs) {
  std::string text;
  fs.ReadWholeFile("C:\\Orvane\\orvdebuglog.txt", text);
  return SplitLines(text);
}

// The extra array makes this type larger than std::out_of_range, so the test can tell its own size
// from its base's size.
struct ScanAborted : std::out_of_range {
  ScanAborted() : std::out_of_range("aborted") {}
  char detail[100] = {};
};

TEST(ExceptionLogTest, TheTopLevelHandlerReportsCaughtExceptions) {
  test::MemoryFileSystem fs;
  SetSection("-memscan");
  RaiseAndHandle(fs, 5, RegistryError("Failed to open key"));
  std::vector<std::string> lines = LogLines(fs);
  ASSERT_EQ(8u, lines.size());
  EXPECT_EQ(0u, lines[0].find("Exception generated on : "));
  // The timestamp after the prefix is real time, so only its length is checked.
  EXPECT_GT(lines[0].size(), std::string("Exception generated on : ").size() + 8);
  EXPECT_EQ("ErrorCode : 5", lines[2]);
  // Message joins the system text for the last error with what() in parentheses.
  EXPECT_EQ("Message : " + SystemErrorMessage(5) + "(Failed to open key)", lines[3]);
  EXPECT_FALSE(SystemErrorMessage(5).empty());
  EXPECT_EQ("Section : -memscan", lines[4]);
  EXPECT_EQ("Object ClassName : orv::RegistryError", lines[5]);
  EXPECT_EQ("Object InstanceSize : " + std::to_string(sizeof(RegistryError)), lines[6]);

  // Last errors 0 and 2 leave no trace.
  RaiseAndHandle(fs, 0, std::runtime_error("quiet"));
  RaiseAndHandle(fs, 2, FileError("missing"));
  EXPECT_EQ(8u, LogLines(fs).size());

  // A class of its own is named as it is, with the size of the nearest known
  // class; what is not an exception class has its type alone.
  RaiseAndHandle(fs, 13, ScanAborted());
  RaiseAndHandle(fs, 13, 42);
  lines = LogLines(fs);
  // There are three reports of eight lines each: the first at 0, ScanAborted at 8, the int at 16.
  // So the int's Message sits at 16 + 3 = 19.
  ASSERT_EQ(24u, lines.size());
  EXPECT_EQ("Message : " + SystemErrorMessage(13) + "(aborted)", lines[11]);
  EXPECT_EQ("Object ClassName : orv::(anonymous namespace)::ScanAborted", lines[13]);
  EXPECT_EQ("Object InstanceSize : " + std::to_string(sizeof(std::out_of_range)), lines[14]);
  // A thrown int has no what(), which gives empty parentheses and an instance size of 0.
  EXPECT_EQ("Message : " + SystemErrorMessage(13) + "()", lines[19]);
  EXPECT_EQ("Object ClassName : int", lines[21]);
  EXPECT_EQ("Object InstanceSize : 0", lines[22]);
}

}  // namespace
}  // namespace orv
