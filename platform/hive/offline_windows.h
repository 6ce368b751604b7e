// A Windows installation seen from outside, for example an NTFS partition
// mounted on Linux: drive C: is its folder, the registry is read from its
// hive files, the special folders and environment come from those hives.
//
// The registry is built in memory: HKLM\SOFTWARE and HKLM\SYSTEM from
// System32\config (CurrentControlSet is the control set that Select\Current
// names), HKU\.DEFAULT from config\DEFAULT where there is one; every user
// profile with an NTUSER.DAT (in "Documents and Settings" or "Users") under
// HKU\<SID> and its UsrClass.dat under HKU\<SID>_Classes, the SID taken from
// the profile list (the folder name when it is not listed); HKCU is one of
// those users; HKCR is SOFTWARE\Classes overlaid by that user's classes.
// WriteBack carries changes back into the hive files.
//
// The installation may be hostile. A hive whose path below the folder
// passes a symbolic link is never read or written; no two hives are loaded
// under one key (a profile whose key is taken is left out); a hive in which
// loading met damage is read as far as it goes and never written. Each of
// these is told in warnings().
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/hive/hive_registry.h"
#include "platform/memory_registry.h"
#include "platform/posix/posix_filesystem.h"
#include "platform/posix/posix_system.h"

namespace orv {

struct OfflineUser {
  std::string name;     // the profile folder's name
  std::string profile;  // the profile folder, "C:\Documents and Settings\Owner"
  std::string sid;      // its key below HKU
  std::string ntuser;   // native path of NTUSER.DAT
  std::string usrclass; // native path of UsrClass.dat, empty when there is none
  bool listed = false;  // the SID comes from the profile list
};

// A hive file and where its tree lies in the registry.
struct OfflineHive {
  std::string file;  // native path
  HivePlace place;
  std::string damage;  // what loading met; a damaged hive is never written
};

class OfflineWindows {
 public:
  // What a hive file is copied to, beside it, before it is first written.
  static constexpr const char* kBackupSuffix = ".orvbak";

  // Maps C: of `fs` onto the native folder `root`, loads the hives into
  // `registry` and gives `system` the installation's folders, special
  // folders and environment. HKCU is the user whose profile folder is named
  // `user`; with `user` empty, the first profile in name order that is not
  // one of the system's own ("All Users", "Default", "Default User",
  // "Public", "LocalService", "NetworkService"). False, with the reason in
  // `error`, when `root` holds no Windows installation whose SOFTWARE and
  // SYSTEM hives can be read, or `user` has no profile there.
  bool Open(const std::string& root, const std::string& user, PosixFileSystem& fs, PosixSystem& system,
            MemoryRegistry& registry, std::string& error);

  // Reads the registry from the hive files again, the same user as HKCU:
  // what was written to it since is gone. False, with the reason in
  // `error`, when a hive cannot be read any more.
  bool Reload(std::string& error);

  // Carries the registry as it is now into the hive files: HKCU into its
  // user's hive, deletions below HKCR into the classes of SOFTWARE and of
  // the user (other changes made through HKCR are not written), the current
  // control set into the one it stands for. Every hive that changed is
  // staged first (written beside it and read back); then each is copied to
  // its name plus kBackupSuffix (plus 2, 3 ... when an earlier run's backup
  // is there) and replaced. `written` lists the hive files written, each
  // with its backup; `notWritten` says for each hive left as it was why (it
  // is damaged, or staging or replacing it failed). False when a hive is in
  // `notWritten`.
  bool WriteBack(std::vector<std::pair<std::string, std::string>>& written, std::vector<std::string>& notWritten);

  // What was left out or will not be written, one text each: hives refused
  // or damaged, profiles left out.
  const std::vector<std::string>& warnings() const { return warnings_; }

  const std::vector<OfflineUser>& users() const { return users_; }
  // The user of HKCU; null when the installation has no user profile.
  const OfflineUser* currentUser() const { return current_ < 0 ? nullptr : &users_[current_]; }
  const std::vector<OfflineHive>& hives() const { return hives_; }
  const std::string& windowsFolder() const { return windows_; }

 private:
  bool Load(const std::string& user, std::string& error);
  bool LoadHives(std::string& error);
  // Loads a hive file below `place` unless its path passes a link or the
  // place is taken. With `required`, failing to read it is an error;
  // otherwise it is a warning and the hive is left out. `loaded` tells.
  bool AddHive(const std::string& file, const HivePlace& place, bool required, bool& loaded, std::string& error);
  void FindUsers();
  void SetFolders();

  std::string root_;  // the native folder of C:
  PosixFileSystem* fs_ = nullptr;
  PosixSystem* system_ = nullptr;
  MemoryRegistry* registry_ = nullptr;
  std::string windows_;     // "C:\WINDOWS"
  std::string controlSet_;  // "ControlSet001"; empty when SYSTEM names none
  std::vector<OfflineUser> users_;
  int current_ = -1;
  std::vector<OfflineHive> hives_;
  std::vector<std::string> warnings_;
};

}  // namespace orv
