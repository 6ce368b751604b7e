// The object-list file: the ignore list "Ignorelst" and the monitor's allowed
// process list "filters". The whole file is enciphered with XorBuffer.
// Deciphered it reads:
//
//   family names     each followed by 0xFF; then 0xFE 0xFE 0xFE
//   records          twelve fields as in the reference file: eleven ended by
//                    0xFF (the ninth is the spare field), the comment ended by
//                    0xFE, then one more byte (0xFE as we write it)
//   end              0xFF 0xFF 0xFF where a record would start, then one more
//                    0xFF as we write it
//
// A record's family field is an index into the header of the same file.
// A file with no family names starts directly with the three 0xFE bytes.
// A header without its three 0xFE bytes, a record cut off by the end of the
// file, records without the end marker and a decimal field that is not a
// number all make the file damaged. Nothing is ever read outside the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "core/reflayout.h"
#include "core/tbot.h"
#include "core/texttable.h"
#include "platform/filesystem.h"

namespace orv {

// The file's contents as stored, byte for byte.
struct ObjectListImage {
  std::vector<std::string> families;
  struct Record {
    std::string field[reflayout::kFieldCount];  // file order, spare field included
    char after = reflayout::kCommentEnd;        // the byte after the comment's 0xFE
  };
  std::vector<Record> records;
  std::string tail = std::string(1, '\xFF');    // bytes after the three-byte end marker
};

// Splits deciphered bytes. False with `error` set when the file is damaged.
bool ParseObjectListBytes(std::string_view plain, ObjectListImage& image, std::string& error);

// The deciphered bytes of `image`. The image must pass CheckObjectListImage.
std::string SerializeObjectList(const ObjectListImage& image);

// False with `error` set when the image holds something that would not read
// back the same: 0xFF inside a name, a name starting with three 0xFE bytes, a
// field holding its own terminator, or a decimal field that is not a number.
bool CheckObjectListImage(const ObjectListImage& image, std::string& error);

// True for the six decimal fields (type, category, family, root, data type, flag).
bool IsDecimalField(int field);

enum class ObjectListRead {
  Missing,  // no file: the list was left as it was
  Read,
  Damaged,  // the list was emptied
};

// Reads `path` into `list` (cleared first) and translates each record's family
// from the file's header to `families` by name; an index outside the header or
// a name that `families` lacks becomes the index of "Unknown". With `spare`,
// the spare field of each record must be a number and is returned there.
// Shows no message; see ReadObjectList.
ObjectListRead ReadObjectListFile(const FileSystem& fs, const std::string& path,
                                  const std::vector<std::string>& families, tbotlist& list,
                                  std::vector<int32_t>* spare = nullptr);

// ReadObjectListFile that shows text 1248 ("Error reading object-list.") as an
// error message when the file is damaged.
ObjectListRead ReadObjectList(FileSystem& fs, const std::string& path,
                              const std::vector<std::string>& families, tbotlist& list,
                              MessageSink& messages, const TextTable& texts);

// Writes `list` to `path` with `families` as the header, the spare field "0"
// (or spare[i] when given) and the flag 1 for every record; an empty list
// deletes the file instead. A record holding a terminator byte inside one of
// its texts cannot be stored and is left out; a family name that cannot be
// stored is written empty. Failures are swallowed: false when the file was not
// written, and then the old file is intact.
bool WriteObjectList(FileSystem& fs, const std::string& path,
                     const std::vector<std::string>& families, const tbotlist& list,
                     const std::vector<int32_t>* spare = nullptr);

}  // namespace orv
