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
  void SetVersion(const OsVersion& version) { version_ = version; }
  void SetProcessor(const ProcessorInfo& processor) { processor_ = processor; }
  void SetMemory(const MemoryStatus& memory) { memory_ = memory; }
  // An empty name makes the system refuse to tell it.
  void SetComputerName(const std::string& name) { computer_ = name; }
  void SetUserName(const std::string& name) { user_ = name; }
  // The user's time zone: local time is UTC plus this many minutes.
  void SetUtcOffsetMinutes(int minutes) { utcOffsetMinutes_ = minutes; }

  bool IsNtFamily() const override { return nt_; }
  std::string WindowsFolder() const override { return windows_; }
  std::string SystemFolder() const override { return system_; }
  std::string SpecialFolder(int csidl) const override;
  bool EnvironmentVariable(const std::string& name, std::string& value) const override;
  std::string ExpandEnvironment(const std::string& text) const override;
  std::string FullPathName(const std::string& path) const override;
  bool FindFirst(const std::string& path, FolderEntry& entry) const override;
  std::unique_ptr<VersionResource> ReadVersionResource(const std::string& path) const override;
  // "yyyy-mm-dd" and "hh:mm:ss": the machine has no user locale to ask.
  std::string ShortDateText(const CivilTime& time) const override;
  std::string LongTimeText(const CivilTime& time) const override;
  bool DeleteAtRestart(const std::string& path) override;

  bool Version(OsVersion& version) const override;
  ProcessorInfo Processor() const override { return processor_; }
  MemoryStatus Memory() const override { return memory_; }
  bool ComputerName(std::string& name) const override;
  bool UserName(std::string& name) const override;
  CivilTime LocalNow() const override;
  // "13 December 2026".
  std::string LongDateText(const CivilTime& time) const override;
  // False, as on Windows, for times from the year 30828 on.
  bool ToLocalTime(FileTime time, CivilTime& local) const override;
  // Sorted by name.
  std::vector<FolderEntry> FindAll(const std::string& pattern) const override;
  // Only remembered: the native process keeps its priority.
  bool SetBackgroundPriority(bool idle) override {
    background_ = idle;
    return true;
  }
  bool BackgroundPriority() const { return background_; }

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
  OsVersion version_{5, 1, 2600, kPlatformNt};
  ProcessorInfo processor_{0, 1, 6, 0x0801};
  MemoryStatus memory_{40, 512ull << 20, 300ull << 20, 1024ull << 20, 800ull << 20,
                       2048ull << 20, 2000ull << 20};
  std::string computer_ = "ORVMACHINE";
  std::string user_ = "Owner";
  int utcOffsetMinutes_ = 0;
  bool background_ = false;
};

}  // namespace orv
