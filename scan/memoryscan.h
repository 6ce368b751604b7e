// The memory scan: running processes listed into the log and matched against
// the content targets (by fingerprint) and the process targets (by name).
// Also the process terminations that removal uses.
#pragma once

#include <functional>
#include <string>

#include "platform/desktop.h"
#include "platform/processes.h"
#include "scan/fileid.h"
#include "scan/session.h"

namespace orv {

struct MemoryScanOptions {
  bool ntFamily = true;              // the Windows-family flag
  bool unloadRecognized = false;     // "Unload recognized processes during scanning"
  bool processInformation = false;   // "Include additional process information"
  bool fileInformation = false;      // "Include additional file information"
  // The file-details text of a file.
  std::function<std::string(const std::string& path)> fileDetails;
  // A process creation time (file time, as stored) in the user's short date
  // and long time formats.
  std::function<std::string(uint64_t fileTime)> formatTime;
};

// "Idle", "Normal", "High", "Realtime" or "?" for a base priority or priority class.
const char* PriorityName(uint32_t value);

void MemoryScan(ScanSession& session, Processes& processes, FileIdentifier& files,
                const MemoryScanOptions& options);

// The program file of the running process `processId`: on the NT family
// its first module, on the other family its tool-help entry. Empty when the
// process is not found or cannot be read.
std::string ProcessProgramPath(Processes& processes, bool ntFamily, uint32_t processId);

// Terminates every running process whose executable path equals `path`,
// letter case ignored. Returns the number terminated.
int TerminateByPath(Processes& processes, bool ntFamily, const std::string& path);

// On the NT family, terminates every "explorer.exe" and "rundll32.exe".
// Returns the number terminated.
int StopShellProcesses(Processes& processes);

// Stops the shell before shell extensions are deleted: on the NT family its
// processes are terminated; otherwise its task bar window is sent WM_QUIT,
// then WM_DESTROY.
void StopShell(Processes& processes, Desktop& desktop, bool ntFamily);
// Starts the shell again after a pause of 255 milliseconds.
void StartShell(Processes& processes, Desktop& desktop);

}  // namespace orv
