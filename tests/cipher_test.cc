/*
 * Checks that XorBuffer combines each byte with the 13-byte key at its offset modulo 13,
 * restarting at offset 0 on each call, so ciphering twice restores the data.
 */
#include "core/cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(CipherTest, EveryByteTakesTheKeyByteOfItsOffsetModulo13) {
  // The lengths sit around multiples of 13 to cover the wraparound, including zero.
  for (size_t length : {0u, 1u, 12u, 13u, 14u, 103u, 104u, 105u, 209u, 4096u}) {
    std::string data(length, '\0');
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<char>(i * 7 + 3);
    std::string expected = data;
    for (size_t i = 0; i < length; ++i) expected[i] ^= static_cast<char>(kCipherKey[i % 13]);
    std::string ciphered = data;
    XorBuffer(ciphered);
    EXPECT_EQ(expected, ciphered) << "length " << length;
    XorBuffer(ciphered);
    EXPECT_EQ(data, ciphered) << "length " << length;
  }
}

TEST(CipherTest, KeyRestartsWithEveryBuffer) {
  std::string first(10, 'x'), second(10, 'x');
  XorBuffer(first);
  XorBuffer(second);
  // Equal inputs give equal outputs, so no key position carries over between calls.
  EXPECT_EQ(first, second);
  EXPECT_EQ(static_cast<char>('x' ^ kCipherKey[0]), second[0]);
}

}  // namespace
}  // namespace orv
