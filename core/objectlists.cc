/*
 * Keeps one table of the seventeen reference lists as member pointers with their names, built once
 * on first use, so code can walk every reference list by name. ClearReference uses the table to
 * empty them all.
 */
#include "core/objectlists.h"

namespace orv {

const std::vector<ObjectLists::NamedList>& ObjectLists::ReferenceListNames() {
  static const std::vector<NamedList> kLists = {
      {"regkeys", &ObjectLists::regkeys},         {"regvalues", &ObjectLists::regvalues},
      {"regdata", &ObjectLists::regdata},         {"files", &ObjectLists::files},
      {"textfiles", &ObjectLists::textfiles},     {"contents", &ObjectLists::contents},
      {"processes", &ObjectLists::processes},     {"folders", &ObjectLists::folders},
      {"condkeys", &ObjectLists::condkeys},       {"condvalues", &ObjectLists::condvalues},
      {"type7", &ObjectLists::type7},             {"condfiles", &ObjectLists::condfiles},
      {"condfolders", &ObjectLists::condfolders}, {"conddeep", &ObjectLists::conddeep},
      {"providers", &ObjectLists::providers},     {"stylesheets", &ObjectLists::stylesheets},
      {"hostsentries", &ObjectLists::hostsentries},
  };
  return kLists;
}

void ObjectLists::ClearReference() {
  families.clear();
  sites.clear();
  // Clears only the reference part; ignore, result, referenceNumber, fileStamp and referenceFailed
  // stay as they are.
  for (const NamedList& named : ReferenceListNames()) (this->*named.list).Clear();
}

}  // namespace orv
