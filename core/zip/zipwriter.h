// Writes zip archives in memory: members deflated at the highest compression
// level (stored when deflating would not make them smaller), names with
// slashes as separators, no encryption, no zip64. An archive without members
// is valid: it is only the end-of-directory record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"
#include "platform/system.h"

namespace orv {

class ZipWriter {
 public:
  // Adds `data` as member `name`. The name is either relative ("dir\file.txt")
  // or a full path with its drive ("C:\dir\file.txt"); backslashes are stored
  // as slashes. False, and nothing added, when the name is not one that the
  // reader would extract (zipnames.h), or the archive would outgrow the format
  // (65535 members, 4 GiB). `modified` earlier than 1980 is stored as 1980-01-01.
  bool Add(std::string_view name, std::string_view data, const CivilTime& modified = CivilTime());
  // The same with the file's MS-DOS attributes (read-only, hidden, system,
  // archive) recorded in the member's external attributes.
  bool Add(std::string_view name, std::string_view data, const CivilTime& modified,
           uint8_t dosAttributes);
  // Adds a folder member (stored with a trailing slash).
  bool AddFolder(std::string_view name, const CivilTime& modified = CivilTime());

  // Reads `path` and stores it under its full path, drive letter included
  // ("C:\dir\file.exe" becomes the member "C:/dir/file.exe"). False when the
  // file cannot be read or its full path has no drive letter.
  bool AddFileWithFullPath(const FileSystem& fs, const std::string& path,
                           const CivilTime& modified = CivilTime());
  // Reads `path` and stores it as the relative member `name`.
  bool AddFile(const FileSystem& fs, const std::string& path, std::string_view name,
               const CivilTime& modified = CivilTime());

  size_t Count() const { return count_; }
  // The archive as it stands: the members, the directory and its end record.
  std::string Bytes() const;
  // Writes Bytes() to `path` through a temporary file.
  bool WriteTo(FileSystem& fs, const std::string& path) const;

 private:
  bool AddMember(const std::string& name, std::string_view data, bool folder,
                 const CivilTime& modified, uint32_t dosAttributes);

  std::string records_;    // local headers and data
  std::string directory_;  // central directory records
  size_t count_ = 0;
};

}  // namespace orv
