#include <windows.h>

#include <string>

#include "platform/library.h"
#include "platform/win32/systemlibrary.h"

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

// The call in progress on this thread: where an exception the library
// leaves unhandled returns to.
struct Guard {
  void* jump[5];
  DWORD code = 0;
  Guard* outer = nullptr;
  // The thread's exception list (fs:[0] on i686) as it was before the call.
  EXCEPTION_REGISTRATION_RECORD* exceptionList = nullptr;
};
thread_local Guard* activeGuard = nullptr;
// The filter that was there before ours: the process has one for all threads.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// The thread's information block (its first part is the NT_TIB). GCC takes
// the segment read in NtCurrentTeb for an access out of bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
NT_TIB* ThreadInformation() { return reinterpret_cast<NT_TIB*>(NtCurrentTeb()); }
#pragma GCC diagnostic pop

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
  guard.exceptionList = ThreadInformation()->ExceptionList;
  LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(LibraryFaultFilter);
  // Another thread's call may have put ours there already.
  if (previous != LibraryFaultFilter) previousFilter = previous;
  bool faulted = false;
  if (__builtin_setjmp(guard.jump) == 0) {
    activeGuard = &guard;
    call();
  } else {
    // On i686 the handlers of the library and of the exception's dispatch
    // are still linked from the thread's exception list, in the stack the
    // jump left: the next exception would walk into it.
    ThreadInformation()->ExceptionList = guard.exceptionList;
    faulted = true;
    faultCode = guard.code;
  }
  activeGuard = guard.outer;
  SetUnhandledExceptionFilter(previous);
  return faulted;
}

HMODULE LoadSystemLibrary(const char* fileName) {
  char folder[MAX_PATH + 1] = {0};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryA((std::string(folder, length) + "\\" + fileName).c_str());
}

LibraryLoader& MachineLibraryLoader() {
  static Win32LibraryLoader loader;
  return loader;
}

}  // namespace orv
