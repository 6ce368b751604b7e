#include "platform/winsock.h"

namespace orv {

namespace {

// There is no Winsock catalog here: nothing is installed.
class NoCatalog : public WinsockCatalog {
 public:
  bool Protocols(std::vector<WinsockProtocol>&) override { return false; }
  bool ProviderPath(const ProviderId&, std::string&) override { return false; }
};

}  // namespace

WinsockCatalog& MachineWinsockCatalog() {
  static NoCatalog catalog;
  return catalog;
}

}  // namespace orv
