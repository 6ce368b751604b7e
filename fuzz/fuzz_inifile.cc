// Feeds arbitrary bytes to the INI reader. Whatever it reads, writing it out
// and reading that again gives the same document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  IniFile ini;
  ini.Parse(bytes);
  for (const std::string& section : ini.Sections()) {
    for (const auto& entry : ini.ReadSectionValues(section)) {
      ini.ReadInteger(section, entry.first, 0);
      ini.ReadBool(section, entry.first, false);
    }
  }
  const std::string once = ini.Serialize();
  IniFile again;
  again.Parse(once);
  if (again.Serialize() != once) __builtin_trap();
  // Whatever is written, the file reads back with the same sections and keys.
  ini.WriteString("Fuzz", bytes.substr(0, 16), bytes);
  ini.WriteString(bytes.substr(0, 8), "key", bytes);
  again.Parse(ini.Serialize());
  if (again.Sections() != ini.Sections()) __builtin_trap();
  for (const std::string& section : ini.Sections())
    if (again.ReadSection(section) != ini.ReadSection(section)) __builtin_trap();
  return 0;
}
