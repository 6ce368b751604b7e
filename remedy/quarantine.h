// Quarantine archives: everything needed to put removed objects back, one
// ".bckp" file per archive in the program's "Quarantine" folder; and the
// operations of the quarantine page on them: list, view, restore, delete.
//
// An archive file (integers little-endian):
//   offset 0   32-bit offset of the zip part: 8 + the history's length
//   offset 4   4 bytes, zero, never read
//   offset 8   the archive history, an INI text, enciphered with XorBuffer
//   then       a zip archive, enciphered separately (the key restarts)
// The history has the section "ArchiveData" (Created, TotalObjects) and one
// section per family with an "obj[n]" key per object. The zip part holds the
// object files under their full paths with the drive ("C:/dir/file.exe"), and
// the working files "orvbckprestore.reg" (REGEDIT4 text of the registry
// objects) and "orvbckhst.tmp" (the hosts lines) when there are any.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/inifile.h"
#include "core/observer.h"
#include "core/pathvars.h"
#include "core/prompt.h"
#include "core/tbot.h"
#include "core/texttable.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/scanlog.h"

namespace orv {

constexpr const char* kArchiveExtension = ".bckp";
constexpr const char* kArchiveDataSection = "ArchiveData";
constexpr const char* kRegistryWorkFile = "orvbckprestore.reg";
constexpr const char* kHostsWorkFile = "orvbckhst.tmp";

// One entry of the quarantine list.
struct ArchiveEntry {
  std::string fileName;  // with its ".bckp" extension
  std::string sizeText;  // "4 kb", "1023 bytes"
  std::string created = "-";
  std::string objects = "0";
  uint64_t size = 0;
  // The head or history could not be read: listed without details, so that
  // the user still sees the file and can delete it.
  bool damaged = false;
};

struct ArchiveListing {
  std::vector<ArchiveEntry> entries;  // in the order the file system lists them
  int64_t total = 0;                  // the objects of all entries; texts that are no number count 0
};

// Every interface must outlive the operation that uses the context.
struct QuarantineContext {
  FileSystem& fs;
  Registry& registry;
  HelperLibrary& helper;  // the current Winsock protocol catalog's name
  const System& system;   // today's date for the history
  const TextTable& texts;
  ProgressObserver& observer;  // progress steps, the list and counter, monitor events
  UserPrompt& prompt;          // the questions of safe mode, messages, the log window
  std::string programFolder;  // the folders "Cache" and "Quarantine" lie below it
  std::string hostsPath;      // empty when the hosts file is not known
  bool logEvents;             // "Log Orvane events"
  std::vector<std::string> families;  // family names, for the history's sections
  bool safeMode = false;              // "Safe mode (always request confirmation)"
  bool deleteAfterRestore = false;    // "Delete quarantined objects after restoring"
  // The most a restore takes of the hosts lines and of the registry text of
  // an archive (the writer's are a few dozen bytes an object); larger ones
  // are not restored.
  uint64_t hostsTextLimit = 1u << 20;
  uint64_t registryTextLimit = 64u << 20;
};

// "<program folder>\Cache\" and "<program folder>\Quarantine\".
std::string CacheFolder(const QuarantineContext& ctx);
std::string QuarantineFolder(const QuarantineContext& ctx);

// Writes the archive "Quarantine\<name>.bckp" of `objects`, replacing an
// archive of that name; nothing when `name` is empty. The archive is built in
// the cache folder, read back and checked (head, history, zip directory with
// the expected members) and only then renamed into the quarantine folder, so
// a removal that follows deletes nothing that is not safely stored. Raises
// FileError when the name is not a plain file name, a folder or file cannot
// be written, a readable file cannot be stored, or the check fails; the
// quarantine folder is then as it was. The files of file, folder, process
// and style-sheet objects are stored whatever their attributes; files that
// are missing or unreadable are not. Returns the full paths (FileSystem::
// FullPath) of the files stored, so that removal deletes no other.
std::vector<std::string> WriteQuarantineArchive(QuarantineContext& ctx, const std::string& name,
                                                const tbotlist& objects);

// "auto-quarantine- dd-mm-yyyy hh-mm-ss".
std::string MakeAutoQuarantineName(const DateTime& now);
// The automatic name the program folder's quarantine does not hold yet: the
// name of MakeAutoQuarantineName, or it followed by " (2)", " (3)" and so on.
// Two removals within one second would otherwise replace the first one's
// archive and lose what it kept.
std::string UnusedAutoQuarantineName(const DateTime& now, const FileSystem& fs, const std::string& programFolder);

// The history text of an archive of `objects`, as the writer stores it.
std::string ArchiveHistoryText(const tbotlist& objects, const std::vector<std::string>& families,
                               const std::vector<std::string>& typeNames, const std::string& created);

// The monitor event texts of a written and of a restored archive.
std::string QuarantineEventText(const TextTable& texts, const std::string& name, uint64_t size,
                                int objects, const std::string& date);
std::string RestoreEventText(const TextTable& texts, const std::string& fileName, uint64_t size,
                             size_t members, const std::string& created);

// The archive file of a history text and zip bytes.
std::string BuildArchiveImage(const std::string& history, const std::string& zip);
// The deciphered history and zip part of an archive file. False when the
// first field is below 8 or past the end; the outputs are then unchanged.
bool SplitArchiveImage(std::string_view image, std::string& history, std::string& zip);

// Reads the history of the archive at `path` into `entry` (created, objects,
// damaged). False when the file does not exist. A file that cannot be read or
// whose head is damaged gives true with the defaults "-" and "0" and
// `damaged` set.
bool ReadArchiveHeader(const FileSystem& fs, const std::string& path, ArchiveEntry& entry);

// "4 kb" for 1024 bytes or more (rounded down), else "1023 bytes".
std::string ArchiveSizeText(uint64_t size);

// The "*.bckp" files of `folder`, in the order the file system lists them.
ArchiveListing ListArchives(const FileSystem& fs, const std::string& folder);
// ListArchives of the quarantine folder, handed to the observer.
ArchiveListing RefreshQuarantine(QuarantineContext& ctx);

// The full paths the history names as object files, style-sheet files and
// folders, in upper case. Restoring writes a file only to one of them or below
// a folder among them.
std::set<std::string> RestorablePaths(const IniFile& history);
// True when `path` is one of `allowed` or lies below one of them.
bool IsRestorablePath(const std::string& path, const std::set<std::string>& allowed);

// Puts the archive's objects back: each file to the full path it came from
// (read-only targets are replaced; the stored attributes come back), the
// hosts lines appended to the hosts file, the registry data imported. Members
// whose names are no full path with a drive, climb with "..", name a path
// the history does not list, or lie in the program's own "Cache" or
// "Quarantine" folder are not written; hosts lines and registry text over
// their limits (QuarantineContext) are not restored. The archive is read a piece at a time
// and files are written as they inflate, whatever sizes the archive declares. Returns true only when
// everything was put back; what could be restored stays restored either way.
// False at once, without an event, when the file does not exist.
bool RestoreArchive(QuarantineContext& ctx, const std::string& path, const std::string& created);

// Deletes the archive; true when it existed and is gone.
[[nodiscard]] bool DeleteArchive(FileSystem& fs, const std::string& path);
// Asks in safe mode, then deletes the quarantine folder with all its archives
// for good, creates it again and refreshes the list. False when the user
// declined.
bool DeleteAllArchives(QuarantineContext& ctx);

// The view text of a history: "ArchiveData(<fileName>)", 54 "=" and an empty
// line; every other section in upper case, 38 macrons (0xAF), its
// "key=value" lines and an empty line.
std::vector<std::string> ArchiveViewText(const IniFile& history, const std::string& fileName);
// Shows the view text of the archive in the log window ("Quarantine Log").
// False when the file does not exist or its history cannot be read.
bool ViewArchive(QuarantineContext& ctx, const std::string& path);

enum class QuarantineCommand { kView, kDelete, kRestore };

// The quarantine page's command on entry `selected` of `listing` (nothing
// when it is out of range). Returns the listing the page shows afterwards.
ArchiveListing HandleQuarantineCommand(QuarantineContext& ctx, QuarantineCommand command,
                                       const ArchiveListing& listing, int selected);

}  // namespace orv
