// The object lists the scanner keeps for the whole run. The reference loader
// clears and refills the reference part on every load; the ignore list and the
// scan result belong to their own owners and survive a reload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tbot.h"

namespace orv {

struct ObjectLists {
  // Reference data.
  std::vector<std::string> families;  // last entry "Unknown" after every load
  std::vector<std::string> sites;     // lower case
  std::string referenceNumber;
  uint32_t fileStamp = 0;
  int referenceFailed = 1;  // 1 = not loaded, 0 = loaded

  tbotlist regkeys;       // type 0
  tbotlist regvalues;     // type 1
  tbotlist regdata;       // type 2
  tbotlist files;         // type 3 by name, not ".txt"
  tbotlist textfiles;     // type 3 by name, ".txt"
  tbotlist contents;      // type 3 by content (Flag 1)
  tbotlist processes;     // type 3 ".exe", as type 5
  tbotlist folders;       // type 4
  tbotlist condkeys;      // type 5
  tbotlist condvalues;    // type 6
  tbotlist type7;         // type 7, read by nothing
  tbotlist condfiles;     // type 8
  tbotlist condfolders;   // type 9
  tbotlist conddeep;      // type 10
  tbotlist providers;     // type 11
  tbotlist stylesheets;   // type 12 "css"
  tbotlist hostsentries;  // type 12 "hosts"

  // Kept across reference loads.
  tbotlist ignore;
  tbotlist result;

  // Clears the family names, site strings and every reference object list.
  void ClearReference();

  struct NamedList {
    const char* name;
    tbotlist ObjectLists::*list;
  };
  // The reference object lists in listing order, with their names.
  static const std::vector<NamedList>& ReferenceListNames();
};

}  // namespace orv
