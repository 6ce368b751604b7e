// The byte layout of a deciphered reference file. Only reads; every function
// stays inside the buffer it is given, whatever the buffer holds.
//
//   0   2  not read           24  reference number, ended by 0xFF (at most 40)
//   2   4  A end of families  50  file stamp digits, ended by 0xFF or offset 64
//   6   2  not read           64  family names      (to A)
//   8   4  B end of sites     A   site strings      (to B)
//  12   4  not read           B   object records    (to C)
//  16   4  C end of records
//  20   4  not read
//
// Names end with 0xFF; a list ends at an empty name or at its section's end.
// A record is twelve fields: eleven ended by 0xFF, the comment ended by 0xFE,
// then one byte that is skipped. Three 0xFF bytes where a record would start
// end the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orv::reflayout {

constexpr size_t kHeaderSize = 64;
constexpr size_t kOffsetA = 2;
constexpr size_t kOffsetB = 8;
constexpr size_t kOffsetC = 16;
constexpr size_t kReferenceNumberAt = 24;
constexpr size_t kReferenceNumberMax = 40;
constexpr size_t kStampAt = 50;
constexpr char kTerminator = '\xFF';
constexpr char kCommentEnd = '\xFE';

enum Field {
  kFieldType,
  kFieldCategory,
  kFieldFamily,
  kFieldRoot,
  kFieldLocation,
  kFieldValueName,
  kFieldDataType,
  kFieldMatch,
  kFieldSpare,
  kFieldExpected,
  kFieldFlag,
  kFieldComment,
  kFieldCount
};

struct Header {
  uint32_t a = 0, b = 0, c = 0;
  std::string_view referenceNumber;
  std::string_view stampText;
};

// Reads the header fields. False when the buffer is too short to hold the
// three section offsets.
bool ReadHeader(std::string_view data, Header& out);

// True when the sections lie in order inside the buffer: 64 <= A <= B <= C <= size.
bool SectionsInside(const Header& header, size_t size);

// The file stamp: the stamp text as a 64-bit number (0 when it is not one),
// cut to its low 32 bits.
uint32_t StampValue(std::string_view stampText);

// Reads the names of data[begin, end). `tail` receives the offset where the
// list stopped: `end`, or the 0xFF that ended it early. False when a name
// runs to the section's end without its terminator.
bool ReadNameList(std::string_view data, size_t begin, size_t end,
                  std::vector<std::string_view>& names, size_t& tail);

struct RawRecord {
  std::string_view field[kFieldCount];
  unsigned char after = 0;  // the byte after the comment's 0xFE
};

enum class RecordStep { Record, End, Malformed };

// Reads the record at `pos` (below `end`) into `out` and moves `pos` past it.
// End: the three-byte end marker is at `pos` (which is left there).
// Malformed: a field or the marker would reach past `end`.
RecordStep NextRecord(std::string_view data, size_t& pos, size_t end, RawRecord& out);

}  // namespace orv::reflayout
