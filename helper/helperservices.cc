/*
 * Implements the helper's portable services on top of System and FileSystem. Resolve replaces a
 * given number of the placeholders in kHelperPlaceholders with environment values or the system
 * folder; ResolveName and FileExistsEx differ only in how many they use and what follows.
 * MoveTreeEx either asks the system to delete at restart or edits the start-up rename file through
 * AddRenameEntries. The catalog functions turn a registry query result into a name, and
 * PutOutputText copies any result into a caller's buffer.
 */
#include "helper/helperservices.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "core/pathvars.h"

namespace orv {

namespace {

// The helper's placeholders in the order they are replaced. ResolveName uses
// all eight, FileExistsEx the first six.
constexpr const char* kHelperPlaceholders[] = {
    "systemroot", "system", "commonprogramfiles", "programfiles",
    "temp",       "userprofile", "appdata",       "windir",
};
// Also the size of the value array in Resolve, so no caller may ask for more placeholders than
// this.
constexpr size_t kResolveNamePlaceholders = 8;
constexpr size_t kFileExistsPlaceholders = 6;

}  // namespace

const char kWinsockParametersKey[] = "System\\CurrentControlSet\\Services\\WinSock2\\Parameters";
const char kProtocolCatalogValue[] = "Current_Protocol_Catalog";
const char kNameSpaceCatalogValue[] = "Current_NameSpace_Catalog";

int32_t PutOutputText(const std::string& text, char* buffer, int32_t size) {
  // Checking size before the cast keeps size - 1 from wrapping round.
  if (buffer == nullptr || size < 1) return 0;
  // Example: "hello world" into a buffer of 5 writes "hell" and a zero and returns 4; a size of 1
  // writes only the zero.
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

bool CatalogNameFromQuery(long status, uint32_t kind, const std::string& data, std::string& name) {
  // A missing value is an absent catalog, not a failure.
  if (status == kRegNotFound) {
    name.clear();
    return true;
  }
  if (status != kRegOk) return false;
  // A value of another kind succeeds with an empty name.
  name = kind == kRegSz ? RegDataText(data) : std::string();
  return true;
}

bool ReadCatalogName(Registry& registry, const std::string& valueName, std::string& name) {
  auto key = registry.OpenKey(RegRoot::LocalMachine, kWinsockParametersKey, kKeyRead, false);
  // Without the key there is no current catalog to name, so this reports success with an empty
  // name.
  if (key == nullptr) {
    // No key, or one we may not read: there is no current catalog to name.
    name.clear();
    return true;
  }
  uint32_t kind = 0;
  std::string data;
  const long status = key->QueryValue(valueName, kind, data);
  return CatalogNameFromQuery(status, kind, data, name);
}

void AddRenameEntries(std::vector<std::string>& lines, const std::vector<std::string>& paths) {
  auto header = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return UpperCase(line) == "[RENAME]"; });
  // No header found: one is appended, and the search result, which was end(), is pointed at the
  // new last line.
  if (header == lines.end()) {
    lines.push_back("[Rename]");
    header = lines.end() - 1;
  }
  // An index, not the iterator, since each insert may reallocate and invalidate iterators. With
  // lines ["[rename]", "NUL=old"] and paths {a, b}, the result is [header, NUL=b, NUL=a, NUL=old].
  const size_t below = static_cast<size_t>(header - lines.begin()) + 1;
  for (const std::string& path : paths)
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(below), "NUL=" + path);
}

std::string HelperServices::WindowsRoot() const {
  const std::string folder = system_.WindowsFolder();
  // The fallback also keeps the result non-empty, which MoveTreeEx relies on when it reads the
  // last character.
  return folder.empty() ? "C:\\Windows" : folder;
}

std::string HelperServices::ResolveEnvVar(const std::string& name) const {
  std::string bare = name;
  // Only one "%" is taken from each end: "%TEMP%" looks up "TEMP", and a lone "%" looks up the
  // empty name.
  if (!bare.empty() && bare.front() == '%') bare.erase(0, 1);
  if (!bare.empty() && bare.back() == '%') bare.pop_back();
  std::string value;
  if (!system_.EnvironmentVariable(bare, value)) value.clear();
  return value;
}

std::string HelperServices::Resolve(const std::string& text, size_t placeholders) const {
  // Values are fetched first, each placeholder once, in table order.
  std::string values[kResolveNamePlaceholders];
  for (size_t i = 0; i < placeholders; ++i) {
    const std::string name = kHelperPlaceholders[i];
    values[i] = name == "system" ? system_.SystemFolder() : ResolveEnvVar(name);
  }
  // The input is lowered before replacing, so placeholders match in any case, while the inserted
  // values keep their own case.
  std::string resolved = LowerCase(text);
  for (size_t i = 0; i < placeholders; ++i)
    ReplaceAllText(resolved, std::string("%") + kHelperPlaceholders[i] + "%", values[i]);
  return resolved;
}

std::string HelperServices::ResolveName(const std::string& text) const {
  std::string resolved = Resolve(text, kResolveNamePlaceholders);
  // Slashes become backslashes before the bare-name test, so "dir/file" counts as a path, not a
  // bare name.
  std::replace(resolved.begin(), resolved.end(), '/', '\\');
  // A bare file name is taken to lie in the system folder.
  if (resolved.find('\\') == std::string::npos) resolved = system_.SystemFolder() + "\\" + resolved;
  return resolved;
}

bool HelperServices::FileExistsEx(const std::string& text) const {
  // Only six placeholders here: "%appdata%" and "%windir%" stay in the text, lowered, and no slash
  // is turned round.
  return fs_.FileExists(Resolve(text, kFileExistsPlaceholders));
}

bool HelperServices::MoveTreeEx(const std::vector<std::string>& paths) {
  if (system_.IsNtFamily()) {
    // Each path on its own: one the system refuses does not stop the others.
    for (const std::string& path : paths) (void)system_.DeleteAtRestart(path);
    return false;
  }
  std::string folder = WindowsRoot();
  // The folder is never empty here, because WindowsRoot falls back to a fixed path.
  if (folder.back() != '\\') folder += '\\';
  const std::string file = folder + "Wininit.ini";
  std::vector<std::string> lines;
  // An absent file starts from no lines, so AddRenameEntries writes a fresh "[Rename]" section.
  if (fs_.FileExists(file)) {
    std::string text;
    // A file we cannot read is left alone rather than replaced by our lines alone.
    if (!fs_.ReadWholeFile(file, text)) return false;
    lines = SplitLines(text);
  }
  AddRenameEntries(lines, paths);
  return fs_.ReplaceFile(file, JoinLinesCrLf(lines));
}

}  // namespace orv
