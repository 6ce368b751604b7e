/*
 * Deletes a folder tree for the unattended view, turning backslashes into slashes outside Windows
 * and ignoring every failure.
 */
#include "apps/scanner/unattended.h"

#include <filesystem>
#include <system_error>

namespace orv {

void UnattendedView::DeleteFolderTree(const std::string& path) {
  std::string native = path;
#ifndef _WIN32
  for (char& c : native)
    if (c == '\\') c = '/';
#endif
  std::error_code ignored;
  std::filesystem::remove_all(native, ignored);
}

}  // namespace orv
