// SHA-256 of bytes handed over a piece at a time: the web update checks the
// downloaded archive against the digest its description file gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t length);
  // The digest as 64 lower-case hex digits. The object is spent afterwards.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes so far
};

}  // namespace orv
