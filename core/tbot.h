// The one record for reference objects, ignore-list entries and finds, and the
// owning list that keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/recordtext.h"

namespace orv {

// Object type codes: reference types 0..12, result types 0..9.
enum ObjTypeCode : int32_t {
  kRegKey = 0,
  kRegValue = 1,
  kRegData = 2,
  kFile = 3,
  kFolder = 4,
  kProcess = 5,   // reference: conditional key
  kLsp = 6,       // reference: conditional value
  kNsp = 7,       // reference: kept, unused
  kCssHijack = 8, // reference: conditional file pattern
  kHostsFile = 9, // reference: conditional folder pattern
  kCondDeepFolder = 10,
  kProviderMask = 11,
  kBrowserSetting = 12,
};

// The words of the log line and of the result list's comment for a result
// that a removal kept because it names a protected location.
constexpr const char* kKeptProtected = "kept: protected location";

enum RootCode : int32_t { kClassesRoot = 0, kCurrentUser = 1, kLocalMachine = 2, kUsers = 3 };

// Value data type codes of RegData objects; any other code matches no registry type.
enum DataTypeCode : int32_t { kDataString = 0, kDataExpandString = 1, kDataDword = 2, kDataBinary = 3 };

class tbot {
 public:
  int32_t ObjType = 0;
  int32_t Category = 0;
  int32_t Family = 0;
  int32_t RootKey = 0;
  RecordText Location;
  RecordText ValueName;
  int32_t DataType = 0;
  RecordText Match;
  RecordText Expected;
  int32_t Flag = 0;
  RecordText Comment;
  int32_t Risk = 0;

  // Overwrites every field of `target` with this record's; nothing happens when
  // `target` is null. Copying a record onto itself leaves it unchanged.
  void CopyTo(tbot* target) const;
};

// The ignore-list test: same type and root number, and the same location, value
// name, match and expected texts with A-Z case ignored. Other fields do not count.
bool SameObject(const tbot& a, const tbot& b);

// An owning list of records. Indices stay stable while records are added; a
// record in the list is never shared with another list. Records the list makes
// itself (AddCopy, New) and their texts live in the list's own storage blocks,
// so that a long list costs a few allocations, not a few per record.
class tbotlist {
 public:
  tbotlist() = default;
  tbotlist(const tbotlist&) = delete;
  tbotlist& operator=(const tbotlist&) = delete;
  tbotlist(tbotlist&& other) noexcept;
  tbotlist& operator=(tbotlist&& other) noexcept;
  ~tbotlist() { Clear(); }

  // Takes ownership and returns the new index.
  int Add(std::unique_ptr<tbot> record);
  // Appends a copy of `record` and returns the new index.
  int AddCopy(const tbot& record);
  // Appends a new empty record and returns it.
  tbot* New();
  // The index of this very record (by identity), or -1.
  int IndexOf(const tbot* record) const;
  // The record at `index`; the index must be in range.
  tbot* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  // The index of the first record equal to `record` by SameObject, or -1.
  int FindEqual(const tbot& record) const;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  void Delete(int index);
  void Clear();
  void Reserve(size_t n) { items_.reserve(n); }

  // Copies `text` into the list's storage; the view stays valid until Clear.
  std::string_view StoreText(std::string_view text);
  // Keeps `storage` until Clear, so that texts of this list's records may
  // refer to it (RecordText::Refer).
  void Keep(std::shared_ptr<const void> storage);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  // Records made in the storage blocks are only destroyed; others are deleted.
  struct Disposer {
    bool inBlock = false;
    void operator()(tbot* record) const noexcept;
  };
  void* Allocate(size_t size, size_t alignment) {
    const size_t skip = (alignment - reinterpret_cast<uintptr_t>(free_) % alignment) % alignment;
    if (free_ == nullptr || skip + size > room_) return AllocateInNewBlock(size, alignment);
    char* at = free_ + skip;
    free_ = at + size;
    room_ -= skip + size;
    return at;
  }
  void* AllocateInNewBlock(size_t size, size_t alignment);

  // Declared before the records, so that they outlive them.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t room_ = 0;
  std::vector<std::shared_ptr<const void>> kept_;
  std::vector<std::unique_ptr<tbot, Disposer>> items_;
};

// Display names of the code tables.
const char* CategoryName(int32_t category);  // "Uknonwn" outside 0..4
const char* RootName(int32_t root);          // codes other than 0..2 are HKEY_USERS
// Registry kind (REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4) of a
// data type code, or -1 for a code that matches no registry kind.
int RegistryKindOfDataType(int32_t dataType);

// The family name at `index`, "Uknonwn" when the index is outside the list.
std::string FamilyName(const std::vector<std::string>& families, int32_t index);
// The index of the family called `name` (A-Z case ignored), else the index of
// "Unknown", else -1 when the list has neither.
int32_t FamilyIndex(const std::vector<std::string>& families, const std::string& name);

}  // namespace orv
