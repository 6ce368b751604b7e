// A registry held in memory. It enumerates as the Windows registry does:
// sub-keys in alphabetical order without regard to A-Z case, values in the
// order they were created. It is the registry of POSIX builds and the
// registry that tests (on every platform) fill from REGEDIT4 fixtures.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace orv {

class MemoryRegistry : public Registry {
 public:
  MemoryRegistry();
  ~MemoryRegistry() override;

  std::unique_ptr<RegistryKey> OpenKey(RegRoot root, const std::string& path, uint32_t access,
                                       bool create, long* status = nullptr) override;
  long DeleteKeyTree(RegRoot root, const std::string& path) override;
  // There is no other machine to reach: always null with kRegBadNetPath.
  std::unique_ptr<Registry> ConnectRemote(const std::string& machine, RegRoot root,
                                          long& status) override;

  // Keys opened without these rights in their mask fail their writes with
  // access denied, as on Windows; a key path listed here refuses every open
  // for writing (for tests of write failures).
  void DenyWrites(RegRoot root, const std::string& path);

  struct Node;

 private:
  std::shared_ptr<Node> Find(RegRoot root, const std::string& path, bool create);
  bool Denied(RegRoot root, const std::string& path) const;
  std::map<uint32_t, std::shared_ptr<Node>> roots_;
  std::vector<std::pair<RegRoot, std::string>> denied_;
};

}  // namespace orv
