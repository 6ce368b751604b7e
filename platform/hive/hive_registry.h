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
// file is not a hive that can be read.
bool LoadHive(const std::string& file, Registry& registry, const HivePlace& place, std::string& error);

// Makes the hive file `file` hold exactly the tree of `place`: keys and
// values missing there are deleted from the hive, new ones added, changed
// values written; what is the same is left untouched. The file is replaced
// only when something changed (`changed` tells). With a non-empty `backup`,
// the file is first copied there (the copy must succeed before the hive is
// written). False, with the reason in `error`, when it fails; the file is
// then as it was.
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

// Windows-1252 and UTF-16LE, as the hive stores text.
std::string Cp1252FromUtf16(const std::string& utf16);
std::string Utf16FromCp1252(const std::string& text);
std::string Cp1252FromUtf8(const std::string& utf8);
std::string Utf8FromCp1252(const std::string& text);

}  // namespace orv
