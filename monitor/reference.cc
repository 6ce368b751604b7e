/*
 * Loads the monitor's reference file: the file is read whole and deciphered, its header's section
 * offsets are checked against its size, the family names become `vendors` with "Unknown" appended,
 * and the records of the object section are walked one by one. Only file objects are kept: those
 * flagged 1 become process signatures, and the others named like "*@*.txt" become cookie masks. A
 * malformed record, a failed read or an exception leaves the reference empty.
 */
#include "monitor/reference.h"

#include "base/text.h"
#include "core/cipher.h"
#include "core/reflayout.h"

namespace orv {

namespace {

// File names and masks: square brackets become "?", the text lower case.
std::string MaskText(std::string_view s) {
  std::string out(s);
  // For example, "[Acme]@Site.TXT" becomes "?acme?@site.txt".
  for (char& c : out) c = (c == '[' || c == ']') ? '?' : AsciiLower(c);
  return out;
}

}  // namespace

void MonitorReference::Clear() {
  vendors.clear();
  processSignatures.Clear();
  cookieMasks.clear();
}

bool LoadMonitorReference(const FileSystem& fs, const std::string& path, MonitorReference& reference) {
  using namespace reflayout;
  // Cleared first, so a failed load never leaves entries from an earlier load.
  reference.Clear();
  std::string bytes;
  if (!fs.ReadWholeFile(path, bytes)) return false;
  XorBuffer(bytes);
  const std::string_view data(bytes);
  Header header;
  // Every offset is checked before any section is read.
  if (!ReadHeader(data, header) || !SectionsInside(header, data.size())) return false;

  std::vector<std::string_view> names;
  size_t tail = 0;
  if (!ReadNameList(data, kHeaderSize, header.a, names, tail)) return false;
  for (std::string_view name : names) reference.vendors.emplace_back(name);
  // "Unknown" always comes last, so its index equals the number of family names in the file.
  reference.vendors.emplace_back("Unknown");

  size_t pos = header.b;
  RawRecord raw;
  try {
    for (;;) {
      const RecordStep step = NextRecord(data, pos, header.c, raw);
      if (step == RecordStep::End) break;
      // A cut-off record discards everything read so far, the vendors included.
      if (step == RecordStep::Malformed) {
        reference.Clear();
        return false;
      }
      // StrToInt may raise ConversionError here; the catch below empties the reference before
      // passing it on.
      if (StrToInt(raw.field[kFieldType]) != kFile) continue;
      const std::string name = MaskText(raw.field[kFieldMatch]);
      if (StrToInt(raw.field[kFieldFlag]) == 1) {
        tbot* s = reference.processSignatures.New();
        s->ObjType = kFile;
        s->Category = StrToInt(raw.field[kFieldCategory]);
        s->Family = StrToInt(raw.field[kFieldFamily]);
        s->RootKey = StrToInt(raw.field[kFieldRoot]);
        s->DataType = StrToInt(raw.field[kFieldDataType]);
        s->Flag = 1;
        s->Location = raw.field[kFieldLocation];
        s->ValueName = raw.field[kFieldValueName];
        s->Match = name;
        s->Expected = raw.field[kFieldExpected];
        s->Comment = raw.field[kFieldComment];
      } else if (EndsWithText(name, ".txt") && name.find('@') != std::string::npos) {
        reference.cookieMasks.push_back(name);
      }
    }
  } catch (...) {
    reference.Clear();
    throw;
  }
  return true;
}

}  // namespace orv
