/*
 * Builds the details text the helper gives for a file. FileDetailsText takes the size from a
 * folder lookup, gets the version strings from ReadAppVersion and adds three time lines through
 * FileTimeText. ReadAppVersion finds the string table through TranslationKey and passes each value
 * through CleanVersionText. kVersionFields ties each resource string name to its label and its
 * TAppVersion member, so reading and printing walk one table in one order.
 */
#include "helper/filedetails.h"

#include <memory>

#include "base/text.h"

namespace orv {

namespace {

// One row of the version table; `field` is a pointer to member, so a single loop can both fill and
// print every TAppVersion string.
struct VersionField {
  const char* name;   // the version-resource string name
  const char* label;  // the line's label
  std::string TAppVersion::*field;
};

// The order of the rows is the order of the printed lines.
const VersionField kVersionFields[] = {
    {"FileVersion", "    FileVersion        : ", &TAppVersion::FileVersion},
    {"ProductVersion", "    ProductVersion     : ", &TAppVersion::ProductVersion},
    {"LegalCopyright", "    Copyright          : ", &TAppVersion::LegalCopyright},
    {"CompanyName", "    CompanyName        : ", &TAppVersion::CompanyName},
    {"FileDescription", "    FileDescription    : ", &TAppVersion::FileDescription},
    {"InternalName", "    InternalName       : ", &TAppVersion::InternalName},
    {"OriginalFilename", "    OriginalFilename   : ", &TAppVersion::OriginalFilename},
    {"ProductName", "    ProductName        : ", &TAppVersion::ProductName},
};

// The last part of a path: what follows its last "\", "/" or drive colon.
std::string LastName(const std::string& path) {
  // For "C:\\Tools\\app.exe" this gives "app.exe"; for "C:app.exe" the colon is the cut, giving
  // "app.exe".
  const size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

std::string TranslationKey(const std::string& table) {
  // The cap keeps the result within two four-digit parts, eight characters at most.
  if (table.size() > 32) return std::string();
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Reversed bytes: a table of 09 04 B0 04 gives digits "04B00409", so the parts below make "0409"
  // + "04B0" = "040904B0".
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    const unsigned char byte = static_cast<unsigned char>(*it);
    digits += kHex[byte >> 4];
    digits += kHex[byte & 0x0F];
  }
  // Past the end a part is empty: a one-byte table gives two digits, so only part(0, 4)
  // contributes and the key has two characters.
  auto part = [&digits](size_t from, size_t count) {
    return from < digits.size() ? digits.substr(from, count) : std::string();
  };
  return part(4, 4) + part(0, 4);
}

std::string CleanVersionText(const std::string& text) {
  std::string clean = text;
  // Example: "1.0\x01junk" stops at the byte 1 (index 3), which becomes a space, and the text is
  // cut to "1.0 ".
  if (clean.size() > 1) {
    for (size_t i = 0; i < clean.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(clean[i]);
      if (c < 20 || c > 126) {
        clean[i] = ' ';
        clean.resize(i + 1);
        break;
      }
    }
  }
  // Catches both a one-character input and a cut at index 0, such as "\x01abc" becoming " ".
  if (clean.size() == 1) clean.clear();
  return clean;
}

TAppVersion ReadAppVersion(const System& system, const std::string& path) {
  TAppVersion version;
  std::unique_ptr<VersionResource> resource = system.ReadVersionResource(path);
  // Without a resource or without a translation table every field stays empty.
  if (resource == nullptr) return version;
  std::string table;
  if (!resource->Query("\\VarFileInfo\\Translation", table)) return version;
  // The key chooses which language's string table the names below are looked up in.
  const std::string prefix = "\\StringFileInfo\\" + TranslationKey(table) + "\\";
  for (const VersionField& f : kVersionFields) {
    std::string value;
    if (!resource->Query(prefix + f.name, value)) continue;
    // The reported length counts the terminating zero.
    const size_t zero = value.find('\0');
    if (zero != std::string::npos) value.resize(zero);
    // Fields whose name is not in the resource keep their empty value.
    version.*f.field = CleanVersionText(value);
  }
  return version;
}

std::string FileTimeText(const System& system, FileTime time) {
  const CivilTime civil = CivilFromFileTime(time);
  std::string text = system.ShortDateText(civil);
  // Milliseconds count too, so 00:00:00.500 still shows its time.
  const bool midnight =
      civil.hour == 0 && civil.minute == 0 && civil.second == 0 && civil.millisecond == 0;
  if (!midnight) text += " " + system.LongTimeText(civil);
  return text;
}

std::string FileDetailsText(const System& system, const std::string& path) {
  std::string text;
  FolderEntry entry;
  const uint64_t bytes = system.FindFirst(path, entry) ? entry.size : 0;
  // Integer division: 1500 bytes gives "1 KB" and 1023 bytes gives no size line; a failed lookup
  // counts as 0. Without a size line the text starts with CR LF.
  if (bytes / 1024 > 0) text = "    FileSize           : " + std::to_string(bytes / 1024) + " KB";

  const TAppVersion version = ReadAppVersion(system, path);
  for (const VersionField& f : kVersionFields)
    if (!(version.*f.field).empty()) text += "\r\n" + std::string(f.label) + version.*f.field;

  // Times only when the entry found is the one the path names by its own
  // name: a short 8.3 name or a wildcard finds an entry under another name.
  const std::string lower = LowerCase(path);
  FolderEntry named;
  // Both sides are compared in lower case, so a difference in case alone still counts as the same
  // name.
  if (system.FindFirst(lower, named) && LowerCase(named.name) == LowerCase(LastName(lower))) {
    text += "\r\n    Created on         : " + FileTimeText(system, named.created);
    text += "\r\n    Last accessed      : " + FileTimeText(system, named.accessed);
    text += "\r\n    Last modified      : " + FileTimeText(system, named.modified);
  }
  return text;
}

}  // namespace orv
