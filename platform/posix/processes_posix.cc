#include "platform/processes.h"

namespace orv {

namespace {

// The engine's scans run against Windows processes only; natively there are none.
class NoProcesses : public Processes {
 public:
  std::vector<uint32_t> ProcessIds() override { return {}; }
  bool Details(uint32_t, ProcessDetails&) override { return false; }
  std::vector<ProcessEntry> Snapshot() override { return {}; }
  bool TerminateNt(uint32_t) override { return false; }
  bool TerminateLegacy(uint32_t) override { return false; }
  bool Run(const std::string&) override { return false; }
};

}  // namespace

Processes& MachineProcesses() {
  static NoProcesses processes;
  return processes;
}

}  // namespace orv
