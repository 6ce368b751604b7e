// The file cipher of every enciphered file the suite reads or writes: the
// reference file, object-list files, quarantine archives and the registry
// snapshot. Byte i is combined by exclusive-or with key byte i mod 13; the key
// restarts with every buffer, so the operation is its own inverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

constexpr size_t kCipherKeyLength = 13;
extern const uint8_t kCipherKey[kCipherKeyLength];

void XorBuffer(void* data, size_t length);
inline void XorBuffer(std::string& data) { XorBuffer(data.data(), data.size()); }

}  // namespace orv
