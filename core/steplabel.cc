#include "core/steplabel.h"

#include <mutex>

namespace orv {

namespace {
// The monitor's worker threads set labels too, so reads and writes are guarded.
std::mutex g_mutex;
std::string g_label;
}  // namespace

void SetSection(const std::string& label) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_label = label;
}

std::string CurrentSection() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_label;
}

}  // namespace orv
