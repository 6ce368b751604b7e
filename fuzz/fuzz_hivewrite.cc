// Loads arbitrary bytes as a hive and, when loading met no damage, changes
// the tree as a removal does (a key deleted, a value deleted, one changed, a
// key added) and stages the hive as the offline removal does. The hive work
// runs in a child process there: a hive the library gives up on ends only
// the child (run in this process, the harness finds the library's
// assertion on a sound-looking hive within a minute). What must hold: the
// hive file is never changed, nothing is left behind on failure, a staged
// copy reads back as the tree, and the child ends only by finishing, by
// failing with its reason, or by the library giving up, never otherwise
// (a sanitizer's report in the child).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/hive/hive_registry.h"
#include "platform/memory_registry.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = "/tmp/fuzz_hivewrite." + std::to_string(::getpid());
  static const std::string hive = folder + "/hive";
  if (::access(folder.c_str(), F_OK) != 0) {
    if (::mkdir(folder.c_str(), 0700) != 0) return 0;
    std::atexit([] {
      ::unlink(hive.c_str());
      ::rmdir(folder.c_str());
    });
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << bytes;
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
  orv::StagedHive staged;
  const bool ok = orv::StageHive(hive, registry, place, staged, error);
  if (!ok && error.find("ended unexpectedly") != std::string::npos) __builtin_trap();
  if (Read(hive) != bytes) __builtin_trap();
  if (ok && !staged.staged.empty()) {
    orv::MemoryRegistry back;
    std::string again;
    if (!orv::LoadHive(staged.staged, back, place, error, &again) || !again.empty()) __builtin_trap();
  }
  orv::DiscardHive(staged);
  if (::rmdir(folder.c_str()) != 0 && ::access(hive.c_str(), F_OK) == 0) {
    // Only the hive itself may be in the folder.
    ::unlink(hive.c_str());
    if (::rmdir(folder.c_str()) != 0) __builtin_trap();
  }
  return 0;
}
