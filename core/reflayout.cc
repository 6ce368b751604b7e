#include "core/reflayout.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::reflayout {

namespace {

uint32_t ReadU32(std::string_view data, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The text from `at` up to the first `stop` byte, at most `max` bytes and never past `limit`.
std::string_view TextUntil(std::string_view data, size_t at, size_t max, size_t limit, char stop) {
  if (at >= limit) return {};
  const size_t room = std::min(max, limit - at);
  const void* hit = std::memchr(data.data() + at, stop, room);
  const size_t n = hit ? static_cast<const char*>(hit) - (data.data() + at) : room;
  return data.substr(at, n);
}

// The offset of the first `stop` byte in [at, end), or `end`. Reads eight
// bytes at a time (the files are little-endian, and so are the machines that
// read them): a zero byte of `word ^ pattern` marks a hit, and the lowest
// marked byte is always a true one.
size_t FindByte(const char* base, size_t at, size_t end, unsigned char stop) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t pattern = kOnes * stop;
  for (; at + 8 <= end; at += 8) {
    uint64_t word;
    std::memcpy(&word, base + at, 8);
    word ^= pattern;
    const uint64_t hits = (word - kOnes) & ~word & kHighs;
    if (hits != 0) return at + (static_cast<size_t>(__builtin_ctzll(hits)) >> 3);
  }
  while (at < end && static_cast<unsigned char>(base[at]) != stop) ++at;
  return at;
}

#if defined(__SSE2__)
// Bit i is set when p[i] is `stop`, for the 64 bytes from p.
uint64_t StopMask(const char* p, char stop) {
  const __m128i pattern = _mm_set1_epi8(stop);
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto bits = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
    mask |= uint64_t(bits) << (16 * k);
  }
  return mask;
}
#endif

}  // namespace

bool ReadHeader(std::string_view data, Header& out) {
  if (data.size() < kOffsetC + 4) return false;
  out.a = ReadU32(data, kOffsetA);
  out.b = ReadU32(data, kOffsetB);
  out.c = ReadU32(data, kOffsetC);
  out.referenceNumber =
      TextUntil(data, kReferenceNumberAt, kReferenceNumberMax, data.size(), kTerminator);
  out.stampText = TextUntil(data, kStampAt, kHeaderSize - kStampAt, data.size(), kTerminator);
  return true;
}

bool SectionsInside(const Header& header, size_t size) {
  return kHeaderSize <= header.a && header.a <= header.b && header.b <= header.c &&
         header.c <= size;
}

uint32_t StampValue(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + uint64_t(text[i] - '0');
  }
  return static_cast<uint32_t>(negative ? 0 - value : value);
}

bool ReadNameList(std::string_view data, size_t begin, size_t end,
                  std::vector<std::string_view>& names, size_t& tail) {
  end = std::min(end, data.size());
  size_t pos = begin;
  while (pos < end) {
    // The first byte of a name is always part of it, even a 0xFF.
    const void* hit = std::memchr(data.data() + pos + 1, kTerminator, end - pos - 1);
    if (hit == nullptr) return false;
    const size_t stop = static_cast<const char*>(hit) - data.data();
    names.push_back(data.substr(pos, stop - pos));
    pos = stop + 1;
    if (pos < end && data[pos] == kTerminator) break;
  }
  tail = std::min(pos, end);
  return true;
}

RecordStep NextRecord(std::string_view data, size_t& pos, size_t end, RawRecord& out) {
  end = std::min(end, data.size());
  if (pos + 3 <= end && data[pos] == kTerminator && data[pos + 1] == kTerminator &&
      data[pos + 2] == kTerminator)
    return RecordStep::End;
  // Fields are short, so a word-wise scan beats memchr's set-up cost here.
  // Where the machine has them, the eleven 0xFF-ended fields are cut from
  // masks of 64 bytes at a time, which saves a hard-to-predict branch a field.
  const char* const base = data.data();
  size_t at = pos;
  int first = 0;
#if defined(__SSE2__)
  for (size_t block = pos; first < kFieldComment && block + 64 <= end; block += 64) {
    for (uint64_t mask = StopMask(base + block, kTerminator); mask != 0 && first < kFieldComment;
         mask &= mask - 1) {
      const size_t i = block + static_cast<size_t>(__builtin_ctzll(mask));
      out.field[first++] = std::string_view(base + at, i - at);
      at = i + 1;
    }
  }
  // The comment ends at the first 0xFE; it is rarely longer than a block.
  for (size_t block = at; first == kFieldComment && block + 64 <= end; block += 64) {
    const uint64_t mask = StopMask(base + block, kCommentEnd);
    if (mask == 0) continue;
    const size_t i = block + static_cast<size_t>(__builtin_ctzll(mask));
    out.field[first++] = std::string_view(base + at, i - at);
    at = i + 1;
  }
#endif
  for (int f = first; f < kFieldCount; ++f) {
    const char stop = f == kFieldComment ? kCommentEnd : kTerminator;
    const size_t i = FindByte(base, at, end, static_cast<unsigned char>(stop));
    if (i >= end) return RecordStep::Malformed;
    out.field[f] = std::string_view(base + at, i - at);
    at = i + 1;
  }
  if (at >= end) return RecordStep::Malformed;
  out.after = static_cast<unsigned char>(data[at]);
  pos = at + 1;
  return RecordStep::Record;
}

}  // namespace orv::reflayout
