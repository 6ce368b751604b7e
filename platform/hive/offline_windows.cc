/*
 * Opens an offline Windows installation found below a native folder. It maps the folder as drive
 * C, loads SOFTWARE, SYSTEM, DEFAULT and each profile's NTUSER.DAT and UsrClass.dat into a memory
 * registry, and builds the merged views CurrentControlSet, HKCR and HKCU from them with SyncTree.
 * Open runs Load and then SetFolders, which fills the environment and special folders for the
 * chosen user from that registry. WriteBack carries the views back into the hive trees, stages
 * every undamaged hive and then commits those that changed. Hives refused for a link or a taken
 * key are never added to hives_, and damaged ones are kept but never written; all of these are
 * reported in warnings_.
 */
#include "platform/hive/offline_windows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "base/text.h"

namespace orv {

namespace {

// The profile list lies below HKLM; the two shell-folder keys are read below HKCU.
constexpr const char* kProfileList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Profile folders of these names are passed over when Load chooses a user without being given a
// name.
bool SystemProfile(const std::string& name) {
  for (const char* own : {"All Users", "Default", "Default User", "Public", "LocalService", "NetworkService"})
    if (SameText(name, own)) return true;
  return false;
}

// A DWORD comes back as decimal text, so a Current of 1 reads as "1". A missing key or value gives
// an empty string, and callers treat empty as absent.
std::string ReadText(Registry& registry, RegRoot root, const std::string& path, const std::string& name) {
  std::unique_ptr<RegistryKey> key = registry.OpenKey(root, path, kKeyRead, false);
  uint32_t kind = 0;
  std::string data;
  if (!key || key->QueryValue(name, kind, data) != kRegOk) return std::string();
  if (kind == kRegDword) return std::to_string(RegDataDword(data));
  return RegDataText(data);
}

// True when a name of `native` after the folder `root` is a symbolic link,
// the last one included.
bool PassesLink(std::string root, const std::string& native) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // Trailing slashes are trimmed first, so a root of "/r/" becomes "/r". A path that does not
  // start with the root is reported as passing a link, which makes AddHive refuse it.
  if (native.compare(0, root.size(), root) != 0) return true;  // not below the folder at all
  // Each prefix that ends at a '/' after the root is checked, then the whole path, since npos
  // makes substr take everything. For root "/r", the path "/r/a/b" checks "/r/a" and then
  // "/r/a/b".
  for (size_t pos = native.find('/', root.size() + 1);; pos = native.find('/', pos + 1)) {
    struct stat st;
    const std::string part = native.substr(0, pos);
    // lstat does not follow a link, so the link itself is seen. A missing part means nothing
    // further can be a link.
    if (::lstat(part.c_str(), &st) != 0) return false;  // nothing further exists
    if (S_ISLNK(st.st_mode)) return true;
    if (pos == std::string::npos) return false;
  }
}

// Whether one of two places lies in the other (or they are the same).
bool Overlap(const HivePlace& a, const HivePlace& b) {
  if (a.root != b.root) return false;
  // The added backslash stops "SOFT" from matching "SOFTWARE", because "SOFT\" is not a prefix of
  // "SOFTWARE\". An empty path is the whole root and overlaps everything in it.
  const std::string x = UpperCase(a.path) + "\\", y = UpperCase(b.path) + "\\";
  return a.path.empty() || b.path.empty() || x.compare(0, y.size(), y) == 0 || y.compare(0, x.size(), x) == 0;
}

std::string PlaceText(const HivePlace& place) {
  // Any root other than Users prints as HKLM.
  return std::string(place.root == RegRoot::Users ? "HKU\\" : "HKLM\\") + place.path;
}

}  // namespace

// Open stores the file system, system and registry before loading, because Load and SetFolders
// reach them through these members.
bool OfflineWindows::Open(const std::string& root, const std::string& user, PosixFileSystem& fs,
                          PosixSystem& system, MemoryRegistry& registry, std::string& error) {
  root_ = root;
  fs_ = &fs;
  system_ = &system;
  registry_ = &registry;
  // Drive C points at the root, so the Windows paths used below resolve inside the installation.
  fs.MapDrive('C', root);
  // The first of the two folders that holds a SOFTWARE hive wins; FullPath gives its spelled-out
  // form.
  for (const char* folder : {"C:\\WINDOWS", "C:\\WINNT"}) {
    if (fs.FileExists(std::string(folder) + "\\system32\\config\\SOFTWARE")) {
      windows_ = fs.FullPath(folder);
      break;
    }
  }
  if (windows_.empty()) {
    error = root + ": no Windows installation there (no Windows\\System32\\config\\SOFTWARE)";
    return false;
  }
  if (!Load(user, error)) return false;
  SetFolders();
  return true;
}

// The chosen user's name is kept so the same profile is chosen again after the registry is
// emptied.
bool OfflineWindows::Reload(std::string& error) {
  const std::string user = current_ < 0 ? std::string() : users_[current_].name;
  for (RegRoot root : {RegRoot::ClassesRoot, RegRoot::CurrentUser, RegRoot::LocalMachine, RegRoot::Users}) {
    std::unique_ptr<RegistryKey> key = registry_->OpenKey(root, "", kKeyAllAccess, false);
    if (!key) continue;
    std::vector<std::string> names, values;
    std::string name;
    uint32_t kind = 0;
    // Names are gathered before anything is deleted, because deleting during enumeration by index
    // would shift the indices and skip entries.
    for (uint32_t i = 0; key->EnumKey(i, name) == kRegOk; ++i) names.push_back(name);
    for (uint32_t i = 0; key->EnumValue(i, name, kind, nullptr) == kRegOk; ++i) values.push_back(name);
    for (const std::string& n : names) (void)registry_->DeleteKeyTree(root, n);
    for (const std::string& v : values) (void)key->DeleteValue(v);
  }
  // The per-load state is reset so Load starts as on a first open. root_, windows_ and the mapped
  // drive are kept.
  hives_.clear();
  warnings_.clear();
  users_.clear();
  current_ = -1;
  controlSet_.clear();
  return Load(user, error);
}

bool OfflineWindows::Load(const std::string& user, std::string& error) {
  Registry& registry = *registry_;
  if (!LoadHives(error)) return false;
  if (!user.empty()) {
    // When several profiles match the name, the last one wins. A name with no loaded profile fails
    // the whole load.
    for (size_t i = 0; i < users_.size(); ++i)
      if (SameText(users_[i].name, user)) current_ = static_cast<int>(i);
    if (current_ < 0) {
      error = root_ + ": no user profile " + user + " with an NTUSER.DAT";
      return false;
    }
  } else {
    // Without a name, the first profile in name order that is not a system profile is chosen. If
    // every profile is a system one, current_ stays -1 and no HKCU is built.
    for (size_t i = 0; i < users_.size() && current_ < 0; ++i)
      if (!SystemProfile(users_[i].name)) current_ = static_cast<int>(i);
  }
  const OfflineUser* u = currentUser();
  if (u != nullptr) {
    // HKCU becomes a copy of the user's hive. The user's classes are merged over the machine
    // classes that LoadHives already put into HKCR.
    SyncTree(registry, {RegRoot::Users, u->sid}, {RegRoot::CurrentUser, ""}, TreeSync::kMirror);
    SyncTree(registry, {RegRoot::Users, u->sid + "_Classes"}, {RegRoot::ClassesRoot, ""}, TreeSync::kMerge);
  }
  return true;
}

bool OfflineWindows::AddHive(const std::string& file, const HivePlace& place, bool required, bool& loaded,
                             std::string& error) {
  // The result tells whether loading goes on, and it is false only for a required hive. `loaded`
  // tells whether the hive entered hives_.
  loaded = false;
  if (PassesLink(root_, file)) {
    const std::string why = file + ": its path passes a symbolic link";
    if (required) error = why;
    else warnings_.push_back(why + "; not read, never written");
    return !required;
  }
  // A place that lies inside or over one already loaded is refused, so no key belongs to two
  // hives.
  for (const OfflineHive& other : hives_) {
    if (Overlap(other.place, place)) {
      warnings_.push_back(file + ": not read, its key " + PlaceText(place) + " is taken by " + other.file);
      return !required;
    }
  }
  OfflineHive hive{file, place, std::string()};
  std::string why;
  if (!LoadHive(file, *registry_, place, why, &hive.damage)) {
    (void)registry_->DeleteKeyTree(place.root, place.path);
    if (required) error = why;
    else warnings_.push_back(why + "; not read");
    return !required;
  }
  // A damaged hive stays in hives_ so its keys remain visible; WriteBack skips it by its damage
  // text.
  if (!hive.damage.empty())
    warnings_.push_back(file + " is damaged (" + hive.damage + "): read as far as it goes, never written");
  hives_.push_back(hive);
  loaded = true;
  return true;
}

bool OfflineWindows::LoadHives(std::string& error) {
  Registry& registry = *registry_;
  const std::string config = windows_ + "\\system32\\config\\";
  bool loaded = false;
  // SOFTWARE and SYSTEM are required, and a failure of either ends loading with `error` set.
  for (const char* name : {"SOFTWARE", "SYSTEM"})
    if (!AddHive(fs_->NativePath(config + name), {RegRoot::LocalMachine, name}, true, loaded, error)) return false;
  // The settings of the logon screen and new profiles, where there are any.
  if (fs_->FileExists(config + "DEFAULT"))
    (void)AddHive(fs_->NativePath(config + "DEFAULT"), {RegRoot::Users, ".DEFAULT"}, false, loaded, error);
  // Select\Current names the control set, so 1 gives "ControlSet001". The range 1 to 999 keeps the
  // name at three digits.
  const std::string current = ReadText(registry, RegRoot::LocalMachine, "SYSTEM\\Select", "Current");
  int32_t number = 0;
  if (TryStrToInt(current, number) && number > 0 && number < 1000) {
    char name[32];
    std::snprintf(name, sizeof name, "ControlSet%03d", static_cast<int>(number));
    if (registry.KeyExists(RegRoot::LocalMachine, std::string("SYSTEM\\") + name)) {
      controlSet_ = name;
      // CurrentControlSet is a copy here. WriteBack copies it back into the numbered set and
      // deletes it before writing.
      SyncTree(registry, {RegRoot::LocalMachine, "SYSTEM\\" + controlSet_},
               {RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet"}, TreeSync::kMirror);
    }
  }
  // The machine's classes first, each user's on top for HKCR (Open).
  SyncTree(registry, {RegRoot::LocalMachine, "SOFTWARE\\Classes"}, {RegRoot::ClassesRoot, ""}, TreeSync::kMerge);

  FindUsers();
  // Profiles the profile list names take their keys first; one whose key is
  // taken already (a folder named like another's SID) is left out.
  std::vector<OfflineUser> kept;
  // Listed profiles are added in the first pass, so they claim their SID keys before unlisted
  // profiles, whose key is their folder name.
  for (bool listed : {true, false}) {
    for (OfflineUser& u : users_) {
      if (u.listed != listed) continue;
      // A profile whose NTUSER.DAT is refused or unreadable is dropped. A failed UsrClass.dat only
      // clears usrclass, so WriteBack does not prune into a tree that was never loaded.
      if (!AddHive(u.ntuser, {RegRoot::Users, u.sid}, false, loaded, error) || !loaded) continue;
      if (!u.usrclass.empty() &&
          (!AddHive(u.usrclass, {RegRoot::Users, u.sid + "_Classes"}, false, loaded, error) || !loaded))
        u.usrclass.clear();
      kept.push_back(u);
    }
  }
  // The two passes broke the name order that Load relies on when it picks the first non-system
  // profile, so the list is sorted again.
  std::sort(kept.begin(), kept.end(),
            [](const OfflineUser& a, const OfflineUser& b) { return UpperCase(a.name) < UpperCase(b.name); });
  users_ = std::move(kept);
  return true;
}

void OfflineWindows::FindUsers() {
  // The profile list names each profile's folder; its key is the SID.
  std::vector<std::pair<std::string, std::string>> listed;  // folder name, SID
  if (std::unique_ptr<RegistryKey> list = registry_->OpenKey(RegRoot::LocalMachine, kProfileList, kKeyRead, false)) {
    std::string sid;
    for (uint32_t i = 0; list->EnumKey(i, sid) == kRegOk; ++i) {
      const std::string image =
          ReadText(*registry_, RegRoot::LocalMachine, std::string(kProfileList) + "\\" + sid, "ProfileImagePath");
      // Only the last name of ProfileImagePath is matched against folder names, so
      // "C:\Users\Owner" is matched with the folder "Owner".
      if (!image.empty()) listed.emplace_back(NameOfPath(image), sid);
    }
  }
  // Both folder layouts are searched. A name already found in the first is not added again from
  // the second.
  for (const char* parent : {"C:\\Documents and Settings", "C:\\Users"}) {
    std::vector<FolderEntry> entries;
    if (!fs_->ListFolder(parent, entries)) continue;
    const std::string folder = fs_->FullPath(parent);
    for (const FolderEntry& e : entries) {
      if (!e.IsFolder()) continue;
      OfflineUser u;
      u.name = e.name;
      u.profile = folder + "\\" + e.name;
      if (!fs_->FileExists(u.profile + "\\NTUSER.DAT")) continue;
      bool known = false;
      for (const OfflineUser& other : users_) known = known || SameText(other.name, u.name);
      if (known) continue;
      u.ntuser = fs_->NativePath(u.profile + "\\NTUSER.DAT");
      // The older location of UsrClass.dat is tried before the newer one, and the first that
      // exists is taken.
      for (const char* classes : {"\\Local Settings\\Application Data\\Microsoft\\Windows\\UsrClass.dat",
                                  "\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat"})
        if (u.usrclass.empty() && fs_->FileExists(u.profile + classes))
          u.usrclass = fs_->NativePath(u.profile + classes);
      // Without a matching profile-list entry, the folder name serves as the key name below HKU.
      // When several entries match, the last one wins.
      u.sid = u.name;
      for (const auto& entry : listed) {
        if (SameText(entry.first, u.name)) {
          u.sid = entry.second;
          u.listed = true;
        }
      }
      users_.push_back(u);
    }
  }
  std::sort(users_.begin(), users_.end(),
            [](const OfflineUser& a, const OfflineUser& b) { return UpperCase(a.name) < UpperCase(b.name); });
}

void OfflineWindows::SetFolders() {
  PosixSystem& system = *system_;
  Registry& registry = *registry_;
  system.SetWindowsFolder(windows_);
  system.SetSystemFolder(windows_ + "\\system32");
  system.SetCurrentFolder("C:\\");
  system.SetEnvironment("SystemDrive", "C:");
  system.SetEnvironment("SystemRoot", windows_);
  system.SetEnvironment("windir", windows_);
  std::string programFiles =
      ReadText(registry, RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  // Without ProgramFilesDir in SOFTWARE, the usual default is used.
  if (programFiles.empty()) programFiles = "C:\\Program Files";
  system.SetEnvironment("ProgramFiles", programFiles);
  system.SetSpecialFolder(kCsidlProgramFiles, programFiles);
  const std::string computer = ReadText(registry, RegRoot::LocalMachine,
                                        "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                                        "ComputerName");
  if (!computer.empty()) {
    system.SetComputerName(computer);
    system.SetEnvironment("COMPUTERNAME", computer);
  }
  // ProgramData marks the newer layout; without it, the older All Users folder is assumed.
  const std::string allUsers = fs_->DirectoryExists("C:\\ProgramData") ? fs_->FullPath("C:\\ProgramData")
                                                                         : "C:\\Documents and Settings\\All Users";
  system.SetEnvironment("ALLUSERSPROFILE", allUsers);

  const OfflineUser* u = currentUser();
  struct Folder {
    int csidl;
    const char* value;
    const char* fallback;  // below the profile
  };
  static const Folder kFolders[] = {
      {kCsidlFavorites, "Favorites", "\\Favorites"},
      {kCsidlAppData, "AppData", "\\Application Data"},
      {kCsidlDesktopDirectory, "Desktop", "\\Desktop"},
      {kCsidlStartMenu, "Start Menu", "\\Start Menu"},
      {kCsidlPrograms, "Programs", "\\Start Menu\\Programs"},
      {kCsidlStartup, "Startup", "\\Start Menu\\Programs\\Startup"},
  };
  // With no user, the per-user special folders are cleared and no user environment is set.
  if (u == nullptr) {
    for (const Folder& f : kFolders) system.SetSpecialFolder(f.csidl, std::string());
    return;
  }
  system.SetUserName(u->name);
  system.SetEnvironment("USERNAME", u->name);
  system.SetEnvironment("USERPROFILE", u->profile);
  system.SetEnvironment("HOMEDRIVE", "C:");
  // HOMEPATH is the profile without its two-character drive, so "C:\Users\Owner" gives
  // "\Users\Owner".
  system.SetEnvironment("HOMEPATH", u->profile.substr(2));
  for (const Folder& f : kFolders) {
    // User Shell Folders is read first with its variables expanded, then Shell Folders, then the
    // folder below the profile.
    std::string path = system.ExpandEnvironment(ReadText(registry, RegRoot::CurrentUser, kUserShellFolders, f.value));
    if (path.empty()) path = ReadText(registry, RegRoot::CurrentUser, kShellFolders, f.value);
    if (path.empty()) path = u->profile + f.fallback;
    system.SetSpecialFolder(f.csidl, path);
    if (f.csidl == kCsidlAppData) system.SetEnvironment("APPDATA", path);
  }
  // The newer Temp location is used when it exists, otherwise the older one.
  const std::string temp = fs_->DirectoryExists(u->profile + "\\AppData\\Local\\Temp")
                               ? u->profile + "\\AppData\\Local\\Temp"
                               : u->profile + "\\Local Settings\\Temp";
  system.SetEnvironment("TEMP", temp);
  system.SetEnvironment("TMP", temp);
}

bool OfflineWindows::WriteBack(std::vector<std::pair<std::string, std::string>>& written,
                               std::vector<std::string>& notWritten) {
  Registry& registry = *registry_;
  // This reverses Load. HKCU is mirrored into the user's hive. HKCR is pruned into both the user's
  // and the machine's classes, so a key deleted in HKCR goes from both trees, while keys added to
  // HKCR reach neither.
  if (const OfflineUser* u = currentUser()) {
    SyncTree(registry, {RegRoot::CurrentUser, ""}, {RegRoot::Users, u->sid}, TreeSync::kMirror);
    if (!u->usrclass.empty())
      SyncTree(registry, {RegRoot::ClassesRoot, ""}, {RegRoot::Users, u->sid + "_Classes"}, TreeSync::kPrune);
  }
  SyncTree(registry, {RegRoot::ClassesRoot, ""}, {RegRoot::LocalMachine, "SOFTWARE\\Classes"}, TreeSync::kPrune);
  if (!controlSet_.empty()) {
    // Changes made through CurrentControlSet reach the numbered set that is actually stored in
    // SYSTEM.
    SyncTree(registry, {RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet"},
             {RegRoot::LocalMachine, "SYSTEM\\" + controlSet_}, TreeSync::kMirror);
  }
  // The current control set is a link on Windows, not a key of the hive.
  (void)registry.DeleteKeyTree(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet");
  // Every hive is staged before any is replaced.
  std::vector<StagedHive> staged(hives_.size());
  std::vector<bool> ready(hives_.size(), false);
  for (size_t i = 0; i < hives_.size(); ++i) {
    const OfflineHive& hive = hives_[i];
    std::string error;
    // A damaged hive is never staged. A failed stage records its reason, and that hive is left out
    // of the commit loop.
    if (!hive.damage.empty())
      notWritten.push_back(hive.file + ": not written, it is damaged (" + hive.damage + ")");
    else if (!StageHive(hive.file, registry, hive.place, staged[i], error))
      notWritten.push_back(error + "; not written");
    else
      ready[i] = true;
  }
  for (size_t i = 0; i < hives_.size(); ++i) {
    // A hive whose staged copy is empty had no changes and is left alone, so no backup is made for
    // it.
    if (!ready[i] || staged[i].staged.empty()) continue;
    std::string backup, error;
    // The backup goes beside the hive under its suffix. `written` pairs each hive with the backup
    // name actually used.
    if (CommitHive(staged[i], hives_[i].file + kBackupSuffix, backup, error))
      written.emplace_back(hives_[i].file, backup);
    else
      notWritten.push_back(error);
  }
  // The view stays usable: the current control set is there again.
  if (!controlSet_.empty())
    SyncTree(registry, {RegRoot::LocalMachine, "SYSTEM\\" + controlSet_},
             {RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet"}, TreeSync::kMirror);
  // True only when every hive was either written or unchanged.
  return notWritten.empty();
}

}  // namespace orv
