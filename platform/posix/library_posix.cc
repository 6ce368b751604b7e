/*
 * Loads shared libraries through dlopen by absolute path only, and hands back a LoadedLibrary that
 * resolves exports with dlsym and closes its handle when it is destroyed. MachineLibraryLoader
 * returns one loader for the process, created on first use.
 */
#include <dlfcn.h>

#include "platform/library.h"

namespace orv {
namespace {

class PosixLibrary : public LoadedLibrary {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  ~PosixLibrary() override { dlclose(handle_); }
  void* Export(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

class PosixLibraryLoader : public LibraryLoader {
 public:
  std::unique_ptr<LoadedLibrary> Load(const std::string& fullPath) override {
    std::string native = fullPath;
    // Backslashes become slashes before the absolute-path check, so "\opt\x.so" is tried as
    // "/opt/x.so".
    for (char& c : native)
      if (c == '\\') c = '/';
    // A name without a folder would be looked up on the search path.
    if (native.empty() || native[0] != '/') return nullptr;
    // RTLD_NOW resolves every symbol while loading, so a library with unresolved symbols fails
    // here rather than at a later call.
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    return std::make_unique<PosixLibrary>(handle);
  }
};

}  // namespace

bool CallIntoLibrary(const std::function<void()>& call, uint32_t& faultCode) {
  call();
  return false;
}

LibraryLoader& MachineLibraryLoader() {
  static PosixLibraryLoader loader;
  return loader;
}

}  // namespace orv
