// The browser guard's decisions: which top-level windows the 400 ms window
// watcher closes, the banned sites, the cookie masks and the cookie sweep,
// and the comparison of two listings of the cookie folder that the
// directory watcher makes after each change notification.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/texttable.h"
#include "monitor/events.h"
#include "platform/filesystem.h"

namespace orv {

// --- The window watcher ---------------------------------------------------------

// A dialog's signature: style, extended style and control identifier in
// decimal, one after the other.
std::string WindowSignature(uint32_t style, uint32_t exStyle, uint32_t id);

// The options of the watcher.
struct WindowWatchOptions {
  bool closeWebInstall = false;   // UserPrefChainEx c21
  bool closeFileSave = false;     // UserPrefChainEx c22
  bool closeBannedSites = false;  // UserPrefChainEx c23, off when no banned site was read
  bool progressiveBlocking = false;
  bool Any() const { return closeWebInstall || closeFileSave || closeBannedSites; }
};

// One top-level window as the watcher reads it.
struct WatchedWindow {
  std::string title;
  std::string className;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  uint32_t id = 0;
  std::string ownerFile;  // lower-case file name of the owning process (dialogs only)
};

enum class WindowVerdict {
  Leave,
  CloseWebInstall,  // a web-install or file-save dialog of the browser: close, web-install event
  CloseBannedSite,  // a window showing a banned site: close, pop-up event
  ClosePopupFrame,  // a browser frame without the normal frame styles: pop-up event, close and quit
};

// Whether the window is a dialog the watcher reads the owner of.
bool IsDialogClass(const std::string& className);
// Whether the style lacks any of caption, system menu, minimize box and sizing frame.
bool IsPopupFrameStyle(uint32_t style);

WindowVerdict JudgeWindow(const WatchedWindow& window, const WindowWatchOptions& options,
                          const std::vector<std::string>& bannedSites);

// What the watcher keeps of the windows it saw at its last tick. A window's
// class and owning program stay what they were for as long as it exists, so
// they are asked only of windows new since then; its title and styles can
// change and are read at every tick. Handles are the system's, as numbers:
// the system counts the reuses of a handle slot in the handle, so a handle
// names another window only long after its own is gone.
class WindowFactsCache {
 public:
  struct Facts {
    std::string className;
    bool ownerKnown = false;
    std::string ownerFile;  // lower-case file name of the owning process, once known
  };
  // The facts kept of a window of this tick (each window looked up once a
  // tick); `fresh` tells that it was not seen at the last tick and its
  // facts are empty. The reference holds until the next lookup.
  Facts& Get(uint64_t handle, bool& fresh);
  // Ends a tick: windows not looked up during it are forgotten.
  void EndTick();

 private:
  std::vector<std::pair<uint64_t, Facts>> last_, now_;
  size_t from_ = 0;
};

// The banned sites of the file's text: lines longer than 4 characters, sorted
// and without duplicates, letter case ignored for both.
std::vector<std::string> ParseBannedSites(const std::string& text);

// --- The cookie guard ----------------------------------------------------------

// Whether a cookie file name matches a mask (letter case ignored).
bool CookieMatches(const std::string& name, const std::string& mask);

struct CookieEnv {
  FileSystem& fs;
  const TextTable& texts;
  std::function<void(int32_t kind, const EventText& text)> addEvent;
};

// Deletes every "*.txt" entry of `folder` (ending with a backslash) that
// matches a mask; each match gives a cookie event, a deletion that fails
// too. The number of events added.
int SweepCookieFolder(const CookieEnv& env, const std::string& folder,
                      const std::vector<std::string>& masks);

// A new entry of the watched cookie folder: deleted (by its lower-case
// name) when it matches a mask, with an event for each matching mask.
int CookieFileAppeared(const CookieEnv& env, const std::string& folder, const FolderEntry& entry,
                       const std::vector<std::string>& masks);

// --- The directory watcher's comparison --------------------------------------------

enum class ListingChange {
  Attributes,
  CreationTime,
  AccessTime,
  WriteTime,
  Size,
  Deleted,
  Renamed,
  New,
  Any,
};

struct ListingEvent {
  ListingChange change;
  FolderEntry before;  // the old entry (unchanged, deleted), empty for new and renamed
  FolderEntry after;   // the new entry (unchanged, new, renamed), empty for deleted
};

// The entries of a listing as the watcher keeps them: names not starting with ".".
std::vector<FolderEntry> WatcherListing(const std::vector<FolderEntry>& entries);

// The events between two listings, in the watcher's order: for each old
// entry still there (same name, case-sensitive) its changed facts then Any;
// for each old entry gone, Deleted when the new listing is shorter, and Any;
// for each new entry, Renamed when both listings are as long, New when the
// new one is longer, and Any.
std::vector<ListingEvent> CompareListings(const std::vector<FolderEntry>& before,
                                          const std::vector<FolderEntry>& after);

// The entries of `after` whose names `before` lacks (case-sensitive), in
// order. The cookie guard takes each as a new file, whatever the lengths of
// the listings: a cookie written while another file went away counts as
// renamed above, and would otherwise stay.
std::vector<FolderEntry> AppearedEntries(const std::vector<FolderEntry>& before,
                                         const std::vector<FolderEntry>& after);

}  // namespace orv
