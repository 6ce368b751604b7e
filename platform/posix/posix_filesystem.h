// The POSIX file system. Native paths are used as they are. A Windows path
// ("C:\Windows\...") is resolved on a drive that was mapped onto a native
// folder, matching each name without regard to letter case, so the engine's
// Windows paths work unchanged in native tests.
//
// Symbolic links are never written through below a mapped drive's folder: a
// write, creation, rename, deletion or mode change whose path passes a link
// there fails. Temporary files are created anew (never opened through a link
// of their name), and a link's target never has its mode changed.
//
// Names on a mapped drive are the system's, in its code page; native names
// are UTF-8, and each is translated. A native name there that the code page
// cannot hold (or that holds a backslash, which no Windows name can) is
// left out of listings and noted in Unnameable(). Native paths (without a
// drive) are used as bytes, as given.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace orv {

class PosixFileSystem : public FileSystem {
 public:
  // Maps drive `letter` (any case) onto the native folder `root`.
  void MapDrive(char letter, const std::string& root);
  // The native path of `path`: resolved on its drive when it has a drive
  // letter, else `path` with backslashes turned into slashes. Names that do not
  // exist keep the spelling they were given. Empty when the drive is not mapped.
  std::string NativePath(const std::string& path) const;
  // NativePath for a change at `path`: empty when a folder on the way below
  // a mapped drive's folder is a symbolic link.
  std::string WritablePath(const std::string& path) const;
  // Native paths reach only these files and folders (and what lies below
  // them) from now on; any other path without a drive letter resolves to
  // nothing and is missing. For scanning a mounted installation, whose
  // registry may name any path.
  void ConfineNativePaths(const std::vector<std::string>& allowed);
  // The folder TempFolder gives from now on (TMPDIR or /tmp before).
  void SetTempFolder(const std::string& folder) { temp_ = folder; }
  // The native paths of entries left out of listings of mapped drives
  // because their names cannot be written in the code page.
  const std::vector<std::string>& Unnameable() const { return unnameable_; }

  bool FileExists(const std::string& path) const override;
  std::string TempFolder() const override;
  bool DirectoryExists(const std::string& path) const override;
  bool ReadWholeFile(const std::string& path, std::string& out) const override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) const override;
  std::unique_ptr<FileWriter> CreateWriter(const std::string& path, bool durable) override;
  // Reads no more than `maxBytes`, however large the file.
  bool ReadUnshared(const std::string& path, size_t maxBytes, std::string& out,
                    uint64_t& size) const override;
  bool ReplaceFile(const std::string& path, const std::string& data) override;
  std::string FullPath(const std::string& path) const override;
  bool RemoveFile(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  // Lists in the order of the names' upper-case forms, as the NT file system
  // does; symbolic links are left out, so a walk never loops.
  bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const override;
  // A file is read-only when its owner may not write it. Native files hold
  // no hidden, system or archive bits: SetAttributes remembers them for the
  // path (its full path without regard to case) and GetAttributes and
  // ListFolder report them with the native bits. A file nobody set bits on
  // has the archive bit. A symbolic link has kAttrReparsePoint besides the
  // bits of what it points to; setting the attributes of a link fails.
  // Removing or renaming through this object forgets or moves the bits.
  bool GetAttributes(const std::string& path, uint32_t& attributes) const override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  bool ClearAttributes(const std::string& path) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  bool RemoveFolder(const std::string& path) override;
  // Existing folders are compared by device and inode.
  bool SameFolder(const std::string& a, const std::string& b) const override;
  // Symbolic links below the folder are removed as links.
  bool RemoveFolderTree(const std::string& path) override;

 private:
  // The key of `path` among the remembered bits.
  std::string AttributeKey(const std::string& path) const;
  // `native` (directory, read-only, link bits, with the archive bit of a file
  // nobody set bits on) with the bits remembered for `path`.
  uint32_t WithRemembered(const std::string& path, uint32_t native) const;
  // Forgets the bits of `path` and, with `below`, of everything under it.
  void Forget(const std::string& path, bool below);
  std::map<char, std::string> drives_;
  std::map<std::string, uint32_t> remembered_;  // hidden, system and archive bits by AttributeKey
  std::vector<std::string> allowed_;             // ConfineNativePaths; empty: every native path
  bool confined_ = false;
  std::string temp_;
  mutable std::vector<std::string> unnameable_;
};

// The system's name (code page) of a native file name; false when the code
// page cannot hold it or it holds a backslash.
bool NameFromNative(const std::string& native, std::string& name);

}  // namespace orv
