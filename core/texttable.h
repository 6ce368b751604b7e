// The table of visible texts, addressed by section and number, with the built-in
// English defaults. Language files replace entries later; until then every
// lookup gives the default.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv {

enum class TextSection { Core, General, InternalEvents, TweakOptions, Additional, ProcessWatch };

class TextTable {
 public:
  TextTable();  // English defaults

  // The text, or an empty text for a number the table does not hold.
  const std::string& Get(TextSection section, int id) const;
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
