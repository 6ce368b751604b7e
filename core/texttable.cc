/*
 * Builds the table of visible texts from the built-in defaults and looks texts up by section and
 * number, falling back to one shared empty text; also gives the names of language-file sections
 * and of object types.
 */
#include "core/texttable.h"

#include "base/text.h"

namespace orv {

const char* TextSectionName(TextSection section) {
  switch (section) {
    case TextSection::Core: return "Orvane Core";
    case TextSection::General: return "General";
    case TextSection::InternalEvents: return "InternalEvents";
    case TextSection::TweakOptions: return "TweakOptions";
    case TextSection::Additional: return "Additional";
    case TextSection::ProcessWatch: return "ProcessWatch";
    case TextSection::Kestrin: return "Kestrin";
    case TextSection::Cookies: return "Cookies";
  }
  // Reached only for a value outside the named sections.
  return "";
}

std::string ExpandLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // substr clamps at the end, so a text ending in "<b" compares shorter and is copied as it is;
    // "a<BR>b" becomes "a", CR LF, "b".
    if (text[i] == '<' && SameText(std::string_view(text).substr(i, 4), "<br>")) {
      out += "\r\n";
      i += 4;
    } else {
      out += text[i++];
    }
  }
  return out;
}

TextTable::TextTable() {
  for (size_t i = 0; i < kDefaultTextCount; ++i) {
    const DefaultText& d = kDefaultTexts[i];
    texts_[{d.section, d.id}] = ExpandLineBreaks(d.text);
  }
}

const std::string& TextTable::Get(TextSection section, int id) const {
  // A static, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  auto it = texts_.find({section, id});
  return it == texts_.end() ? kEmpty : it->second;
}

void TextTable::Set(TextSection section, int id, std::string text) {
  // Stored as given: "<br>" is not expanded here.
  texts_[{section, id}] = std::move(text);
}

std::vector<std::string> TextTable::TypeNames() const {
  std::vector<std::string> names;
  // Indexed by object type code: General 1000 is code 0, so "LSP" lands at code 6.
  for (int id = 1000; id <= 1005; ++id) names.push_back(Get(TextSection::General, id));
  for (const char* fixed : {"LSP", "NSP", "CSS Hijack", "Hosts file"}) names.emplace_back(fixed);
  return names;
}

std::string TypeDisplayName(const std::vector<std::string>& typeNames, int code) {
  if (code < 0 || static_cast<size_t>(code) >= typeNames.size()) return "Unknown";
  return typeNames[static_cast<size_t>(code)];
}

}  // namespace orv
