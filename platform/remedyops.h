// The few machine operations removal needs beyond files, the registry, the
// shell and processes: removing an empty folder, the short (8.3) form of a
// path, starting a command hidden, a library's own unregistration entry and
// uninstalling a Winsock provider, and the system's file protection. On POSIX systems none of them exists:
// every operation does nothing and answers false or empty.
#pragma once

#include <string>

#include "platform/winsock.h"

namespace orv {

class RemedyOps {
 public:
  virtual ~RemedyOps() = default;

  // Removes an empty folder (RemoveDirectory). True when the system did it.
  [[nodiscard]] virtual bool RemoveFolder(const std::string& path) = 0;
  // The short form of an existing path (GetShortPathName); empty when the
  // system cannot give it.
  virtual std::string ShortPathName(const std::string& path) = 0;
  // Starts a command line without showing its window (WinExec with SW_HIDE).
  // True when it started.
  [[nodiscard]] virtual bool RunHidden(const std::string& commandLine) = 0;
  // Loads the library, calls its export "DllUnregisterServer" when it has
  // one, and unloads it. True when the entry was called.
  [[nodiscard]] virtual bool CallUnregisterServer(const std::string& path) = 0;
  // WSCDeinstallProvider for the provider. True when Winsock reported success.
  [[nodiscard]] virtual bool DeinstallProvider(const ProviderId& provider) = 0;
  // Whether the system's file protection guards the file (SfcIsFileProtected,
  // where the system has it). False where it cannot tell.
  [[nodiscard]] virtual bool IsSystemProtectedFile(const std::string& path) { return false; }
};

// The operations of the machine the program runs on.
RemedyOps& MachineRemedyOps();

}  // namespace orv
