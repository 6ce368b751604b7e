// The autostart snapshot "mp": the values of twenty registry keys (the
// autostart keys, the browser start and search keys, and the keys that say how
// programs, shortcuts and registration files open), as the scanner records
// them on its first start and the monitor's registry guard reads and rewrites
// them.
//
// File layout, in the program folder: the snapshot's text (sections
// "[ROOT\path]" and entries "name=text", every line ended by CR LF, an empty
// line after each section) followed by seven zero bytes, all enciphered with
// XorBuffer from the text's first byte on; then one byte 0 that is not
// enciphered. A reader deciphers the bytes and takes the text up to the first
// zero byte, so a last byte that is missing or changed does not matter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "platform/registry.h"

namespace orv {

constexpr const char* kSnapshotFileName = "mp";

enum class GuardGroup { Autostart, Browser, FileAssociations };

struct GuardedKey {
  RegRoot root;
  const char* path;  // spelled exactly so: the letter case is part of the key's identity
  GuardGroup group;
};

// The twenty keys, in their fixed order.
constexpr size_t kGuardedKeyCount = 20;
extern const GuardedKey kGuardedKeys[kGuardedKeyCount];

// The section of a key: the root's name, a backslash and the path. Roots
// other than classes, current user and local machine are named HKEY_USERS.
std::string SnapshotSection(RegRoot root, const std::string& path);

// The snapshot held in memory: named sections of "name = text" entries in the
// order they were added. Section and entry names are compared without regard
// to A-Z case; the empty entry name stands for a key's default value.
class SnapshotDocument {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  void Clear() { sections_.clear(); }
  bool Empty() const { return sections_.empty(); }

  // Sets the entry, adding the section and the entry at the end when they are
  // new. A write never changes the shape of the text: line breaks and zero
  // bytes become blanks and the name is trimmed; a name that would not read
  // back as the same entry (holding "=", or starting with "[" or ";") is
  // refused with false and nothing stored. Texts with blanks at their ends
  // read back trimmed.
  bool Set(const std::string& section, const std::string& name, const std::string& text);
  void Erase(const std::string& section, const std::string& name);
  // The entry's text; null when the section or the entry is missing.
  const std::string* Find(const std::string& section, const std::string& name) const;

  std::vector<std::string> Sections() const;
  // The section's entries in order; empty when the section is missing.
  Entries SectionEntries(const std::string& section) const;

  // The document as text: "[section]", then "name=text" lines, then an empty
  // line, for each section in order; every line ended by CR LF.
  std::string Text() const;
  // Replaces the document with the one `text` holds. Lines are trimmed;
  // "[name]" starts a section, "name=text" (split at the first "=", both
  // sides trimmed) adds an entry to the current one. Empty lines, lines
  // starting with ";", lines before the first section and lines without "="
  // are skipped. A section named twice continues the first; an entry named
  // twice keeps its first text.
  void Parse(std::string_view text);

 private:
  struct Section {
    std::string name;
    Entries entries;
  };
  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;
  Section& AddSection(const std::string& name);

  std::vector<Section> sections_;
};

// The file bytes of a snapshot text, and the text of file bytes.
std::string EncodeSnapshotFile(const std::string& text);
std::string DecodeSnapshotFile(const std::string& bytes);

// Empties `snapshot` and records every value of each guarded key that
// exists, the key opened read-only: string and expandable-string values as
// their text, 32-bit numbers in decimal, binary values as "1"; values of
// other kinds are left out, and so are keys that do not exist and value names
// that no entry can hold (see Set).
void BuildAutostartSnapshot(Registry& registry, SnapshotDocument& snapshot);
// Records the values of one key, as above, without emptying the snapshot.
void AddKeyToSnapshot(Registry& registry, RegRoot root, const char* path, SnapshotDocument& snapshot);

// Writes the snapshot to the "mp" file of `programFolder` (ending with a
// backslash) through a temporary file; an empty text deletes the file
// instead. False when the write or the deletion failed.
bool SaveAutostartSnapshot(FileSystem& fs, const std::string& programFolder,
                           const SnapshotDocument& snapshot);

// When the "mp" file exists: loads it into `snapshot` and saves it again
// (so a file the monitor wrote is rewritten in the scanner's layout). A file
// that exists but cannot be read is left alone and `snapshot` unchanged.
// True when the file existed.
bool LoadAutostartSnapshot(FileSystem& fs, const std::string& programFolder,
                           SnapshotDocument& snapshot);

// The start-up rule: load the snapshot; when there was no file, build it from
// the registry and save it.
void PrepareAutostartSnapshot(Registry& registry, FileSystem& fs,
                              const std::string& programFolder, SnapshotDocument& snapshot);

}  // namespace orv
