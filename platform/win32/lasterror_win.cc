/*
 * Thin wrappers that read and set the thread's last system error code and turn a code into the
 * system's message text.
 */
#include <windows.h>

#include "platform/lasterror.h"

namespace orv {

uint32_t LastSystemError() { return GetLastError(); }

void SetLastSystemError(uint32_t code) { SetLastError(code); }

std::string SystemErrorMessage(uint32_t code) {
  char buffer[1024];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buffer, sizeof buffer, nullptr);
  // The system's texts end with a line break.
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ')) --n;
  // FormatMessageA returns 0 when it fails, so an unknown code gives an empty string.
  return std::string(buffer, n);
}

}  // namespace orv
