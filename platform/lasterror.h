// The calling thread's last operating-system error: GetLastError on Windows,
// errno elsewhere (where 0 is no error and 2 is ENOENT, as on Windows the file
// that was not found).
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The code of the thread's last failed system call. Reading it changes nothing.
uint32_t LastSystemError();
// Sets the thread's last error, as a failed system call would.
void SetLastSystemError(uint32_t code);
// The system's text for an error code, without a trailing line break; empty
// when the system has none.
std::string SystemErrorMessage(uint32_t code);

}  // namespace orv
