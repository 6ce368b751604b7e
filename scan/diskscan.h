// The disk scan: the folders a scan mode chooses, walked and checked against
// the file, text-file, content and folder targets, with zip archives opened
// into the cache folder; and the three checks of the same family: browser
// favorites pointing at listed sites, cookie files and hosts-file entries.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/filesystem.h"
#include "scan/fileid.h"
#include "scan/session.h"

namespace orv {

// What the disk scan needs beyond the session: the machine, the path lists,
// the folders it works in and the options the smart modes leave alone.
struct DiskScanEnv {
  FileSystem* fs = nullptr;
  FileIdentifier* files = nullptr;
  std::vector<std::string> scanPaths;        // custom full scan
  std::vector<std::string> singleScanPaths;  // custom path-only scan
  std::string cacheFolder;      // the program folder followed by "Cache"
  std::string favoritesFolder;  // empty when the shell has none
  std::string cookiesFolder;    // empty when the registry holds no text for it
  std::string hostsFile;        // empty when unknown
  bool skipLargeFiles = false;  // "Skip files greater then "
  bool scanHosts = false;       // "Scan my Hosts file"
  // Deletes a folder with everything in it.
  std::function<void(const std::string& folder)> deleteFolderTree;
};

// Largest file the ordinary check and the archive members are examined up to,
// and the smaller one of the deep check.
constexpr uint64_t kOrdinaryFileLimit = 4194304;
constexpr uint64_t kDeepFileLimit = 3194304;

// Holds the targets of the session's lists, indexed once, and runs the checks.
// The first matching target in list order wins, as with a plain walk through
// the list, but a file costs a few hash look-ups however long the lists are,
// and its bytes are read only when its size equals a content target's.
class DiskScanner {
 public:
  DiskScanner(ScanSession& session, const DiskScanEnv& env);
  ~DiskScanner();

  // The disk scan section: the paths of the scan mode, then the favorites.
  void DiskScan();
  // The walk of the folder tree below `folder`; the files directly in
  // `folder` are left to the caller. Deep when the session is in depth.
  void FolderScan(const std::string& folder);
  // The ordinary and the deep check of the files directly in `folder`.
  void FileScan(const std::string& folder);
  void DeepFileScan(const std::string& folder);
  void ArchiveScan(const std::string& archivePath);
  void FavoritesScan(const std::string& folder);
  void CookieScan();
  void HostsScan();

 private:
  struct Index;
  enum class Check { kOrdinary, kDeep, kArchive };
  struct Archive {
    std::string path, folder, name;
  };

  bool InDepth() const;
  const ScanOptions& Options() const;
  uint64_t SkipLimit() const;
  bool SkipLarge(uint64_t size) const;

  void PathList(const std::vector<std::string>& paths, int number);
  void CommandLinePath(int mode);
  void ScanPath(const std::string& folder);
  void PathResult(const std::string& path);
  void Walk(const std::string& folder, const std::vector<FolderEntry>& entries, Check check);
  void CheckFiles(const std::string& folder, const std::vector<FolderEntry>& entries, Check check);
  void OrdinaryFiles(const std::string& folder, const std::vector<FolderEntry>& entries);
  void DeepFiles(const std::string& folder, const std::vector<FolderEntry>& entries);
  void ArchiveMembers(const std::string& folder, const std::vector<FolderEntry>& entries);
  void FolderName(const std::string& folder, const std::string& name);
  void Favorites(const std::string& folder);

  // The first name or mask target for a file name; null when none.
  const tbot* NameTarget(const std::string& lowerName, bool text) const;
  // Every content target the file matches, in list order; only the first when `firstOnly`.
  std::vector<const tbot*> ContentTargets(const std::string& path, uint64_t size, bool firstOnly);
  void RecordFile(tbot finding);
  void RecordArchiveFile(const tbot& target, const std::string& member, bool clearExpected,
                         int& counter, bool folder);
  void ClearCacheFiles();
  void DeleteCache();

  ScanSession& s_;
  DiskScanEnv env_;
  std::unique_ptr<Index> index_;
  const Archive* archive_ = nullptr;
  std::string lastDrive_;
  int baseline_ = 0;
  int largeFiles_ = 0;
};

// A hosts-file line split into address and host name: the line without its
// leading blanks, the address up to the first blank, the host name after the
// blanks that follow, up to the next blank, both lower case. Only blanks
// separate. False for a line of eight characters or fewer and for a comment.
bool ParseHostsLine(const std::string& line, std::string& address, std::string& host);

// The "URL" value of the "InternetShortcut" section of a shortcut file's text,
// at most 4096 characters; empty when absent.
std::string ShortcutUrl(const std::string& text);

}  // namespace orv
