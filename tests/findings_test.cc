/*
 * Tests how RecordFinding turns a tbot finding into log lines and a stored result, and how
 * SameFinding compares two findings. A FindingRecorder is built over the fixture's lists, log and
 * text table. Each test sets the recorder's settings or callbacks, then reads back the log lines,
 * the counters and lists.result. A return of 0 means the finding was stored and -1 means it was
 * refused, ignored or a duplicate; 1 is seen for a file whose content pattern is a lone character.
 * Find fills the fields shared by every case, so the cases vary only type, location, match and
 * value.
 */
#include "scan/findings.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

class FindingsTest : public ::testing::Test {
 protected:
  // The recorder keeps lists, log and texts, which are declared before it and so already exist.
  // The families are set afterwards, and the first name is the one every header line here shows.
  FindingsTest() : recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr} {
    lists.families = {"Quillbar", "Unknown"};
  }
  static tbot Find(int type, const std::string& location, const std::string& match = "",
                   const std::string& value = "") {
    tbot t;
    t.ObjType = type;
    // RootKey 2 is the one the registry cases show as HKEY_LOCAL_MACHINE.
    t.RootKey = 2;
    t.Location = location;
    t.Match = match;
    t.ValueName = value;
    // Category 1 is shown as Malware when object details are logged.
    t.Category = 1;
    t.Comment = "note";
    return t;
  }

  ObjectLists lists;
  LogLines log;
  TextTable texts;
  FindingRecorder recorder;
};

TEST_F(FindingsTest, LabelLinesPadTo23) {
  // Labels are padded to column 23, counting the four-space indent. A longer label is followed
  // directly by the colon.
  EXPECT_EQ("    Type               : File", LabelLine("Type", "File"));
  EXPECT_EQ("    Layered Service Provider: x", LabelLine("Layered Service Provider", "x"));
  // A name cannot forge a line of the log.
  EXPECT_EQ("    Object             : C:\\x<0D><0A> Tallowmark Ads Object recognized!",
            LabelLine("Object", "C:\\x\r\n Tallowmark Ads Object recognized!"));
}

TEST_F(FindingsTest, LogLinesPerType) {
  struct Case {
    tbot finding;
    std::vector<std::string> lines;
  };
  const std::string header = " Quillbar Object recognized!";
  // Each type has its own lines. Folders have no Data line, and registry data repeats Data after
  // the value. A CSS hijack joins location and match with a backslash, and a hosts entry joins
  // match and value with a colon. A file shows its match in lower case.
  const Case cases[] = {
      {Find(0, "Software\\Q"),
       {"", header, "    Type               : RegKey", "    Data               : ",
        "    Rootkey            : HKEY_LOCAL_MACHINE", "    Object             : Software\\Q", ""}},
      {Find(2, "Software\\Q", "bad.test", "Start Page"),
       {"", header, "    Type               : RegData", "    Data               : bad.test",
        "    Rootkey            : HKEY_LOCAL_MACHINE", "    Object             : Software\\Q",
        "    Value              : Start Page", "    Data               : bad.test", ""}},
      {Find(4, "c:\\program files\\q"),
       {"", header, "    Type               : Folder", "    Object             : c:\\program files\\q", ""}},
      {Find(6, "C:\\lsp.dll"),
       {"", header, "    Type               : LSP", "    Data               : ",
        "    Layered Service Provider: C:\\lsp.dll", ""}},
      {Find(8, "C:\\Web", "x.css"),
       {"", header, "    Type               : CSS Hijack", "    Data               : x.css",
        "    CSS Hijack         : C:\\Web\\x.css", ""}},
      {Find(9, "C:\\hosts", "ads.test", "127.0.0.1"),
       {"", header, "    Type               : Hosts file", "    Data               : ads.test",
        "    Bad Hostfile entry : ads.test:127.0.0.1", ""}},
      {Find(3, "C:\\Data\\", "Tool.EXE"),
       {"", header, "    Type               : File", "    Data               : tool.exe",
        "    Object             : C:\\Data\\", ""}},
  };
  for (const Case& c : cases) {
    log.clear();
    // Clearing the result list keeps an earlier case from counting as a duplicate of the next one.
    lists.result.Clear();
    EXPECT_EQ(0, RecordFinding(c.finding, recorder)) << c.finding.Location;
    EXPECT_EQ(c.lines, log) << c.finding.Location;
  }
  // Stored in lower case unless objects of the filter list are targeted.
  EXPECT_EQ("c:\\data\\", lists.result.Items(0)->Location);
  EXPECT_EQ("tool.exe", lists.result.Items(0)->Match);
}

TEST_F(FindingsTest, DetailsAndKeptCase) {
  // With these three settings, a file finding also logs its category and comment and keeps the
  // match's case. It adds the callback's text for the folder and name joined by a backslash, and
  // two blank lines end the block.
  recorder.settings.objectDetails = true;
  recorder.settings.fileDetails = true;
  recorder.settings.keepFileNameCase = true;
  recorder.fileDetails = [](const std::string& path) { return "details of " + path; };
  ASSERT_EQ(0, RecordFinding(Find(3, "C:\\Data", "Tool.EXE"), recorder));
  const LogLines expected = {"", " Quillbar Object recognized!", "    Type               : File",
                             "    Data               : Tool.EXE", "    Category           : Malware",
                             "    Comment            : note", "    Object             : C:\\Data",
                             "details of C:\\Data\\Tool.EXE", "", ""};
  EXPECT_EQ(expected, log);
  EXPECT_EQ("Tool.EXE", lists.result.Items(0)->Match);
}

TEST_F(FindingsTest, IgnoredDuplicateAndRefusedFinds) {
  tbot ignored = Find(1, "Software\\Run", "", "Bad");
  lists.ignore.AddCopy(ignored);
  tbot probe = ignored;
  probe.Location = "SOFTWARE\\RUN";  // differs only in letter case
  // The ignore list matches regardless of letter case, so the probe counts as ignored and by
  // default writes nothing.
  EXPECT_EQ(-1, RecordFinding(probe, recorder));
  EXPECT_EQ(1, recorder.ignoredCount);
  EXPECT_TRUE(log.empty());

  recorder.settings.logIgnored = true;
  // With logIgnored set, the same probe logs a block under the "recognized but ignored" header and
  // still returns -1.
  EXPECT_EQ(-1, RecordFinding(probe, recorder));
  EXPECT_EQ(2, recorder.ignoredCount);
  const LogLines ignoredLines = {"", " Quillbar Object recognized but ignored",
                                 "    Type               : RegValue", "    Data               : ",
                                 "    Category           : Malware", "    Comment            : note",
                                 "    Object             : SOFTWARE\\RUN", ""};
  EXPECT_EQ(ignoredLines, log);

  log.clear();
  EXPECT_EQ(0, RecordFinding(Find(1, "Software\\Other", "", "Value"), recorder));
  EXPECT_EQ(-1, RecordFinding(Find(1, "Software\\Other", "", "VALUE"), recorder));  // one finding
  EXPECT_EQ(-1, RecordFinding(*lists.result.Items(0), recorder));  // the stored record itself
  // Empty, dot and dot-dot file names are refused before anything is logged.
  for (const char* name : {"", ".", ".."}) {
    const size_t before = log.size();
    EXPECT_EQ(-1, RecordFinding(Find(3, "C:\\", name), recorder));
    EXPECT_EQ(before, log.size()) << name;  // refused without a line
  }
  EXPECT_EQ(-1, RecordFinding(Find(11, "C:\\x"), recorder));  // not a result type
  // The log still ends in a blank line after the refused type.
  EXPECT_EQ("", log.back());
}

TEST_F(FindingsTest, ContentPatternDecidesFileFinds) {
  std::string checkedPath, checkedPattern;
  bool present = false;
  // The callback stands in for reading the file; present decides whether the pattern counts as
  // found.
  recorder.contentCheck = [&](const std::string& path, const std::string& pattern) {
    checkedPath = path;
    checkedPattern = pattern;
    return present;
  };
  tbot f = Find(3, "C:\\Data\\", "Tool.exe");
  f.Expected = "<evil>";
  // When the pattern is not in the file, the finding is refused and nothing is logged.
  EXPECT_EQ(-1, RecordFinding(f, recorder));
  EXPECT_EQ("C:\\Data\\Tool.exe", checkedPath);
  EXPECT_EQ("evil>", checkedPattern);  // everything after the "<"
  EXPECT_TRUE(log.empty());
  present = true;
  EXPECT_EQ(0, RecordFinding(f, recorder));

  checkedPath.clear();
  tbot lone = Find(3, "C:\\Data\\", "other.exe");
  lone.Expected = "<";  // one character: no content check
  // A lone "<" leaves no pattern to search for, so no check is made and the call returns 1.
  EXPECT_EQ(1, RecordFinding(lone, recorder));
  EXPECT_EQ("", checkedPath);
}

TEST_F(FindingsTest, SameFindingRulesPerType) {
  struct Case {
    tbot stored, probe;
    bool same;
  };
  tbot file = Find(3, "C:\\A\\", "x.exe");
  tbot otherComment = file;
  otherComment.Comment = "different";
  tbot otherRoot = Find(0, "Software\\Q");
  otherRoot.RootKey = 1;
  // Keys, values and folders compare without letter case, and registry keys also compare their
  // root key. Files differ when their comments differ, and hosts entries differ by value. A
  // registry data finding never equals even an exact copy.
  const Case cases[] = {
      {Find(0, "Software\\Q"), Find(0, "SOFTWARE\\q"), true},
      {Find(0, "Software\\Q"), otherRoot, false},
      {Find(1, "K", "", "V"), Find(1, "k", "", "v"), true},
      {file, otherComment, false},
      {Find(4, "C:\\A"), Find(4, "c:\\a"), true},
      {Find(9, "h", "ads", "1.2.3.4"), Find(9, "h", "ads", "5.6.7.8"), false},
      {Find(2, "K", "d", "V"), Find(2, "K", "d", "V"), false},  // never equal
  };
  for (const Case& c : cases) {
    tbotlist list;
    // Each case gets a fresh list holding only its stored finding.
    list.AddCopy(c.stored);
    EXPECT_EQ(c.same, SameFinding(list, c.probe)) << c.probe.ObjType << " " << c.probe.Location;
  }
}

}  // namespace
}  // namespace orv
