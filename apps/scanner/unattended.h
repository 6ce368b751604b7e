// The view of a scan nobody watches: it shows nothing, skips every message
// window, and remembers when the scanner asked to close and which logs it wrote.
#pragma once

#include <string>
#include <vector>

#include "scan/driver.h"

namespace orv {

class UnattendedView : public DriverHost {
 public:
  void CloseProgram() override { closeRequested = true; }
  void LogSaved(const std::string& path) override { savedLogs.push_back(path); }
  void DeleteFolderTree(const std::string& path) override;

  bool closeRequested = false;
  std::vector<std::string> savedLogs;
};

}  // namespace orv
