// Files as the engine sees them: Windows paths (drive letters, backslashes,
// letter case ignored) on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dates.h"

namespace orv {

// File attribute bits, as the file system stores them.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrVolumeLabel = 0x08;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrReparsePoint = 0x400;  // a link to another folder

// One entry of a folder listing or of a lookup by name or pattern.
struct FolderEntry {
  std::string name;  // the entry's own (long) name
  uint64_t size = 0;
  uint32_t attributes = 0;
  FileTime created = 0, accessed = 0, modified = 0;
  bool IsFolder() const { return (attributes & (kAttrDirectory | kAttrVolumeLabel)) != 0; }
};

// A file open for reading at any offset, so that large files are read a
// piece at a time.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly `length` bytes from `offset` into `out`. False when the
  // file does not hold them all (or the read fails).
  [[nodiscard]] virtual bool ReadAt(uint64_t offset, size_t length, char* out) const = 0;
};

// Bytes held in memory, read as a file.
std::unique_ptr<ReadableFile> ReadableBytes(std::string bytes);

// The new content of a file, written piece by piece to a temporary file in
// the same folder and renamed over the file by Commit, so that a reader sees
// the old file or the whole new one. Dropped without a successful Commit, it
// removes the temporary file and leaves the file as it was.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  [[nodiscard]] virtual bool Write(const char* data, size_t length) = 0;
  [[nodiscard]] virtual bool Commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  [[nodiscard]] virtual bool FileExists(const std::string& path) const = 0;
  [[nodiscard]] virtual bool DirectoryExists(const std::string& path) const = 0;
  // Reads the whole file into `out`. On failure returns false and leaves `out` unchanged.
  [[nodiscard]] virtual bool ReadWholeFile(const std::string& path, std::string& out) const = 0;
  // Writes `data` to a temporary file in the same folder and renames it over
  // `path`, so that a failed write leaves the old file intact.
  [[nodiscard]] virtual bool ReplaceFile(const std::string& path, const std::string& data) = 0;
  // Opens the file for reading a piece at a time; null when it cannot be
  // opened. The default reads the whole file at once.
  [[nodiscard]] virtual std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) const;
  // Starts replacing `path` as ReplaceFile does; null when the temporary file
  // cannot be created. With `durable`, Commit flushes the data to the disk
  // before the rename (as ReplaceFile does); without, it leaves that to the
  // system, which is much faster for many files. The default collects the
  // data and hands it to ReplaceFile.
  [[nodiscard]] virtual std::unique_ptr<FileWriter> CreateWriter(const std::string& path, bool durable);
  // The absolute form of `path`; `path` itself when it cannot be resolved.
  virtual std::string FullPath(const std::string& path) const = 0;
  // Deletes the file. True when it is gone afterwards (also when it never existed).
  [[nodiscard]] virtual bool RemoveFile(const std::string& path) = 0;
  // Creates the folder (its parent must exist). True when it exists afterwards.
  [[nodiscard]] virtual bool CreateFolder(const std::string& path) = 0;

  // Opens the file for reading with no sharing and reads at most `maxBytes`
  // from its start into `out`, and its size into `size`. False when the file
  // cannot be opened that way (missing, or in use by another program); the
  // outputs are then unchanged.
  [[nodiscard]] virtual bool ReadUnshared(const std::string& path, size_t maxBytes, std::string& out,
                            uint64_t& size) const {
    std::string data;
    if (!ReadWholeFile(path, data)) return false;
    size = data.size();
    if (data.size() > maxBytes) data.resize(maxBytes);
    out.swap(data);
    return true;
  }
  // Copies a file, replacing `to`. True when the copy was made.
  [[nodiscard]] virtual bool DuplicateFile(const std::string& from, const std::string& to) {
    std::string data;
    return ReadWholeFile(from, data) && ReplaceFile(to, data);
  }
  // Clears the read-only, hidden and system attributes.
  [[nodiscard]] virtual bool ClearAttributes(const std::string& path) { return FileExists(path); }
  // The folder for temporary files, with its trailing separator.
  virtual std::string TempFolder() const { return std::string(); }
  // The entries of `folder` (with or without its trailing backslash) in the
  // order the system lists them, "." and ".." left out. False, with `entries`
  // empty, when the folder cannot be listed.
  [[nodiscard]] virtual bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const {
    entries.clear();
    return false;
  }

  // The attribute bits (kAttr...) of the file or folder. False when it does
  // not exist; `attributes` is then unchanged. Without a machine that keeps
  // attributes, a file has the archive bit and a folder the folder bit.
  [[nodiscard]] virtual bool GetAttributes(const std::string& path, uint32_t& attributes) const {
    if (FileExists(path)) {
      attributes = kAttrArchive;
      return true;
    }
    if (!DirectoryExists(path)) return false;
    attributes = kAttrDirectory;
    return true;
  }
  // Gives the file or folder exactly the read-only, hidden, system and
  // archive bits of `attributes`. True when done.
  [[nodiscard]] virtual bool SetAttributes(const std::string& path, uint32_t attributes) { return false; }
  // Renames the file `from` to `to` in one step, replacing a file `to`: a
  // reader sees the old `to` or the new one, never a part. Both must lie on
  // one volume. False, with both files as they were, when it fails.
  [[nodiscard]] virtual bool RenameFile(const std::string& from, const std::string& to) { return false; }
  // True when `a` and `b` are the same folder: by the folder itself where
  // the system can tell, else by their full paths without regard to case.
  [[nodiscard]] virtual bool SameFolder(const std::string& a, const std::string& b) const;
  // Removes an empty folder. True when no folder is there afterwards.
  [[nodiscard]] virtual bool RemoveFolder(const std::string& path) { return !DirectoryExists(path); }
  // Deletes the folder with everything below it for good (never to a
  // recycle bin); read-only files are deleted too. Folder links are removed,
  // never followed. True when the folder is gone (also when it never existed).
  [[nodiscard]] virtual bool RemoveFolderTree(const std::string& path);
};

// The file system of the machine the program runs on.
FileSystem& MachineFileSystem();

}  // namespace orv
