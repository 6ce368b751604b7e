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

// The call in progress: where an exception the library leaves unhandled
// returns to. Calls into libraries happen on the user-interface thread only.
struct Guard {
  void* jump[5];
  DWORD code = 0;
  Guard* outer = nullptr;
};
Guard* activeGuard = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// Reached when no handler of the library took the exception. The library's
// frames are left behind as they are (they are its own, plain C frames by
// the kit's rules) and the call returns to its guard.
LONG WINAPI LibraryFaultFilter(EXCEPTION_POINTERS* info) {
  Guard* guard = activeGuard;
  if (!guard) return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
  guard->code = info->ExceptionRecord->ExceptionCode;
  __builtin_longjmp(guard->jump, 1);
}

}  // namespace

bool CallIntoLibrary(const std::function<void()>& call, uint32_t& faultCode) {
  Guard guard;
  guard.outer = activeGuard;
  LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(LibraryFaultFilter);
  if (!guard.outer) previousFilter = previous;
  bool faulted = false;
  if (__builtin_setjmp(guard.jump) == 0) {
    activeGuard = &guard;
    call();
  } else {
    faulted = true;
    faultCode = guard.code;
  }
  activeGuard = guard.outer;
  SetUnhandledExceptionFilter(previous);
  return faulted;
}

LibraryLoader& MachineLibraryLoader() {
  static Win32LibraryLoader loader;
  return loader;
}

}  // namespace orv
