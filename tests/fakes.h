// Small in-memory stand-ins for the machine, for unit tests.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "core/text.h"
#include "platform/filesystem.h"

namespace orv::test {

// Files held in memory, keyed by path with A-Z case ignored.
class MemoryFileSystem : public FileSystem {
 public:
  void Put(const std::string& path, std::string data) { files_[UpperCase(path)] = std::move(data); }
  bool FileExists(const std::string& path) const override { return files_.count(UpperCase(path)) != 0; }
  // A folder exists when it was added, or when a file lies below it.
  void AddFolder(const std::string& path) { folders_.insert(UpperCase(WithSlash(path))); }
  bool DirectoryExists(const std::string& path) const override {
    const std::string prefix = UpperCase(WithSlash(path));
    if (folders_.count(prefix)) return true;
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
  }
  bool ReadWholeFile(const std::string& path, std::string& out) const override {
    auto it = files_.find(UpperCase(path));
    if (it == files_.end()) return false;
    out = it->second;
    return true;
  }
  bool ReplaceFile(const std::string& path, const std::string& data) override {
    if (failWrites_) return false;
    files_[UpperCase(path)] = data;
    return true;
  }
  std::string FullPath(const std::string& path) const override { return path; }
  bool RemoveFile(const std::string& path) override {
    files_.erase(UpperCase(path));
    return true;
  }
  bool CreateFolder(const std::string& path) override {
    AddFolder(path);
    return true;
  }
  // Makes every later ReplaceFile fail, as a full disk would.
  void FailWrites() { failWrites_ = true; }

 private:
  static std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '\\' ? path : path + "\\";
  }
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  bool failWrites_ = false;
};

class RecordingStatusSink : public StatusSink {
 public:
  void WriteStatusLine(StatusStyle style, const std::string& text) override {
    lines.emplace_back(style, text);
  }
  std::vector<std::pair<StatusStyle, std::string>> lines;
};

}  // namespace orv::test
