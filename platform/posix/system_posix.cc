/*
 * Answers the engine's questions about a Windows machine from values held in PosixSystem. The
 * constructor seeds an XP-like profile and the setters change it, while path and listing calls go
 * through the PosixFileSystem. Paths are first made absolute by FullPathName against the current
 * folder. FindAll then maps the folder part to a native directory, matches the last name as a
 * mask, and stats each hit into a FolderEntry with POSIX times converted to file times.
 * Environment names, version-resource paths and sub-blocks are stored upper-cased so that lookups
 * ignore case, and local time is UTC plus a fixed minute offset.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/wildcard.h"
#include "platform/posix/posix_system.h"

namespace orv {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Splits an absolute path into its root ("C:" or "\\server\share") and the
// rest, which begins with a separator or is empty.
void SplitRoot(const std::string& path, std::string& root, std::string& rest) {
  // UNC form: the root runs through the server and share names, so "\\srv\share\dir" gives root
  // "\\srv\share" and rest "\dir". With no share, as in "\\srv", the whole input is the root and
  // the rest is empty.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t end = 2;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
      while (end < path.size() && !IsSeparator(path[end])) ++end;
      // Steps over the separator between server and share, so the second pass reads the share
      // name.
      if (part == 0 && end < path.size()) ++end;
    }
    root = path.substr(0, end);
    rest = path.substr(end);
  } else {
    // Drive form: the first two characters are the root, so "C:\x" splits into "C:" and "\x". A
    // one-character path becomes the whole root.
    root = path.substr(0, std::min<size_t>(2, path.size()));
    rest = path.size() > 2 ? path.substr(2) : std::string();
  }
  // Only the root's slashes become backslashes; the rest keeps its separators, which later
  // splitting accepts either way.
  for (char& c : root)
    if (c == '/') c = '\\';
}

FileTime FromTimespec(const timespec& t) {
  // FileTime counts 100-nanosecond ticks from the Windows epoch. Unix time 0 becomes 11644473600 *
  // 10^7 = 116444736000000000 ticks, and tv_nsec adds tv_nsec / 100 ticks, so 250 ns adds 2. A
  // time before the Windows epoch returns 0.
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  const int64_t seconds = static_cast<int64_t>(t.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return 0;
  return static_cast<FileTime>(seconds) * 10000000u + static_cast<FileTime>(t.tv_nsec / 100);
}

class MapVersionResource : public VersionResource {
 public:
  explicit MapVersionResource(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}
  // SetVersionValues upper-cased the keys, so upper-casing the query makes the lookup ignore case.
  bool Query(const std::string& subBlock, std::string& value) override {
    auto it = values_.find(UpperCase(subBlock));
    if (it == values_.end()) return false;
    value = it->second;
    return true;
  }

 private:
  std::map<std::string, std::string> values_;
};

// Pads to at least two digits; 100 or more prints in full, and a negative value keeps its sign, as
// in "-5".
std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

// Environment names pass through SetEnvironment so they are stored upper-cased ("windir" becomes
// "WINDIR"). SystemRoot and windir copy windows_ as it is now, so a later SetWindowsFolder does
// not change them.
PosixSystem::PosixSystem(const PosixFileSystem& fs) : fs_(fs) {
  const std::string profile = "C:\\Documents and Settings\\Owner";
  const std::string programFiles = "C:\\Program Files";
  for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"SystemRoot", windows_},
           {"windir", windows_},
           {"ProgramFiles", programFiles},
           {"CommonProgramFiles", programFiles + "\\Common Files"},
           {"USERPROFILE", profile},
           {"APPDATA", profile + "\\Application Data"},
           {"TEMP", profile + "\\Local Settings\\Temp"},
           {"TMP", profile + "\\Local Settings\\Temp"},
       })
    SetEnvironment(name, value);
  // Any folder not listed here gives an empty path from SpecialFolder until SetSpecialFolder adds
  // it.
  special_ = {
      {kCsidlDesktopDirectory, profile + "\\Desktop"},
      {kCsidlStartMenu, profile + "\\Start Menu"},
      {kCsidlPrograms, profile + "\\Start Menu\\Programs"},
      {kCsidlStartup, profile + "\\Start Menu\\Programs\\Startup"},
      {kCsidlFavorites, profile + "\\Favorites"},
      {kCsidlAppData, profile + "\\Application Data"},
      {kCsidlProgramFiles, programFiles},
  };
}

void PosixSystem::SetEnvironment(const std::string& name, const std::string& value) {
  environment_[UpperCase(name)] = value;
}

void PosixSystem::UnsetEnvironment(const std::string& name) { environment_.erase(UpperCase(name)); }

void PosixSystem::SetVersionValues(const std::string& path,
                                   const std::map<std::string, std::string>& values) {
  // Replaces rather than merges: a second call for the same path, in any case, drops the earlier
  // sub-blocks.
  auto& stored = versions_[UpperCase(path)];
  stored.clear();
  for (const auto& [subBlock, value] : values) stored[UpperCase(subBlock)] = value;
}

std::string PosixSystem::SpecialFolder(int csidl) const {
  auto it = special_.find(csidl);
  return it == special_.end() ? std::string() : it->second;
}

bool PosixSystem::EnvironmentVariable(const std::string& name, std::string& value) const {
  auto it = environment_.find(UpperCase(name));
  if (it == environment_.end()) return false;
  value = it->second;
  return true;
}

// Replaces each %NAME% pair that names a known variable; unknown names and an empty "%%" are
// copied with their percent signs. For example, with TEMP set to T, "%TEMP%\a%X%" gives "T\a%X%".
// An unpaired last percent ends the scan, and the remainder is copied as written.
std::string PosixSystem::ExpandEnvironment(const std::string& text) const {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('%', pos);
    const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    if (close == std::string::npos) break;
    out.append(text, pos, open - pos);
    std::string value;
    if (close > open + 1 && EnvironmentVariable(text.substr(open + 1, close - open - 1), value)) {
      out += value;
    } else {
      // The pair's closing percent is consumed. In "%A%B%" with A unknown, "%A%" is kept and the
      // scan resumes at "B%", whose percent is then unpaired.
      out.append(text, open, close - open + 1);
    }
    pos = close + 1;
  }
  out.append(text, std::min(pos, text.size()), std::string::npos);
  return out;
}

// A UNC path or a "X:\" path keeps its own root. "X:name" uses the current folder only when that
// folder is on drive X, "\name" takes the current root, and anything else is appended to the
// current folder. Then "." and empty names drop, and ".." removes one earlier name without rising
// above the root. With current "C:\work", "a\..\b" gives "C:\work\b" and "..\..\.." gives "C:\".
std::string PosixSystem::FullPathName(const std::string& path) const {
  if (path.empty()) return path;
  std::string root, rest;
  std::string currentRoot, currentRest;
  SplitRoot(current_, currentRoot, currentRest);
  if ((path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) ||
      (HasDrive(path) && path.size() > 2 && IsSeparator(path[2]))) {
    SplitRoot(path, root, rest);
  } else if (HasDrive(path)) {
    // "X:name": relative to the current folder when that is on drive X.
    const bool currentDrive = SameText(path.substr(0, 2), currentRoot);
    root = currentDrive ? currentRoot : path.substr(0, 2);
    // With no current folder on another drive, "D:name" becomes "D:\name".
    rest = (currentDrive ? currentRest : std::string()) + "\\" + path.substr(2);
  } else if (IsSeparator(path[0])) {
    root = currentRoot;
    rest = path;
  } else {
    root = currentRoot;
    rest = currentRest + "\\" + path;
  }

  std::vector<std::string> parts;
  size_t pos = 0;
  // Loops while pos <= size so that a last name without a trailing separator is still taken; a
  // trailing separator yields one empty part, which is dropped.
  while (pos <= rest.size()) {
    size_t next = pos;
    while (next < rest.size() && !IsSeparator(rest[next])) ++next;
    const std::string part = rest.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string full = root;
  for (const std::string& part : parts) full += "\\" + part;
  // A result with no names keeps its root separator ("C:" becomes "C:\"), and a path that ended in
  // a separator keeps one, so "C:\a\" stays a folder spelling.
  if (parts.empty() || IsSeparator(path.back())) full += "\\";
  return full;
}

std::vector<FolderEntry> PosixSystem::FindAll(const std::string& pattern) const {
  std::vector<FolderEntry> entries;
  const std::string full = FullPathName(pattern);
  const size_t slash = full.rfind('\\');
  // A pattern ending in a separator has no mask and finds nothing; an unmapped drive gives an
  // empty folder and also finds nothing.
  if (slash == std::string::npos || slash + 1 >= full.size()) return entries;
  const std::string mask = full.substr(slash + 1);
  const std::string folder = fs_.NativePath(full.substr(0, slash + 1));
  if (folder.empty()) return entries;

  // Native names, with the system's (code page) names on a mapped drive.
  const bool onDrive = full.size() >= 2 && full[1] == ':';
  std::vector<std::pair<std::string, std::string>> names;
  // Without wildcards the name is resolved through NativePath, which matches names on a drive
  // without regard to case, so the entry reports the existing name's own spelling.
  if (mask.find_first_of("*?") == std::string::npos) {
    const std::string native = fs_.NativePath(full);
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, taking the whole path.
    const std::string last = native.substr(native.rfind('/') + 1);
    std::string name = last;
    if (!onDrive || NameFromNative(last, name)) names.emplace_back(last, name);
  } else if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* found = ::readdir(dir)) {
      const std::string candidate = found->d_name;
      std::string name = candidate;
      // On a drive, names the code page cannot hold are skipped, and the mask is matched against
      // the code-page name rather than the native one.
      if (onDrive && !NameFromNative(candidate, name)) continue;
      if (candidate != "." && candidate != ".." && MatchesMask(name, mask)) names.emplace_back(candidate, name);
    }
    ::closedir(dir);
    // Pairs sort by their native name first, so the order is byte order, not case-insensitive.
    std::sort(names.begin(), names.end());
  }

  for (const auto& [native, name] : names) {
    struct stat st;
    // stat follows symbolic links, so a link shows as its target; a dangling link, or one to
    // anything other than a file or folder, is left out.
    if (::stat((folder + "/" + native).c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    FolderEntry entry;
    entry.name = name;
    entry.attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    entry.size = entry.IsFolder() ? 0 : static_cast<uint64_t>(st.st_size);
    // POSIX keeps no creation time; the status-change time is the nearest.
    entry.created = FromTimespec(st.st_ctim);
    entry.accessed = FromTimespec(st.st_atim);
    entry.modified = FromTimespec(st.st_mtim);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Builds the whole sorted list and returns its first entry, so with a mask the lowest native name
// wins.
bool PosixSystem::FindFirst(const std::string& path, FolderEntry& entry) const {
  std::vector<FolderEntry> entries = FindAll(path);
  if (entries.empty()) return false;
  entry = std::move(entries.front());
  return true;
}

// The path must match a SetVersionValues path in spelling, case aside, with no resolution applied.
// The resource receives its own copy of the map, so later SetVersionValues calls do not change it.
std::unique_ptr<VersionResource> PosixSystem::ReadVersionResource(const std::string& path) const {
  auto it = versions_.find(UpperCase(path));
  if (it == versions_.end()) return nullptr;
  return std::make_unique<MapVersionResource>(it->second);
}

std::string PosixSystem::ShortDateText(const CivilTime& t) const {
  char text[32];
  // Year 999, month 3, day 7 gives "0999-03-07"; fields are printed as given, without range
  // checks.
  std::snprintf(text, sizeof text, "%04d-", t.year);
  return text + TwoDigits(t.month) + "-" + TwoDigits(t.day);
}

std::string PosixSystem::LongTimeText(const CivilTime& t) const {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

bool PosixSystem::DeleteAtRestart(const std::string& path) {
  // Only recorded for RestartDeletions; nothing is deleted, and the call always reports success.
  restartDeletions_.push_back(path);
  return true;
}

bool PosixSystem::Version(OsVersion& version) const {
  version = version_;
  return true;
}

bool PosixSystem::ComputerName(std::string& name) const {
  if (computer_.empty()) return false;
  name = computer_;
  return true;
}

bool PosixSystem::UserName(std::string& name) const {
  if (user_.empty()) return false;
  name = user_;
  return true;
}

CivilTime PosixSystem::LocalNow() const {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  CivilTime local;
  // If ToLocalTime refuses the time, local is returned as it was constructed.
  ToLocalTime(FromTimespec(now), local);
  return local;
}

std::string PosixSystem::LongDateText(const CivilTime& t) const {
  static const char* const kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
  // A month outside 1 to 12 gives an empty string. The day is not padded, so day 7 of month 3 in
  // year 999 gives "7 March 999".
  if (t.month < 1 || t.month > 12) return std::string();
  return std::to_string(t.day) + " " + kMonths[t.month - 1] + " " + std::to_string(t.year);
}

bool PosixSystem::ToLocalTime(FileTime time, CivilTime& local) const {
  // A minute is 60 seconds of 10,000,000 ticks each; an offset of +120 minutes adds 72,000,000,000
  // ticks.
  constexpr int64_t kTicksPerMinute = 600000000;
  const int64_t shifted = static_cast<int64_t>(time) + utcOffsetMinutes_ * kTicksPerMinute;
  // The system's conversion takes file times up to the year 30827 only.
  if (time >= (1ull << 63) || shifted < 0) return false;
  local = CivilFromFileTime(static_cast<FileTime>(shifted));
  return true;
}

System& MachineSystem() {
  // Relies on MachineFileSystem being a PosixFileSystem, because the static_cast does not check
  // it.
  static PosixSystem system(static_cast<const PosixFileSystem&>(MachineFileSystem()));
  return system;
}

}  // namespace orv
