#include "core/cipher.h"

#include <cstring>

namespace orv {

// Part of the file formats: reference files produced elsewhere must be
// enciphered with these same bytes. It hides the contents from casual editing;
// it is not a secret.
const uint8_t kCipherKey[kCipherKeyLength] = {0x5A, 0x1C, 0x93, 0x47, 0xE2, 0x0B, 0x76,
                                              0xD8, 0x31, 0xAF, 0x64, 0x8E, 0x29};

void XorBuffer(void* data, size_t length) {
  // 104 bytes is the smallest run that is both a whole number of keys and of
  // 8-byte words, so the bulk of the buffer is done a word at a time.
  constexpr size_t kBlock = kCipherKeyLength * 8;
  static const struct Pattern {
    uint64_t words[kCipherKeyLength];
    Pattern() {
      uint8_t bytes[kBlock];
      for (size_t i = 0; i < kBlock; ++i) bytes[i] = kCipherKey[i % kCipherKeyLength];
      std::memcpy(words, bytes, kBlock);
    }
  } pattern;

  uint8_t* p = static_cast<uint8_t*>(data);
  size_t done = 0;
  for (; done + kBlock <= length; done += kBlock) {
    uint64_t block[kCipherKeyLength];
    std::memcpy(block, p + done, kBlock);
    for (size_t w = 0; w < kCipherKeyLength; ++w) block[w] ^= pattern.words[w];
    std::memcpy(p + done, block, kBlock);
  }
  for (; done < length; ++done) p[done] ^= kCipherKey[done % kCipherKeyLength];
}

}  // namespace orv
