// Removal: the three list operations on the selected results (remove,
// quarantine, move to the ignore list), the removal of each object type, the
// Winsock catalog repair, the second pass after a restart and the proxy
// repair. What a window would show goes to a ProgressObserver, what it would
// ask to a UserPrompt; the machine is reached through the interfaces of
// RemovalMachine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/objectlists.h"
#include "core/observer.h"
#include "core/pathvars.h"
#include "core/prompt.h"
#include "core/runstate.h"
#include "core/tbot.h"
#include "core/texttable.h"
#include "platform/desktop.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/remedyops.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/winsock.h"
#include "remedy/protection.h"

namespace orv {

// The three list operations on the selected results.
enum class ListOperation { kRemove, kQuarantine, kIgnore };

constexpr const char* kWinsockParameters = "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters";
constexpr const char* kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

struct RemovalMachine {
  Registry& registry;
  FileSystem& fs;
  System& system;  // folder listings
  Shell& shell;
  Processes& processes;
  Desktop& desktop;
  RemedyOps& ops;
  PathVariables& vars;  // the protocol catalog's name, deletion at the next restart
};

// The settings and run-wide facts a list operation obeys.
struct RemovalOptions {
  bool safeMode = false;          // "Safe mode (always request confirmation)"
  bool autoQuarantine = false;    // "Automatically quarantine objects prior to removal"
  bool recycleBin = false;        // "Move deleted files to recycle bin"
  bool unregister = false;        // "Automatically try to unregister objects prior to deletion"
  bool unloadExplorer = false;    // "XP/2000: Allow unloading explorer ..."
  bool removeAtReboot = false;    // "Let windows remove files in use at next reboot"
  bool noRemovalWarning = false;  // "Suppress warning if objects cannot be removed"
  bool noProgressBar = false;     // "Suppress progessbar during list operations"
  bool logEvents = false;         // "Log Orvane events"
  bool ntFamily = true;           // the Windows-family flag
  bool allResults = false;        // the unattended scan asked for every result
  // The result view's check marks by result index (missing ones unchecked);
  // the selection unless `allResults`.
  std::vector<bool> checked;
  bool hostsFlag = false;         // the hosts-file check found entries
  bool proxyFlag = false;         // the deep registry scan found a proxy hijack
  std::string hostsFile;          // empty when unknown
  std::string programPath;        // the scanner's executable, for the RunOnce value
  std::string logFolder;          // the log folder of the settings, kept with the program's own
};

// The quarantine archive writer and the automatic archive name, supplied by
// the caller. The writer returns the full paths (FileSystem::FullPath) of the
// files the archive holds and raises on any failure; a removal that
// quarantines first then deletes nothing.
struct QuarantineSeam {
  std::function<std::vector<std::string>(const std::string& name, const tbotlist& objects)> writeArchive;
  std::function<std::string()> autoArchiveName;
};

// The registry root of an object's root key index: 0 HKEY_CLASSES_ROOT,
// 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, anything else HKEY_USERS.
RegRoot RemovalRoot(int32_t rootKey);

// The provider id of "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in
// either case), the inverse of ProviderIdText. False, `id` unchanged, for any
// other text.
bool ProviderIdFromText(const std::string& text, ProviderId& id);

// Renumbers one Winsock catalog: the sub-keys of `entriesKey` (below
// HKEY_LOCAL_MACHINE) sorted as text; the one at sorted position i whose name
// has 12 characters is moved to i + 1 padded with zeros to 12 characters
// unless that key exists, and loses its default value. The number of all
// sub-keys goes to "Num_Catalog_Entries" of `parentKey`. Nothing happens when
// the entries key does not open.
void RenumberCatalog(Registry& registry, const std::string& entriesKey, const std::string& parentKey);

class Removal {
 public:
  // Every reference must outlive this object. `objectsRemoved` is the
  // statistic EngineStats/ObjectsRemoved; each removed object adds to it as
  // the object is worked.
  Removal(const RemovalMachine& machine, ProgressObserver& observer, UserPrompt& prompt, ObjectLists& lists,
          RunState& run,
          const TextTable& texts, const RemovalOptions& options, const QuarantineSeam& quarantine,
          int32_t& objectsRemoved);

  // Acts on the selected results with `operation`. True when the caller
  // may go on, false when the user cancelled. A quarantine archive that
  // cannot be written raises, before anything is deleted.
  bool RunListOperation(ListOperation operation);
  // Works through `objects` with `operation`.
  void RemoveObjects(const tbotlist& objects, ListOperation operation);
  // Calls the unregistration entry of a ".dll", ".ocx" or ".cpl" file that exists.
  void UnregisterLibrary(const std::string& path);
  // Uninstalls the Winsock provider of a GUID text; other texts do nothing.
  void UninstallLayeredProvider(const std::string& guidText);
  // Renumbers the protocol catalog and the namespace catalog.
  void RepairWinsockCatalogs();

  // The archive name of the running quarantine and the status word of the
  // last operation.
  const std::string& ArchiveName() const { return archiveName_; }
  const std::string& StatusWord() const { return statusWord_; }
  // What the last removal could not remove, by full path: the File objects
  // that survived, and the files and folders of other objects that an
  // automatic quarantine could not store and that were therefore left.
  const std::vector<std::string>& Survivors() const { return survivors_; }
  // The selected objects the last removal kept because they name a
  // protected location; they stay in the result list, unchecked, with the
  // comment kKeptProtected.
  const tbotlist& Kept() const { return kept_; }

 private:
  bool Selected(int index) const {
    return options_.allResults ||
           (index >= 0 && static_cast<size_t>(index) < options_.checked.size() && options_.checked[index]);
  }
  bool Unattended() const { return run_.AutoRun || run_.Silent; }
  bool Finish(bool result);
  void WriteArchive(const tbotlist& objects);
  // While an automatic quarantine guards the removal: whether the archive
  // holds the file, and whether it holds every file below the folder. Both
  // true when no archive guards the removal.
  bool Held(const std::string& path) const;
  bool HeldBelow(const std::string& folder) const;
  // Leaves a file or folder the archive does not hold; it survives.
  void Withhold(const std::string& path);
  void RemoveOne(const tbot& object, std::vector<std::string>& delayed);
  void RemoveFile(const tbot& object, std::vector<std::string>& delayed);
  void RemoveFolder(const std::string& folder);
  void RemoveCssHijack(const tbot& object);
  // As far as the system allows: the deletion that follows tells.
  void SetArchiveOnly(const std::string& path) { (void)machine_.fs.SetAttributes(path, kAttrArchive); }
  void AskSecondPass(const tbotlist& main, const tbotlist& files);
  void RepairProxy();
  void Count(int n) { objectsRemoved_ += n; }
  // The protected locations of the machine, read at the first use.
  const ProtectedLocations& Protection();
  // Whether the object names a protected location; such an object is noted
  // as kept (once) and not touched.
  bool Keep(const tbot& object);
  // Removes the links below a folder (not what they point to) and gives
  // everything else below it the archive attribute only.
  void PrepareFolder(const std::string& folder);

  RemovalMachine machine_;
  ProgressObserver& observer_;
  UserPrompt& prompt_;
  ObjectLists& lists_;
  RunState& run_;
  const TextTable& texts_;
  RemovalOptions options_;
  QuarantineSeam quarantine_;
  int32_t& objectsRemoved_;

  std::string archiveName_;
  std::string statusWord_;
  std::vector<std::string> survivors_;
  bool hostsKept_ = false;  // the hosts file could not be rewritten
  std::vector<std::string> hostsLines_;
  bool hostsLoaded_ = false;
  // The upper-case full paths the automatic archive holds; `guarded_` while
  // the removal that follows it runs.
  std::set<std::string> held_;
  bool guarded_ = false;
  std::vector<std::string> withheld_;
  std::unique_ptr<ProtectedLocations> protection_;
  tbotlist kept_;
};

}  // namespace orv
