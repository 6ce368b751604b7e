/*
 * Reads and writes the enciphered object-list files laid out in the header. ParseObjectListBytes
 * splits deciphered bytes into an ObjectListImage that keeps every field as text,
 * SerializeObjectList joins an image back into bytes, and CheckObjectListImage refuses images that
 * would not split back the same way. ReadObjectListFile deciphers with XorBuffer, parses, and
 * turns each record into a tbot, moving the file's family indexes over to the caller's family
 * names. WriteObjectList builds an image from a tbotlist, serializes it, enciphers it and replaces
 * the file.
 */
#include "core/objectlistfile.h"

#include <cstring>
#include <exception>
#include <memory>

#include "base/text.h"
#include "core/cipher.h"
#include "core/steplabel.h"
#include "core/textids.h"

namespace orv {

namespace {

using namespace reflayout;

// The three 0xFE bytes that close the family-name header.
const char kHeaderEnd[] = "\xFE\xFE\xFE";
// Names of the twelve fields in file order. They appear only in error texts.
const char* const kFieldNames[kFieldCount] = {
    "type",  "category", "family",   "root", "location", "value name",
    "data type", "match", "spare", "expected", "flag", "comment"};

// True when the header end starts at pos. The length test runs first, so compare never reaches
// past the buffer.
bool HeaderEndAt(std::string_view data, size_t pos) {
  return data.size() - pos >= 3 && data.compare(pos, 3, kHeaderEnd) == 0;
}

bool StartsWithHeaderEnd(std::string_view name) {
  return name.size() >= 3 && name.compare(0, 3, kHeaderEnd) == 0;
}

// The comment field ends with kCommentEnd and every other field with kTerminator. A field that
// holds its own end byte would be cut short when it is read back.
bool FieldHoldsTerminator(int field, std::string_view text) {
  return text.find(field == kFieldComment ? kCommentEnd : kTerminator) != std::string_view::npos;
}

// Fills the twelve texts of one record, with the flag always "1". Returns false when any text
// holds its end byte, and the caller then leaves the record out.
bool FieldsOfRecord(const tbot& t, const std::string& spare, ObjectListImage::Record& out) {
  out.field[kFieldType] = std::to_string(t.ObjType);
  out.field[kFieldCategory] = std::to_string(t.Category);
  out.field[kFieldFamily] = std::to_string(t.Family);
  out.field[kFieldRoot] = std::to_string(t.RootKey);
  out.field[kFieldLocation] = t.Location;
  out.field[kFieldValueName] = t.ValueName;
  out.field[kFieldDataType] = std::to_string(t.DataType);
  out.field[kFieldMatch] = t.Match;
  out.field[kFieldSpare] = spare;
  out.field[kFieldExpected] = t.Expected;
  out.field[kFieldFlag] = "1";
  out.field[kFieldComment] = t.Comment;
  for (int f = 0; f < kFieldCount; ++f)
    if (FieldHoldsTerminator(f, out.field[f])) return false;
  return true;
}

}  // namespace

bool IsDecimalField(int field) {
  return field == kFieldType || field == kFieldCategory || field == kFieldFamily ||
         field == kFieldRoot || field == kFieldDataType || field == kFieldFlag;
}

bool ParseObjectListBytes(std::string_view plain, ObjectListImage& image, std::string& error) {
  // Starts from a fresh image, so the tail holds the default single 0xFF until the end of the file
  // sets it.
  image = ObjectListImage();
  size_t pos = 0;
  // A file with no family names opens directly with the header end.
  if (HeaderEndAt(plain, 0)) {
    pos = 3;
  } else {
    // Each name runs up to the next 0xFF, and the header end is looked for only right after one.
    // For the bytes "ab" 0xFF 0xFE 0xFE 0xFE the names are {"ab"} and the records start at 6. This
    // is why a name that begins with three 0xFE cannot be stored.
    for (;;) {
      const void* hit = pos < plain.size()
                            ? std::memchr(plain.data() + pos, kTerminator, plain.size() - pos)
                            : nullptr;
      if (hit == nullptr) {
        error = "the family-name header has no end";
        return false;
      }
      const size_t stop = static_cast<size_t>(static_cast<const char*>(hit) - plain.data());
      image.families.emplace_back(plain.substr(pos, stop - pos));
      pos = stop + 1;
      if (HeaderEndAt(plain, pos)) {
        pos += 3;
        break;
      }
    }
  }

  RawRecord raw;
  for (;;) {
    const size_t start = pos;
    const RecordStep step = NextRecord(plain, pos, plain.size(), raw);
    if (step == RecordStep::End) break;
    const std::string which = "record " + std::to_string(image.records.size() + 1);
    if (step == RecordStep::Malformed) {
      // Running out of bytes where a record would start means the end marker is missing. Otherwise
      // the record itself is cut off.
      error = start >= plain.size() ? "the records have no end marker" : which + " is cut off";
      return false;
    }
    ObjectListImage::Record record;
    for (int f = 0; f < kFieldCount; ++f) {
      int32_t number = 0;
      // A decimal field must parse as a number, but the stored text is kept, not rebuilt from the
      // number.
      if (IsDecimalField(f) && !TryStrToInt(raw.field[f], number)) {
        error = which + ": " + kFieldNames[f] + " '" + EscapeForListing(raw.field[f]) +
                "' is not a number";
        return false;
      }
      record.field[f].assign(raw.field[f]);
    }
    record.after = static_cast<char>(raw.after);
    image.records.push_back(std::move(record));
  }
  // Skips the three-byte end marker. Whatever follows it is kept in tail and written back after
  // the marker.
  image.tail.assign(plain.substr(pos + 3));
  return true;
}

// Mirrors ParseObjectListBytes: each name with 0xFF, the header end, each record's fields with
// their end bytes and its after byte, then three 0xFF and the tail. With no names the output
// starts with the header end, which the parser's first branch expects.
std::string SerializeObjectList(const ObjectListImage& image) {
  std::string out;
  for (const std::string& name : image.families) {
    out += name;
    out += kTerminator;
  }
  out += kHeaderEnd;
  for (const ObjectListImage::Record& record : image.records) {
    for (int f = 0; f < kFieldCount; ++f) {
      out += record.field[f];
      out += f == kFieldComment ? kCommentEnd : kTerminator;
    }
    out += record.after;
  }
  out += std::string(3, kTerminator);
  out += image.tail;
  return out;
}

bool CheckObjectListImage(const ObjectListImage& image, std::string& error) {
  // A name that starts with three 0xFE is refused at any position, not only the first, because the
  // parser checks for the header end at the start of every name. Families are counted from 0 in
  // the error text, records from 1.
  for (size_t i = 0; i < image.families.size(); ++i) {
    const std::string& name = image.families[i];
    if (name.find(kTerminator) != std::string::npos || StartsWithHeaderEnd(name)) {
      error = "family " + std::to_string(i) + " '" + EscapeForListing(name) +
              "' cannot be stored (0xFF inside, or three 0xFE bytes at its start)";
      return false;
    }
  }
  for (size_t r = 0; r < image.records.size(); ++r) {
    const std::string which = "record " + std::to_string(r + 1);
    for (int f = 0; f < kFieldCount; ++f) {
      const std::string& text = image.records[r].field[f];
      int32_t number = 0;
      if (IsDecimalField(f) && !TryStrToInt(text, number)) {
        error = which + ": " + kFieldNames[f] + " '" + EscapeForListing(text) + "' is not a number";
        return false;
      }
      if (FieldHoldsTerminator(f, text)) {
        error = which + ": " + kFieldNames[f] + " holds its own terminator byte";
        return false;
      }
    }
  }
  return true;
}

ObjectListRead ReadObjectListFile(const FileSystem& fs, const std::string& path,
                                  const std::vector<std::string>& families, tbotlist& list,
                                  std::vector<int32_t>* spare) {
  // A missing file returns before anything is cleared, so the list keeps its old entries.
  if (!fs.FileExists(path)) return ObjectListRead::Missing;
  list.Clear();
  if (spare) spare->clear();
  std::string data;
  if (!fs.ReadWholeFile(path, data)) return ObjectListRead::Damaged;
  // Deciphers in place. WriteObjectList makes the same call to encipher.
  XorBuffer(data);
  ObjectListImage image;
  std::string error;
  if (!ParseObjectListBytes(data, image, error)) return ObjectListRead::Damaged;

  // Spare numbers are gathered here and swapped into spare only on success, so a damaged file
  // leaves spare empty.
  std::vector<int32_t> spareNumbers;
  const int32_t unknown = FamilyIndex(families, "Unknown");
  for (const ObjectListImage::Record& r : image.records) {
    if (spare) {
      int32_t number = 0;
      // The spare field is not a decimal field, so parsing did not check it. It must be a number
      // only when the caller asks for spare values.
      if (!TryStrToInt(r.field[kFieldSpare], number)) {
        list.Clear();
        return ObjectListRead::Damaged;
      }
      spareNumbers.push_back(number);
    }
    auto t = std::make_unique<tbot>();
    // The decimal fields were checked while parsing.
    t->ObjType = StrToInt(r.field[kFieldType]);
    t->Category = StrToInt(r.field[kFieldCategory]);
    const int32_t stored = StrToInt(r.field[kFieldFamily]);
    t->RootKey = StrToInt(r.field[kFieldRoot]);
    t->Location = r.field[kFieldLocation];
    t->ValueName = r.field[kFieldValueName];
    t->DataType = StrToInt(r.field[kFieldDataType]);
    t->Match = r.field[kFieldMatch];
    t->Expected = r.field[kFieldExpected];
    t->Flag = StrToInt(r.field[kFieldFlag]);
    t->Comment = r.field[kFieldComment];
    // The stored family is an index into this file's header. It becomes the caller's index for the
    // same name, and an index outside the header becomes the index of "Unknown".
    if (stored < 0 || static_cast<size_t>(stored) >= image.families.size())
      t->Family = unknown;
    else
      t->Family = FamilyIndex(families, image.families[static_cast<size_t>(stored)]);
    list.Add(std::move(t));
  }
  if (spare) spare->swap(spareNumbers);
  return ObjectListRead::Read;
}

ObjectListRead ReadObjectList(FileSystem& fs, const std::string& path,
                              const std::vector<std::string>& families, tbotlist& list,
                              MessageSink& messages, const TextTable& texts) {
  const ObjectListRead result = ReadObjectListFile(fs, path, families, list);
  // Only a damaged file is reported; a missing one is silent.
  if (result == ObjectListRead::Damaged)
    messages.ShowMessage(MessageKind::Error, texts.Get(kTextObjectListReadError));
  return result;
}

bool WriteObjectList(FileSystem& fs, const std::string& path,
                     const std::vector<std::string>& families, const tbotlist& list,
                     const std::vector<int32_t>* spare) {
  // An empty list is never written. The result is whether the removal succeeded.
  if (list.Empty()) {
    return fs.RemoveFile(path);
  }
  // The section label is set for the write and reset to empty after the try, whether or not it
  // threw.
  SetSection("writingobjectlist");
  bool written = false;
  try {
    ObjectListImage image;
    for (const std::string& name : families) {
      const bool storable = name.find(kTerminator) == std::string::npos && !StartsWithHeaderEnd(name);
      // A name that cannot be stored is replaced by an empty one rather than dropped. Every later
      // name keeps its position, so the records' family indexes still point at the right name.
      image.families.push_back(storable ? name : std::string());
    }
    for (int i = 0; i < list.Count(); ++i) {
      // Records past the end of spare, and every record when spare is null, get the spare text
      // "0".
      const std::string spareText =
          spare && static_cast<size_t>(i) < spare->size() ? std::to_string((*spare)[i]) : "0";
      ObjectListImage::Record record;
      // Records that fail FieldsOfRecord are left out without notice, so the file can hold fewer
      // records than the list.
      if (FieldsOfRecord(*list.Items(i), spareText, record)) image.records.push_back(std::move(record));
    }
    std::string bytes = SerializeObjectList(image);
    XorBuffer(bytes);
    written = fs.ReplaceFile(path, bytes);
  } catch (const std::exception&) {
    written = false;
  }
  SetSection("");
  return written;
}

}  // namespace orv
