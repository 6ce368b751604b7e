/*
 * Lists running processes and matches each program file against two lists. The NT family is read
 * by process IDs plus per-process details, the other family by a snapshot. Content targets match
 * by size, then short fingerprint, then long fingerprint, each computed at most once per process
 * and only when reached. Name targets match by lowercase file name and are tried only when no
 * content target was recorded. Matches are recorded through the session and counted, and the
 * process can be terminated. Helpers find a process's path, terminate processes by path and stop
 * and start the shell.
 */
#include "scan/memoryscan.h"

#include "base/text.h"
#include "core/steplabel.h"
#include "core/textids.h"

namespace orv {

namespace {

// One shape for both families; the fields a family does not supply stay 0.
struct Candidate {
  uint32_t processId = 0;
  std::string path;
  uint32_t priority = 0;      // priority class (NT) or base priority
  uint64_t creationTime = 0;  // NT only
  uint32_t threads = 0;       // other family only
};

class Scan {
 public:
  Scan(ScanSession& s, Processes& p, FileIdentifier& f, const MemoryScanOptions& o)
      : s_(s), processes_(p), files_(f), o_(o) {}

  void Run() {
    SetSection("-memscan");
    s_.observer.StatusLine(s_.Text(kTextScanningMemory));
    s_.Log("");
    s_.Log(s_.Text(kTextListingProcesses));
    s_.Log(SeparatorLine());
    int n = 0;
    if (o_.ntFamily) {
      for (uint32_t id : processes_.ProcessIds()) {
        ProcessDetails details;
        // Processes whose details cannot be read are neither numbered nor counted as running.
        if (!processes_.Details(id, details)) continue;
        Examine({id, details.exePath, details.priorityClass, details.creationTime, 0}, ++n);
      }
    } else {
      for (const ProcessEntry& e : processes_.Snapshot())
        Examine({e.processId, e.exePath, static_cast<uint32_t>(e.basePriority), 0, e.threads}, ++n);
    }
    s_.counters.RunningProcesses = n;
    s_.RefreshCounters();
    s_.Log("");
    s_.Log(s_.Text(kTextMemoryScanResult));
    s_.Log(SeparatorLine());
    s_.Log(s_.Text(kTextNewObjects) + " " + std::to_string(s_.counters.ProcessesFound));
    s_.Log(s_.Text(kTextObjectsFoundSoFar) + " " + std::to_string(s_.lists.result.Count()));
    SetSection("-");
  }

 private:
  void Examine(const Candidate& c, int n) {
    const std::string name = NameOfPath(c.path);
    const std::string lowerName = LowerCase(name);
    const std::string folder = FolderOfPath(c.path);
    ++s_.counters.ScannedCount;
    s_.Log("");
    s_.Log("#:" + std::to_string(n) + " [" + EscapeControls(lowerName) + "]");
    if (o_.processInformation) {
      // One log entry of three lines.
      if (o_.ntFamily)
        s_.Log("    FilePath           : " + EscapeControls(folder) + "\r\n    ThreadCreationTime : " +
               (o_.formatTime ? o_.formatTime(c.creationTime) : std::string()) +
               "\r\n    BasePriority       : " + PriorityName(c.priority));
      else
        s_.Log("    FilePath           : " + EscapeControls(folder) + "\r\n    ProcessID          : " +
               std::to_string(c.processId) + "\r\n    Threads            : " + std::to_string(c.threads) +
               "\r\n    Priority           : " + PriorityName(c.priority));
    }
    if (o_.fileInformation) s_.Log(o_.fileDetails ? o_.fileDetails(c.path) : std::string());
    s_.observer.ProgressLine(c.path);
    s_.RefreshCounters();

    // A folder shorter than two characters, such as the empty folder of a bare name, is stored as
    // a single blank.
    auto finding = [&](const tbot& target, const std::string& match) {
      tbot f = target;
      f.ObjType = kProcess;
      f.Location = folder.size() < 2 ? " " : folder;
      f.Match = match;
      f.Risk = 2;
      return f;
    };
    auto warning = [&](const tbot& target, const std::string& shown) {
      s_.Log(s_.Text(kTextWarning) + " " + FamilyName(s_.lists.families, target.Family) + " " + s_.Text(kTextObjectFoundInMemory) +
             "(" + shown + ")");
    };

    bool recorded = false;
    uint64_t size = 0;
    // When no size is found, sizeText is empty, so only content targets whose Expected is empty
    // pass the size step.
    const std::string sizeText = files_.FileSize(c.path, size) ? std::to_string(size) : std::string();
    std::string shortPrint, longPrint;
    bool shortDone = false, longDone = false;
    for (const auto& entry : s_.lists.contents) {
      const tbot& target = *entry;
      if (target.Expected != sizeText) continue;
      // The fingerprints are computed only once a target passes the size step, and reused for the
      // later targets.
      if (!shortDone) {
        shortPrint = files_.ShortFingerprint(c.path);
        shortDone = true;
      }
      // For content targets, Expected holds the size, ValueName the short fingerprint and Match
      // the long fingerprint.
      if (target.ValueName != shortPrint) continue;
      if (!longDone) {
        longPrint = files_.LongFingerprint(c.path);
        longDone = true;
      }
      if (target.Match != longPrint) continue;
      // The warning is logged even when Record returns -1, for example for a duplicate. It shows
      // the full path on NT and the lowercase name otherwise.
      warning(target, o_.ntFamily ? c.path : lowerName);
      if (s_.Record(finding(target, name)) >= 0) {
        ++s_.counters.ProcessesFound;
        recorded = true;
      }
      s_.RefreshCounters();
      // Termination is tried for every content match, whether or not it was recorded.
      if (o_.unloadRecognized) Terminate(c.processId, lowerName);
    }
    // If content targets matched but none was recorded, the name list is still tried.
    if (recorded) return;

    for (const auto& entry : s_.lists.processes) {
      const tbot& target = *entry;
      if (LowerCase(target.Match) != lowerName) continue;
      // Unlike the content loop, the warning here comes only after a successful record. On NT the
      // stored Match is the lowercase name; otherwise it keeps its case.
      if (s_.Record(finding(target, o_.ntFamily ? lowerName : name)) >= 0) {
        warning(target, lowerName);
        ++s_.counters.ProcessesFound;
        if (o_.unloadRecognized) Terminate(c.processId, lowerName);
      }
      s_.RefreshCounters();
    }
  }

  void Terminate(uint32_t processId, const std::string& lowerName) {
    const bool ok = o_.ntFamily ? processes_.TerminateNt(processId) : processes_.TerminateLegacy(processId);
    if (ok)
      s_.Log("\"" + EscapeControls(lowerName) + "\"" + s_.Text(kTextProcessTerminated));
    else
      s_.Log(s_.Text(kTextWarning) + " \"" + EscapeControls(lowerName) + "\"" + s_.Text(kTextProcessNotTerminated));
  }

  ScanSession& s_;
  Processes& processes_;
  FileIdentifier& files_;
  const MemoryScanOptions& o_;
};

}  // namespace

// Maps the values of both families onto four names; for example, 8 and 32 both give "Normal".
// Unlisted values give "?".
const char* PriorityName(uint32_t value) {
  switch (value) {
    case 4: case 64: return "Idle";
    case 8: case 32: return "Normal";
    case 9: case 13: case 128: return "High";
    case 24: case 256: return "Realtime";
    default: return "?";
  }
}

void MemoryScan(ScanSession& session, Processes& processes, FileIdentifier& files,
                const MemoryScanOptions& options) {
  Scan(session, processes, files, options).Run();
}

// Returns an empty string when the details cannot be read or no snapshot entry has the ID.
std::string ProcessProgramPath(Processes& processes, bool ntFamily, uint32_t processId) {
  if (ntFamily) {
    ProcessDetails details;
    return processes.Details(processId, details) ? details.exePath : std::string();
  }
  for (const ProcessEntry& e : processes.Snapshot())
    if (e.processId == processId) return e.exePath;
  return std::string();
}

// Counts only processes whose path compares equal by SameText and whose termination succeeded.
int TerminateByPath(Processes& processes, bool ntFamily, const std::string& path) {
  int terminated = 0;
  if (ntFamily) {
    for (uint32_t id : processes.ProcessIds()) {
      ProcessDetails details;
      if (processes.Details(id, details) && SameText(details.exePath, path) && processes.TerminateNt(id))
        ++terminated;
    }
  } else {
    for (const ProcessEntry& e : processes.Snapshot())
      if (SameText(e.exePath, path) && processes.TerminateLegacy(e.processId)) ++terminated;
  }
  return terminated;
}

// Uses the NT calls whatever the family, and compares lowercased file names.
int StopShellProcesses(Processes& processes) {
  int terminated = 0;
  for (uint32_t id : processes.ProcessIds()) {
    ProcessDetails details;
    if (!processes.Details(id, details)) continue;
    const std::string name = LowerCase(NameOfPath(details.exePath));
    if ((name == "explorer.exe" || name == "rundll32.exe") && processes.TerminateNt(id)) ++terminated;
  }
  return terminated;
}

void StopShell(Processes& processes, Desktop& desktop, bool ntFamily) {
  if (ntFamily) {
    StopShellProcesses(processes);
    return;
  }
  constexpr uint32_t kQuit = 0x0012, kDestroy = 0x0002;
  // Nothing is sent when no window of that name is found.
  if (const WindowHandle tray = desktop.FindTopLevelWindow("Shell_TrayWnd")) {
    (void)desktop.SendPlainMessage(tray, kQuit);  // the shell's processes are ended next
    (void)desktop.SendPlainMessage(tray, kDestroy);
  }
}

void StartShell(Processes& processes, Desktop& desktop) {
  desktop.Pause(255);
  (void)processes.Run("explorer.exe");  // nothing more can be done without a shell
}

}  // namespace orv
