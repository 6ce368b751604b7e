// The ignore list: objects the user declared harmless, kept in memory for the
// whole run and stored in "Ignorelst" in the program folder (an object-list
// file). While the program runs an entry's Family indexes the current family
// names and its Comment reads "(Ignored)"; in the file the comment holds the
// entry's family name, which is what carries the family across a newer
// reference file.
#pragma once

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/objectlistfile.h"
#include "core/objectlists.h"
#include "core/texttable.h"
#include "platform/filesystem.h"

namespace orv {

constexpr const char* kIgnoreListFile = "Ignorelst";
constexpr const char* kIgnoredComment = "(Ignored)";

struct IgnoreListEnv {
  FileSystem& fs;
  MessageSink& messages;  // the damaged-file message; an unattended host drops it
  const TextTable& texts;
  std::string programFolder;  // with its trailing backslash
};

// Reads the program folder's "Ignorelst" into lists.ignore, after the reference
// file (the family names) was loaded. No file leaves the list as it is; a
// damaged file empties it and shows "Error reading object-list." once.
ObjectListRead LoadIgnoreList(ObjectLists& lists, const IgnoreListEnv& env);

// Writes lists.ignore to "Ignorelst" (each entry's comment set to its family
// name first); an empty list deletes the file. Failures are not reported.
void SaveIgnoreList(ObjectLists& lists, const IgnoreListEnv& env);

// One row of the ignore-list view, in view order.
struct IgnoreViewRow {
  int index;  // position in the ignore list
  bool checked;
};

struct IgnoreRemoval {
  bool done = false;  // false: nothing was checked, or the user cancelled
  int removed = 0;
  int left = 0;
};

// "Remove selection from ignorelist": keeps copies of the unchecked entries in
// view order (entries no row names are kept after them, in list order). With
// `safeMode` the user is asked first: the count, a blank and text 1231.
IgnoreRemoval RemoveCheckedIgnoreEntries(tbotlist& ignore, const std::vector<IgnoreViewRow>& rows,
                                         bool safeMode, MessageSink& messages,
                                         const TextTable& texts);

// The scanner event sent to the monitor after a removal when "Log Orvane
// events" is on.
std::string IgnoreRemovalEventText(const TextTable& texts, int removed, int left);

}  // namespace orv
