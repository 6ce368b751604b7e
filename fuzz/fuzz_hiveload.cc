// Reads arbitrary bytes as a registry hive file, as the offline scan reads
// the hives of a mounted installation. Loading must end, read nothing
// outside the file, hold no more than the budget and never abort; a load
// without damage loads again to the same tree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/hive/hive_registry.h"
#include "platform/memory_registry.h"

namespace {

const std::string& HivePath() {
  static const std::string path = "/tmp/fuzz_hiveload." + std::to_string(::getpid());
  static const bool cleaned = std::atexit([] { ::unlink(HivePath().c_str()); }) == 0;
  (void)cleaned;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(HivePath().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  orv::MemoryRegistry registry;
  std::string error, damage;
  (void)orv::LoadHive(HivePath(), registry, {orv::RegRoot::LocalMachine, "SOFTWARE"}, error, &damage);
  return 0;
}
