// An INI document held wholly in memory: the settings file, and every other
// INI-format file the suite reads or writes (archive history, update
// description, skins, language files, object descriptions, the registry
// snapshot). The caller reads the file's bytes and hands them to Parse, and
// writes the bytes of Serialize back with FileSystem::ReplaceFile.
//
// Reading rules:
//  - Lines end with CR LF, LF or a lone CR.
//  - Blanks and control characters are trimmed from both ends of each line.
//  - "[name]" starts a section; the name is trimmed.
//  - "key=value" (split at the first "=") adds a key to the current section;
//    key and value are trimmed.
//  - Empty lines, lines starting with ";", lines before the first section,
//    lines without "=" and lines with an empty key are ignored.
//  - Section and key names are compared without regard to A-Z case. A section
//    that appears twice continues the first one; a key that appears twice in
//    a section keeps its FIRST value, and the later lines are dropped.
//
// Writing keeps the order in which sections and keys were first written (or
// read) and the spelling they first had. Serialize writes "[name]" and
// "key=value" lines ended by CR LF, with an empty line between sections.
// A write never changes the shape of the file: line breaks in names and values
// become blanks, names are trimmed, and a key that would not read back as the
// same key (empty, holding "=", or starting with "[" or ";") is refused. A
// value with blanks at its ends reads back trimmed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

class IniFile {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  IniFile() = default;

  // Replaces the whole document with the one `bytes` hold. Never fails:
  // anything that is not a section or a key line is skipped.
  void Parse(std::string_view bytes);
  // The document as file bytes.
  std::string Serialize() const;
  void Clear();

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // The stored decimal number; `fallback` when the key is missing or its value
  // is not a whole number that fits 32 bits.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  // A number: non-zero is true. `fallback` when missing or not a number.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  // False when the key was refused (see above).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int64_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);  // 1 or 0

  // Section names in document order.
  std::vector<std::string> Sections() const;
  // Key names of the section in order; empty when the section is missing.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Key and value pairs of the section in order.
  Pairs ReadSectionValues(std::string_view section) const;

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

 private:
  struct Section {
    std::string name;
    Pairs entries;
    std::unordered_map<std::string, size_t> index;  // lower-case key -> entry
  };

  const Section* Find(std::string_view section) const;
  Section& FindOrAdd(std::string_view section);
  const std::string* Lookup(std::string_view section, std::string_view key) const;
  static void Put(Section& s, std::string key, std::string value, bool overwrite);

  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> index_;  // lower-case name -> section
};

}  // namespace orv
