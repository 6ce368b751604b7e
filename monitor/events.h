// The monitor's events: everything it blocks, lets pass or is told by the
// scanner, kept for the session, and the event log text file they are
// exported to, on request or automatically when the monitor ends.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dates.h"
#include "core/texttable.h"
#include "platform/filesystem.h"
#include "platform/system.h"

namespace orv {

enum EventKind : int32_t {
  kEventRegistry = 0,
  kEventBrowser = 1,
  kEventProcess = 2,
  kEventScanner = 3,  // the scanner may send kinds up to 10
  kEventCookie = 4,
};

constexpr int kEventLines = 5;
constexpr int kCollapsedRowHeight = 24;
constexpr int kExpandedRowHeight = 108;

// One event as its source gives it: the title and the detail lines.
struct EventText {
  std::string title;
  std::array<std::string, kEventLines> lines;
  std::string detail;
};

class Tkestrinevent {
 public:
  int32_t kind = 0;
  std::array<std::string, kEventLines> lines;
  std::string detail;
  int32_t expandedHeight = kExpandedRowHeight;
  bool expanded = false;
  // The log view's text for the entry: the time of creation, " - " and the
  // source's title.
  std::string title;
};

// The events of the session in the order of creation; the list owns them.
class tkestrineventlist {
 public:
  // Appends a new, collapsed event; `when` is the creation time as the
  // user's short date and long time texts ("13.12.2026 10:00:09").
  Tkestrinevent& Add(int32_t kind, const EventText& text, const std::string& when);
  int Count() const { return static_cast<int>(events_.size()); }
  bool Empty() const { return events_.empty(); }
  Tkestrinevent& Items(int index) const { return *events_[static_cast<size_t>(index)]; }
  void Clear() { events_.clear(); }

 private:
  std::vector<std::unique_ptr<Tkestrinevent>> events_;
};

// --- The events of each source ------------------------------------------------

// The registry guard's event. `groupText` is the text of the key's group,
// `decision` "(Blocked)", "(Accepted)" or another closing word.
EventText RegistryEvent(const TextTable& texts, const std::string& rootName, const std::string& keyPath,
                        const std::string& valueName, const std::string& oldData,
                        const std::string& newData, const std::string& groupText,
                        const std::string& decision);
// The process guard's event; lines three to five carry their labels alone.
EventText ProcessEvent(const TextTable& texts, const std::string& fileName, const std::string& folder,
                       bool blocked);
// The cookie guard's event.
EventText CookieEvent(const TextTable& texts, const std::string& name, uint64_t size);
// The window watcher's events. `when` is the date and time of the close.
EventText WebInstallEvent(const std::string& title, const std::string& process,
                          const std::string& signature, uint32_t style, uint32_t exStyle,
                          const std::string& className, const std::string& when);
EventText PopupEvent(const std::string& title, const std::string& process, uint32_t style,
                     const std::string& className, const std::string& when);
// A scanner event's seven fields: lines 1-5, the title, the detail.
EventText ScannerEvent(const std::vector<std::string>& fields);

// --- The event log file ---------------------------------------------------------

// The text of the event log file, lines ended by CR LF: the heading with
// `date` (the short date), the number of events, a separator, and for each
// event its title, five lines, an empty line, the detail, an empty line and
// the separator.
std::string EventLogText(const TextTable& texts, const tkestrineventlist& events,
                         const std::string& date);

// Writes the event log file. False when it was not written.
bool ExportEventLog(FileSystem& fs, const System& system, const TextTable& texts,
                    const tkestrineventlist& events, const std::string& path);

// The automatic save's file: the log folder (when it is at least two
// characters long and exists as a folder) else the program folder, then
// "Kestrin Event-log dd-mm-yyyy hh-mm-ss.txt".
std::string AutoSaveLogPath(const FileSystem& fs, const std::string& logFolder,
                            const std::string& programFolder, const CivilTime& now);

// The short date with "-" as its date separator, as the automatic save
// writes it: the separators of the user's short date ("." "/" ...) become "-".
std::string DashedDate(const std::string& shortDate);

// The save at exit: nothing when the list is empty; else the file of
// AutoSaveLogPath, its first line dated with "-" between the date's parts.
// The path written, or empty when nothing was written.
std::string SaveEventLogAtExit(FileSystem& fs, const System& system, const TextTable& texts,
                               const tkestrineventlist& events, const std::string& logFolder,
                               const std::string& programFolder);

}  // namespace orv
