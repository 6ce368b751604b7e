/*
 * Gives a file system in which changes on drive paths are held back. Each on-drive write, removal,
 * rename, folder creation or attribute change is stored as a closure in changes_ and mirrored in
 * gone_, written_ and attributes_, all keyed by Key. Reads consult those maps first and fall back
 * to fs_, so they see the changes as made. Apply runs the closures in request order and then
 * clears every map. Paths that are not on a drive go straight to fs_ or shell_.
 */
#include "tools/deferred_changes.h"

#include <algorithm>

#include "base/text.h"

namespace orv {

bool DeferredChanges::OnDrive(const std::string& path) {
  // A drive path is a letter and a colon, such as "c:" or "D:\x"; "/tmp" and "\\host\share" fail
  // the check.
  return path.size() >= 2 && path[1] == ':' && AsciiUpper(path[0]) >= 'A' && AsciiUpper(path[0]) <= 'Z';
}

std::string DeferredChanges::Key(const std::string& path) const {
  // Trailing backslashes are trimmed but the key is never cut below three characters, so a root
  // such as "C:\" keeps its backslash.
  std::string key = UpperCase(fs_.FullPath(path));
  std::replace(key.begin(), key.end(), '/', '\\');
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  return key;
}

bool DeferredChanges::Gone(const std::string& path) const {
  if (gone_.empty() || !OnDrive(path)) return false;
  std::string key = Key(path);
  // A file written after it or a parent folder was removed counts as present, because ReplaceFile
  // adds to written_ without erasing gone_.
  if (written_.count(key) != 0) return false;
  // Walks upward, so "C:\A\B\F.TXT" checks itself, then "C:\A\B", then "C:\A". It stops once the
  // last backslash sits below index 3, so the root is never tested.
  for (;;) {
    if (gone_.count(key) != 0) return true;
    const size_t slash = key.rfind('\\');
    if (slash == std::string::npos || slash < 3) return false;
    key.resize(slash);
  }
}

void DeferredChanges::Hold(const std::string& path, std::function<bool()> change) {
  changes_.emplace_back(path, std::move(change));
}

std::vector<std::string> DeferredChanges::Apply() {
  std::vector<std::string> failed;
  for (auto& entry : changes_) {
    // A path appears once in the result even if several of its changes fail, compared with
    // SameText.
    if (entry.second()) continue;
    const std::string& path = entry.first;
    if (std::none_of(failed.begin(), failed.end(), [&path](const std::string& f) { return SameText(f, path); }))
      failed.push_back(path);
  }
  // The state is cleared even after failures, so later reads go to the disk as it now is.
  changes_.clear();
  gone_.clear();
  written_.clear();
  attributes_.clear();
  return failed;
}

bool DeferredChanges::FileExists(const std::string& path) const {
  if (Gone(path)) return false;
  // Content held in written_ makes a file exist before it reaches the disk.
  return (OnDrive(path) && written_.count(Key(path)) != 0) || fs_.FileExists(path);
}

bool DeferredChanges::DirectoryExists(const std::string& path) const {
  return !Gone(path) && fs_.DirectoryExists(path);
}

bool DeferredChanges::ReadWholeFile(const std::string& path, std::string& out) const {
  if (Gone(path)) return false;
  if (OnDrive(path)) {
    auto it = written_.find(Key(path));
    if (it != written_.end()) {
      out = it->second;
      return true;
    }
  }
  return fs_.ReadWholeFile(path, out);
}

bool DeferredChanges::ReplaceFile(const std::string& path, const std::string& data) {
  if (!OnDrive(path)) return fs_.ReplaceFile(path, data);
  Hold(path, [this, path, data] { return fs_.ReplaceFile(path, data); });
  // A second ReplaceFile of the same path overwrites the held content. Both closures stay, so the
  // disk is written twice, in order.
  written_[Key(path)] = data;
  return true;
}

std::unique_ptr<ReadableFile> DeferredChanges::OpenForReading(const std::string& path) const {
  if (Gone(path)) return nullptr;
  // The held content is only in written_, so the opening goes through the base implementation
  // rather than fs_.
  if (OnDrive(path) && written_.count(Key(path)) != 0) return FileSystem::OpenForReading(path);
  return fs_.OpenForReading(path);
}

std::unique_ptr<FileWriter> DeferredChanges::CreateWriter(const std::string& path, bool durable) {
  // On a drive the default writer collects the data for ReplaceFile.
  return OnDrive(path) ? FileSystem::CreateWriter(path, durable) : fs_.CreateWriter(path, durable);
}

bool DeferredChanges::RemoveFile(const std::string& path) {
  if (!OnDrive(path)) return fs_.RemoveFile(path);
  // Folders are refused here; RemoveFolder and RemoveFolderTree handle them.
  if (DirectoryExists(path)) return false;
  Hold(path, [this, path] { return fs_.RemoveFile(path); });
  written_.erase(Key(path));
  gone_.insert(Key(path));
  return true;
}

bool DeferredChanges::CreateFolder(const std::string& path) {
  if (!OnDrive(path)) return fs_.CreateFolder(path);
  Hold(path, [this, path] { return fs_.CreateFolder(path); });
  // Only the folder's own key leaves gone_; files removed beneath it stay missing.
  gone_.erase(Key(path));
  return true;
}

bool DeferredChanges::ReadUnshared(const std::string& path, size_t maxBytes, std::string& out,
                                   uint64_t& size) const {
  if (Gone(path)) return false;
  if (OnDrive(path) && written_.count(Key(path)) != 0) return FileSystem::ReadUnshared(path, maxBytes, out, size);
  return fs_.ReadUnshared(path, maxBytes, out, size);
}

bool DeferredChanges::ClearAttributes(const std::string& path) {
  return SetAttributes(path, kAttrArchive);
}

bool DeferredChanges::ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const {
  if (Gone(folder)) {
    entries.clear();
    return false;
  }
  if (!fs_.ListFolder(folder, entries)) return false;
  if (gone_.empty() || !OnDrive(folder)) return true;
  const std::string base = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const FolderEntry& e) { return Gone(base + e.name); }),
                entries.end());
  return true;
}

bool DeferredChanges::GetAttributes(const std::string& path, uint32_t& attributes) const {
  if (Gone(path)) return false;
  if (OnDrive(path)) {
    auto it = attributes_.find(Key(path));
    if (it != attributes_.end() && FileExists(path)) {
      attributes = it->second;
      return true;
    }
    // A file that exists only in written_ reports the archive bit alone.
    if (written_.count(Key(path)) != 0 && !fs_.FileExists(path)) {
      attributes = kAttrArchive;
      return true;
    }
  }
  return fs_.GetAttributes(path, attributes);
}

bool DeferredChanges::SetAttributes(const std::string& path, uint32_t attributes) {
  if (!OnDrive(path)) return fs_.SetAttributes(path, attributes);
  if (!FileExists(path) && !DirectoryExists(path)) return false;
  Hold(path, [this, path, attributes] { return fs_.SetAttributes(path, attributes); });
  attributes_[Key(path)] = attributes;
  return true;
}

bool DeferredChanges::RenameFile(const std::string& from, const std::string& to) {
  // The rename is held if either end is on a drive.
  if (!OnDrive(from) && !OnDrive(to)) return fs_.RenameFile(from, to);
  if (!FileExists(from)) return false;
  std::string data;
  // The data is copied under the new name so reads of `to` answer from memory before the rename
  // runs.
  if (!ReadWholeFile(from, data)) return false;
  Hold(from, [this, from, to] { return fs_.RenameFile(from, to); });
  written_.erase(Key(from));
  gone_.insert(Key(from));
  written_[Key(to)] = data;
  return true;
}

bool DeferredChanges::RemoveFolder(const std::string& path) {
  if (!OnDrive(path)) return fs_.RemoveFolder(path);
  std::vector<FolderEntry> entries;
  // A listing that fails does not block the removal. Entries already held as removed are filtered
  // out, so they do not count.
  if (ListFolder(path, entries) && !entries.empty()) return false;
  Hold(path, [this, path] { return fs_.RemoveFolder(path); });
  gone_.insert(Key(path));
  return true;
}

bool DeferredChanges::RemoveFolderTree(const std::string& path) {
  if (!OnDrive(path)) return fs_.RemoveFolderTree(path);
  // The contents are not checked; Gone's upward walk makes the whole subtree read as missing.
  Hold(path, [this, path] { return fs_.RemoveFolderTree(path); });
  gone_.insert(Key(path));
  return true;
}

bool DeferredChanges::DeletePath(const std::string& path, bool toRecycleBin) {
  if (!OnDrive(path)) return shell_.DeletePath(path, toRecycleBin);
  // A move to the recycle bin is refused on a drive.
  if (path.empty() || toRecycleBin || (!FileExists(path) && !DirectoryExists(path))) return false;
  Hold(path, [this, path, toRecycleBin] { return shell_.DeletePath(path, toRecycleBin); });
  written_.erase(Key(path));
  gone_.insert(Key(path));
  return true;
}

}  // namespace orv
