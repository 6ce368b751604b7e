// The one record for reference objects, ignore-list entries and finds, and the
// owning list that keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

enum RootCode : int32_t { kClassesRoot = 0, kCurrentUser = 1, kLocalMachine = 2, kUsers = 3 };

// Value data type codes of RegData objects; any other code matches no registry type.
enum DataTypeCode : int32_t { kDataString = 0, kDataExpandString = 1, kDataDword = 2, kDataBinary = 3 };

class tbot {
 public:
  int32_t ObjType = 0;
  int32_t Category = 0;
  int32_t Family = 0;
  int32_t RootKey = 0;
  std::string Location;
  std::string ValueName;
  int32_t DataType = 0;
  std::string Match;
  std::string Expected;
  int32_t Flag = 0;
  std::string Comment;
  int32_t Risk = 0;

  // Overwrites every field of `target` with this record's; nothing happens when
  // `target` is null. Copying a record onto itself leaves it unchanged.
  void CopyTo(tbot* target) const;
};

// The ignore-list test: same type and root number, and the same location, value
// name, match and expected texts with A-Z case ignored. Other fields do not count.
bool SameObject(const tbot& a, const tbot& b);

// An owning list of records. Indices stay stable while records are added; a
// record in the list is never shared with another list.
class tbotlist {
 public:
  tbotlist() = default;
  tbotlist(const tbotlist&) = delete;
  tbotlist& operator=(const tbotlist&) = delete;
  tbotlist(tbotlist&&) = default;
  tbotlist& operator=(tbotlist&&) = default;

  // Takes ownership and returns the new index.
  int Add(std::unique_ptr<tbot> record);
  // Appends a copy of `record` and returns the new index.
  int AddCopy(const tbot& record);
  // The index of this very record (by identity), or -1.
  int IndexOf(const tbot* record) const;
  // The record at `index`; the index must be in range.
  tbot* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  // The index of the first record equal to `record` by SameObject, or -1.
  int FindEqual(const tbot& record) const;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  void Delete(int index);
  void Clear() { items_.clear(); }
  void Reserve(size_t n) { items_.reserve(n); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<tbot>> items_;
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
