#include "core/steplabel.h"

#include "platform/threads.h"

namespace orv {

namespace {

// The monitor's worker threads set labels too, so reads and writes are
// guarded. Made on first use, so a label set while other files' statics are
// made still finds its lock.
Lock& LabelLock() {
  static Lock lock;
  return lock;
}

std::string& Label() {
  static std::string label;
  return label;
}

}  // namespace

void SetSection(const std::string& label) {
  LockScope hold(LabelLock());
  Label() = label;
}

std::string CurrentSection() {
  LockScope hold(LabelLock());
  return Label();
}

}  // namespace orv
