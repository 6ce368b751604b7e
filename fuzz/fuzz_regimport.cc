// Imports arbitrary text as a REGEDIT4 file into an in-memory registry. The
// import may raise its own errors; it must never read outside the text. What
// was imported, exported and imported again, exports to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"

namespace {

// Deep key paths make deep trees; a few KiB reach far enough.
constexpr size_t kMaxInput = 4096;

constexpr orv::RegRoot kRoots[] = {
    orv::RegRoot::ClassesRoot, orv::RegRoot::CurrentUser,     orv::RegRoot::LocalMachine,
    orv::RegRoot::Users,       orv::RegRoot::PerformanceData, orv::RegRoot::CurrentConfig,
    orv::RegRoot::DynData,
};

std::string ExportAll(orv::Registry& registry) {
  std::string text = "REGEDIT4\r\n";
  for (orv::RegRoot root : kRoots) {
    orv::TExRegistry ex(registry, orv::kKeyRead);
    ex.BindRootKey(root, "");
    std::vector<std::string> lines;
    if (ex.OpenKeyReadOnly("\\")) ex.ExportKeyTree(lines);
    for (const std::string& line : lines) text += line + "\r\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  orv::MemoryRegistry registry;
  try {
    orv::LoadRegistryText(registry, text);
  } catch (const orv::RegistryError&) {
  } catch (const orv::ConversionError&) {
  }
  const std::string first = ExportAll(registry);
  orv::MemoryRegistry again;
  orv::LoadRegistryText(again, first);
  if (ExportAll(again) != first) __builtin_trap();
  return 0;
}
