#include "core/refloader.h"

#include <memory>

#include "base/text.h"
#include "core/cipher.h"
#include "core/reflayout.h"
#include "core/steplabel.h"
#include "core/textids.h"

namespace orv {

namespace {

using reflayout::RawRecord;
using reflayout::RecordStep;

// Most numbers of a record are a digit or two: those are read here, anything
// else by the standard conversion, which also raises on a non-number.
int32_t Number(std::string_view s) {
  if (s.size() - 1 < 9) {
    int32_t value = 0;
    for (const char c : s) {
      if (c < '0' || c > '9') return StrToInt(s);
      value = value * 10 + (c - '0');
    }
    return value;
  }
  return StrToInt(s);
}

void DropTrailingBackslash(std::string_view& s) {
  if (!s.empty() && s.back() == '\\') s.remove_suffix(1);
}

// The loader owns the deciphered bytes while it reads them, so texts are
// adjusted where they lie.
char* Writable(std::string_view s) { return const_cast<char*>(s.data()); }

// File names and masks: square brackets become "?" and the text is lower case.
void NormaliseMatch(std::string_view s) {
  char* p = Writable(s);
  for (size_t i = 0; i < s.size(); ++i) p[i] = (p[i] == '[' || p[i] == ']') ? '?' : AsciiLower(p[i]);
}

void ToLower(std::string_view s) {
  char* p = Writable(s);
  for (size_t i = 0; i < s.size(); ++i) p[i] = AsciiLower(p[i]);
}

void ToLower(std::string& s) {
  for (char& c : s) c = AsciiLower(c);
}

void WriteReport(const ReferenceLoadEnv& env, const std::string& path, size_t fileSize,
                 const reflayout::Header& header, size_t recordCount, const ObjectLists& lists) {
  StatusSink& out = env.status;
  out.WriteStatusLine(StatusStyle::Heading, env.texts.Get(kTextReferenceLoaded));
  auto line = [&out](const std::string& text) { out.WriteStatusLine(StatusStyle::Normal, text); };
  line("Reference Number : " + lists.referenceNumber);
  line("Internal build : " + std::to_string(lists.fileStamp));
  line("File location : " + env.fs.FullPath(path));
  line("Total size : " + std::to_string(fileSize) + " Bytes");
  line("Signature data size : " + std::to_string(header.c - header.b) + " Bytes");
  line("Reference data size : " + std::to_string(header.b - reflayout::kHeaderSize) + " Bytes");
  // The record count times 1.4 with the fraction cut off, in exact arithmetic.
  const uint64_t signatures = uint64_t(recordCount) * 14 / 10 + lists.sites.size();
  line("Signatures total : " + std::to_string(signatures));
  line("Target categories : " + std::to_string(env.texts.TypeNames().size()));
  line("Target families : " + std::to_string(lists.families.size()));
}

}  // namespace

void DistributeReferenceObject(const RawRecord& raw, ObjectLists& lists,
                               const PlaceholderResolver& placeholders, std::string& scratch) {
  using namespace reflayout;
  // Every number is converted before the record is filed anywhere.
  const int32_t type = Number(raw.field[kFieldType]);
  const int32_t category = Number(raw.field[kFieldCategory]);
  const int32_t family = Number(raw.field[kFieldFamily]);
  const int32_t root = Number(raw.field[kFieldRoot]);
  const int32_t dataType = Number(raw.field[kFieldDataType]);
  const int32_t flag = Number(raw.field[kFieldFlag]);
  std::string_view location = raw.field[kFieldLocation];
  const std::string_view match = raw.field[kFieldMatch];
  const std::string_view expected = raw.field[kFieldExpected];
  const bool longLocation = location.size() >= 4;

  auto file = [&](tbotlist& target, int32_t asType) {
    tbot* t = target.New();
    t->ObjType = asType;
    t->Category = category;
    t->Family = family;
    t->RootKey = root;
    t->Location.Refer(location);
    t->ValueName.Refer(raw.field[kFieldValueName]);
    t->DataType = dataType;
    t->Match.Refer(match);
    t->Expected.Refer(expected);
    t->Flag = flag;
    t->Comment.Refer(raw.field[kFieldComment]);
  };

  switch (type) {
    case kRegKey:
    case kRegValue:
    case kProcess:
    case kLsp:
      if (!longLocation) return;
      DropTrailingBackslash(location);
      file(type == kRegKey     ? lists.regkeys
           : type == kRegValue ? lists.regvalues
           : type == kProcess  ? lists.condkeys
                               : lists.condvalues,
           type);
      return;
    case kRegData:
    case kNsp:
      DropTrailingBackslash(location);
      file(type == kRegData ? lists.regdata : lists.type7, type);
      return;
    case kFile:
      NormaliseMatch(match);
      if (flag == 1) {
        file(lists.contents, type);
        return;
      }
      if (EndsWithText(match, ".exe")) file(lists.processes, kProcess);
      file(EndsWithText(match, ".txt") ? lists.textfiles : lists.files, type);
      return;
    case kFolder:
      if (!longLocation) return;
      ToLower(location);
      DropTrailingBackslash(location);
      file(lists.folders, type);
      return;
    case kCssHijack:
    case kHostsFile:
    case kCondDeepFolder: {
      if (type == kCssHijack ? flag == 1 : !longLocation) return;
      if (type == kCssHijack)
        NormaliseMatch(match);
      else
        DropTrailingBackslash(location);
      scratch.assign(location);
      if (!placeholders.Resolve(scratch)) return;
      ToLower(scratch);
      tbotlist& target = type == kCssHijack  ? lists.condfiles
                         : type == kHostsFile ? lists.condfolders
                                              : lists.conddeep;
      // A pattern that resolved to other bytes keeps them in its list.
      if (scratch != location) location = target.StoreText(scratch);
      file(target, type);
      return;
    }
    case kProviderMask:
      file(lists.providers, type);
      return;
    case kBrowserSetting:
      if (SameText(expected, "css"))
        file(lists.stylesheets, type);
      else if (SameText(expected, "hosts"))
        file(lists.hostsentries, type);
      return;
    default:
      return;
  }
}

bool LoadReferenceFile(const std::string& path, ObjectLists& lists, const ReferenceLoadEnv& env) {
  SetSection("readingreffile");
  lists.referenceFailed = 1;
  if (!env.fs.FileExists(path)) return false;

  PlaceholderResolver identity;
  PlaceholderResolver& placeholders = env.placeholders ? *env.placeholders : identity;
  placeholders.PrepareFolders();
  lists.ClearReference();

  // The deciphered file stays in memory for as long as the lists hold records:
  // their texts refer to it instead of each taking a copy.
  auto file = std::make_shared<std::string>();
  if (!env.fs.ReadWholeFile(path, *file)) return false;
  XorBuffer(*file);
  const std::string_view bytes(*file);

  reflayout::Header header;
  if (!reflayout::ReadHeader(bytes, header)) return false;
  lists.fileStamp = reflayout::StampValue(header.stampText);
  // Sections out of order or past the end are refused before anything is read.
  if (!reflayout::SectionsInside(header, bytes.size())) return false;

  std::vector<std::string_view> names;
  size_t tail = 0;
  if (!reflayout::ReadNameList(bytes, reflayout::kHeaderSize, header.a, names, tail)) return false;
  for (std::string_view name : names) lists.families.emplace_back(name);
  lists.families.emplace_back("Unknown");

  names.clear();
  if (!reflayout::ReadNameList(bytes, header.a, header.b, names, tail)) return false;
  for (std::string_view name : names) lists.sites.push_back(LowerCase(name));

  lists.referenceNumber.assign(header.referenceNumber);

  SetSection("creatingobjectlist");
  // Records are filed as they are read. A bad number, or a record cut off by
  // the section's end, empties every object list again, as if every record
  // had been read before any was filed.
  for (const auto& named : ObjectLists::ReferenceListNames()) (lists.*named.list).Keep(file);
  auto emptyObjectLists = [&lists] {
    for (const auto& named : ObjectLists::ReferenceListNames()) (lists.*named.list).Clear();
  };
  size_t recordCount = 0;
  size_t pos = header.b;
  RawRecord raw;
  std::string scratch;
  try {
    for (;;) {
      const RecordStep step = reflayout::NextRecord(bytes, pos, header.c, raw);
      if (step == RecordStep::End) break;
      // A record cut off by the section's end, or no end marker: not our format.
      if (step == RecordStep::Malformed) {
        emptyObjectLists();
        return false;
      }
      DistributeReferenceObject(raw, lists, placeholders, scratch);
      ++recordCount;
    }
  } catch (...) {
    emptyObjectLists();
    throw;
  }

  WriteReport(env, path, bytes.size(), header, recordCount, lists);

  SetSection("-");
  lists.referenceFailed = 0;
  return true;
}

}  // namespace orv
