/*
 * Loads, saves and edits the ignore list held in ObjectLists. Loading turns each entry's stored
 * family name into a Family index and then sets its comment. Saving turns the index back into a
 * name in the comment before writing, so the file keeps names while memory keeps indexes.
 * RemoveCheckedIgnoreEntries rebuilds the list from the view's rows, and IgnoreRemovalEventText
 * reports the result.
 */
#include "core/ignorelist.h"

#include <memory>

#include "core/ipcmessage.h"
#include "core/textids.h"

namespace orv {

ObjectListRead LoadIgnoreList(ObjectLists& lists, const IgnoreListEnv& env) {
  const ObjectListRead result =
      ReadObjectList(env.fs, env.programFolder + kIgnoreListFile, lists.families, lists.ignore,
                     env.messages, env.texts);
  for (const auto& entry : lists.ignore) {
    entry->Family = FamilyIndex(lists.families, entry->Comment);
    entry->Comment = kIgnoredComment;
  }
  return result;
}

void SaveIgnoreList(ObjectLists& lists, const IgnoreListEnv& env) {
  // After saving, each entry keeps its family name as its comment, not the ignored marker.
  for (const auto& entry : lists.ignore) entry->Comment = FamilyName(lists.families, entry->Family);
  WriteObjectList(env.fs, env.programFolder + kIgnoreListFile, lists.families, lists.ignore);
}

IgnoreRemoval RemoveCheckedIgnoreEntries(tbotlist& ignore, const std::vector<IgnoreViewRow>& rows,
                                         bool safeMode, MessageSink& messages,
                                         const TextTable& texts) {
  IgnoreRemoval outcome;
  const int count = ignore.Count();
  std::vector<char> named(static_cast<size_t>(count), 0);
  std::vector<int> keep;
  int checked = 0;
  for (const IgnoreViewRow& row : rows) {
    // Rows that are out of range, or that name an index already seen, are skipped, so a duplicate
    // row cannot count an entry twice.
    if (row.index < 0 || row.index >= count || named[static_cast<size_t>(row.index)]) continue;
    named[static_cast<size_t>(row.index)] = 1;
    if (row.checked)
      ++checked;
    else
      keep.push_back(row.index);
  }
  if (checked == 0) return outcome;
  if (safeMode && !messages.ShowMessage(MessageKind::Question,
                                        std::to_string(checked) + " " +
                                            texts.Get(kTextConfirmRemoval)))
    return outcome;
  // Example: four entries with rows {2 checked, 0 unchecked}. keep starts as [0], then entries 1
  // and 3 are appended, giving [0,1,3] with removed 1 and left 3.
  for (int i = 0; i < count; ++i)
    if (!named[static_cast<size_t>(i)]) keep.push_back(i);

  tbotlist rebuilt;
  rebuilt.Reserve(keep.size());
  for (int index : keep) rebuilt.AddCopy(*ignore.Items(index));
  ignore = std::move(rebuilt);
  outcome.done = true;
  outcome.removed = checked;
  outcome.left = ignore.Count();
  return outcome;
}

std::string IgnoreRemovalEventText(const TextTable& texts, int removed, int left) {
  return FieldText({texts.Get(kTextObjectsTotal) + " : " + std::to_string(removed),
                    texts.Get(kTextObjectsInIgnoreList) + ":" + std::to_string(left), "", "", "",
                    ScannerEventWords(texts.Get(kEventIgnoreListRemoval))});
}

}  // namespace orv
