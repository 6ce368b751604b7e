// Files as the engine sees them: Windows paths (drive letters, backslashes,
// letter case ignored) on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool FileExists(const std::string& path) const = 0;
  virtual bool DirectoryExists(const std::string& path) const = 0;
  // Reads the whole file into `out`. On failure returns false and leaves `out` unchanged.
  virtual bool ReadWholeFile(const std::string& path, std::string& out) const = 0;
  // Writes `data` to a temporary file in the same folder and renames it over
  // `path`, so that a failed write leaves the old file intact.
  virtual bool ReplaceFile(const std::string& path, const std::string& data) = 0;
  // The absolute form of `path`; `path` itself when it cannot be resolved.
  virtual std::string FullPath(const std::string& path) const = 0;
  // Deletes the file. True when it is gone afterwards (also when it never existed).
  virtual bool RemoveFile(const std::string& path) = 0;
  // Creates the folder (its parent must exist). True when it exists afterwards.
  virtual bool CreateFolder(const std::string& path) = 0;
};

// The file system of the machine the program runs on.
FileSystem& MachineFileSystem();

}  // namespace orv
