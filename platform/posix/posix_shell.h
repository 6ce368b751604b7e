// The POSIX shell: deletion of native trees behind the mapped drives of a
// PosixFileSystem; no verbs and no dialogs.
#pragma once

#include "platform/posix/posix_filesystem.h"
#include "platform/shell.h"

namespace orv {

class PosixShell : public Shell {
 public:
  // `fs` must outlive this object.
  explicit PosixShell(const PosixFileSystem& fs) : fs_(fs) {}

  // Refuses the recycle bin, which POSIX systems do not have.
  bool DeletePath(const std::string& path, bool toRecycleBin) override;
  bool Execute(const std::string&, const std::string&, const std::string&) override { return false; }
  bool ShowProperties(const std::string&) override { return false; }

 private:
  const PosixFileSystem& fs_;
};

}  // namespace orv
