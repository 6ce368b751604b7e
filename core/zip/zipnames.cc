/*
 * Turns member names from an archive into paths below a target folder or into full drive paths,
 * refusing any name whose components could climb out of the folder, be rejected by Windows or open
 * a device. It also turns paths into stored member names.
 */
#include "core/zip/zipnames.h"

#include <vector>

#include "base/text.h"

namespace orv {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Splits `rest` into components and checks each; false on the first that is
// not an ordinary file or folder name.
bool SplitComponents(std::string_view rest, std::vector<std::string_view>& components) {
  size_t start = 0;
  // `<=` lets the piece after the last separator be checked; that step sets start past the end and
  // stops the loop. "a/b/" yields "a" and "b", and an empty last piece that is dropped.
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    // Trailing dots and blanks are trimmed only for this test; the component is kept as written,
    // so "a." passes as "a.".
    size_t meaningful = component.size();
    while (meaningful > 0 && (component[meaningful - 1] == '.' || component[meaningful - 1] == ' '))
      --meaningful;
    if (meaningful == 0) return false;  // "..", "...", " " and the like
    for (char c : component) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' ||
          c == '?' || c == '*')
        return false;
    }
    if (IsDeviceName(component)) return false;
    components.push_back(component);
  }
  // A name of only separators and "." components, such as "./", names nothing and fails.
  return !components.empty();
}

std::string Join(const std::vector<std::string_view>& components) {
  std::string joined;
  for (std::string_view component : components) {
    if (!joined.empty()) joined += '\\';
    joined.append(component);
  }
  return joined;
}

}  // namespace

// Windows drops trailing dots and blanks of a name and keeps device names
// whatever extension follows them ("nul.txt" is the null device).
bool IsDeviceName(std::string_view component) {
  // Only the text before the first dot counts: "nul .txt" gives "nul " and then "nul".
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices)
    if (SameText(base, device)) return true;
  // COM0 and COM10 do not match: the fourth character must be 1 to 9 and nothing may follow it.
  return base.size() == 4 && (StartsWithText(base, "COM") || StartsWithText(base, "LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

bool SafeRelativeMemberPath(std::string_view name, std::string& relative) {
  // A drive such as "C:x" is refused later, by the ':' test in SplitComponents.
  if (name.empty() || IsSeparator(name[0])) return false;
  std::vector<std::string_view> components;
  if (!SplitComponents(name, components)) return false;
  relative = Join(components);
  return true;
}

bool FullMemberPath(std::string_view name, std::string& path) {
  if (name.size() < 3 || !IsDriveLetter(name[0]) || name[1] != ':' || !IsSeparator(name[2]))
    return false;
  std::vector<std::string_view> components;
  if (!SplitComponents(name.substr(3), components)) return false;
  // Only the drive letter and colon are kept from the name; "C:/dir/file.exe" gives "C:" + "\" +
  // "dir\file.exe".
  path = std::string(name.substr(0, 2)) + "\\" + Join(components);
  return true;
}

std::string MemberNameForPath(std::string_view path) {
  std::string name(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

}  // namespace orv
