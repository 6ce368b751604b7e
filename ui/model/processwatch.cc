#include "ui/model/processwatch.h"

#include <cstdio>

namespace orv {
namespace {

std::string Hex(uint64_t value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
  return buffer;
}

std::string Cut(std::string text, size_t maxLength) {
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

}  // namespace

const std::vector<WatchColumn>& ProcessColumns() {
  static const std::vector<WatchColumn> columns = {
      {"Name", 130, false},     {"HWND", 88, true},     {"ClassName", 120, false},
      {"Process ID", 72, true}, {"Thread ID", 72, true}, {"FileName", 100, false},
      {"Threads", 60, true},    {"Parent", 100, false}, {"Priority", 34, false}};
  return columns;
}

const std::vector<WatchColumn>& ModuleColumns() {
  static const std::vector<WatchColumn> columns = {{"Module", 120, false}, {"Path", 190, false},
                                                   {"ModuleID", 80, true}, {"Used #", 60, true},
                                                   {"SysUse #", 60, true}, {"Base", 242, true}};
  return columns;
}

std::string DollarHex(uint64_t value, int digits, size_t maxLength) {
  return Cut("$" + Hex(value, digits), maxLength);
}

std::string PriorityText(int32_t basePriority) {
  switch (basePriority) {
    case 4: return "Idle";
    case 8: return "Normal";
    case 13: return "High";
    case 24: return "RealTime";
    default: return "???";
  }
}

bool TakenByProcessList(const TopWindow& window, bool visibleOnly) {
  if (!window.ownerless) return false;
  return !visibleOnly || (window.visible && !window.toolWindow);
}

std::string ProcessRow::Cell(int column) const {
  const std::string* cells[] = {&title, &window, &className, &processId, &threadId,
                                &path,  &threads, &parent,   &priority};
  return column >= 0 && column < 9 ? *cells[column] : std::string();
}

ProcessRow MakeProcessRow(const TopWindow& window, const std::vector<SnapshotProcess>& snapshot,
                          const std::string& exePath) {
  ProcessRow row;
  row.title = Cut(window.title, 128);
  row.window = DollarHex(window.handle, 4, 10);
  row.className = Cut(window.className, 255);
  row.processId = DollarHex(window.processId, 4, 5);
  row.threadId = DollarHex(window.threadId, 4, 5);
  row.id = window.processId;
  row.path = "??";
  row.parent = "[System]";
  row.priority = PriorityText(0);
  for (const SnapshotProcess& p : snapshot) {
    if (p.id != window.processId) continue;
    row.path = exePath;
    row.threads = Cut(Hex(p.threads, 2), 3);
    row.priority = PriorityText(p.basePriority);
    for (const SnapshotProcess& parent : snapshot)
      if (parent.id == p.parentId) row.parent = parent.exeFile;
    break;
  }
  return row;
}

std::string ModuleRow::Cell(int column) const {
  const std::string* cells[] = {&name, &path, &moduleId, &usage, &globalUsage, &size};
  return column >= 0 && column < 6 ? *cells[column] : std::string();
}

ModuleRow MakeModuleRow(const ModuleEntry& module) {
  ModuleRow row;
  row.name = Cut(module.name, 255);
  row.path = Cut(module.path, 259);
  row.moduleId = DollarHex(module.moduleId, 4, 5);
  row.usage = DollarHex(module.usage, 2, 3);
  row.globalUsage = DollarHex(module.globalUsage, 2, 3);
  row.size = DollarHex(module.size, 4, 5);
  return row;
}

bool IsContentTarget(FileIdentifier& files, const tbotlist& contents, const std::string& path) {
  uint64_t size = 0;
  if (path.empty() || !files.FileSize(path, size)) return false;
  const std::string sizeText = std::to_string(size);
  std::string shortPrint, longPrint;
  bool shortDone = false, longDone = false;
  for (int i = 0; i < contents.Count(); ++i) {
    const tbot& target = *contents.Items(i);
    if (target.Expected.str() != sizeText) continue;
    if (!shortDone) shortPrint = files.ShortFingerprint(path), shortDone = true;
    if (target.ValueName.str() != shortPrint) continue;
    if (!longDone) longPrint = files.LongFingerprint(path), longDone = true;
    if (target.Match.str() == longPrint) return true;
  }
  return false;
}

int ExamineRows(std::vector<int>& marks, const std::function<std::string(int row)>& pathOf,
                const std::function<bool(const std::string& path)>& isTarget) {
  int first = -1;
  for (size_t row = 0; row < marks.size(); ++row) {
    marks[row] = 0;
    if (!isTarget(pathOf(int(row)))) continue;
    marks[row] = kKnownTargetMark;
    if (first < 0) first = int(row);
  }
  return first;
}

bool PlaysAlertSound(bool marked, bool& soundPlayed, bool soundTweak, bool soundFileExists) {
  if (!marked) return false;
  const bool play = !soundPlayed && soundTweak && soundFileExists;
  soundPlayed = true;
  return play;
}

int NextMarkedRow(const std::vector<int>& marks, int focused, bool forward) {
  const int count = int(marks.size());
  for (int row = forward ? focused + 1 : focused - 1; row >= 0 && row < count; row += forward ? 1 : -1)
    if (marks[size_t(row)] != 0) return row;
  return -1;
}

std::string TerminateQuestion(const std::string& path) {
  return path + "\r\nAre you sure you want to terminate this process ?";
}

}  // namespace orv
