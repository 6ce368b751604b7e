// The locations removal never deletes, whatever a reference file says: drive
// roots, the Windows and system folders and their system subfolders, the
// program folders, the profile folders and their shell folders, our own
// folders and files, the system's network and start files, the files the
// system's file protection guards, and the structural keys and values of the
// registry. An object that would delete one of them is kept and reported.
//
// Paths are compared in one canonical form: variables expanded, "/" read as
// "\", "." and ".." resolved, trailing dots and blanks of each part dropped
// (the system ignores them), a stream suffix dropped, short (8.3) names
// replaced by the long ones where the entry exists, "\\?\" prefixes and
// administrative shares ("\\host\C$\") read as the local path, and A-Z case
// ignored. Registry keys are compared with the class keys of HKCU and HKLM
// read as HKEY_CLASSES_ROOT, a user's key of HKEY_USERS as HKCU, the 32-bit
// view ("Wow6432Node") as the key itself and a numbered control set as
// "CurrentControlSet".
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/tbot.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/remedyops.h"
#include "platform/system.h"

namespace orv {

// The path of what an object would delete, for the log: the file, the
// folder, or the root's name, the key and the value name.
std::string ProtectedObjectText(const tbot& object);

// The folders of one machine that decide what is protected. Empty entries
// are left out.
struct ProtectionFolders {
  std::string windows, system;
  std::string programFolder, logFolder;
  std::vector<std::string> programFiles;  // Program Files, Common Files (both views)
  std::vector<std::string> profiles;      // the profiles folder and every profile folder
  std::vector<std::string> shellFolders;  // the shell's own folders of this user and of all users
};

// Reads the folders of the machine: the Windows and system folders, the
// program files folders of the registry and the environment, the profiles of
// the profile list and of the profiles folder, and the shell's folders.
ProtectionFolders MachineProtectionFolders(Registry& registry, const System& system, const FileSystem& fs,
                                           const std::string& programFolder, const std::string& logFolder);

class ProtectedLocations {
 public:
  // `system` and `fs` must outlive this object; `ops`, when given, answers
  // for the system's file protection.
  ProtectedLocations(const ProtectionFolders& folders, const System& system, const FileSystem& fs,
                     RemedyOps* ops = nullptr);

  // The canonical form of a path (above); empty for a device path
  // ("\\.\...") or a text that names no path.
  std::string CanonicalPath(const std::string& path) const;

  // Whether deleting the file or folder at `path` (with everything below it)
  // would delete a protected location.
  bool ProtectsPath(const std::string& path) const;
  // Whether deleting the key with its sub-keys would delete a protected key;
  // `rootKey` is a root code (0 HKCR, 1 HKCU, 2 HKLM, other HKU).
  bool ProtectsKey(int32_t rootKey, const std::string& key) const;
  // Whether deleting the value would delete a protected value.
  bool ProtectsValue(int32_t rootKey, const std::string& key, const std::string& value) const;
  // Whether removing the result object as its type says would delete a
  // protected location: the file, folder, key or value it names. Objects
  // whose removal rewrites or repairs rather than deletes (data, hosts lines,
  // providers) are never protected.
  bool Protects(const tbot& object) const;

 private:
  // The canonical root ('R' classes, 'U' current user, 'M' local machine)
  // and path of a key; false for a top key of HKEY_USERS.
  bool CanonicalKey(int32_t rootKey, const std::string& key, char& root, std::string& path) const;
  // Adds a protected folder or file, with every folder above it.
  void AddFolder(const std::string& path);
  void AddKey(char root, const std::string& path);

  const System& system_;
  const FileSystem& fs_;
  RemedyOps* ops_;
  // Canonical paths: protected folders and files with every folder above
  // them, and the folders whose own files are all ours.
  std::set<std::string> paths_;
  std::set<std::string> ownFolders_;
  // Canonical keys as root letter + path, with every key above them.
  std::set<std::string> keys_;
};

}  // namespace orv
