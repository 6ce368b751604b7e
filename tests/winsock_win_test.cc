#include "platform/winsock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The machine's catalog reads through ws2_32 loaded at run time; every entry
// it lists has a bounded name, and the provider lookups do not fail hard.
TEST(MachineWinsockCatalog, ListsEntriesWithBoundedNames) {
  std::vector<WinsockProtocol> entries;
  if (!MachineWinsockCatalog().Protocols(entries)) GTEST_SKIP() << "no readable catalog";
  EXPECT_FALSE(entries.empty());
  for (const WinsockProtocol& entry : entries) {
    EXPECT_LE(entry.name.size(), 256u * 2);
    std::string path;
    if (MachineWinsockCatalog().ProviderPath(entry.provider, path)) {
      EXPECT_LT(path.size(), 260u * 2);
    }
  }
}

}  // namespace
}  // namespace orv
