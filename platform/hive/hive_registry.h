// Registry hive files (the "regf" files of a Windows installation) read into
// and written back from a Registry, through hivex. Native builds only.
//
// Names and string data are held in a hive as UTF-16 (or Latin-1 for
// names); the engine sees them in its 8-bit code page, Windows-1252, as the
// system's "A" calls would give them. Characters the code page lacks read
// as "?".
#pragma once

#include <string>
#include <vector>

#include "base/codepage.h"
#include "platform/registry.h"

namespace orv {

// Where a hive's tree goes in a registry: the key `path` below `root`.
struct HivePlace {
  RegRoot root;
  std::string path;
};

// Copies every key and value of the hive file `file` (a native path) below
// `place`, creating the keys; what is there already stays and is
// overwritten value by value. False, with the reason in `error`, when the
// file is not a hive that can be read. A hive may be damaged and still be
// read: a key listed twice (below two parents, or below itself), nesting
// deeper than Windows allows, two sub-keys or values of one name, a value
// listed twice, lists that cannot be read, or more data than a sound hive of
// the file's size can hold. What can be read is loaded once, and `damage`
// (when given) names the first damage met; it stays empty for a sound hive.
// Such a hive must not be written back.
bool LoadHive(const std::string& file, Registry& registry, const HivePlace& place, std::string& error,
              std::string* damage = nullptr);

// A hive's new content, written beside it and not yet in its place.
struct StagedHive {
  std::string file;    // the hive
  std::string folder;  // a fresh folder beside the hive, holding `staged`
  std::string staged;  // empty when nothing changed
};

// Makes a copy of the hive file `file` hold exactly the tree of `place`:
// keys and values missing there are deleted, new ones added, changed values
// written; what is the same is left untouched, and keys and values the code
// page cannot name stay as they are. The copy goes to a folder made anew
// beside the hive (never through a link) and is read back and compared with
// the tree before this returns true. The work on the hive runs in a child
// process, so a damaged hive that makes the hive library give up ends only
// that child. `staged.staged` stays empty when nothing changed. False, with
// the reason in `error` and nothing left behind, when it fails; the hive
// itself is never touched.
bool StageHive(const std::string& file, Registry& registry, const HivePlace& place, StagedHive& staged,
               std::string& error);

// Copies the hive to a new backup file, `backupBase` or, when that name is
// taken, the first free of `backupBase` followed by 2, 3 ... (created
// exclusively, never through a link), then renames the staged copy over
// the hive. `backup` gets the name used. False, with the reason in `error`,
// when it fails: the hive is then as it was and the staged copy is gone.
bool CommitHive(StagedHive& staged, const std::string& backupBase, std::string& backup, std::string& error);

// Removes a staged copy that is not to be committed.
void DiscardHive(StagedHive& staged);

// StageHive and CommitHive in one, for a hive nobody else is writing. With
// an empty `backup` no backup is made. `changed` tells whether the file was
// replaced.
bool SaveHive(const std::string& file, Registry& registry, const HivePlace& place, const std::string& backup,
              bool& changed, std::string& error);

// The bytes of a hive file with nothing in it but its root key `rootName`,
// for making new hives (hivex edits hives, it does not create them).
std::string EmptyHiveBytes(const std::string& rootName);

// How a merged view is carried back to where its parts came from.
enum class TreeSync {
  kMirror,  // the target becomes equal to the source: adds, changes, deletes
  kMerge,   // keys and values of the source are added or overwritten; nothing is deleted
  kPrune,   // keys and values missing from the source are deleted from the target; nothing else
};

// Carries the tree `from` into the tree `to` of the same registry as `mode`
// says. A missing `from` counts as an empty tree. The keys themselves must
// not lie one below the other.
void SyncTree(Registry& registry, const HivePlace& from, const HivePlace& to, TreeSync mode);

}  // namespace orv
