#include <windows.h>

#include "platform/library.h"

namespace orv {
namespace {

// A full path: "X:\..." or a UNC path "\\server\...".
bool IsFullPath(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  return path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
}

class Win32Library : public LoadedLibrary {
 public:
  explicit Win32Library(HMODULE module) : module_(module) {}
  ~Win32Library() override { FreeLibrary(module_); }
  void* Export(const char* name) const override {
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

class Win32LibraryLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string& fullPath) override {
    if (!IsFullPath(fullPath)) return nullptr;
    // A file that is no library, or one that needs a missing library, fails
    // quietly instead of showing the system's error box.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(previous);
    if (!module) return nullptr;
    return std::make_unique<Win32Library>(module);
  }
};

}  // namespace

LibraryLoader& MachineLibraryLoader() {
  static Win32LibraryLoader loader;
  return loader;
}

}  // namespace orv
