// orvtool update: the web update of a program folder, without windows.
#pragma once

#include <string>

namespace orv {

struct UpdateOptions {
  std::string programFolder;
  std::string server;  // empty: the settings' server
  int timeoutSeconds = 30;
};

// orvtool update --program-folder DIR [--server URL] [--timeout SECONDS]:
// checks the server (the settings' server unless --server names one) and
// installs a newer reference file into DIR, with DIR's "prefs.ini" (proxy,
// backup, log file). Prints the update log. Exit 0 when the reference file is
// up to date or was installed, 1 when the update failed, 2 when DIR is no folder.
int RunUpdateCommand(const UpdateOptions& request);

}  // namespace orv
