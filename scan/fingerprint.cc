#include "scan/fingerprint.h"

#include <algorithm>

namespace orv {

namespace {
unsigned Byte(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
}  // namespace

std::string ShortFingerprintOf(std::string_view head, uint64_t size, uint64_t emptyUpTo) {
  if (size <= emptyUpTo) return std::string();
  const size_t available = std::min<size_t>(head.size(), kShortFingerprintBytes);
  uint64_t sum = 0;
  for (size_t i = 0; i < size && i < 1536 && i < available; i += 32) sum += Byte(head, i) + i;
  return std::to_string(sum) + std::to_string(size);
}

std::string LongFingerprintOf(std::string_view b, bool throughCopy) {
  return LongFingerprintOf(b, throughCopy ? size_t(64) : size_t(512));
}

std::string LongFingerprintOf(std::string_view b, size_t emptyUpTo) {
  const size_t n = b.size();
  // The fourth byte from the end must exist.
  if (n <= emptyUpTo || n < 4) return std::string();
  uint32_t sum = 0;  // wraps like the 32-bit signed sum it stands for
  for (size_t i = 0; i < n && i < 8192; i += 2) sum += Byte(b, i) + static_cast<uint32_t>(i);
  const size_t half = n / 2;
  for (size_t j = half; j < n && j < half + 32764; j += 2) sum += Byte(b, j) + static_cast<uint32_t>(j);
  std::string result = std::to_string(static_cast<int32_t>(sum)) + std::to_string(Byte(b, half)) +
                       std::to_string(Byte(b, n - 4)) + std::to_string(n);
  if (result.size() > 255) result.resize(255);
  return result;
}

size_t FindPatternBackwards(std::string_view b, std::string_view pattern,
                            const std::function<bool()>& abort) {
  const size_t n = b.size(), len = pattern.size();
  if (len == 0 || n < len || n <= 1) return 0;
  const char last = pattern[len - 1];
  for (size_t e = n; e-- > len - 1;) {
    // Polling at every byte would make the search crawl; every 64 KiB keeps
    // the window responsive just the same.
    if (abort && ((n - e) & 0xFFFF) == 1 && abort()) return 0;
    if (b[e] != last) continue;
    size_t k = 1;
    while (k < len && b[e - k] == pattern[len - 1 - k]) ++k;
    if (k == len) return e + 1;
  }
  return 0;
}

}  // namespace orv
