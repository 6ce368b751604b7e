/*
 * Keeps an INI document as a vector of sections, each holding its entries in a vector. Lower-case
 * name maps point to positions, so lookups ignore case. Parse and the Write calls both store
 * through FindOrAdd and Put; they differ only in whether a repeated key overwrites. Reads go
 * through Find and Lookup. Because the maps hold positions, every erase rebuilds the map it
 * affects.
 */
#include "core/inifile.h"

#include "base/text.h"

namespace orv {

namespace {

// One write is one line: line breaks inside a name or value become blanks.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

void IniFile::Clear() {
  sections_.clear();
  index_.clear();
}

void IniFile::Parse(std::string_view bytes) {
  Clear();
  Section* current = nullptr;  // stays valid: no section is added while it is used
  for (const std::string& raw : SplitLines(std::string(bytes))) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // FindOrAdd returns the first section of that name, so a repeated header continues it, and
      // current is re-pointed into sections_ after any growth.
      current = &FindOrAdd(Trim(std::string_view(line).substr(1, line.size() - 2)));
      continue;
    }
    if (current == nullptr) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(std::string_view(line).substr(0, eq));
    if (key.empty()) continue;
    // overwrite false keeps the first value: "[A]" followed by "x=1" and "X=2" leaves x=1.
    Put(*current, std::move(key), Trim(std::string_view(line).substr(eq + 1)), false);
  }
}

std::string IniFile::Serialize() const {
  std::string out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    // The blank line goes only between sections, so the text ends after the last entry's CR LF,
    // and an empty document is an empty string.
    if (i > 0) out += "\r\n";
    out += '[';
    out += sections_[i].name;
    out += "]\r\n";
    for (const auto& entry : sections_[i].entries) {
      out += entry.first;
      out += '=';
      out += entry.second;
      out += "\r\n";
    }
  }
  return out;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  auto it = index_.find(LowerCase(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section& IniFile::FindOrAdd(std::string_view section) {
  const std::string name(section);
  auto it = index_.find(LowerCase(name));
  if (it != index_.end()) return sections_[it->second];
  // A new section keeps the spelling it was first given; later lookups in any case reach it.
  index_.emplace(LowerCase(name), sections_.size());
  sections_.push_back(Section{name, {}, {}});
  return sections_.back();
}

void IniFile::Put(Section& s, std::string key, std::string value, bool overwrite) {
  const std::string lower = LowerCase(key);
  auto it = s.index.find(lower);
  if (it != s.index.end()) {
    // An existing key keeps its first spelling even when its value is overwritten: writing "X"
    // after "x" changes the value of x.
    if (overwrite) s.entries[it->second].second = std::move(value);
    return;
  }
  s.index.emplace(lower, s.entries.size());
  s.entries.emplace_back(std::move(key), std::move(value));
}

const std::string* IniFile::Lookup(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (s == nullptr) return nullptr;
  auto it = s->index.find(LowerCase(key));
  return it == s->index.end() ? nullptr : &s->entries[it->second].second;
}

bool IniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Lookup(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  const std::string* value = Lookup(section, key);
  return value ? *value : std::string(fallback);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t fallback) const {
  const std::string* value = Lookup(section, key);
  int32_t number = fallback;
  if (value == nullptr || !TryStrToInt(*value, number)) return fallback;
  return number;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  const std::string* value = Lookup(section, key);
  int32_t number = 0;
  if (value == nullptr || !TryStrToInt(*value, number)) return fallback;
  // Any non-zero number reads true, "-1" included. Text that TryStrToInt rejects gives the
  // fallback.
  return number != 0;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string name = Trim(OneLine(key));
  // The refused names are the ones Parse would skip or read differently: an empty name, one read
  // as a section or comment line, or one that would split at the wrong "=".
  if (name.empty() || name[0] == '[' || name[0] == ';' || name.find('=') != std::string::npos)
    return false;
  // Only the key is checked. The section name is trimmed and flattened to one line but otherwise
  // stored as given.
  Put(FindOrAdd(Trim(OneLine(section))), name, OneLine(value), true);
  return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = Find(section))
    for (const auto& entry : s->entries) keys.push_back(entry.first);
  return keys;
}

IniFile::Pairs IniFile::ReadSectionValues(std::string_view section) const {
  const Section* s = Find(section);
  // A copy of the entries, so the caller's pairs do not follow later writes.
  return s ? s->entries : Pairs();
}

void IniFile::EraseSection(std::string_view section) {
  auto it = index_.find(LowerCase(section));
  if (it == index_.end()) return;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing shifts later sections down by one, so the whole map is rebuilt from the vector rather
  // than patched.
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(LowerCase(sections_[i].name), i);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  auto it = index_.find(LowerCase(section));
  if (it == index_.end()) return;
  Section& s = sections_[it->second];
  auto k = s.index.find(LowerCase(key));
  if (k == s.index.end()) return;
  s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(k->second));
  s.index.clear();
  // The section's key map is rebuilt in the same way after the entry positions shift.
  for (size_t i = 0; i < s.entries.size(); ++i) s.index.emplace(LowerCase(s.entries[i].first), i);
}

}  // namespace orv
