// The POSIX stand-in for a Windows machine: folders, environment and family
// are values the caller sets (an XP-like machine by default); file lookups
// read the native files behind the mapped drives of a PosixFileSystem.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/posix/posix_filesystem.h"
#include "platform/system.h"

namespace orv {

class PosixSystem : public System {
 public:
  // `fs` maps the Windows paths of lookups onto native files; it must outlive
  // this object.
  explicit PosixSystem(const PosixFileSystem& fs);

  void SetNtFamily(bool nt) { nt_ = nt; }
  void SetWindowsFolder(const std::string& path) { windows_ = path; }
  void SetSystemFolder(const std::string& path) { system_ = path; }
  // An empty path makes the folder one the shell cannot give.
  void SetSpecialFolder(int csidl, const std::string& path) { special_[csidl] = path; }
  void SetEnvironment(const std::string& name, const std::string& value);
  void UnsetEnvironment(const std::string& name);
  // The folder relative paths are taken from; a path with a drive letter.
  void SetCurrentFolder(const std::string& path) { current_ = path; }
  // The version resource of `path`: sub-block path to value bytes, looked up
  // without regard to case.
  void SetVersionValues(const std::string& path, const std::map<std::string, std::string>& values);
  // What DeleteAtRestart was asked, in order.
  const std::vector<std::string>& RestartDeletions() const { return restartDeletions_; }

  bool IsNtFamily() const override { return nt_; }
  std::string WindowsFolder() const override { return windows_; }
  std::string SystemFolder() const override { return system_; }
  std::string SpecialFolder(int csidl) const override;
  bool EnvironmentVariable(const std::string& name, std::string& value) const override;
  std::string ExpandEnvironment(const std::string& text) const override;
  std::string FullPathName(const std::string& path) const override;
  bool FindFirst(const std::string& path, FoundEntry& entry) const override;
  std::unique_ptr<VersionResource> ReadVersionResource(const std::string& path) const override;
  // "yyyy-mm-dd" and "hh:mm:ss": the machine has no user locale to ask.
  std::string ShortDateText(const CivilTime& time) const override;
  std::string LongTimeText(const CivilTime& time) const override;
  bool DeleteAtRestart(const std::string& path) override;

 private:
  const PosixFileSystem& fs_;
  bool nt_ = true;
  std::string windows_ = "C:\\WINDOWS";
  std::string system_ = "C:\\WINDOWS\\system32";
  std::string current_ = "C:\\";
  std::map<int, std::string> special_;
  std::map<std::string, std::string> environment_;  // keyed by upper-case name
  std::map<std::string, std::map<std::string, std::string>> versions_;  // upper-case keys
  std::vector<std::string> restartDeletions_;
};

}  // namespace orv
