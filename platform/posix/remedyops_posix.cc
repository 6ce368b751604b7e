#include "platform/remedyops.h"

namespace orv {

namespace {

// A POSIX machine has no libraries to unregister, no Winsock catalog and no
// short names; folders are removed through the shell's tree deletion.
class NoRemedyOps : public RemedyOps {
 public:
  bool RemoveFolder(const std::string&) override { return false; }
  std::string ShortPathName(const std::string&) override { return std::string(); }
  bool RunHidden(const std::string&) override { return false; }
  bool CallUnregisterServer(const std::string&) override { return false; }
  bool DeinstallProvider(const ProviderId&) override { return false; }
};

}  // namespace

RemedyOps& MachineRemedyOps() {
  static NoRemedyOps ops;
  return ops;
}

}  // namespace orv
