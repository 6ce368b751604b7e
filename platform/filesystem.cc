#include "platform/filesystem.h"

namespace orv {

bool FileSystem::RemoveFolderTree(const std::string& path) {
  if (!DirectoryExists(path)) return true;
  std::string folder = path;
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  std::vector<FolderEntry> entries;
  ListFolder(folder, entries);
  bool ok = true;
  for (const FolderEntry& entry : entries) {
    const std::string child = folder + "\\" + entry.name;
    if (entry.IsFolder() && !(entry.attributes & kAttrReparsePoint)) {
      ok = RemoveFolderTree(child) && ok;
    } else if (entry.IsFolder()) {
      ok = RemoveFolder(child) && ok;  // the link only, not what it points to
    } else {
      if (entry.attributes & kAttrReadOnly) ClearAttributes(child);
      ok = RemoveFile(child) && ok;
    }
  }
  return RemoveFolder(folder) && ok;
}

}  // namespace orv
