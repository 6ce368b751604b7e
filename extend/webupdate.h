// The web update of the reference file: one check of the update server's
// description file, and, when it offers a newer build and the user agrees,
// the download of its archive and the installation of the reference file in
// it. The window, the automatic check at start-up and orvtool run it.
//
// Downloads are data: only the archive's first member is used, and only when
// it is a plain file name ending in ".ref" (other members are never
// written); when the description gives a "sha256", the archive must have
// that digest; the reference file is unpacked into "Cache" and loaded there
// first, and only a file that loads replaces the current one. A failed
// update leaves the old file loaded and on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/observer.h"
#include "core/prompt.h"
#include "core/status.h"
#include "core/texttable.h"
#include "extend/updatedescription.h"
#include "platform/filesystem.h"
#include "platform/net/http.h"
#include "platform/system.h"
#include "report/scanlog.h"

namespace orv {

// Result codes of a run.
constexpr int kUpdateRan = 0;        // installed or failed
constexpr int kUpdateDeclined = 1;   // the user said no
constexpr int kUpdateNotNeeded = 2;

struct WebUpdateOptions {
  std::string programFolder;  // with its trailing backslash
  std::string serverUrl = kDefaultUpdateServer;  // "http://host[:port]", no path
  std::string referenceFile;  // the current reference file
  uint32_t installedBuild = 0;  // its internal build; 0 when none is loaded
  // The proxy of the settings; the port is the text of its field.
  bool useProxy = false;
  std::string proxyAddr;
  std::string proxyPort;
  bool backupReference = false;  // "Backup old reference file"
  bool suppressDialogs = false;  // "Suppress Information dialogs during update"
  bool logEvents = false;        // "Log Orvane events": an event for the monitor
  uint64_t descriptionLimit = kDescriptionLimit;
  uint64_t downloadLimit = kDownloadLimit;
  int timeoutSeconds = 30;
  std::string trustedCertificates;  // HttpRequest::trustedCertificates
  // The language's texts of the status line, the log, the information box,
  // the question and the monitor event ("Performing Webupdate...", "News:",
  // "Retrieving update..." and the "InternalEvents" texts of the outcome);
  // null: the built-in English ones.
  const TextTable* texts = nullptr;
};

struct WebUpdateMachine {
  FileSystem& fs;
  HttpClient& http;
  const System& system;  // dates and times of the log
};

// The web update log: created with the window, its first line the date and
// time followed by "...", then an empty line.
class WebUpdateLog {
 public:
  explicit WebUpdateLog(const std::string& dateTime) : lines_{dateTime + "...", std::string()} {}
  void Add(const std::string& line) { lines_.push_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }
  // Saves "WebUpdate-log dd-mm-yyyy hh-mm-ss.txt" in the log folder (as the
  // scan log chooses it) when the log holds more than its first two lines;
  // returns the path written, empty when nothing was to be saved or the
  // write failed.
  std::string Save(FileSystem& fs, const LogSaveOptions& folder, const DateTime& now) const;

 private:
  std::vector<std::string> lines_;
};

// What a run leaves for the window and the caller.
struct WebUpdateRun {
  int result = kUpdateRan;
  bool installed = false;
  // The server offered a newer build than the loaded reference file
  // (installed or not).
  bool newerAvailable = false;
  std::string referenceFile;  // the reference file from now on
  uint64_t installedSize = 0;  // bytes of the installed file; 0 when none
  std::string newsHeadline;
  std::string newsUrl;  // empty until the description gave one
  std::string fileId, releaseDate;
  std::string eventResult, eventOutcome;  // the monitor event's two texts
  std::string failure;  // why the run failed, for messages; empty otherwise
};

// Loads the file at `path`, now in place in the program folder, as the
// program's reference file. True when it loaded.
using ReferenceInstaller = std::function<bool(const std::string& path)>;

// One check and update. Silent runs ask nothing. The status label and the
// progress bar go to `observer` (whose ProcessEvents is the Abort button),
// the information box of the status page to `infoBox`, questions and
// information to `prompt`, the lines of the log to `log`.
int RunWebUpdate(bool silent, const WebUpdateOptions& options, const WebUpdateMachine& machine,
                 ProgressObserver& observer, UserPrompt& prompt, StatusSink& infoBox, WebUpdateLog& log,
                 const ReferenceInstaller& install, WebUpdateRun& run);

// True when the news address may be opened with the shell: only http:// and
// https:// addresses are.
bool NewsAddressOpens(const std::string& url);

}  // namespace orv
