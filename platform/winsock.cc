/*
 * Formats a ProviderId as braced, upper-case GUID text.
 */
#include "platform/winsock.h"

#include <cstdio>

namespace orv {

std::string ProviderIdText(const ProviderId& id) {
  // Groups 0–3, 4–5 and 6–7 are printed in reverse byte order; for example, bytes 01 02 03 04 give
  // 04030201.
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string text = "{";
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(hex, sizeof hex, "%02X", id[static_cast<size_t>(order[i])]);
    text += hex;
  }
  return text + "}";
}

}  // namespace orv
