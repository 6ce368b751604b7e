// Small in-memory stand-ins for the machine, for unit tests.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "core/messages.h"
#include "core/pathvars.h"
#include "core/status.h"
#include "platform/filesystem.h"

namespace orv::test {

// Messages and questions recorded in order; every question gets `answer`.
class RecordingMessages : public MessageSink {
 public:
  bool ShowMessage(MessageKind kind, const std::string& text) override {
    shown.emplace_back(kind, text);
    return answer;
  }
  std::vector<std::pair<MessageKind, std::string>> shown;
  bool answer = true;
};

// Files held in memory, keyed by path with A-Z case ignored. Attributes
// behave as on Windows: a read-only file can be neither replaced nor deleted.
class MemoryFileSystem : public FileSystem {
 public:
  void Put(const std::string& path, std::string data) {
    files_[UpperCase(path)] = std::move(data);
    spelling_[UpperCase(path)] = path;
  }
  bool FileExists(const std::string& path) const override { return files_.count(UpperCase(path)) != 0; }
  // A folder exists when it was added, or when a file lies below it.
  void AddFolder(const std::string& path) {
    folders_.insert(UpperCase(WithSlash(path)));
    spelling_[UpperCase(WithSlash(path))] = WithSlash(path);
  }
  bool DirectoryExists(const std::string& path) const override {
    const std::string prefix = UpperCase(WithSlash(path));
    if (folders_.count(prefix)) return true;
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
  }
  bool ReadWholeFile(const std::string& path, std::string& out) const override {
    auto it = files_.find(UpperCase(path));
    if (it == files_.end() || locked_.count(it->first)) return false;
    out = it->second;
    return true;
  }
  bool ReplaceFile(const std::string& path, const std::string& data) override {
    if (failWrites_ || (Attributes(path) & kAttrReadOnly)) return false;
    Put(path, data);
    return true;
  }
  std::string FullPath(const std::string& path) const override { return path; }
  bool RemoveFile(const std::string& path) override {
    if (Attributes(path) & kAttrReadOnly) return false;
    files_.erase(UpperCase(path));
    attributes_.erase(UpperCase(path));
    return true;
  }
  bool CreateFolder(const std::string& path) override {
    AddFolder(path);
    return true;
  }
  // Files without attributes set by SetAttributes have the archive bit.
  bool GetAttributes(const std::string& path, uint32_t& attributes) const override {
    if (DirectoryExists(path)) {
      attributes = kAttrDirectory;
      return true;
    }
    if (!FileExists(path)) return false;
    attributes = Attributes(path);
    return true;
  }
  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    if (!FileExists(path)) return DirectoryExists(path);
    attributes_[UpperCase(path)] = attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
    return true;
  }
  bool ClearAttributes(const std::string& path) override {
    return SetAttributes(path, Attributes(path) & kAttrArchive);
  }
  bool RenameFile(const std::string& from, const std::string& to) override {
    if (failRenames_ || !FileExists(from) || (Attributes(to) & kAttrReadOnly)) return false;
    std::string data = files_[UpperCase(from)];
    const uint32_t attributes = Attributes(from);
    files_.erase(UpperCase(from));
    attributes_.erase(UpperCase(from));
    Put(to, std::move(data));
    attributes_[UpperCase(to)] = attributes;
    return true;
  }
  bool RemoveFolder(const std::string& path) override {
    const std::string prefix = UpperCase(WithSlash(path));
    auto it = files_.lower_bound(prefix);
    if (it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0) return false;
    for (auto f = folders_.upper_bound(prefix); f != folders_.end() && f->compare(0, prefix.size(), prefix) == 0; ++f)
      return false;
    folders_.erase(prefix);
    return true;
  }
  // Files and folders directly below `folder`, by upper-case name.
  bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const override {
    entries.clear();
    if (!DirectoryExists(folder)) return false;
    const std::string prefix = UpperCase(WithSlash(folder));
    std::map<std::string, FolderEntry> found;
    // `key` is a file's key, or a folder's key with its trailing backslash.
    auto add = [&](const std::string& key, bool isFile) {
      if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return;
      size_t end = key.find('\\', prefix.size());
      const bool file = isFile && end == std::string::npos;
      if (end == std::string::npos) end = key.size();
      const std::string upper = key.substr(prefix.size(), end - prefix.size());
      if (upper.empty() || found.count(upper)) return;
      FolderEntry entry;
      // Upper-casing keeps every byte in its place: the name is cut from the
      // spelling at the same position.
      entry.name = spelling_.at(key).substr(prefix.size(), upper.size());
      entry.attributes = file ? Attributes(key) : kAttrDirectory;
      if (file) entry.size = files_.at(key).size();
      found[upper] = entry;
    };
    for (const auto& file : files_) add(file.first, true);
    for (const std::string& f : folders_) add(f, false);
    for (auto& e : found) entries.push_back(e.second);
    return true;
  }
  // Makes every later ReplaceFile fail, as a full disk would.
  void FailWrites() { failWrites_ = true; }
  // Makes every later RenameFile fail.
  void FailRenames() { failRenames_ = true; }
  // The file exists but cannot be read, as one in use by another program.
  void Lock(const std::string& path, bool locked) {
    if (locked)
      locked_.insert(UpperCase(path));
    else
      locked_.erase(UpperCase(path));
  }

 private:
  static std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '\\' ? path : path + "\\";
  }
  uint32_t Attributes(const std::string& path) const {
    auto it = attributes_.find(UpperCase(path));
    return it == attributes_.end() ? (FileExists(path) ? kAttrArchive : 0) : it->second;
  }
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> spelling_;  // upper-case key -> path as first given
  std::map<std::string, uint32_t> attributes_;
  std::set<std::string> folders_;
  std::set<std::string> locked_;  // upper case
  bool failWrites_ = false;
  bool failRenames_ = false;
};

class RecordingStatusSink : public StatusSink {
 public:
  void WriteStatusLine(StatusStyle style, const std::string& text) override {
    lines.emplace_back(style, text);
  }
  std::vector<std::pair<StatusStyle, std::string>> lines;
};

// A helper library on an NT system that knows nothing: every look-up comes
// back empty and delayed moves are accepted.
class NoHelper : public HelperLibrary {
 public:
  bool IsOsNt() override { return true; }
  int32_t GetProtocolCatalog(char*, int32_t) override { return 0; }
  int32_t GetFileDetails(const char*, char*, int32_t) override { return 0; }
  bool MoveTreeEx(const std::vector<std::string>&) override { return true; }
  int32_t ResolveEnvVar(const char*, char*, int32_t) override { return 0; }
  int32_t ResolveName(const char*, char*, int32_t) override { return 0; }
  bool FileExistsEx(const char*) override { return false; }
};

}  // namespace orv::test
