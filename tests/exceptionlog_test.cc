#include "report/exceptionlog.h"

#include <gtest/gtest.h>

#include "core/steplabel.h"
#include "core/text.h"
#include "tests/fakes.h"

namespace orv {
namespace {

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
  const std::vector<std::string> component = BuildErrorReport(Error(5, true));
  ASSERT_EQ(9u, component.size());
  EXPECT_EQ("Object InstanceName : nextbtn1", component[7]);
}

TEST(ExceptionLogTest, ErrorsAppendInOrderAndCodesZeroAndTwoLeaveNoTrace) {
  test::MemoryFileSystem fs;
  HandleUnexpectedError(fs, "C:\\Orvane\\", Error(0, false));
  HandleUnexpectedError(fs, "C:\\Orvane\\", Error(2, false));
  EXPECT_FALSE(fs.FileExists("C:\\Orvane\\orvdebuglog.txt"));

  fs.Put("C:\\Orvane\\orvdebuglog.txt", "older line\r\n");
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

}  // namespace
}  // namespace orv
