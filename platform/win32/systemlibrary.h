// Libraries of the system loaded by their full path in the system folder, so
// that a file of the same name in the program's folder, the current folder or
// on the search path is never taken instead.
#pragma once

#include <windows.h>

namespace orv {

// LoadLibraryA of the system folder's `fileName` ("psapi.dll"); null when
// the folder cannot be read or the library cannot be loaded. The library
// stays loaded until FreeLibrary.
HMODULE LoadSystemLibrary(const char* fileName);

}  // namespace orv
