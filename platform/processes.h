// Running processes. Two enumerations exist, as on Windows: the process status
// functions of the NT family (ids, then one process at a time) and the
// tool-help snapshot of the other family. The Windows-family flag decides
// which one the scans use; both are real code paths on Windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// One entry of a tool-help snapshot.
struct ProcessEntry {
  uint32_t processId = 0;
  uint32_t parentProcessId = 0;
  uint32_t threads = 0;
  int32_t basePriority = 0;
  std::string exePath;
};

// One module of a process, as a tool-help module snapshot lists it.
struct ModuleEntry {
  std::string name, path;
  uint32_t moduleId = 0, usage = 0, globalUsage = 0;
  uint64_t size = 0;
};

// What the NT enumeration learns of one process it could open.
struct ProcessDetails {
  std::string exePath;        // the first module's file name
  uint32_t priorityClass = 0;
  uint64_t creationTime = 0;  // file time, as stored (not converted to local time)
};

// One running process as the NT family's process list names it. An id is
// handed to a new process once the old one has ended; the creation time
// tells the two apart.
struct ProcessStamp {
  uint32_t processId = 0;
  uint64_t creationTime = 0;  // file time; 0 when the list does not give it
  bool operator==(const ProcessStamp& o) const {
    return processId == o.processId && creationTime == o.creationTime;
  }
  bool operator!=(const ProcessStamp& o) const { return !(*this == o); }
};

class Processes {
 public:
  virtual ~Processes() = default;

  // NT family: the ids of the running processes, at most 1024.
  virtual std::vector<uint32_t> ProcessIds() = 0;
  // NT family: the same processes, in the same order, each with its
  // creation time, read in one call without opening any process. `out` is
  // replaced (its storage is reused). The default takes ProcessIds and
  // knows no creation times. False when the list cannot be read; `out` is
  // then empty.
  virtual bool ProcessStamps(std::vector<ProcessStamp>& out) {
    out.clear();
    for (uint32_t id : ProcessIds()) out.push_back(ProcessStamp{id, 0});
    return true;
  }
  // NT family: opens the process for query and memory reading and reads its
  // first module. False when it cannot be opened or read.
  [[nodiscard]] virtual bool Details(uint32_t processId, ProcessDetails& out) = 0;
  // Other family: a tool-help snapshot, in its own order.
  virtual std::vector<ProcessEntry> Snapshot() = 0;

  // The modules of a process from a tool-help module snapshot, the program
  // first; empty when the snapshot or its first entry cannot be read.
  virtual std::vector<ModuleEntry> Modules(uint32_t processId) { return {}; }

  // NT family: terminates with exit code -9.
  [[nodiscard]] virtual bool TerminateNt(uint32_t processId) = 0;
  // Other family: terminates with the exit code the process reports, falling
  // back to -9.
  [[nodiscard]] virtual bool TerminateLegacy(uint32_t processId) = 0;

  // Starts a command line shown normally (WinExec). False when it could not start.
  [[nodiscard]] virtual bool Run(const std::string& commandLine) = 0;
};

// The processes of the machine the program runs on. POSIX builds list none.
Processes& MachineProcesses();

}  // namespace orv
