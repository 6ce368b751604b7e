// A machine that is the real one except for the Windows family flag and the
// Windows folder, for tests of the other family's code paths.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace orv::test {

// Restart deletions are counted, not passed on.
class ForcedFamily : public System {
 public:
  ForcedFamily(System& real, bool nt, std::string windows)
      : real_(real), nt_(nt), windows_(std::move(windows)) {}
  bool IsNtFamily() const override { return nt_; }
  std::string WindowsFolder() const override { return windows_; }
  std::string SystemFolder() const override { return real_.SystemFolder(); }
  std::string SpecialFolder(int csidl) const override { return real_.SpecialFolder(csidl); }
  bool EnvironmentVariable(const std::string& name, std::string& value) const override {
    return real_.EnvironmentVariable(name, value);
  }
  std::string ExpandEnvironment(const std::string& text) const override {
    return real_.ExpandEnvironment(text);
  }
  std::string FullPathName(const std::string& path) const override {
    return real_.FullPathName(path);
  }
  bool FindFirst(const std::string& path, FolderEntry& entry) const override {
    return real_.FindFirst(path, entry);
  }
  std::unique_ptr<VersionResource> ReadVersionResource(const std::string& path) const override {
    return real_.ReadVersionResource(path);
  }
  std::string ShortDateText(const CivilTime& t) const override { return real_.ShortDateText(t); }
  std::string LongTimeText(const CivilTime& t) const override { return real_.LongTimeText(t); }
  bool DeleteAtRestart(const std::string& path) override {
    ++restartRequests;
    return true;
  }
  int restartRequests = 0;

 private:
  System& real_;
  bool nt_;
  std::string windows_;
};

// The machine's own system with a clock of fixed texts: each LocalNow is a
// second after the last; the system folder is the test's, the process
// priority is only recorded.
class FixedClock : public ForcedFamily {
 public:
  explicit FixedClock(System& real) : ForcedFamily(real, real.IsNtFamily(), real.WindowsFolder()) {}
  CivilTime LocalNow() const override {
    CivilTime t{2026, 12, 13, 10, 0, 0, 0};
    t.second = ticks++;
    return t;
  }
  std::string ShortDateText(const CivilTime&) const override { return date; }
  std::string LongTimeText(const CivilTime&) const override { return time; }
  std::string SystemFolder() const override { return systemFolder; }
  bool SetBackgroundPriority(bool idle) override {
    priorities.push_back(idle);
    return true;
  }
  std::string date = "13.12.2026";
  std::string time = "10:00:09";
  std::string systemFolder;
  std::vector<bool> priorities;
  mutable int ticks = 0;
};

}  // namespace orv::test
