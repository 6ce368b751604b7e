/*
 * Builds sets of protected file paths and registry keys and answers whether a scanner object may
 * be treated as removable. MachineProtectionFolders collects this machine's Windows, system,
 * program files, profile and shell folders from the registry, the environment and folder listings.
 * The ProtectedLocations constructor turns that list into canonical upper-case paths (paths_,
 * ownFolders_) and root-lettered keys (keys_), which nothing changes afterwards. Protects then
 * sends each object by its type to ProtectsPath, ProtectsKey or ProtectsValue, and each of these
 * canonicalizes its input the same way before the lookup.
 */
#include "remedy/protection.h"

#include <cctype>

#include "base/text.h"

namespace orv {

namespace {

// Folders below the system folder that hold the system itself.
constexpr const char* kSystemSubfolders[] = {"drivers", "drivers\\etc", "config", "spool", "dllcache", "wbem"};
// Folders below the Windows folder beside the system folder.
constexpr const char* kWindowsSubfolders[] = {"system", "SysWOW64", "Fonts", "inf", "WinSxS"};
// The network files of drivers\etc; the hosts file is cleaned by rewriting
// its lines, never by deleting it.
constexpr const char* kNetworkFiles[] = {"hosts", "services", "networks", "protocol", "lmhosts", "lmhosts.sam"};
// The files the system starts from, at the root of its drive...
constexpr const char* kRootStartFiles[] = {"ntldr", "boot.ini", "ntdetect.com", "bootmgr",
                                           "io.sys", "msdos.sys", "command.com"};
// ...in the Windows folder...
constexpr const char* kWindowsStartFiles[] = {"explorer.exe", "regedit.exe", "win.com", "system.ini", "win.ini"};
// ...and in the system folders (also their 32-bit and cached copies).
constexpr const char* kSystemStartFiles[] = {
    "ntoskrnl.exe", "ntkrnlpa.exe", "ntkrnlmp.exe", "ntkrpamp.exe", "hal.dll",      "winlogon.exe",
    "userinit.exe", "svchost.exe",  "lsass.exe",    "csrss.exe",    "smss.exe",     "services.exe",
    "explorer.exe", "kernel32.dll", "user32.dll",   "gdi32.dll",    "ntdll.dll",    "advapi32.dll",
    "shell32.dll",  "ws2_32.dll",   "rpcrt4.dll",   "msvcrt.dll",   "rundll32.exe", "regsvr32.exe",
    "cmd.exe",      "kernel.dll",   "user.exe",     "gdi.exe",      "krnl386.exe",  "vmm32.vxd"};
// Folders of every profile.
constexpr const char* kProfileFolders[] = {
    "Desktop",         "My Documents",          "Documents",   "Start Menu", "Start Menu\\Programs",
    "Start Menu\\Programs\\Startup", "Application Data", "Local Settings",
    "Local Settings\\Application Data", "Local Settings\\Temp", "AppData", "AppData\\Roaming", "AppData\\Local",
    "Favorites"};
// The program folder's own folders.
constexpr const char* kProgramSubfolders[] = {"Quarantine", "Logs", "Plugins", "Lang", "Skins"};
// The shell's folders (numbers as the shell defines them): desktop,
// documents, start menu and its programs and start-up folders, application
// data, favorites, fonts, templates, cookies, history, the all-users
// counterparts, the Windows, system and program files folders, the profile.
constexpr int kShellFolderIds[] = {0x0002, 0x0005, 0x0006, 0x0007, 0x000B, 0x0010, 0x0014, 0x0015,
                                   0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001C, 0x0020, 0x0021,
                                   0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0028, 0x002B, 0x002E};

// Keys below "Software" (of HKLM and of HKCU) whose own deletion would take
// the system's settings or a whole autostart or browser list with it; the
// entries below them may go.
constexpr const char* kSoftwareKeys[] = {
    "Microsoft\\Windows\\CurrentVersion\\Run",
    "Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
    "Microsoft\\Windows\\CurrentVersion\\RunServices",
    "Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    "Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellExecuteHooks",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    "Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad",
    "Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
    "Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains",
    "Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Microsoft\\Windows\\CurrentVersion\\App Paths",
    "Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify",
    "Microsoft\\Windows NT\\CurrentVersion\\Windows",
    "Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
    "Microsoft\\Internet Explorer\\Main",
    "Microsoft\\Internet Explorer\\Toolbar",
    "Microsoft\\Internet Explorer\\Extensions",
    "Microsoft\\Internet Explorer\\SearchUrl",
    "Microsoft\\Active Setup\\Installed Components",
    "Policies"};
// Keys below HKLM\SYSTEM.
constexpr const char* kSystemKeys[] = {
    "CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5\\Catalog_Entries",
    "CurrentControlSet\\Services\\Tcpip\\Parameters",
    "CurrentControlSet\\Control\\Session Manager",
    "CurrentControlSet\\Control\\SafeBoot",
    "CurrentControlSet\\Enum",
    "CurrentControlSet\\Hardware Profiles",
    "Select",
    "Setup",
    "MountedDevices"};
// Keys of HKEY_CLASSES_ROOT: the class, interface and protocol tables and
// the file classes that start programs, each with its open command.
constexpr const char* kClassKeys[] = {"CLSID", "Interface", "TypeLib", "AppID", "Protocols\\Handler",
                                      "Protocols\\Filter", "*", "Folder", "Directory", "Drive",
                                      "AllFilesystemObjects", "http", "https", "file"};
// The program file classes. The constructor protects each class's "shell\open\command" key with
// its ancestors, and ProtectsValue protects that key's default value.
constexpr const char* kProgramClasses[] = {"exefile", "comfile", "batfile", "cmdfile", "piffile",
                                           "scrfile", "lnkfile", "regfile", "htmlfile", "txtfile"};
// Values whose deletion would stop the system from starting its shell.
constexpr const char* kWinlogonKey = "SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\WINLOGON";
// Compared with the upper-cased value name. kWinlogonKey is already upper-case, so AddKey and the
// comparison in ProtectsValue use it as it stands.
constexpr const char* kWinlogonValues[] = {"SHELL", "USERINIT", "SYSTEM", "VMAPPLET"};

// An empty folder gives an empty result, which AddFolder then drops. Join("C:\\", "x") gives
// "C:\\x"; Join("C:\\W", "x") gives "C:\\W\\x".
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return std::string();
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// The parts of a text split at backslashes, empty parts left out.
std::vector<std::string> Parts(const std::string& text) {
  // "\\A\\\\B\\" gives {"A", "B"}. The loop runs while start <= size, so the last part is taken
  // even without a trailing backslash.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Joins parts[from..] with backslashes: {"A", "B", "C"} from 1 gives "B\\C".
std::string JoinParts(const std::vector<std::string>& parts, size_t from) {
  std::string text;
  for (size_t i = from; i < parts.size(); ++i) text += (text.empty() ? "" : "\\") + parts[i];
  return text;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "CONTROLSET001" and the like.
bool IsNumberedControlSet(const std::string& part) {
  // At least one digit must follow, and the part is already upper-case. "CONTROLSET001" is true;
  // "CONTROLSET" and "CONTROLSET0A" are false.
  if (part.size() <= 10 || part.compare(0, 10, "CONTROLSET") != 0) return false;
  for (size_t i = 10; i < part.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(part[i]))) return false;
  return true;
}

}  // namespace

// The display text of an object. Files and processes join folder and name, a folder is its
// location, and every other type is a registry path of root name and location, with the value name
// appended for a registry value.
std::string ProtectedObjectText(const tbot& object) {
  const std::string location = object.Location;
  switch (object.ObjType) {
    case kFile:
    case kProcess:
      return Join(location, object.Match);
    case kFolder:
      return location;
    case kCssHijack:
      return object.Match;
    default: {
      std::string text = std::string(RootName(object.RootKey)) + "\\" + location;
      if (object.ObjType == kRegValue) text += "\\" + std::string(object.ValueName);
      return text;
    }
  }
}

ProtectionFolders MachineProtectionFolders(Registry& registry, const System& system, const FileSystem& fs,
                                           const std::string& programFolder, const std::string& logFolder) {
  ProtectionFolders folders;
  folders.windows = system.WindowsFolder();
  folders.system = system.SystemFolder();
  folders.programFolder = programFolder;
  folders.logFolder = logFolder;
  // Reads only string and expandable-string values. It expands expandable ones, and plain ones
  // holding '%', and returns empty on any failure. Empty results are still pushed and are dropped
  // later by AddFolder or by the size check below.
  auto text = [&](RegistryKey& key, const std::string& name) {
    uint32_t kind = 0;
    std::string data;
    if (key.QueryValue(name, kind, data) != kRegOk || (kind != kRegSz && kind != kRegExpandSz)) return std::string();
    const std::string value = RegDataText(data);
    return kind == kRegExpandSz || value.find('%') != std::string::npos ? system.ExpandEnvironment(value) : value;
  };
  if (auto key = registry.OpenKey(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", kKeyRead,
                                  false))
    for (const char* name : {"ProgramFilesDir", "CommonFilesDir", "ProgramFilesDir (x86)", "CommonFilesDir (x86)"})
      folders.programFiles.push_back(text(*key, name));
  folders.programFiles.push_back(system.SpecialFolder(kCsidlProgramFiles));
  std::string value;
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "CommonProgramFiles", "CommonProgramFiles(x86)"})
    if (system.EnvironmentVariable(name, value)) folders.programFiles.push_back(value);

  std::vector<std::string> profileRoots;
  const std::string list = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  if (auto key = registry.OpenKey(RegRoot::LocalMachine, list, kKeyRead, false)) {
    // ProfilesDirectory becomes a profiles folder. AllUsersProfile and DefaultUserProfile hold
    // names relative to it, so they are joined to it, and only when both are non-empty.
    const std::string root = text(*key, "ProfilesDirectory");
    profileRoots.push_back(root);
    for (const char* name : {"AllUsersProfile", "DefaultUserProfile"}) {
      const std::string profile = text(*key, name);
      if (!root.empty() && !profile.empty()) folders.profiles.push_back(Join(root, profile));
    }
    std::string sub;
    // Each sub-key of ProfileList gives its ProfileImagePath; the enumeration stops at the first
    // status other than kRegOk.
    for (uint32_t i = 0; key->EnumKey(i, sub) == kRegOk; ++i)
      if (auto profile = registry.OpenKey(RegRoot::LocalMachine, list + "\\" + sub, kKeyRead, false))
        folders.profiles.push_back(text(*profile, "ProfileImagePath"));
  }
  for (const char* name : {"USERPROFILE", "ALLUSERSPROFILE"})
    if (system.EnvironmentVariable(name, value) && !value.empty()) {
      folders.profiles.push_back(value);
      // The folder holding a user's profile is also taken as a profiles folder.
      profileRoots.push_back(FolderOfPath(value));
    }
  // Every folder of a profiles folder is a profile, listed or not.
  for (const std::string& root : profileRoots) {
    // Empty and two-character texts cannot name a folder to list.
    if (root.size() < 3) continue;
    folders.profiles.push_back(root);
    std::vector<FolderEntry> entries;
    if (fs.ListFolder(root, entries))
      for (const FolderEntry& entry : entries)
        if (entry.IsFolder() && entry.name != "." && entry.name != "..") folders.profiles.push_back(Join(root, entry.name));
  }
  for (int id : kShellFolderIds) folders.shellFolders.push_back(system.SpecialFolder(id));
  return folders;
}

// The order only fills sets, so it does not matter for the result. AddFolder takes files too,
// since it records any path with its ancestors.
ProtectedLocations::ProtectedLocations(const ProtectionFolders& folders, const System& system, const FileSystem& fs,
                                       RemedyOps* ops)
    : system_(system), fs_(fs), ops_(ops) {
  const std::string& windows = folders.windows;
  AddFolder(windows);
  std::vector<std::string> systemFolders = {folders.system};
  for (const char* sub : kWindowsSubfolders) {
    AddFolder(Join(windows, sub));
    // The system and SysWOW64 folders of the Windows folder get the same treatment as the system
    // folder itself, including their dllcache copies of the start files.
    if (SameText(sub, "system") || SameText(sub, "SysWOW64")) systemFolders.push_back(Join(windows, sub));
  }
  for (const std::string& folder : systemFolders) {
    AddFolder(folder);
    for (const char* sub : kSystemSubfolders) AddFolder(Join(folder, sub));
    for (const char* name : kNetworkFiles) AddFolder(Join(Join(folder, "drivers\\etc"), name));
    for (const char* name : kSystemStartFiles) {
      AddFolder(Join(folder, name));
      AddFolder(Join(Join(folder, "dllcache"), name));
    }
  }
  for (const char* name : kWindowsStartFiles) AddFolder(Join(windows, name));
  // For "c:\\Windows" the canonical "C:\\WINDOWS" gives "C:\\", and then "C:\\ntldr" and the like.
  // Only a drive-letter result produces paths that AddFolder keeps.
  const std::string drive = CanonicalPath(windows).substr(0, 3);
  if (drive.size() == 3)
    for (const char* name : kRootStartFiles) AddFolder(drive + name);
  for (const std::string& folder : folders.programFiles) AddFolder(folder);
  for (const std::string& profile : folders.profiles) {
    AddFolder(profile);
    if (!profile.empty())
      for (const char* sub : kProfileFolders) AddFolder(Join(profile, sub));
  }
  for (const std::string& folder : folders.shellFolders) AddFolder(folder);
  // Anything directly inside an own folder (the program folder, its Quarantine and Logs, the log
  // folder) is protected by ProtectsPath, besides the folders themselves.
  if (!folders.programFolder.empty()) {
    AddFolder(folders.programFolder);
    ownFolders_.insert(CanonicalPath(folders.programFolder));
    for (const char* sub : kProgramSubfolders) AddFolder(Join(folders.programFolder, sub));
    for (const char* sub : {"Quarantine", "Logs"}) ownFolders_.insert(CanonicalPath(Join(folders.programFolder, sub)));
  }
  if (!folders.logFolder.empty()) {
    AddFolder(folders.logFolder);
    ownFolders_.insert(CanonicalPath(folders.logFolder));
  }
  // CanonicalPath returns empty for devices and empty input. Without this erase, a path whose last
  // backslash is its first character would match the empty parent in ProtectsPath.
  ownFolders_.erase(std::string());

  // Root letters: 'M' for the local machine, 'U' for the current user, 'R' for classes. Paths are
  // upper-cased because CanonicalKey upper-cases what it compares.
  for (const char root : {'M', 'U'})
    for (const char* key : kSoftwareKeys) AddKey(root, UpperCase(std::string("SOFTWARE\\") + key));
  AddKey('M', kWinlogonKey);
  for (const char* key : kSystemKeys) AddKey('M', UpperCase(std::string("SYSTEM\\") + key));
  for (const char* key : kClassKeys) AddKey('R', UpperCase(key));
  for (const char* program : kProgramClasses) AddKey('R', UpperCase(std::string(program) + "\\shell\\open\\command"));
}

// Keeps only drive-letter paths. "C:\\WINDOWS\\SYSTEM32" inserts itself and then "C:\\WINDOWS". At
// slash index 2 the text is cut to "C:\\", which ends the loop, so drive roots are not inserted;
// ProtectsPath covers them by length.
void ProtectedLocations::AddFolder(const std::string& path) {
  if (Trim(path).empty()) return;
  std::string canonical = CanonicalPath(path);
  if (canonical.size() < 3 || canonical[1] != ':') return;
  // The folder and every folder above it: deleting any of them deletes it.
  while (canonical.size() > 3) {
    paths_.insert(canonical);
    const size_t slash = canonical.rfind('\\');
    if (slash == std::string::npos) break;
    canonical.resize(slash == 2 ? 3 : slash);
  }
}

// Inserts the key and each ancestor behind the root letter: 'M' with "SOFTWARE\\POLICIES" inserts
// "MSOFTWARE\\POLICIES" and "MSOFTWARE".
void ProtectedLocations::AddKey(char root, const std::string& path) {
  std::vector<std::string> parts = Parts(path);
  while (!parts.empty()) {
    keys_.insert(root + JoinParts(parts, 0));
    parts.pop_back();
  }
}

// Steps: expand variables, turn slashes into backslashes, strip "\\\\?\\" prefixes (empty for
// "\\\\.\\" devices), map a drive share such as "\\\\host\\C$\\Windows" to "C:\\Windows", and make
// relative paths full. The parts are then normalized and upper-cased.
// "c:/Windows/./System32/../notepad.exe::$DATA" gives "C:\\WINDOWS\\NOTEPAD.EXE".
std::string ProtectedLocations::CanonicalPath(const std::string& text) const {
  std::string path = text.find('%') != std::string::npos ? system_.ExpandEnvironment(text) : text;
  for (char& c : path)
    if (c == '/') c = '\\';
  // "\\\\?\\UNC\\" is 8 characters long, so "\\\\?\\UNC\\host\\s" becomes "\\\\host\\s".
  if (StartsWithText(path, "\\\\?\\UNC\\")) {
    path = "\\\\" + path.substr(8);
  } else if (StartsWithText(path, "\\\\?\\")) {
    path = path.substr(4);
  } else if (StartsWithText(path, "\\\\.\\")) {
    return std::string();  // a device
  }
  if (StartsWithText(path, "\\\\")) {
    // An administrative share of a drive ("\\host\C$\...") reaches the
    // local drive when the host is this one; it is taken as that drive.
    const std::vector<std::string> parts = Parts(path);
    // Any other share path is returned upper-cased as it stands, and AddFolder rejects it.
    if (parts.size() < 2 || parts[1].size() != 2 || parts[1][1] != '$' || !IsDriveLetter(parts[1][0]))
      return UpperCase(path);
    path = parts[1].substr(0, 1) + ":\\" + JoinParts(parts, 2);
  }
  if (path.size() < 2 || path[1] != ':' || !IsDriveLetter(path[0])) path = fs_.FullPath(path);
  if (path.size() < 2 || path[1] != ':' || !IsDriveLetter(path[0])) return UpperCase(path);

  std::string result = path.substr(0, 2);
  std::vector<std::string> kept;
  for (std::string part : Parts(path.substr(2))) {
    // "name:stream" names the file's stream; "name::$DATA" the file itself.
    const size_t colon = part.find(':');
    if (colon != std::string::npos) part.resize(colon);
    // "evil.exe. . " is trimmed to "evil.exe". "..." loses one dot, stops at "..", and so goes up
    // a level.
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
      if (part == "." || part == "..") break;
      part.pop_back();
    }
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    // A part with '~' may be a short name; it is replaced by the name FindFirst reports under the
    // prefix built so far. Parts with wildcards are left alone so that a pattern cannot stand in
    // for another entry.
    if (part.find('~') != std::string::npos && part.find_first_of("*?") == std::string::npos) {
      FolderEntry entry;
      std::string prefix = result;
      for (const std::string& k : kept) prefix += "\\" + k;
      if (system_.FindFirst(prefix + "\\" + part, entry) && !entry.name.empty()) part = entry.name;
    }
    kept.push_back(part);
  }
  for (const std::string& part : kept) result += "\\" + part;
  // A path with no parts left, such as "C:\\..", ends as the drive root "C:\\".
  if (kept.empty()) result += "\\";
  return UpperCase(result);
}

// Checks in order: short or unreadable canonical forms, the protected set, the contents of own
// folders, then (only with ops_) system-guarded files. A missing path whose listing is empty ends
// false.
bool ProtectedLocations::ProtectsPath(const std::string& path) const {
  if (Trim(path).empty()) return false;
  const std::string canonical = CanonicalPath(path);
  // Devices and drive roots, and whatever cannot be read as a path.
  if (canonical.size() <= 3) return true;
  if (paths_.count(canonical)) return true;
  const size_t slash = canonical.rfind('\\');
  // With "C:\\ORV\\QUARANTINE" among the own folders, "C:\\ORV\\QUARANTINE\\A.DAT" matches through
  // its parent, while "...\\QUARANTINE\\SUB\\A.DAT" does not match by this rule.
  if (slash != std::string::npos && ownFolders_.count(canonical.substr(0, slash == 2 ? 3 : slash))) return true;
  if (ops_ == nullptr) return false;
  // The uncanonicalized path is the one asked about and walked below.
  if (fs_.FileExists(path)) return ops_->IsSystemProtectedFile(path);
  // A folder goes with everything below it: none of it may be guarded by
  // the system. Links are not followed (their targets are not deleted).
  std::vector<std::string> pending = {path};
  while (!pending.empty()) {
    std::string folder = pending.back();
    pending.pop_back();
    // Makes the pattern "folder\\*" whether or not the folder text ends in a backslash.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    for (const FolderEntry& entry : system_.FindAll(folder + "*")) {
      if (entry.name == "." || entry.name == "..") continue;
      if (entry.IsFolder()) {
        if (!(entry.attributes & kAttrReparsePoint)) pending.push_back(folder + entry.name);
      } else if (ops_->IsSystemProtectedFile(folder + entry.name)) {
        return true;
      }
    }
  }
  return false;
}

// Returns false only for a key of another root that holds just its user part. Example: 'M' with
// "Software\\Wow6432Node\\Classes\\exefile" drops WOW6432NODE, then moves to 'R' with "EXEFILE".
// Under another root, "S-1-5-21_Classes\\CLSID" becomes 'R' with "CLSID".
bool ProtectedLocations::CanonicalKey(int32_t rootKey, const std::string& key, char& root, std::string& path) const {
  std::vector<std::string> parts = Parts(UpperCase(key));
  root = rootKey == kClassesRoot ? 'R' : rootKey == kCurrentUser ? 'U' : rootKey == kLocalMachine ? 'M' : 'X';
  if (root == 'X') {
    // A user's own keys, or a user's classes.
    if (parts.size() <= 1) return false;
    const std::string user = parts[0];
    root = EndsWithText(user, "_CLASSES") ? 'R' : 'U';
    parts.erase(parts.begin());
  }
  auto dropFront = [&parts](size_t n) { parts.erase(parts.begin(), parts.begin() + static_cast<long>(n)); };
  if (root == 'M' && parts.size() >= 2 && parts[0] == "SOFTWARE" && parts[1] == "WOW6432NODE") parts.erase(parts.begin() + 1);
  if ((root == 'M' || root == 'U') && parts.size() >= 2 && parts[0] == "SOFTWARE" && parts[1] == "CLASSES") {
    root = 'R';
    dropFront(2);
  }
  if (root == 'R' && !parts.empty() && parts[0] == "WOW6432NODE") dropFront(1);
  // ControlSet001 and its siblings are checked as CurrentControlSet, which is how kSystemKeys are
  // stored.
  if (root == 'M' && parts.size() >= 2 && parts[0] == "SYSTEM" && IsNumberedControlSet(parts[1]))
    parts[1] = "CURRENTCONTROLSET";
  path = JoinParts(parts, 0);
  return true;
}

// An unreadable key, a root, and every top key of M and U count as protected. Among classes, only
// top keys starting with '.' (file extensions) do. parts[0][0] is valid because Parts leaves out
// empty parts.
bool ProtectedLocations::ProtectsKey(int32_t rootKey, const std::string& key) const {
  char root = 0;
  std::string path;
  if (!CanonicalKey(rootKey, key, root, path)) return true;
  const std::vector<std::string> parts = Parts(path);
  // The roots and their top keys ("Software", "System", a user's key).
  if (parts.empty()) return true;
  if (parts.size() == 1 && (root != 'R' || parts[0][0] == '.')) return true;
  if (keys_.count(root + path)) return true;
  // The Winsock catalogs: the parameters, each catalog and its entries key.
  if (root == 'M' && parts.size() >= 5 && parts.size() <= 7 && parts[0] == "SYSTEM" &&
      parts[1] == "CURRENTCONTROLSET" && parts[2] == "SERVICES" && parts[3] == "WINSOCK2" &&
      parts[4] == "PARAMETERS")
    return parts.size() == 5 || parts.size() == 6 || parts[6] == "CATALOG_ENTRIES";
  return false;
}

bool ProtectedLocations::ProtectsValue(int32_t rootKey, const std::string& key, const std::string& value) const {
  char root = 0;
  std::string path;
  // Unlike ProtectsKey, a key that cannot be canonicalized leaves its values unprotected.
  if (!CanonicalKey(rootKey, key, root, path)) return false;
  const std::string name = UpperCase(value);
  if (root == 'M' && path == kWinlogonKey)
    for (const char* protectedName : kWinlogonValues)
      if (name == protectedName) return true;
  // The open commands of the program classes and the classes of the
  // program extensions.
  if (root == 'R' && name.empty()) {
    for (const char* program : kProgramClasses)
      if (path == UpperCase(std::string(program) + "\\SHELL\\OPEN\\COMMAND")) return true;
    const std::vector<std::string> parts = Parts(path);
    if (parts.size() == 1 && parts[0][0] == '.') return true;
  }
  return false;
}

// kNsp objects are checked as keys, and a kCssHijack object as its value or its Match path. Every
// other type counts as unprotected.
bool ProtectedLocations::Protects(const tbot& object) const {
  switch (object.ObjType) {
    case kRegKey:
    case kNsp:
      return ProtectsKey(object.RootKey, object.Location);
    case kRegValue:
      return ProtectsValue(object.RootKey, object.Location, object.ValueName);
    case kFile:
    case kProcess:
      return ProtectsPath(Join(object.Location, object.Match));
    case kFolder:
      return ProtectsPath(object.Location);
    case kCssHijack:
      return ProtectsValue(object.RootKey, object.Location, object.ValueName) || ProtectsPath(object.Match);
    default:
      return false;
  }
}

}  // namespace orv
