#include <winsock2.h>
#include <windows.h>
#include <ws2spi.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/remedyops.h"
#include "platform/win32/systemlibrary.h"

namespace orv {

namespace {

using DeinstallProviderFn = int(WSAAPI*)(LPGUID, LPINT);
using UnregisterServerFn = HRESULT(STDAPICALLTYPE*)();

class Win32RemedyOps : public RemedyOps {
 public:
  bool RemoveFolder(const std::string& path) override { return RemoveDirectoryA(path.c_str()) != 0; }

  std::string ShortPathName(const std::string& path) override {
    const DWORD size = GetShortPathNameA(path.c_str(), nullptr, 0);
    if (size == 0) return std::string();
    std::vector<char> buffer(size + 1, '\0');
    const DWORD length = GetShortPathNameA(path.c_str(), buffer.data(), size + 1);
    if (length == 0 || length > size) return std::string();
    return std::string(buffer.data(), length);
  }

  bool RunHidden(const std::string& commandLine) override {
    return WinExec(commandLine.c_str(), SW_HIDE) > 31;
  }

  bool CallUnregisterServer(const std::string& path) override {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) return false;
    auto entry = reinterpret_cast<UnregisterServerFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    if (entry != nullptr) entry();
    FreeLibrary(module);
    return entry != nullptr;
  }

  bool DeinstallProvider(const ProviderId& provider) override {
    // ws2_32 from the system folder, loaded only for this call.
    HMODULE module = LoadSystemLibrary("ws2_32.dll");
    if (module == nullptr) return false;
    auto deinstall = reinterpret_cast<DeinstallProviderFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "WSCDeinstallProvider")));
    bool done = false;
    if (deinstall != nullptr) {
      GUID id;
      static_assert(sizeof(GUID) == 16, "GUID size");
      std::memcpy(&id, provider.data(), 16);
      int error = 0;
      done = deinstall(&id, &error) == 0;
    }
    FreeLibrary(module);
    return done;
  }
};

}  // namespace

RemedyOps& MachineRemedyOps() {
  static Win32RemedyOps ops;
  return ops;
}

}  // namespace orv
