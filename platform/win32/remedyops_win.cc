/*
 * Carries out machine-level cleanup actions for the RemedyOps interface on Windows: removing a
 * folder, finding a short path name, running a hidden command line, calling a library's
 * DllUnregisterServer, removing a Winsock provider and asking whether a file is system-protected.
 * Each method wraps one or two Win32 calls and turns their result into a bool or a string. ws2_32
 * and sfc are loaded from the system folder through LoadSystemLibrary. The only state is the
 * cached SfcIsFileProtected pointer, and MachineRemedyOps hands out one shared instance.
 */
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
using SfcIsFileProtectedFn = BOOL(WINAPI*)(HANDLE, LPCWSTR);

class Win32RemedyOps : public RemedyOps {
 public:
  bool RemoveFolder(const std::string& path) override { return RemoveDirectoryA(path.c_str()) != 0; }

  std::string ShortPathName(const std::string& path) override {
    // The first call has no buffer and returns the size needed, counting the terminating zero;
    // zero means the path could not be resolved.
    const DWORD size = GetShortPathNameA(path.c_str(), nullptr, 0);
    if (size == 0) return std::string();
    std::vector<char> buffer(size + 1, '\0');
    const DWORD length = GetShortPathNameA(path.c_str(), buffer.data(), size + 1);
    // A length above the first size means the name grew between the two calls, so it is treated as
    // a failure rather than truncated.
    if (length == 0 || length > size) return std::string();
    return std::string(buffer.data(), length);
  }

  bool RunHidden(const std::string& commandLine) override {
    // WinExec returns a value above 31 on success; lower values are error codes.
    return WinExec(commandLine.c_str(), SW_HIDE) > 31;
  }

  bool CallUnregisterServer(const std::string& path) override {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) return false;
    auto entry = reinterpret_cast<UnregisterServerFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    if (entry != nullptr) entry();
    FreeLibrary(module);
    // The result tells whether the export was found and called; the HRESULT of DllUnregisterServer
    // is not part of it.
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
      // The provider bytes are copied into the GUID unchanged, since ProviderId keeps a GUID's
      // stored byte order.
      std::memcpy(&id, provider.data(), 16);
      int error = 0;
      // WSCDeinstallProvider returns zero on success.
      done = deinstall(&id, &error) == 0;
    }
    FreeLibrary(module);
    return done;
  }

  bool IsSystemProtectedFile(const std::string& path) override {
    // sfc.dll is loaded once and kept; a system without it protects nothing
    // this way.
    static const SfcIsFileProtectedFn isProtected = [] {
      HMODULE module = LoadSystemLibrary("sfc.dll");
      return module == nullptr ? nullptr
                               : reinterpret_cast<SfcIsFileProtectedFn>(
                                     reinterpret_cast<void*>(GetProcAddress(module, "SfcIsFileProtected")));
    }();
    if (isProtected == nullptr || path.empty()) return false;
    // A length of -1 makes the count include the terminating zero, so the wide buffer has room for
    // it.
    const int count = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (count <= 0) return false;
    std::vector<wchar_t> wide(static_cast<size_t>(count));
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), count) <= 0) return false;
    // SfcIsFileProtected is given a null handle as its first argument.
    return isProtected(nullptr, wide.data()) != FALSE;
  }
};

}  // namespace

// One process-wide instance, built on the first call.
RemedyOps& MachineRemedyOps() {
  static Win32RemedyOps ops;
  return ops;
}

}  // namespace orv
