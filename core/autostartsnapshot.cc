/*
 * Records the values of a fixed table of guarded registry keys in an INI-like document: one
 * section per key, named by its root and path, with one entry per value. Section and entry names
 * match case-insensitively. Set and Parse flatten and trim text so that Text() reads back through
 * Parse. The file form is the text ciphered with XorBuffer. PrepareAutostartSnapshot reads an
 * existing file and saves it back normalized; only when there is no file does it build the
 * document from the registry and save it.
 */
#include "core/autostartsnapshot.h"

#include "base/text.h"
#include "core/cipher.h"
#include "core/tbot.h"

namespace orv {

namespace {

constexpr RegRoot kUser = RegRoot::CurrentUser;
constexpr RegRoot kMachine = RegRoot::LocalMachine;
constexpr const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const char kRunOnceEx[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr const char kRunServices[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
constexpr const char kMain[] = "Software\\Microsoft\\Internet Explorer\\Main";
constexpr const char kSearch[] = "Software\\Microsoft\\Internet Explorer\\Search";
constexpr const char kSearchUrl[] = "Software\\Microsoft\\Internet Explorer\\SearchUrl";

// DecodeSnapshotFile cuts the deciphered text at its first zero byte; these zeros, ciphered along
// with the text, put that cut at the end of the text.
constexpr size_t kTrailingZeros = 7;

// One write is one line: line breaks and zero bytes become blanks.
std::string OneLine(const std::string& s) {
  // For example "a\r\nb" becomes "a  b", so an entry never spans two lines of Text().
  std::string out = s;
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

// True when "name=" reads back as an entry of this very name.
bool ReadsBack(const std::string& name) {
  // A name containing '=' would split at the wrong place in Parse, and a leading '[' or ';' would
  // read as a section header or a comment; an empty name is allowed.
  return name.find('=') == std::string::npos &&
         (name.empty() || (name[0] != '[' && name[0] != ';'));
}

}  // namespace

// Twenty keys: eight autostart, six browser, six file associations. This order is the section
// order of a built snapshot.
const GuardedKey kGuardedKeys[kGuardedKeyCount] = {
    {kUser, kRun, GuardGroup::Autostart},
    {kUser, kRunOnce, GuardGroup::Autostart},
    {kUser, kRunOnceEx, GuardGroup::Autostart},
    {kUser, kRunServices, GuardGroup::Autostart},
    {kMachine, kRun, GuardGroup::Autostart},
    {kMachine, kRunOnce, GuardGroup::Autostart},
    {kMachine, kRunOnceEx, GuardGroup::Autostart},
    {kMachine, kRunServices, GuardGroup::Autostart},
    {kUser, kMain, GuardGroup::Browser},
    {kUser, kSearch, GuardGroup::Browser},
    {kUser, kSearchUrl, GuardGroup::Browser},
    {kMachine, kMain, GuardGroup::Browser},
    {kMachine, kSearch, GuardGroup::Browser},
    {kMachine, kSearchUrl, GuardGroup::Browser},
    {kMachine, "SOFTWARE\\Classes\\.exe", GuardGroup::FileAssociations},
    {kMachine, "SOFTWARE\\Classes\\.lnk", GuardGroup::FileAssociations},
    {kMachine, "SOFTWARE\\Classes\\.reg", GuardGroup::FileAssociations},
    {kMachine, "SOFTWARE\\Classes\\exefile\\shell\\open\\command", GuardGroup::FileAssociations},
    {kMachine, "SOFTWARE\\Classes\\lnkfile\\CLSID", GuardGroup::FileAssociations},
    {kMachine, "SOFTWARE\\Classes\\regfile\\shell\\open\\command", GuardGroup::FileAssociations},
};

// Root codes count from ClassesRoot, so ClassesRoot gives 0. Only codes 0 to 2 get their own name.
// A root below ClassesRoot wraps round in the unsigned subtraction and, like any code above 2,
// passes -1.
std::string SnapshotSection(RegRoot root, const std::string& path) {
  // The root codes of the object model count from the classes root's handle.
  const uint32_t code = static_cast<uint32_t>(root) - static_cast<uint32_t>(RegRoot::ClassesRoot);
  return std::string(RootName(code <= 2 ? int32_t(code) : -1)) + "\\" + path;
}

SnapshotDocument::Section* SnapshotDocument::FindSection(const std::string& name) {
  for (Section& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

const SnapshotDocument::Section* SnapshotDocument::FindSection(const std::string& name) const {
  for (const Section& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

// Returns the existing section when one matches case-insensitively, so no two sections differ only
// in case.
SnapshotDocument::Section& SnapshotDocument::AddSection(const std::string& name) {
  if (Section* s = FindSection(name)) return *s;
  sections_.push_back(Section{name, {}});
  return sections_.back();
}

// Returns false only for a name that would not read back or a section name that is empty after
// trimming. A matching entry keeps its position and spelling and takes the new text; otherwise the
// entry is appended.
bool SnapshotDocument::Set(const std::string& section, const std::string& name,
                           const std::string& text) {
  const std::string key = Trim(OneLine(name));
  const std::string sectionName = Trim(OneLine(section));
  if (!ReadsBack(key) || sectionName.empty()) return false;
  Section& s = AddSection(sectionName);
  for (auto& entry : s.entries) {
    if (SameText(entry.first, key)) {
      entry.second = OneLine(text);
      return true;
    }
  }
  s.entries.emplace_back(key, OneLine(text));
  return true;
}

// Removes only the first matching entry. An absent section or name does nothing, and a section
// left empty stays in the document.
void SnapshotDocument::Erase(const std::string& section, const std::string& name) {
  Section* s = FindSection(section);
  if (s == nullptr) return;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
    if (SameText(it->first, name)) {
      s->entries.erase(it);
      return;
    }
  }
}

// The pointer refers into the document's own entries.
const std::string* SnapshotDocument::Find(const std::string& section,
                                          const std::string& name) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return nullptr;
  for (const auto& entry : s->entries)
    if (SameText(entry.first, name)) return &entry.second;
  return nullptr;
}

std::vector<std::string> SnapshotDocument::Sections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

SnapshotDocument::Entries SnapshotDocument::SectionEntries(const std::string& section) const {
  const Section* s = FindSection(section);
  return s ? s->entries : Entries();
}

// Each section is written, even one without entries, followed by a blank line; only a document
// with no sections gives an empty string.
std::string SnapshotDocument::Text() const {
  std::string out;
  for (const Section& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& entry : s.entries) out += entry.first + "=" + entry.second + "\r\n";
    out += "\r\n";
  }
  return out;
}

// Parse clears the document first, then skips blank lines, comments, lines without '=' and lines
// before any section. A header that is empty after trimming drops its lines. Repeated headers
// merge into one section, and a repeated name keeps its first value: "a=1" then "A=2" leaves a=1.
void SnapshotDocument::Parse(std::string_view text) {
  Clear();
  Section* current = nullptr;  // stays valid: no section is added while it is used
  for (const std::string& raw : SplitLines(std::string(text))) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = Trim(std::string_view(line).substr(1, line.size() - 2));
      current = name.empty() ? nullptr : &AddSection(name);
      continue;
    }
    const size_t eq = line.find('=');
    if (current == nullptr || eq == std::string::npos) continue;
    const std::string name = Trim(std::string_view(line).substr(0, eq));
    bool known = false;
    for (const auto& entry : current->entries) known = known || SameText(entry.first, name);
    if (!known) current->entries.emplace_back(name, Trim(std::string_view(line).substr(eq + 1)));
  }
}

std::string EncodeSnapshotFile(const std::string& text) {
  std::string bytes = text + std::string(kTrailingZeros, '\0');
  XorBuffer(bytes);
  bytes.push_back('\0');
  return bytes;
}

// With no zero byte, the whole deciphered text is kept.
std::string DecodeSnapshotFile(const std::string& bytes) {
  std::string text = bytes;
  XorBuffer(text);
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// An absent key adds no section. Strings become text, DWORDs decimal and binary data "1"; values
// of any other kind are left out. The loop stops at the first result that is not kRegOk.
void AddKeyToSnapshot(Registry& registry, RegRoot root, const char* path, SnapshotDocument& snapshot) {
  auto key = registry.OpenKey(root, path, kKeyRead, false);
  if (!key) return;
  const std::string section = SnapshotSection(root, path);
  std::string name, data;
  uint32_t kind = 0;
  for (uint32_t i = 0; key->EnumValue(i, name, kind, &data) == kRegOk; ++i) {
    switch (kind) {
      case kRegSz:
      case kRegExpandSz: snapshot.Set(section, name, RegDataText(data)); break;
      case kRegDword: snapshot.Set(section, name, std::to_string(RegDataDword(data))); break;
      case kRegBinary: snapshot.Set(section, name, "1"); break;
      default: break;
    }
  }
}

void BuildAutostartSnapshot(Registry& registry, SnapshotDocument& snapshot) {
  snapshot.Clear();
  for (const GuardedKey& guarded : kGuardedKeys) AddKeyToSnapshot(registry, guarded.root, guarded.path, snapshot);
}

// An empty document removes the file instead of writing one.
bool SaveAutostartSnapshot(FileSystem& fs, const std::string& programFolder,
                           const SnapshotDocument& snapshot) {
  const std::string path = programFolder + kSnapshotFileName;
  const std::string text = snapshot.Text();
  if (text.empty()) return fs.RemoveFile(path);
  return fs.ReplaceFile(path, EncodeSnapshotFile(text));
}

// Returns false only when there is no file. If the file exists but cannot be read, the snapshot is
// left as it was and the result is still true. After parsing, the file is rewritten in normalized
// form, and the result of that save is ignored.
bool LoadAutostartSnapshot(FileSystem& fs, const std::string& programFolder,
                           SnapshotDocument& snapshot) {
  const std::string path = programFolder + kSnapshotFileName;
  if (!fs.FileExists(path)) return false;
  std::string bytes;
  // Saving an unread snapshot would replace the monitor's file with nothing.
  if (!fs.ReadWholeFile(path, bytes)) return true;
  snapshot.Parse(DecodeSnapshotFile(bytes));
  SaveAutostartSnapshot(fs, programFolder, snapshot);
  return true;
}

// The registry is read only when no snapshot file exists.
void PrepareAutostartSnapshot(Registry& registry, FileSystem& fs,
                              const std::string& programFolder, SnapshotDocument& snapshot) {
  if (LoadAutostartSnapshot(fs, programFolder, snapshot)) return;
  BuildAutostartSnapshot(registry, snapshot);
  SaveAutostartSnapshot(fs, programFolder, snapshot);
}

}  // namespace orv
