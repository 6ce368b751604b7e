// File identification by fingerprints and by a byte pattern. These work on
// bytes already read; which file is read, and how, is the caller's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orv {

// How many leading bytes the short fingerprint needs.
constexpr size_t kShortFingerprintBytes = 1600;

// The short fingerprint of a file of `size` bytes whose first bytes are
// `head` (at least min(size, 1600) of them): empty for files of 512 bytes or
// less, else the sum of the bytes at every 32nd offset below 1536 plus their
// offsets, in decimal, followed by the size in decimal. A reader that reads
// even small files whole (the monitor's) passes the size up to which the
// fingerprint is empty.
std::string ShortFingerprintOf(std::string_view head, uint64_t size, uint64_t emptyUpTo = 512);

// The long fingerprint of the whole file `bytes`: empty for files of 512
// bytes or less (64 or less when the bytes came through a copy of a file in
// use), else a wrapping 32-bit sum over the start and the middle of the file,
// the middle byte, the fourth byte from the end and the size, cut to 255
// characters.
std::string LongFingerprintOf(std::string_view bytes, bool throughCopy);
// The same, empty for files of `emptyUpTo` bytes or less (at least 4).
std::string LongFingerprintOf(std::string_view bytes, size_t emptyUpTo);

// Searches `bytes` backwards for `pattern`; returns one past the last byte of
// the last occurrence, or 0 when there is none (also for an empty pattern or
// a file shorter than two bytes). `abort` is polled every 64 KiB of positions,
// starting with the first.
size_t FindPatternBackwards(std::string_view bytes, std::string_view pattern,
                            const std::function<bool()>& abort = nullptr);

}  // namespace orv
