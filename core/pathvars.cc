/*
 * Resolves the folders and placeholder values the scanner works with. PathVariables reads the
 * Windows family, the system, Windows and temporary folders and the hosts file once, in
 * ResolveStartupFolders. It passes path, environment and file-detail requests to the helper
 * library and copies each result out of its one shared buffer by the returned count.
 * ReferencePlaceholders reads the program-files folders in PrepareFolders; Resolve then swaps each
 * table placeholder found in a lowered pattern for its folder and normalises the result through
 * ResolvePath.
 */
#include "core/pathvars.h"

#include <algorithm>

#include "base/text.h"

namespace orv {

namespace {

// The scanner's placeholders, in the order they are replaced.
enum class Source { Shell, SystemFolder, WindowsFolder, TempFolder, CommonFiles, ProgramFiles };

// One table row. `csidl` is read only for Shell rows; the other rows carry 0.
struct Placeholder {
  const char* text;
  Source source;
  int csidl;
};

// Resolve walks these rows top to bottom and replaces each placeholder everywhere before it looks
// for the next one.
constexpr Placeholder kPlaceholders[] = {
    {"%desktop%", Source::Shell, kCsidlDesktopDirectory},
    {"%startmenu%", Source::Shell, kCsidlStartMenu},
    {"%startupprograms%", Source::Shell, kCsidlPrograms},
    {"%autostart%", Source::Shell, kCsidlStartup},
    {"%favorites%", Source::Shell, kCsidlFavorites},
    {"%appdata%", Source::Shell, kCsidlAppData},
    {"%system%", Source::SystemFolder, 0},
    {"%windir%", Source::WindowsFolder, 0},
    {"%temp%", Source::TempFolder, 0},
    {"%commonprogramfiles%", Source::CommonFiles, 0},
    {"%programfiles%", Source::ProgramFiles, 0},
};

// An empty `what` never matches, so ReplaceAllText cannot loop forever on it. A `from` past the
// end finds nothing, because the loop condition fails at once.
size_t FindText(const std::string& text, const std::string& what, size_t from) {
  if (what.empty() || what.size() > text.size()) return std::string::npos;
  for (size_t i = from; i + what.size() <= text.size(); ++i)
    if (SameText(std::string_view(text).substr(i, what.size()), what)) return i;
  return std::string::npos;
}

// A string value of the registry key; empty when the value is missing or not
// a text.
std::string StringValue(const RegistryKey& key, const std::string& name) {
  uint32_t kind = 0;
  std::string data;
  if (key.QueryValue(name, kind, data) != kRegOk) return std::string();
  // Only the two text kinds are accepted. Any other kind gives empty, as a failed query does, so
  // callers fall back to the environment.
  if (kind != kRegSz && kind != kRegExpandSz) return std::string();
  return RegDataText(data);
}

}  // namespace

void ReplaceAllText(std::string& text, const std::string& placeholder, const std::string& value) {
  size_t at = FindText(text, placeholder, 0);
  while (at != std::string::npos) {
    text.replace(at, placeholder.size(), value);
    // The search resumes after the inserted value. Replacing "%temp%" by "c:\%temp%" in "%temp%\x"
    // gives "c:\%temp%\x" once and stops, instead of expanding the value again.
    at = FindText(text, placeholder, at + value.size());
  }
}

PathVariables::PathVariables(HelperLibrary& helper, System& system, FileSystem& fs)
    : helper_(helper), system_(system), fs_(fs), buffer_(kHelperBufferSize) {}

std::string PathVariables::TakeText(int32_t count) const {
  if (count <= 0) return std::string();
  // Counts are clipped to one below the buffer size, so at most 14095 bytes are taken. A zero or
  // negative count gives empty.
  const size_t n = std::min<size_t>(static_cast<size_t>(count), buffer_.size() - 1);
  return std::string(buffer_.data(), n);
}

void PathVariables::ResolveStartupFolders() {
  // isNt_ is set first, and both folders are read before hostsFile_, because the hosts path is
  // built from them. NT puts the file under the system folder's drivers\etc; the other family puts
  // it directly in the Windows folder.
  isNt_ = helper_.IsOsNt();
  systemFolder_ = system_.SystemFolder();
  tempFolder_ = EnvironmentValue("temp");
  windowsFolder_ = system_.WindowsFolder();
  hostsFile_ = isNt_ ? systemFolder_ + "\\drivers\\etc\\hosts" : windowsFolder_ + "\\hosts";
  if (!fs_.FileExists(hostsFile_)) hostsFile_.clear();
}

std::string PathVariables::SpecialFolder(int csidl) const { return system_.SpecialFolder(csidl); }

std::string PathVariables::ExpandVariable(const std::string& name) const {
  if (name.empty()) return std::string();
  std::string wrapped = name;
  // Percent signs are added only where missing: "temp" and "temp%" both become "%temp%". A lone
  // "%" becomes "%%", since one sign cannot both open and close the name.
  if (wrapped.front() != '%') wrapped.insert(wrapped.begin(), '%');
  if (wrapped.size() < 2 || wrapped.back() != '%') wrapped.push_back('%');
  return system_.ExpandEnvironment(wrapped);
}

std::string PathVariables::EnvironmentValue(const std::string& name) {
  if (name.size() < 3) return std::string();
  // Short names are refused before the helper is called. The helper writes into buffer_, so this
  // method and the other buffer users are non-const. Each result is copied out before the next
  // call overwrites the buffer.
  return TakeText(helper_.ResolveEnvVar(name.c_str(), buffer_.data(), kHelperBufferSize));
}

std::string PathVariables::ResolvePath(const std::string& text) {
  if (text.size() < 3) return std::string();
  std::string path =
      LowerCase(TakeText(helper_.ResolveName(text.c_str(), buffer_.data(), kHelperBufferSize)));
  // Quotes are stripped only from results longer than three characters, so a three-character
  // result keeps them. The lowered text then goes to FullPathName.
  if (path.size() > 3) path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
  return system_.FullPathName(path);
}

bool PathVariables::PathFileExists(const std::string& text) {
  return text.size() >= 3 && helper_.FileExistsEx(text.c_str());
}

std::string PathVariables::FileDetails(const std::string& path) {
  return TakeText(helper_.GetFileDetails(path.c_str(), buffer_.data(), kHelperBufferSize));
}

std::string PathVariables::ProtocolCatalog() {
  return TakeText(helper_.GetProtocolCatalog(buffer_.data(), kHelperBufferSize));
}

ReferencePlaceholders::ReferencePlaceholders(PathVariables& vars, Registry& registry)
    : vars_(vars), registry_(registry) {}

void ReferencePlaceholders::PrepareFolders() {
  // Both folders are cleared first, so a repeated load never keeps the values of an earlier one.
  programFiles_.clear();
  commonFiles_.clear();
  // Opened as the registry class opens keys by default: full access, no creating.
  if (auto key = registry_.OpenKey(RegRoot::LocalMachine,
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", kKeyAllAccess,
                                   false)) {
    programFiles_ = StringValue(*key, "ProgramFilesDir");
    commonFiles_ = StringValue(*key, "CommonFilesDir");
  }
  // The environment is asked only when the registry key is missing, or its value is empty or not
  // text.
  if (programFiles_.empty()) programFiles_ = vars_.ExpandVariable("%programfiles%");
  if (commonFiles_.empty()) commonFiles_ = vars_.ExpandVariable("%commonprogramfiles%");
}

bool ReferencePlaceholders::Resolve(std::string& pattern) const {
  // The work is done on a lowered copy. The caller's pattern changes only on success, so a false
  // return leaves it as it was.
  std::string text = LowerCase(pattern);
  for (const Placeholder& row : kPlaceholders) {
    // Folder values are fetched only for placeholders present in the text, so a pattern without
    // placeholders asks for none.
    if (FindText(text, row.text, 0) == std::string::npos) continue;
    std::string value;
    switch (row.source) {
      case Source::Shell:
        value = vars_.SpecialFolder(row.csidl);
        break;
      case Source::SystemFolder:
        value = vars_.SystemFolder();
        break;
      case Source::WindowsFolder:
        value = vars_.WindowsFolder();
        break;
      case Source::TempFolder:
        value = vars_.TempFolder();
        break;
      case Source::CommonFiles:
        value = commonFiles_;
        break;
      case Source::ProgramFiles:
        // On NT the value comes from the shell folder, not from PrepareFolders. The registry or
        // environment value is used only on the other family.
        if (vars_.IsNt()) {
          value = vars_.SpecialFolder(kCsidlProgramFiles);
        } else {
          if (programFiles_.empty()) return false;
          value = programFiles_;
        }
        break;
    }
    ReplaceAllText(text, row.text, value);
  }
  // Inserted values keep their case until ResolvePath lowers the helper's result. For example,
  // "%windir%\win.ini" becomes the Windows folder plus "\win.ini", then its lowered full path.
  pattern = vars_.ResolvePath(text);
  return true;
}

}  // namespace orv
