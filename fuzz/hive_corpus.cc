// Writes the seed hives of the hive fuzz targets into the folder named on
// the command line: an empty hive and hives of a few keys and values of
// every kind, made by our own writer.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/hive/hive_registry.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hive_corpus FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const char* trees[] = {
      "",
      "[HKEY_LOCAL_MACHINE\\H\\Software\\Sample]\r\n\"Text\"=\"value \xE9\"\r\n\"Number\"=dword:0000002a\r\n"
      "\"Bin\"=hex:00,01,02,ff\r\n\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n@=\"default\"\r\n"
      "[HKEY_LOCAL_MACHINE\\H\\Software\\Sample\\Deeper\\Deepest]\r\n\"Other\"=\"x\"\r\n"
      "[HKEY_LOCAL_MACHINE\\H\\System\\Select]\r\n\"Current\"=dword:00000001\r\n",
  };
  int n = 0;
  for (const char* tree : trees) {
    const std::string file = folder + "/seed" + std::to_string(n++);
    std::ofstream(file, std::ios::binary) << orv::EmptyHiveBytes("ROOT");
    orv::MemoryRegistry registry;
    orv::LoadRegistryText(registry, std::string("REGEDIT4\r\n\r\n") + tree);
    bool changed = false;
    std::string error;
    if (!orv::SaveHive(file, registry, {orv::RegRoot::LocalMachine, "H"}, "", changed, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  // A big value, kept in a data block list of its own.
  const std::string file = folder + "/seed" + std::to_string(n);
  std::ofstream(file, std::ios::binary) << orv::EmptyHiveBytes("ROOT");
  orv::MemoryRegistry registry;
  (void)registry.OpenKey(orv::RegRoot::LocalMachine, "H\\Big", orv::kKeyAllAccess, true)
      ->SetValue("Data", orv::kRegBinary, std::string(20000, 'b'));
  bool changed = false;
  std::string error;
  return orv::SaveHive(file, registry, {orv::RegRoot::LocalMachine, "H"}, "", changed, error) ? 0 : 1;
}
