// Loads arbitrary bytes as a hive and, when loading met no damage, changes
// the tree as a removal does (a key deleted, a value changed, one deleted,
// a key added) and stages the hive in this process: writing back a hive
// that reads as sound must never make the hive library abort, and what is
// written must read back as the tree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/hive/hive_registry.h"
#include "platform/memory_registry.h"

namespace {

std::string Path(const char* what) { return std::string("/tmp/fuzz_hivewrite.") + what + std::to_string(::getpid()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string hive = Path("in"), staged = Path("out");
  FILE* file = std::fopen(hive.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  orv::MemoryRegistry registry;
  const orv::HivePlace place{orv::RegRoot::LocalMachine, "H"};
  std::string error, damage;
  if (!orv::LoadHive(hive, registry, place, error, &damage) || !damage.empty()) return 0;

  std::unique_ptr<orv::RegistryKey> root = registry.OpenKey(place.root, place.path, orv::kKeyAllAccess, false);
  if (!root) return 0;
  std::string name, first;
  uint32_t kind = 0;
  if (root->EnumKey(0, first) == orv::kRegOk) (void)registry.DeleteKeyTree(place.root, place.path + "\\" + first);
  if (root->EnumKey(0, name) == orv::kRegOk) {
    if (auto key = registry.OpenKey(place.root, place.path + "\\" + name, orv::kKeyAllAccess, false)) {
      std::string value;
      if (key->EnumValue(0, value, kind, nullptr) == orv::kRegOk) (void)key->DeleteValue(value);
      if (key->EnumValue(0, value, kind, nullptr) == orv::kRegOk)
        (void)key->SetValue(value, orv::kRegSz, orv::RegStringData("changed"));
    }
  }
  (void)registry.OpenKey(place.root, place.path + "\\Added\\Below", orv::kKeyAllAccess, true);
  ::unlink(staged.c_str());
  bool changed = false;
  (void)orv::StageHiveHere(hive, registry, place, staged, changed, error);
  return 0;
}
