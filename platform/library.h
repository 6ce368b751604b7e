// Libraries loaded at run time by their full path: the plug-ins. A library
// stays loaded as long as its LoadedLibrary lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv {

class LoadedLibrary {
 public:
  virtual ~LoadedLibrary() = default;  // unloads the library
  // The address of the export `name`; null when the library has none.
  virtual void* Export(const char* name) const = 0;
};

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Loads the library at `fullPath`; null when it cannot be loaded or the
  // path is not a full one. The system's search path is never used.
  virtual std::unique_ptr<LoadedLibrary> Load(const std::string& fullPath) = 0;
};

// Runs `call`, a call into a loaded library, on the calling thread.
// On Windows a structured exception that the library raises and does not
// handle itself ends the call there: the result is then true and `faultCode`
// holds the exception's code. Elsewhere libraries raise nothing of the kind
// and the result is always false.
// It holds on any thread, so a call may also run under RunWithTimeLimit.
[[nodiscard]] bool CallIntoLibrary(const std::function<void()>& call, uint32_t& faultCode);

// Windows: LoadLibraryExA with the full path (the library's own folder
// first for what it needs), no error dialogs. Elsewhere: dlopen.
LibraryLoader& MachineLibraryLoader();

}  // namespace orv
