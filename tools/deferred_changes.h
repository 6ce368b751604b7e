// Changes to the drives of a mounted installation, held back until Apply:
// the offline removal runs against this object, the hives are written, and
// only then are files deleted or rewritten. Until then every reading sees
// the changes as made (a deleted file is missing, a rewritten one reads
// anew). Native paths (the program folder, the scratch folder) are changed
// at once.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/posix_filesystem.h"
#include "platform/shell.h"

namespace orv {

class DeferredChanges : public FileSystem, public Shell {
 public:
  // `fs` and `shell` must outlive this object.
  DeferredChanges(PosixFileSystem& fs, Shell& shell) : fs_(fs), shell_(shell) {}

  // Makes the changes held, in the order they were asked for. The paths
  // whose change failed, each once.
  std::vector<std::string> Apply();

  bool FileExists(const std::string& path) const override;
  bool DirectoryExists(const std::string& path) const override;
  bool ReadWholeFile(const std::string& path, std::string& out) const override;
  bool ReplaceFile(const std::string& path, const std::string& data) override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) const override;
  std::unique_ptr<FileWriter> CreateWriter(const std::string& path, bool durable) override;
  std::string FullPath(const std::string& path) const override { return fs_.FullPath(path); }
  bool RemoveFile(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool ReadUnshared(const std::string& path, size_t maxBytes, std::string& out, uint64_t& size) const override;
  bool ClearAttributes(const std::string& path) override;
  std::string TempFolder() const override { return fs_.TempFolder(); }
  bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const override;
  bool GetAttributes(const std::string& path, uint32_t& attributes) const override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  bool SameFolder(const std::string& a, const std::string& b) const override { return fs_.SameFolder(a, b); }
  bool RemoveFolder(const std::string& path) override;
  bool RemoveFolderTree(const std::string& path) override;

  bool DeletePath(const std::string& path, bool toRecycleBin) override;
  bool Execute(const std::string& verb, const std::string& file, const std::string& parameters) override {
    return shell_.Execute(verb, file, parameters);
  }
  bool ShowProperties(const std::string& path) override { return shell_.ShowProperties(path); }

 private:
  // Whether a change of `path` is held back: it lies on a drive.
  static bool OnDrive(const std::string& path);
  std::string Key(const std::string& path) const;
  // Whether `path` or a folder above it was deleted since.
  bool Gone(const std::string& path) const;
  void Hold(const std::string& path, std::function<bool()> change);

  PosixFileSystem& fs_;
  Shell& shell_;
  std::vector<std::pair<std::string, std::function<bool()>>> changes_;
  std::set<std::string> gone_;                   // by Key
  std::map<std::string, std::string> written_;   // by Key: the content to come
  std::map<std::string, uint32_t> attributes_;   // by Key: the bits to come
};

}  // namespace orv
