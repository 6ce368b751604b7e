// The table of visible texts, addressed by section and number, with the
// built-in English defaults. Language files replace entries; until one is
// loaded every lookup gives the default.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv {

// Scanner sections, then the monitor's own (the monitor shares "General").
enum class TextSection {
  Core,
  General,
  InternalEvents,
  TweakOptions,
  Additional,
  ProcessWatch,
  Kestrin,
  Cookies,
};

// The section's name in a language file ("Orvane Core", "General" ...).
const char* TextSectionName(TextSection section);

struct DefaultText {
  TextSection section;
  int id;
  const char* text;
};
extern const DefaultText kDefaultTexts[];
extern const size_t kDefaultTextCount;

// Every "<br>" (any letter case) replaced by CR LF.
std::string ExpandLineBreaks(const std::string& text);

// A text of the table: its section and number (core/textids.h names them).
struct TextId {
  TextSection section;
  int number;
};

class TextTable {
 public:
  TextTable();  // English defaults, line breaks expanded

  // The text, or an empty text for a number the table does not hold.
  const std::string& Get(TextSection section, int id) const;
  const std::string& Get(TextId id) const { return Get(id.section, id.number); }
  void Set(TextSection section, int id, std::string text);

  // The ten object type names: General 1000-1005, then "LSP", "NSP",
  // "CSS Hijack", "Hosts file".
  std::vector<std::string> TypeNames() const;

 private:
  std::map<std::pair<TextSection, int>, std::string> texts_;
};

// The display name of an object type code in `typeNames`, "Unknown" outside it.
std::string TypeDisplayName(const std::vector<std::string>& typeNames, int code);

}  // namespace orv
