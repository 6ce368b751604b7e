#include "core/tbot.h"

#include "core/text.h"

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

int tbotlist::Add(std::unique_ptr<tbot> record) {
  items_.push_back(std::move(record));
  return Count() - 1;
}

int tbotlist::AddCopy(const tbot& record) { return Add(std::make_unique<tbot>(record)); }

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
  int32_t unknown = -1;
  for (size_t i = 0; i < families.size(); ++i) {
    if (SameText(families[i], name)) return static_cast<int32_t>(i);
    if (unknown < 0 && families[i] == "Unknown") unknown = static_cast<int32_t>(i);
  }
  return unknown;
}

}  // namespace orv
