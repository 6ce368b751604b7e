// The process watch window's content without a window: the windows taken,
// the row texts, the examination by fingerprints, the marked-row walk.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/model/processwatch.h"

namespace orv {
namespace {

TEST(ProcessWatchTest, WindowsTakenWithAndWithoutTheFilter) {
  const struct {
    bool visible, ownerless, tool, filtered, unfiltered;
  } cases[] = {{true, true, false, true, true},
               {false, true, false, false, true},
               {true, true, true, false, true},
               {true, false, false, false, false}};
  for (const auto& c : cases) {
    TopWindow w;
    w.visible = c.visible, w.ownerless = c.ownerless, w.toolWindow = c.tool;
    EXPECT_EQ(TakenByProcessList(w, true), c.filtered);
    EXPECT_EQ(TakenByProcessList(w, false), c.unfiltered);
  }
}

TEST(ProcessWatchTest, RowTexts) {
  EXPECT_EQ(DollarHex(0x1a, 4, 5), "$001A");
  EXPECT_EQ(DollarHex(0x12345, 4, 5), "$1234");  // longer values are cut
  EXPECT_EQ(DollarHex(0x2004c, 4, 10), "$2004C");
  EXPECT_EQ(PriorityText(4), "Idle");
  EXPECT_EQ(PriorityText(24), "RealTime");
  EXPECT_EQ(PriorityText(10), "???");

  std::vector<SnapshotProcess> snapshot = {{0x7c, 0x1f, 0x10, 8, "explorer.exe"},
                                           {0x10, 3, 0x999, 13, "winlogon.exe"}};
  TopWindow w{0x1002a, std::string(140, 't'), "Shell_TrayWnd", 0x7c, 0x80, true, true, false};
  ProcessRow row = MakeProcessRow(w, snapshot, "C:\\WINDOWS\\explorer.exe");
  const std::vector<std::string> cells = {std::string(128, 't'), "$1002A", "Shell_TrayWnd", "$007C", "$0080",
                                          "C:\\WINDOWS\\explorer.exe", "1F", "winlogon.exe", "Normal"};
  for (int column = 0; column < 9; ++column) EXPECT_EQ(row.Cell(column), cells[size_t(column)]) << column;
  EXPECT_EQ(row.id, 0x7cu);
  // A parent that no longer runs; a process missing from the snapshot.
  EXPECT_EQ(MakeProcessRow(TopWindow{1, "", "", 0x10, 1}, snapshot, "x").parent, "[System]");
  EXPECT_EQ(MakeProcessRow(TopWindow{1, "", "", 0x55, 1}, snapshot, "x").path, "??");

  ModuleRow module = MakeModuleRow({"ntdll.dll", "C:\\WINDOWS\\system32\\ntdll.dll", 1, 0x101, 2, 0xAF000});
  const std::vector<std::string> moduleCells = {"ntdll.dll", "C:\\WINDOWS\\system32\\ntdll.dll", "$0001", "$10",
                                                "$02", "$AF00"};
  for (int column = 0; column < 6; ++column) EXPECT_EQ(module.Cell(column), moduleCells[size_t(column)]) << column;
  EXPECT_EQ(ProcessColumns().size(), 9u);
  EXPECT_EQ(ModuleColumns().back().width, 242);
}

// Files by path: size and fingerprints, counting what was computed.
class TableFiles : public FileIdentifier {
 public:
  struct File {
    uint64_t size;
    std::string shortPrint, longPrint;
  };
  bool FileSize(const std::string& path, uint64_t& size) override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    size = it->second.size;
    return true;
  }
  std::string ShortFingerprint(const std::string& path) override {
    ++shortPrints;
    return files[path].shortPrint;
  }
  std::string LongFingerprint(const std::string& path) override {
    ++longPrints;
    return files[path].longPrint;
  }
  bool ContentCheck(const std::string&, const std::string&) override { return false; }
  void Abort() override {}
  std::map<std::string, File> files;
  int shortPrints = 0, longPrints = 0;
};

TEST(ProcessWatchTest, ExaminationMarksTargetsAndPlaysTheSoundOnce) {
  TableFiles files;
  files.files = {{"a.exe", {5000, "S1", "L1"}}, {"b.exe", {5000, "S1", "L2"}}, {"c.exe", {7000, "S3", "L3"}}};
  tbotlist contents;
  tbot target;
  target.ObjType = kFile;
  target.Expected = "5000";
  target.ValueName = "S1";
  target.Match = "L1";
  contents.Add(std::make_unique<tbot>(target));
  EXPECT_TRUE(IsContentTarget(files, contents, "a.exe"));
  EXPECT_FALSE(IsContentTarget(files, contents, "b.exe"));  // the long print differs
  files.shortPrints = files.longPrints = 0;
  EXPECT_FALSE(IsContentTarget(files, contents, "c.exe"));  // another size: no fingerprint read
  EXPECT_EQ(files.shortPrints + files.longPrints, 0);
  EXPECT_FALSE(IsContentTarget(files, contents, "gone.exe"));
  EXPECT_FALSE(IsContentTarget(files, contents, ""));

  const std::vector<std::string> paths = {"c.exe", "??", "a.exe", "b.exe", "a.exe"};
  std::vector<int> marks = {3, 3, 0, 0, 0};
  const int first = ExamineRows(
      marks, [&](int row) { return paths[size_t(row)]; },
      [&](const std::string& path) { return IsContentTarget(files, contents, path); });
  EXPECT_EQ(first, 2);
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 3, 0, 3}));

  EXPECT_EQ(NextMarkedRow(marks, -1, true), 2);
  EXPECT_EQ(NextMarkedRow(marks, 2, true), 4);
  EXPECT_EQ(NextMarkedRow(marks, 4, true), -1);
  EXPECT_EQ(NextMarkedRow(marks, 4, false), 2);
  EXPECT_EQ(NextMarkedRow(marks, 2, false), -1);

  bool played = false;
  EXPECT_FALSE(PlaysAlertSound(false, played, true, true));
  EXPECT_TRUE(PlaysAlertSound(true, played, true, true));
  EXPECT_FALSE(PlaysAlertSound(true, played, true, true));  // once per command
  played = false;
  EXPECT_FALSE(PlaysAlertSound(true, played, true, false));  // no sound file
  EXPECT_TRUE(played);

  EXPECT_EQ(TerminateQuestion("C:\\x.exe"), "C:\\x.exe\r\nAre you sure you want to terminate this process ?");
}

}  // namespace
}  // namespace orv
