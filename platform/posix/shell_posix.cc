#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>

#include "platform/posix/posix_filesystem.h"
#include "platform/posix/posix_shell.h"

namespace orv {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

bool PosixShell::DeletePath(const std::string& path, bool toRecycleBin) {
  // There is no recycle bin here: refuse rather than delete for good.
  if (path.empty() || toRecycleBin) return false;
  // Never through a linked folder on the way; the last name, when a link, goes as a link.
  const std::string native = fs_.WritablePath(path);
  struct stat st;
  if (native.empty() || ::lstat(native.c_str(), &st) != 0) return false;
  // Depth first, links removed as links and never followed.
  return ::nftw(native.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

Shell& MachineShell() {
  static PosixShell shell(static_cast<const PosixFileSystem&>(MachineFileSystem()));
  return shell;
}

}  // namespace orv
