#include "core/texttable.h"

namespace orv {

namespace {

struct DefaultText {
  TextSection section;
  int id;
  const char* text;
};

const DefaultText kDefaults[] = {
    {TextSection::Core, 1002, "Reference file"},
    {TextSection::Core, 1003, "loaded"},
    {TextSection::Core, 1018, "Reference-file not loaded or invalid!"},
    {TextSection::Core, 1022, "Reference file loaded:"},
    {TextSection::Core, 1054, "Low"},
    {TextSection::Core, 1055, "Medium"},
    {TextSection::Core, 1056, "High"},
    {TextSection::Core, 1246, "Error while loading the Orvane reference-file."},
    {TextSection::Core, 1248, "Error reading object-list."},
    {TextSection::General, 1000, "RegKey"},
    {TextSection::General, 1001, "RegValue"},
    {TextSection::General, 1002, "RegData"},
    {TextSection::General, 1003, "File"},
    {TextSection::General, 1004, "Folder"},
    {TextSection::General, 1005, "Process"},
    {TextSection::General, 1006, "Unknown"},
    {TextSection::General, 1007, "To Cliboard"},
};

}  // namespace

TextTable::TextTable() {
  for (const DefaultText& d : kDefaults) texts_[{d.section, d.id}] = d.text;
}

const std::string& TextTable::Get(TextSection section, int id) const {
  static const std::string kEmpty;
  auto it = texts_.find({section, id});
  return it == texts_.end() ? kEmpty : it->second;
}

void TextTable::Set(TextSection section, int id, std::string text) {
  texts_[{section, id}] = std::move(text);
}

std::vector<std::string> TextTable::TypeNames() const {
  std::vector<std::string> names;
  for (int id = 1000; id <= 1005; ++id) names.push_back(Get(TextSection::General, id));
  for (const char* fixed : {"LSP", "NSP", "CSS Hijack", "Hosts file"}) names.emplace_back(fixed);
  return names;
}

std::string TypeDisplayName(const std::vector<std::string>& typeNames, int code) {
  if (code < 0 || static_cast<size_t>(code) >= typeNames.size()) return "Unknown";
  return typeNames[static_cast<size_t>(code)];
}

}  // namespace orv
