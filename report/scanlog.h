// The scan log: one buffer of lines per run, its header, and saving it under
// a dated name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/texttable.h"
#include "platform/filesystem.h"
#include "platform/system.h"

namespace orv {

using LogLines = std::vector<std::string>;

// A calendar date and time of day, local time unless said otherwise.
using DateTime = CivilTime;

// "dd-mm-yyyy hh-mm-ss", the pattern of dates in file names.
std::string FileNameDate(const DateTime& when);

// Processor, memory and system facts for the environment block.
struct SystemFacts {
  uint32_t processors = 0;
  std::string processorName;
  uint32_t memoryLoad = 0;  // percent in use
  uint64_t totalPhysical = 0, availablePhysical = 0;
  uint64_t totalPageFile = 0, availablePageFile = 0;
  uint64_t totalVirtual = 0, availableVirtual = 0;
  std::string systemName;  // empty for a system the name table does not know
};

// The scan settings the basic-settings block lists, in its order.
struct BasicScanSettings {
  bool deepScan = false;
  bool recycleBin = false;
  bool safeMode = false;
  bool skipNonExecutable = false;
  bool skipLargeFiles = false;
  uint32_t sizeLimitKb = 0;
  bool scanProcesses = false;
  bool scanRegistry = false;
  bool deepScanRegistry = false;
  bool scanFavorites = false;
  bool scanArchives = false;
  bool startupScanMode = false;
  bool scanHostsFile = false;
};

struct ScanLogHeader {
  std::string created;          // long date, a blank and the time
  std::string referenceNumber;  // of the loaded reference file

  bool includeNames = false;    // "Include Computer and user name in logfile"
  std::string computerName;     // empty when it could not be read
  std::string userName;

  bool includeEnvironment = false;            // "Include environment information"
  std::vector<std::string> referenceStatus;   // the status page's reference lines
  SystemFacts system;

  bool includeCommandLine = false;            // "Include used command line parameters in logfile"
  std::vector<std::string> arguments;         // without the program path

  bool includeBasicSettings = false;          // "Include basic Orvane settings in logfile"
  BasicScanSettings basic;

  bool includeExtendedSettings = false;       // "Include additional Orvane settings in logfile"
  std::vector<std::string> tweaksOn;          // texts of the tweak options that are on, in list order

  int includePathsInLog = 0;                  // Custom/IncludePathsInLog
  std::string programFolder, referenceFile, languageFile, logFolder;
};

// Empties `log` and writes the header.
void StartScanLog(LogLines& log, const ScanLogHeader& header, const TextTable& texts);

struct LogSaveOptions {
  bool autoSave = false;             // "Automatically save logfile"
  bool folderOverride = false;       // +l: given
  std::string overrideFolder;
  std::string settingsFolder;        // the log folder of the settings
  std::string programFolder;         // with its trailing backslash
};

// The folder a log is saved in, with a trailing backslash.
std::string ScanLogFolder(const FileSystem& fs, const LogSaveOptions& options);

// Saves the buffer as "Orvane-log dd-mm-yyyy hh-mm-ss.txt" with CR LF line
// ends when saving is wanted; returns the path written, or empty when saving
// is not wanted. A failed write raises FileError.
std::string SaveScanLog(FileSystem& fs, const LogLines& log, const LogSaveOptions& options,
                        const DateTime& now);

}  // namespace orv
