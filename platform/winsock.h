// The Winsock protocol catalog: the installed protocol entries and the
// library path of each entry's provider.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

using ProviderId = std::array<uint8_t, 16>;  // a GUID in its stored byte order

struct WinsockProtocol {
  std::string name;  // the protocol name, at most 256 characters, 8-bit text
  ProviderId provider{};
};

class WinsockCatalog {
 public:
  virtual ~WinsockCatalog() = default;
  // Every protocol entry in catalog order. False when the catalog cannot be read.
  [[nodiscard]] virtual bool Protocols(std::vector<WinsockProtocol>& entries) = 0;
  // The library path of a provider as registered (unexpanded). False when unknown.
  [[nodiscard]] virtual bool ProviderPath(const ProviderId& provider, std::string& path) = 0;
};

// The machine's catalog; on systems without Winsock a catalog that reads nothing.
WinsockCatalog& MachineWinsockCatalog();

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal, the
// first three groups read as little-endian numbers as GUIDs are stored.
std::string ProviderIdText(const ProviderId& id);

}  // namespace orv
