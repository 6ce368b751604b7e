#include "core/refloader.h"

#include <memory>

#include "core/cipher.h"
#include "core/reflayout.h"
#include "core/steplabel.h"
#include "core/text.h"

namespace orv {

namespace {

using reflayout::RawRecord;
using reflayout::RecordStep;

void DropTrailingBackslash(std::string& s) {
  if (!s.empty() && s.back() == '\\') s.pop_back();
}

// File names and masks: square brackets become "?" and the text is lower case.
void NormaliseMatch(std::string& s) {
  for (char& c : s) c = (c == '[' || c == ']') ? '?' : AsciiLower(c);
}

void ToLower(std::string& s) {
  for (char& c : s) c = AsciiLower(c);
}

std::unique_ptr<tbot> RecordFromRaw(const RawRecord& raw) {
  using namespace reflayout;
  auto record = std::make_unique<tbot>();
  tbot& t = *record;
  t.ObjType = StrToInt(raw.field[kFieldType]);
  t.Category = StrToInt(raw.field[kFieldCategory]);
  t.Family = StrToInt(raw.field[kFieldFamily]);
  t.RootKey = StrToInt(raw.field[kFieldRoot]);
  t.Location.assign(raw.field[kFieldLocation]);
  t.ValueName.assign(raw.field[kFieldValueName]);
  t.DataType = StrToInt(raw.field[kFieldDataType]);
  t.Match.assign(raw.field[kFieldMatch]);
  t.Expected.assign(raw.field[kFieldExpected]);
  t.Flag = StrToInt(raw.field[kFieldFlag]);
  t.Comment.assign(raw.field[kFieldComment]);
  return record;
}

void WriteReport(const ReferenceLoadEnv& env, const std::string& path, size_t fileSize,
                 const reflayout::Header& header, size_t recordCount, const ObjectLists& lists) {
  StatusSink& out = env.status;
  out.WriteStatusLine(StatusStyle::Heading, env.texts.Get(TextSection::Core, 1022));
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

void DistributeReferenceObject(std::unique_ptr<tbot> record, ObjectLists& lists,
                               const PlaceholderResolver& placeholders) {
  tbot& t = *record;
  const bool longLocation = t.Location.size() >= 4;
  switch (t.ObjType) {
    case kRegKey:
    case kRegValue:
    case kProcess:
    case kLsp: {
      if (!longLocation) return;
      DropTrailingBackslash(t.Location);
      tbotlist& target = t.ObjType == kRegKey     ? lists.regkeys
                         : t.ObjType == kRegValue ? lists.regvalues
                         : t.ObjType == kProcess  ? lists.condkeys
                                                  : lists.condvalues;
      target.Add(std::move(record));
      return;
    }
    case kRegData:
    case kNsp:
      DropTrailingBackslash(t.Location);
      (t.ObjType == kRegData ? lists.regdata : lists.type7).Add(std::move(record));
      return;
    case kFile:
      NormaliseMatch(t.Match);
      if (t.Flag == 1) {
        lists.contents.Add(std::move(record));
        return;
      }
      if (EndsWithText(t.Match, ".exe")) {
        auto process = std::make_unique<tbot>(t);
        process->ObjType = kProcess;
        lists.processes.Add(std::move(process));
      }
      (EndsWithText(t.Match, ".txt") ? lists.textfiles : lists.files).Add(std::move(record));
      return;
    case kFolder:
      if (!longLocation) return;
      ToLower(t.Location);
      DropTrailingBackslash(t.Location);
      lists.folders.Add(std::move(record));
      return;
    case kCssHijack:
    case kHostsFile:
    case kCondDeepFolder: {
      if (t.ObjType == kCssHijack ? t.Flag == 1 : !longLocation) return;
      if (t.ObjType == kCssHijack)
        NormaliseMatch(t.Match);
      else
        DropTrailingBackslash(t.Location);
      if (!placeholders.Resolve(t.Location)) return;
      ToLower(t.Location);
      tbotlist& target = t.ObjType == kCssHijack  ? lists.condfiles
                         : t.ObjType == kHostsFile ? lists.condfolders
                                                   : lists.conddeep;
      target.Add(std::move(record));
      return;
    }
    case kProviderMask:
      lists.providers.Add(std::move(record));
      return;
    case kBrowserSetting:
      if (SameText(t.Expected, "css"))
        lists.stylesheets.Add(std::move(record));
      else if (SameText(t.Expected, "hosts"))
        lists.hostsentries.Add(std::move(record));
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

  std::string data;
  if (!env.fs.ReadWholeFile(path, data)) return false;
  XorBuffer(data);
  const std::string_view bytes(data);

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
  // Every record is read before any is filed, so that a bad number leaves
  // all object lists empty.
  std::vector<std::unique_ptr<tbot>> records;
  size_t pos = header.b;
  RawRecord raw;
  for (;;) {
    const RecordStep step = reflayout::NextRecord(bytes, pos, header.c, raw);
    if (step == RecordStep::End) break;
    // A record cut off by the section's end, or no end marker: not our format.
    if (step == RecordStep::Malformed) return false;
    records.push_back(RecordFromRaw(raw));
  }

  WriteReport(env, path, bytes.size(), header, records.size(), lists);

  // Each record is filed into its list without a copy; the few that go to two
  // lists are copied once.
  for (auto& record : records) DistributeReferenceObject(std::move(record), lists, placeholders);
  records.clear();

  SetSection("-");
  lists.referenceFailed = 0;
  return true;
}

}  // namespace orv
