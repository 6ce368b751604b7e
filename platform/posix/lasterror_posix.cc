/*
 * Maps the engine's last-error calls onto errno; SystemErrorMessage restores errno after strerror,
 * so asking for a message leaves the reported error as it was.
 */
#include <cerrno>
#include <cstring>

#include "platform/lasterror.h"

namespace orv {

uint32_t LastSystemError() { return static_cast<uint32_t>(errno); }

void SetLastSystemError(uint32_t code) { errno = static_cast<int>(code); }

std::string SystemErrorMessage(uint32_t code) {
  const int saved = errno;
  const std::string text = std::strerror(static_cast<int>(code));
  errno = saved;
  return text;
}

}  // namespace orv
