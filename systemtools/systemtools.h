// The small services the scanner's parts share: naming the system, the
// processor and the memory state; the computer's and user's names; folders,
// file sizes, dates and attributes; deletion through the shell; shell actions
// on a found object (its folder, its properties, the help file, a registry
// key in the external registry viewer); and snapping windows to the work
// area. Every service answers with an empty text, 0 or false when the system
// refuses; none raises.
//
// Close relatives live with their other users: registry root names and codes
// in core/tbot.h, priority names in scan/memoryscan.h, the command-path rule
// in base/text.h (CleanCommandPath), special folders, the helper library's
// file details and the Windows family in core/pathvars.h, and the autostart
// snapshot "mp" in core/autostartsnapshot.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/texttable.h"
#include "platform/desktop.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "report/scanlog.h"

// <windows.h> makes these two names macros for its own functions; the
// services below keep their names in files that include both.
#undef GetComputerName
#undef GetUserName

namespace orv {

constexpr const char* kRegistryViewerClass = "TRegViewForm";
constexpr const char* kRegistryViewerSwitch = " /orvcall";
constexpr const char* kHelpFileName = "manual.chm";
constexpr int32_t kSnapDistance = 3;

// The system's name by major and minor version, build number and platform;
// empty for a system the table does not know. On the 95 family only the
// build number's low word counts: its high word repeats the version.
std::string SystemName(const OsVersion& version);
// "Intel 386" ... "Intel Pentium IV" for Intel-compatible processors the table
// knows by level and model, "Non Intel" for everything else.
std::string ProcessorName(const ProcessorInfo& processor);
// Selector 1 the memory load in percent; 2 to 7 total and available physical
// memory, page file and virtual memory in KiB; any other selector 0.
uint64_t MemoryFigure(const MemoryStatus& memory, int selector);
// The processor, memory and system facts of the scan log's environment block.
SystemFacts ReadSystemFacts(const System& system);

// Adjusts the proposed position (x, y) of a window of the given size: an edge
// within kSnapDistance pixels of the work area's edge, or beyond it, is moved
// onto it; the left and top edges first, then the right and bottom ones.
void SnapToWorkArea(const ScreenRect& area, int32_t width, int32_t height, int32_t& x,
                    int32_t& y);

// The long form of a path with a drive ("C:\PROGRA~1\x" becomes
// "C:\Program Files\x"): each part takes the name the file system gives its
// entry. From the first part that cannot be found on, the path is kept as
// given; a path without a drive is returned unchanged.
std::string LongPathName(const System& system, const std::string& path);

class SystemTools {
 public:
  // Every interface must outlive this object.
  SystemTools(System& system, FileSystem& fs, Registry& registry, Shell& shell, Desktop& desktop,
              Processes& processes, const TextTable& texts);

  std::string GetSystemName() const;
  std::string GetProcessorName() const;
  uint64_t GetMemoryFigure(int selector) const;
  // The processor, memory and system facts of the scan log's environment block.
  SystemFacts ReadSystemFacts() const;

  // The name, or the word "Unknown" of the text table in parentheses when the
  // system refuses.
  std::string GetComputerName() const;
  std::string GetUserName() const;
  std::string GetWindowsFolder() const { return system_.WindowsFolder(); }
  std::string GetSystemFolder() const { return system_.SystemFolder(); }
  // The cookies folder as CookiesFolder reads it; empty when the value is
  // missing or not text.
  std::string GetCookiesFolder() const;
  // Today in the user's long date format.
  std::string GetLongDate() const;

  // The size of the first file or folder that `path` (a path or a pattern)
  // names, as a 32-bit number; 0 when nothing matches.
  uint32_t GetFileSize32(const std::string& path) const;
  // The last-write time of the file as the user's short date, a blank and
  // the long time, when the first match has the file's own name (compared in
  // lower case); "unknown" when the time cannot be converted; empty when there
  // is no such file.
  std::string GetFileDateText(const std::string& path) const;
  // A file time in local time. False when it cannot be converted; `local` is
  // then unchanged.
  bool FileTimeToDateTime(FileTime time, CivilTime& local) const;
  // Gives every file and folder below `folder`, at every depth, the archive
  // attribute alone. The folder itself keeps its attributes.
  void SetArchiveOnly(const std::string& folder);

  // Deletes a file or a folder tree through the shell, silently and without
  // asking; to the recycle bin when `toRecycleBin` (the setting "Move deleted
  // files to recycle bin").
  bool ShellDelete(const std::string& path, bool toRecycleBin);
  // Deletes the cache folder for good, never to the recycle bin; nothing
  // when it does not exist.
  bool EmptyCacheFolder(const std::string& cacheFolder);
  // Opens the shell's explorer on the file's folder.
  bool ExploreFolder(const std::string& filePath);
  bool ShowFileProperties(const std::string& filePath);
  // Opens "manual.chm" of the program folder (ending with a backslash).
  bool OpenHelpFile(const std::string& programFolder);

  // Shows the key (root name, backslash, key path) in the external registry
  // viewer: finds its window by class, or starts the viewer at `viewerPath`
  // with " /orvcall" and looks again after 10 ms; then sends the window the
  // key text with its terminating zero as copy data (identifier 0) from
  // `sender`. False, and nothing else done, when no viewer window is found.
  bool JumpToRegistryKey(const std::string& viewerPath, const std::string& keyText,
                         WindowHandle sender);

  // SnapToWorkArea on the desktop's work area, or the whole screen when the
  // work area cannot be read.
  void SnapToWorkArea(int32_t width, int32_t height, int32_t& x, int32_t& y) const;

 private:
  std::string NameOrUnknown(bool known, const std::string& name) const;
  void SetArchiveBelow(const std::string& folder);

  System& system_;
  FileSystem& fs_;
  Registry& registry_;
  Shell& shell_;
  Desktop& desktop_;
  Processes& processes_;
  const TextTable& texts_;
};

}  // namespace orv
