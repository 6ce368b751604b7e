/*
 * Keeps the records of scans and reference lists and maps their code numbers to display names. A
 * tbotlist owns each record through a deleter that knows whether the record was placed in the
 * list's own blocks (New, AddCopy) or handed over on the heap (Add). Texts copied by AddCopy go
 * into the same blocks through StoreText. Blocks, kept storage and records are freed only
 * together, by Clear.
 */
#include "core/tbot.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/text.h"

namespace orv {

void tbot::CopyTo(tbot* target) const {
  if (target == nullptr || target == this) return;
  *target = *this;
}

bool SameObject(const tbot& a, const tbot& b) {
  return a.ObjType == b.ObjType && a.RootKey == b.RootKey && SameText(a.Location, b.Location) &&
         SameText(a.ValueName, b.ValueName) && SameText(a.Match, b.Match) &&
         SameText(a.Expected, b.Expected);
}

// The blocks' memory does not move with the vectors, so records and texts stay valid in the new
// list; the source is left with no block to fill.
tbotlist::tbotlist(tbotlist&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      free_(std::exchange(other.free_, nullptr)),
      room_(std::exchange(other.room_, 0)),
      kept_(std::move(other.kept_)),
      items_(std::move(other.items_)) {}

tbotlist& tbotlist::operator=(tbotlist&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  blocks_ = std::move(other.blocks_);
  free_ = std::exchange(other.free_, nullptr);
  room_ = std::exchange(other.room_, 0);
  kept_ = std::move(other.kept_);
  items_ = std::move(other.items_);
  return *this;
}

void tbotlist::Disposer::operator()(tbot* record) const noexcept {
  if (inBlock)
    record->~tbot();
  else
    delete record;
}

void* tbotlist::AllocateInNewBlock(size_t size, size_t alignment) {
  // Blocks grow with the list, so that a short list stays small.
  constexpr size_t kFirst = 2048, kLargest = 65536;
  // Block sizes run 2048, 4096, 8192, 16384 and 32768 bytes, and from the sixth block on 65536
  // bytes.
  size_t bytes = blocks_.empty() ? kFirst : std::min(kLargest, kFirst << std::min<size_t>(blocks_.size(), 5));
  // A larger request still gets a block of its size plus its alignment, enough for the worst
  // alignment skip, so the Allocate below always succeeds.
  bytes = std::max(bytes, size + alignment);
  blocks_.push_back(std::unique_ptr<char[]>(new char[bytes]));
  free_ = blocks_.back().get();
  room_ = bytes;
  return Allocate(size, alignment);
}

int tbotlist::Add(std::unique_ptr<tbot> record) {
  // The entry is made before the record is released, so if growing the vector throws, `record`
  // still owns and frees it.
  items_.emplace_back(nullptr, Disposer{false});
  items_.back().reset(record.release());
  return Count() - 1;
}

tbot* tbotlist::New() {
  void* at = Allocate(sizeof(tbot), alignof(tbot));
  // The slot comes before construction, so the record, once built, is owned at once by an entry
  // that only destroys it.
  items_.emplace_back(nullptr, Disposer{true});
  tbot* record = new (at) tbot();
  items_.back().reset(record);
  return record;
}

int tbotlist::AddCopy(const tbot& record) {
  // Records never move, so `record` may be one of this list's own.
  tbot* t = New();
  t->ObjType = record.ObjType;
  t->Category = record.Category;
  t->Family = record.Family;
  t->RootKey = record.RootKey;
  // Each text is copied into this list's blocks, so the copy does not depend on the storage of the
  // list `record` came from; an empty text takes no space.
  t->Location.Refer(StoreText(record.Location));
  t->ValueName.Refer(StoreText(record.ValueName));
  t->DataType = record.DataType;
  t->Match.Refer(StoreText(record.Match));
  t->Expected.Refer(StoreText(record.Expected));
  t->Flag = record.Flag;
  t->Comment.Refer(StoreText(record.Comment));
  t->Risk = record.Risk;
  return Count() - 1;
}

std::string_view tbotlist::StoreText(std::string_view text) {
  if (text.empty()) return {};
  char* at = static_cast<char*>(Allocate(text.size(), 1));
  std::memcpy(at, text.data(), text.size());
  return std::string_view(at, text.size());
}

void tbotlist::Keep(std::shared_ptr<const void> storage) { kept_.push_back(std::move(storage)); }

void tbotlist::Clear() {
  // Records go first, while the blocks and kept storage their texts refer to still exist.
  items_.clear();
  kept_.clear();
  blocks_.clear();
  free_ = nullptr;
  room_ = 0;
}

int tbotlist::IndexOf(const tbot* record) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == record) return static_cast<int>(i);
  return -1;
}

int tbotlist::FindEqual(const tbot& record) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameObject(*items_[i], record)) return static_cast<int>(i);
  return -1;
}

void tbotlist::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Later records move down one index. A record made in a block is only destroyed; its bytes stay
  // in the block until Clear frees the blocks.
  items_.erase(items_.begin() + index);
}

const char* CategoryName(int32_t category) {
  static const char* const kNames[] = {"Data Miner", "Malware", "Monitoring Tool", "Vulnerability",
                                       "Misc"};
  if (category < 0 || category > 4) return "Uknonwn";
  return kNames[category];
}

const char* RootName(int32_t root) {
  switch (root) {
    case kClassesRoot: return "HKEY_CLASSES_ROOT";
    case kCurrentUser: return "HKEY_CURRENT_USER";
    case kLocalMachine: return "HKEY_LOCAL_MACHINE";
    default: return "HKEY_USERS";
  }
}

int RegistryKindOfDataType(int32_t dataType) {
  switch (dataType) {
    case kDataString: return 1;
    case kDataExpandString: return 2;
    case kDataDword: return 4;
    case kDataBinary: return 3;
    default: return -1;
  }
}

std::string FamilyName(const std::vector<std::string>& families, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= families.size()) return "Uknonwn";
  return families[static_cast<size_t>(index)];
}

int32_t FamilyIndex(const std::vector<std::string>& families, const std::string& name) {
  // An exact name match wins even after an earlier "Unknown": with {"Unknown", "Adware"}, "adware"
  // gives 1 and "Spy" gives 0. The fallback test for "Unknown" itself is case-sensitive.
  int32_t unknown = -1;
  for (size_t i = 0; i < families.size(); ++i) {
    if (SameText(families[i], name)) return static_cast<int32_t>(i);
    if (unknown < 0 && families[i] == "Unknown") unknown = static_cast<int32_t>(i);
  }
  return unknown;
}

}  // namespace orv
