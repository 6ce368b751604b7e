/*
 * Walks the folders chosen by the scan mode and checks what it finds against the session's object
 * lists. It matches file names, text-file masks, content fingerprints, folder names, zip members,
 * favorites shortcuts, cookie files and hosts-file lines. An Index is built once from
 * session.lists, and each of its lookups returns the list position of the earliest matching
 * target. DiskScan dispatches on the mode. ScanPath checks a root folder's own files and then Walk
 * recurses, and CheckFiles routes each listing to the ordinary, deep or archive checks. While
 * ArchiveScan runs, archive_ points at the open archive, so findings name the archive rather than
 * the unpacked members in the shared cache folder.
 */
#include "scan/diskscan.h"

#include <algorithm>
#include <climits>

#include "base/text.h"
#include "base/wildcard.h"
#include "core/steplabel.h"
#include "core/textids.h"
#include "core/zip/zipreader.h"

namespace orv {

namespace {

// Family given to favorites shortcuts whose address contains a listed site, looked up by this name
// in the session's family list.
const char kBadSiteFamily[] = "Possible Browser Hijack attempt";
// Deep checks fingerprint only files larger than this many bytes; smaller files are judged by name
// alone.
constexpr uint64_t kFingerprintMinimum = 4000;
constexpr int kShortcutUrlLimit = 4096;

// Appends a backslash unless one is already there; "C:" becomes "C:\" and an empty path becomes
// "\".
std::string WithSlash(const std::string& path) {
  return !path.empty() && path.back() == '\\' ? path : path + "\\";
}

// The extension from the last dot, lower case; empty when the name has none.
std::string Extension(const std::string& name) {
  // Only the text after the last dot counts, so "a.tar.GZ" gives ".gz" and ".profile" gives the
  // whole name.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : LowerCase(name.substr(dot));
}

// orCom also lets ".com" through; only the first file of an ordinary listing asks for it.
bool Executable(const std::string& ext, bool orCom) {
  return ext == ".exe" || ext == ".dll" || (orCom && ext == ".com");
}

// "C:\x" gives "C:"; a path without a drive letter and colon gives an empty string.
std::string Drive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

bool HasWildcard(const std::string& mask) { return mask.find_first_of("*?") != std::string::npos; }

// The longest run of the mask without wildcards, lower case: a name the mask
// matches contains it.
std::string LongestLiteral(const std::string& mask) {
  // The appended "*" flushes the final run. For "*setup?.exe" the runs are "setup" and ".exe", so
  // "setup" wins; on equal lengths the earlier run is kept.
  std::string best, run;
  for (char c : mask + "*") {
    if (c == '*' || c == '?') {
      if (run.size() > best.size()) best = run;
      run.clear();
    } else {
      run += c;
    }
  }
  return LowerCase(best);
}

void KeepFirst(std::unordered_map<std::string, int>& map, const std::string& key, int index) {
  // emplace never overwrites, so the smallest list index stays under each key.
  map.emplace(key, index);  // an earlier target keeps its place
}

}  // namespace

// Lookup tables over the object lists, built once per scanner. Every lookup yields a list index,
// or INT_MAX for none, so comparing indices finds the target listed first.
struct DiskScanner::Index {
  // One wildcard text-file mask: its textfiles index, the mask as listed and its lower-case
  // literal.
  struct Mask {
    int index;
    std::string mask;
    std::string literal;
  };
  const ObjectLists& lists;
  std::unordered_map<std::string, int> names;       // file-name target Match -> first index
  std::unordered_map<std::string, int> plainMasks;  // text-file masks without wildcards
  std::vector<Mask> wildMasks;                      // the others, in list order
  // Masks by one three-letter piece of their longest literal: a name can only
  // match masks filed under one of its own pieces. Masks whose literal is
  // shorter than three letters are tried for every name.
  std::unordered_map<uint32_t, std::vector<int>> maskPieces;
  // Positions in wildMasks, kept in ascending list order.
  std::vector<int> shortMasks;
  // Keys are compared with a file's size written in decimal; several targets may share one size.
  std::unordered_map<std::string, std::vector<int>> contents;  // Expected -> indices
  std::unordered_map<std::string, int> folders;     // folder target Location -> first index
  // Hosts-file targets by host ("*" address), by address ("*" host) and by both.
  std::unordered_map<std::string, int> hostsByHost, hostsByAddress, hostsByBoth;

  explicit Index(const ObjectLists& l) : lists(l) {
    names.reserve(static_cast<size_t>(l.files.Count()));
    folders.reserve(static_cast<size_t>(l.folders.Count()));
    contents.reserve(static_cast<size_t>(l.contents.Count()));
    // File-name Match strings are used as stored, while lookups pass the lower-cased file name.
    for (int i = 0; i < l.files.Count(); ++i) KeepFirst(names, l.files.Items(i)->Match, i);
    for (int i = 0; i < l.textfiles.Count(); ++i) {
      const std::string& mask = l.textfiles.Items(i)->Match;
      if (!HasWildcard(mask)) {
        // Stored lower case so FirstMask can look the lower-cased name up exactly.
        KeepFirst(plainMasks, LowerCase(mask), i);
        continue;
      }
      // wildMasks grows in list order, so the positions in shortMasks and in every bucket rise
      // with the list index, which lets FirstMask stop early.
      const int position = static_cast<int>(wildMasks.size());
      wildMasks.push_back({i, mask, LongestLiteral(mask)});
      const std::string& literal = wildMasks.back().literal;
      if (literal.size() < 3) {
        shortMasks.push_back(position);
        continue;
      }
      // File the mask under its least crowded piece, to keep buckets small.
      uint32_t best = Piece(literal, 0);
      // A literal of exactly three letters stays under piece 0. A later piece with no bucket yet
      // is taken at once. Otherwise a piece replaces the best only when the best already has a
      // bucket and this piece's bucket is smaller.
      for (size_t k = 1; k + 3 <= literal.size(); ++k) {
        const uint32_t piece = Piece(literal, k);
        auto it = maskPieces.find(piece);
        if (it == maskPieces.end()) {
          best = piece;
          break;
        }
        auto current = maskPieces.find(best);
        if (current != maskPieces.end() && it->second.size() < current->second.size()) best = piece;
      }
      // A mask is filed under one piece only. Because its literal occurs inside any name it
      // matches, that piece is always one of the name's pieces.
      maskPieces[best].push_back(position);
    }
    for (int i = 0; i < l.contents.Count(); ++i) contents[l.contents.Items(i)->Expected].push_back(i);
    for (int i = 0; i < l.folders.Count(); ++i) KeepFirst(folders, l.folders.Items(i)->Location, i);
    for (int i = 0; i < l.hostsentries.Count(); ++i) {
      const tbot& t = *l.hostsentries.Items(i);
      // Match holds the address and ValueName the host; an entry may land in more than one map.
      if (t.Match == "*") KeepFirst(hostsByHost, t.ValueName, i);
      if (t.ValueName == "*") KeepFirst(hostsByAddress, t.Match, i);
      // The newline separator keeps address "a" with host "bc" apart from "ab" with "c".
      KeepFirst(hostsByBoth, t.Match + '\n' + t.ValueName, i);
    }
  }

  // INT_MAX for a miss makes misses lose every comparison and std::min against real indices.
  static int Find(const std::unordered_map<std::string, int>& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? INT_MAX : it->second;
  }

  // Packs three bytes into a 24-bit key, so "abc" gives 0x636261. Names and literals are both
  // lower case, so equal text gives equal keys.
  static uint32_t Piece(const std::string& text, size_t at) {
    return static_cast<uint8_t>(text[at]) | static_cast<uint8_t>(text[at + 1]) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[at + 2])) << 16;
  }

  // The literal substring test is a cheap filter before the full mask match; lowerName must be
  // lower case because the literal is.
  bool Matches(const Mask& m, const std::string& lowerName) const {
    return lowerName.find(m.literal) != std::string::npos && MatchesMask(lowerName, m.mask);
  }

  // The first text-file target in list order whose mask matches.
  int FirstMask(const std::string& lowerName) const {
    // The exact plain-mask hit sets the first bound. Each list below is scanned in index order,
    // and the scan breaks once an index exceeds the best found so far.
    int best = Find(plainMasks, lowerName);
    for (int position : shortMasks) {
      const Mask& m = wildMasks[static_cast<size_t>(position)];
      if (m.index > best) break;
      if (Matches(m, lowerName)) {
        best = m.index;
        break;
      }
    }
    // With no bucketed masks the piece loop is skipped. Names shorter than three characters also
    // have no pieces.
    if (maskPieces.empty()) return best;
    for (size_t k = 0; k + 3 <= lowerName.size(); ++k) {
      auto bucket = maskPieces.find(Piece(lowerName, k));
      if (bucket == maskPieces.end()) continue;
      for (int position : bucket->second) {
        const Mask& m = wildMasks[static_cast<size_t>(position)];
        if (m.index > best) break;
        if (Matches(m, lowerName)) {
          best = m.index;
          break;
        }
      }
    }
    return best;
  }

  int FirstHostsTarget(const std::string& address, const std::string& host) const {
    // The smallest index among the three forms wins, so the earliest listed hosts target is used
    // whichever form it takes.
    return std::min({Find(hostsByHost, host), Find(hostsByAddress, address),
                     Find(hostsByBoth, address + '\n' + host)});
  }
};

DiskScanner::DiskScanner(ScanSession& session, const DiskScanEnv& env)
    : s_(session), env_(env), index_(std::make_unique<Index>(session.lists)) {}

DiskScanner::~DiskScanner() = default;

// Deep mode needs a session state that reports InDepth.
bool DiskScanner::InDepth() const { return s_.state != nullptr && s_.state->InDepth; }

const ScanOptions& DiskScanner::Options() const {
  // A static default set stands in when the session carries no options.
  static const ScanOptions defaults;
  return s_.options != nullptr ? *s_.options : defaults;
}

// skipKb is in kilobytes: 500 gives 512000 bytes.
uint64_t DiskScanner::SkipLimit() const { return static_cast<uint64_t>(Options().skipKb) * 1024; }

// The size option applies only when the environment enables skipLargeFiles.
bool DiskScanner::SkipLarge(uint64_t size) const { return env_.skipLargeFiles && size > SkipLimit(); }

// ---------------------------------------------------------------------------
// The section

void DiskScanner::DiskScan() {
  const bool deep = InDepth();
  // Reset so the first PathResult counts from zero found objects.
  baseline_ = 0;
  SetSection(deep ? "startingdeepdiskscan" : "startingdiskscan");
  const ScanMode mode = s_.run.ScanMode;
  const int number = ScanModeNumber(mode);
  switch (mode) {
    case ScanMode::kCustom:
    case ScanMode::kSelectedPaths:
      PathList(mode == ScanMode::kCustom ? env_.scanPaths : env_.singleScanPaths, number);
      if (Options().scanFavorites && !s_.Stopped() && !env_.favoritesFolder.empty())
        FavoritesScan(env_.favoritesFolder);
      break;
    case ScanMode::kPath:
      CommandLinePath(number);
      break;
    // Each auto-clean mode examines its command-line path only in the pass that matches its depth;
    // other modes examine nothing here.
    case ScanMode::kAutoClean:
      if (!deep) CommandLinePath(number);
      break;
    case ScanMode::kAutoCleanInDepth:
      if (deep) CommandLinePath(number);
      break;
    default:
      break;
  }
  SetSection("-");
  s_.RefreshCounters();
  // The archive cache folder is removed once the whole section is done.
  DeleteCache();
}

void DiskScanner::PathList(const std::vector<std::string>& paths, int number) {
  const bool deep = InDepth();
  std::vector<std::string> prepared;
  // Paths of one character or less are dropped before any is scanned.
  for (const std::string& path : paths)
    if (path.size() > 1) prepared.push_back(WithSlash(path));
  for (const std::string& path : prepared) {
    SetSection((deep ? "deepdiskscan" : "diskscan") + std::to_string(number) + path);
    const std::string drive = Drive(path);
    // lastDrive_ persists between calls, so the drive header is logged only when the drive changes
    // from the previous path.
    if (drive != lastDrive_) {
      lastDrive_ = drive;
      s_.Log("");
      s_.Log("");
      s_.Log(s_.Text(deep ? kTextDeepExaminingFiles : kTextExaminingFiles) + " (" + drive + ")");
      s_.Log(SeparatorLine());
      baseline_ = s_.counters.FilesFound + s_.counters.FoldersFound;
    }
    s_.observer.StatusLine(s_.Text(deep ? kTextDeepScanningFilesOn : kTextScanningFilesOn) + " " + drive);
    ScanPath(path);
    PathResult(path);
    // Moving the baseline after each result makes the next path on the same drive report only its
    // own new objects.
    baseline_ = s_.counters.FilesFound + s_.counters.FoldersFound;
  }
}

void DiskScanner::CommandLinePath(int mode) {
  const bool deep = InDepth();
  // No target examines nothing: an empty path would otherwise name the root
  // of the working folder's drive, and modes 7 and 8 remove what they find.
  if (Trim(s_.run.ScanTarget).empty()) return;
  const std::string path = WithSlash(s_.run.ScanTarget);
  // mode is the scan-mode number, used here only in the section name.
  SetSection((deep ? "deepdiskscan" : "diskscan") + std::to_string(mode));
  s_.Log("");
  s_.Log("");
  s_.Log(s_.Text(kTextExaminingFiles));
  s_.Log(SeparatorLine());
  s_.observer.StatusLine(s_.Text(deep ? kTextDeepScanningFilesOn : kTextScanningFilesOn) + " " + Drive(path));
  ScanPath(path);
  PathResult(path);
}

// The files of the folder itself, then the tree below it, from one listing.
void DiskScanner::ScanPath(const std::string& folder) {
  std::vector<FolderEntry> entries;
  // A folder that cannot be listed yields nothing.
  if (!env_.fs->ListFolder(folder, entries)) return;
  const Check check = InDepth() ? Check::kDeep : Check::kOrdinary;
  CheckFiles(folder, entries, check);
  Walk(folder, entries, check);
}

void DiskScanner::PathResult(const std::string& path) {
  s_.Log("");
  s_.Log(s_.Text(kTextDiskScanResultFor) + " " + EscapeControls(path));
  s_.Log(SeparatorLine());
  s_.Log(s_.Text(kTextNewObjects) + " " +
         std::to_string(s_.counters.FilesFound + s_.counters.FoldersFound - baseline_));
  s_.Log(s_.Text(kTextObjectsFoundSoFar) + " " + std::to_string(s_.lists.result.Count()));
}

// ---------------------------------------------------------------------------
// The folder walk

void DiskScanner::FolderScan(const std::string& folder) {
  std::vector<FolderEntry> entries;
  // Only the subfolder tree is walked; the folder's own files are not checked.
  const std::string f = WithSlash(folder);
  if (env_.fs->ListFolder(f, entries)) Walk(f, entries, InDepth() ? Check::kDeep : Check::kOrdinary);
}

// `entries` is the listing of `folder`. Each subfolder's tree is walked first,
// then its own files are checked, then its name; every subfolder is listed once.
void DiskScanner::Walk(const std::string& folder, const std::vector<FolderEntry>& entries, Check check) {
  // An empty listing is not counted as a scanned folder.
  if (entries.empty()) return;
  const std::string f = WithSlash(folder);
  ++s_.counters.ScannedCount;
  // An archive's members are unpacked below the cache folder: the archive
  // itself is named instead (ArchiveScan).
  if (archive_ == nullptr) s_.observer.WorkingOn(f, &s_.counters);
  const bool deep = check == Check::kDeep || (check == Check::kArchive && InDepth());
  int number = 0;
  std::vector<FolderEntry> sub;
  for (const FolderEntry& entry : entries) {
    if (!entry.IsFolder()) continue;
    if (s_.PumpAndCheckStop()) return;
    ++number;
    if (deep) ++s_.counters.ScannedCount;
    // Progress is shown at the 8th subfolder and then every 7th after it: 8, 15, 22 and so on.
    if (deep && (number == 8 || (number > 8 && (number - 8) % 7 == 0))) {
      s_.observer.ProgressLine(f);
      s_.RefreshCounters();
    }
    const std::string subfolder = f + entry.name + "\\";
    if (env_.fs->ListFolder(subfolder, sub)) {
      // Moving the listing out avoids a copy and leaves the buffer free for the next subfolder.
      const std::vector<FolderEntry> listing = std::move(sub);
      // The deeper tree is recorded before the subfolder's own files.
      Walk(subfolder, listing, check);
      CheckFiles(subfolder, listing, check);
    }
    // The name is checked even when the subfolder could not be listed.
    FolderName(f, entry.name);
  }
}

void DiskScanner::FolderName(const std::string& folder, const std::string& name) {
  // Folder names are compared lower case against the folder targets' Location.
  const int index = Index::Find(index_->folders, LowerCase(name));
  if (index == INT_MAX) return;
  const tbot& target = *s_.lists.folders.Items(index);
  // Inside an archive the finding names the archive as a file, and no member comment is logged.
  if (archive_ != nullptr) {
    RecordArchiveFile(target, name, true, s_.counters.FoldersFound, true);
    return;
  }
  tbot finding = target;
  finding.Location = folder + name;
  // Only a non-negative result from Record is counted as a new folder.
  if (s_.Record(finding) >= 0) {
    ++s_.counters.FoldersFound;
    s_.Log("");
  }
  s_.RefreshCounters();
}

void DiskScanner::CheckFiles(const std::string& folder, const std::vector<FolderEntry>& entries,
                             Check check) {
  switch (check) {
    case Check::kOrdinary: OrdinaryFiles(folder, entries); break;
    case Check::kDeep: DeepFiles(folder, entries); break;
    case Check::kArchive: ArchiveMembers(folder, entries); break;
  }
}

// ---------------------------------------------------------------------------
// File checks

const tbot* DiskScanner::NameTarget(const std::string& lowerName, bool text) const {
  // Names ending in ".txt" go to the text-file masks; others need an exact name match.
  if (text) {
    const int index = index_->FirstMask(lowerName);
    return index == INT_MAX ? nullptr : s_.lists.textfiles.Items(index);
  }
  const int index = Index::Find(index_->names, lowerName);
  return index == INT_MAX ? nullptr : s_.lists.files.Items(index);
}

std::vector<const tbot*> DiskScanner::ContentTargets(const std::string& path, uint64_t size,
                                                     bool firstOnly) {
  std::vector<const tbot*> found;
  // For a 12345-byte file only targets whose Expected is "12345" are tried. The short fingerprint
  // must equal ValueName, and only then is the long one read, once at most, and compared with
  // Match.
  auto bucket = index_->contents.find(std::to_string(size));
  if (bucket == index_->contents.end()) return found;
  const std::string shortPrint = env_.files->ShortFingerprint(path);
  std::string longPrint;
  bool longDone = false;
  for (int i : bucket->second) {
    const tbot* target = s_.lists.contents.Items(i);
    if (target->ValueName != shortPrint) continue;
    if (!longDone) {
      longPrint = env_.files->LongFingerprint(path);
      longDone = true;
    }
    if (target->Match != longPrint) continue;
    found.push_back(target);
    if (firstOnly) break;
  }
  return found;
}

void DiskScanner::RecordFile(tbot finding) {
  // Only a non-negative result from Record counts as a new file; the counters are refreshed either
  // way.
  if (s_.Record(finding) >= 0) ++s_.counters.FilesFound;
  s_.RefreshCounters();
}

void DiskScanner::FileScan(const std::string& folder) {
  std::vector<FolderEntry> entries;
  const std::string f = WithSlash(folder);
  // Checks only the folder's own files, with the ordinary checks, and does not descend.
  if (env_.fs->ListFolder(f, entries)) OrdinaryFiles(f, entries);
}

void DiskScanner::OrdinaryFiles(const std::string& folder, const std::vector<FolderEntry>& entries) {
  const ScanOptions& o = Options();
  bool first = true;
  for (const FolderEntry& file : entries) {
    if (file.IsFolder()) continue;
    const bool isFirst = first;
    first = false;
    if (s_.PumpAndCheckStop()) return;
    const std::string ext = Extension(file.name);
    const bool zip = o.scanArchives && ext == ".zip";
    if (isFirst) {
      // The first file meets the size option before the archive test, and
      // passes the executable filter as a ".com" too.
      if (SkipLarge(file.size)) continue;
      if (zip) {
        ArchiveScan(folder + file.name);
        continue;
      }
      if (file.size > kOrdinaryFileLimit) continue;
      if (o.skipNonExecutable && !Executable(ext, true)) continue;
    } else {
      if (zip) {
        ArchiveScan(folder + file.name);
        continue;
      }
      if (file.size > kOrdinaryFileLimit || SkipLarge(file.size)) continue;
      if (o.skipNonExecutable && !Executable(ext, false)) continue;
    }
    // Only files that pass every filter are counted.
    ++s_.counters.ScannedCount;
    if (const tbot* target = NameTarget(LowerCase(file.name), ext == ".txt")) {
      tbot finding = *target;
      // The finding keeps the name in its listed case.
      finding.Location = folder;
      finding.Match = file.name;
      RecordFile(std::move(finding));
    }
  }
}

void DiskScanner::DeepFileScan(const std::string& folder) {
  std::vector<FolderEntry> entries;
  const std::string f = WithSlash(folder);
  if (env_.fs->ListFolder(f, entries)) DeepFiles(f, entries);
}

void DiskScanner::DeepFiles(const std::string& folder, const std::vector<FolderEntry>& entries) {
  const ScanOptions& o = Options();
  bool first = true;
  for (const FolderEntry& file : entries) {
    if (file.IsFolder()) continue;
    const bool isFirst = first;
    first = false;
    if (s_.PumpAndCheckStop()) return;
    const std::string name = LowerCase(file.name);
    const std::string ext = Extension(name);
    if (!isFirst) ++s_.counters.ScannedCount;
    // Deep checks use their own size limit and also honour the skip option.
    if (file.size > kDeepFileLimit || SkipLarge(file.size)) continue;
    const bool zip = o.scanArchives && ext == ".zip";
    if (isFirst && zip) {
      // For the first file the archive test comes before the executable filter.
      ArchiveScan(folder + name);
      continue;
    }
    if (o.skipNonExecutable && !Executable(ext, false)) continue;
    if (zip) {
      ArchiveScan(folder + name);
      continue;
    }
    ++s_.counters.ScannedCount;
    bool matched = false;
    // Counters are refreshed every 35th fingerprinted file.
    if (file.size > kFingerprintMinimum) {
      if (++largeFiles_ % 35 == 0) s_.RefreshCounters();
      // The file is read by its name as listed: only the finding holds it in lower case.
      for (const tbot* target : ContentTargets(folder + file.name, file.size, isFirst)) {
        matched = true;
        tbot finding = *target;
        finding.Location = folder;
        finding.Match = name;
        RecordFile(std::move(finding));
      }
    }
    // A content match takes the place of the name check.
    if (matched) continue;
    if (const tbot* target = NameTarget(name, ext == ".txt")) {
      tbot finding = *target;
      finding.Location = folder;
      finding.Match = name;
      RecordFile(std::move(finding));
    }
  }
}

// ---------------------------------------------------------------------------
// Archives

void DiskScanner::ClearCacheFiles() {
  // Removes only files at the top of the cache; subfolders remain and removal failures are
  // ignored.
  std::vector<FolderEntry> entries;
  const std::string cache = WithSlash(env_.cacheFolder);
  if (!env_.fs->ListFolder(cache, entries)) return;
  for (const FolderEntry& entry : entries)
    if (!entry.IsFolder()) (void)env_.fs->RemoveFile(cache + entry.name);  // as far as it goes
}

void DiskScanner::DeleteCache() {
  // The whole cache tree goes, only when the environment supplies a delete callback.
  if (env_.deleteFolderTree && !env_.cacheFolder.empty()) env_.deleteFolderTree(env_.cacheFolder);
}

void DiskScanner::ArchiveScan(const std::string& archivePath) {
  if (env_.cacheFolder.empty()) return;
  // Leftover files from an earlier archive are cleared so they are not taken for this archive's
  // members.
  ClearCacheFiles();
  ++s_.counters.ScannedCount;
  s_.observer.WorkingOn(archivePath, &s_.counters);
  const std::string cache = WithSlash(env_.cacheFolder);
  ZipReader reader;
  bool extracted = false;
  if (reader.OpenFile(*env_.fs, archivePath) == ZipOpenStatus::kOk) {
    ZipExtractOptions options(kOrdinaryFileLimit);
    // A stop request polled during extraction cancels it, and a cancelled archive is then treated
    // as damaged.
    options.stopRequested = [this] { return s_.PumpAndCheckStop(); };
    const ZipExtractReport report = reader.ExtractAll(*env_.fs, cache, options);
    // A damaged archive counts as holding nothing; members refused for their
    // size, name, method or encryption are simply not there.
    bool damaged = report.cancelled;
    for (const ZipExtracted& m : report.members) {
      if (m.status == ZipMemberStatus::kDamaged || m.status == ZipMemberStatus::kCrcMismatch)
        damaged = true;
      if (m.status == ZipMemberStatus::kOk) extracted = true;
    }
    // One damaged or CRC-failed member, or a cancel, discards the whole archive even if other
    // members came out.
    extracted = extracted && !damaged;
  }
  if (extracted) {
    const size_t slash = archivePath.rfind('\\');
    Archive archive;
    archive.path = archivePath;
    // With no backslash the folder is empty and the name is the whole path; otherwise the folder
    // keeps its trailing backslash.
    archive.folder = slash == std::string::npos ? std::string() : archivePath.substr(0, slash + 1);
    archive.name = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
    const Archive* outer = archive_;
    // archive_ points at this local only until it is restored below, before the local goes out of
    // scope.
    archive_ = &archive;
    std::vector<FolderEntry> entries;
    if (env_.fs->ListFolder(cache, entries)) {
      // Members at the cache root are checked first, then subfolders are walked with archive
      // checks.
      ArchiveMembers(cache, entries);
      Walk(cache, entries, Check::kArchive);
    }
    archive_ = outer;
  }
  DeleteCache();
}

void DiskScanner::ArchiveMembers(const std::string& folder, const std::vector<FolderEntry>& entries) {
  // Called only while archive_ is set, as the progress line below dereferences it.
  const ScanOptions& o = Options();
  const bool deep = InDepth();
  for (const FolderEntry& file : entries) {
    if (file.IsFolder()) continue;
    if (s_.PumpAndCheckStop()) return;
    const std::string ext = Extension(file.name);
    // Zip members are never opened, so archives are not scanned inside archives.
    if (ext == ".zip" || file.size > kOrdinaryFileLimit || SkipLarge(file.size)) continue;
    if (o.skipNonExecutable && !Executable(ext, false)) continue;
    ++s_.counters.ScannedCount;
    s_.observer.ProgressLine(archive_->path + " (" + file.name + ")");
    const std::string path = folder + file.name;
    if (deep) {
      const std::vector<const tbot*> found = ContentTargets(path, file.size, false);
      for (const tbot* target : found)
        RecordArchiveFile(*target, file.name, false, s_.counters.FilesFound, false);
      if (!found.empty()) continue;
    }
    const tbot* target = NameTarget(LowerCase(file.name), ext == ".txt");
    if (target == nullptr) continue;
    const std::string& expected = target->Expected;
    // An Expected starting with '<' demands a content check: "<abc" passes "abc" to ContentCheck,
    // and a failed check drops the match.
    if (expected.size() > 1 && expected[0] == '<' && !env_.files->ContentCheck(path, expected.substr(1)))
      continue;
    RecordArchiveFile(*target, file.name, true, s_.counters.FilesFound, false);
  }
}

void DiskScanner::RecordArchiveFile(const tbot& target, const std::string& member, bool clearExpected,
                                    int& counter, bool folder) {
  tbot finding = target;
  if (folder) finding.ObjType = kFile;
  finding.Location = archive_->folder;
  finding.Match = archive_->name;
  // The finding names the archive file and its folder; the member appears only in the comment.
  finding.Comment = "Object \"" + member + "\" found in this archive.";
  if (clearExpected) finding.Expected.clear();
  if (s_.Record(finding) >= 0) {
    ++counter;
    // Folder findings log a blank line instead of the comment.
    s_.Log(folder ? std::string() : EscapeControls(finding.Comment));
  }
  s_.RefreshCounters();
}

// ---------------------------------------------------------------------------
// Favorites, cookies, hosts file

std::string ShortcutUrl(const std::string& text) {
  // Only a "URL" key under an "[InternetShortcut]" header counts, both compared by SameText. A
  // header without "]" ends the section.
  bool inSection = false;
  for (const std::string& raw : SplitLines(text)) {
    const std::string line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      inSection = close != std::string::npos && SameText(Trim(line.substr(1, close - 1)), "InternetShortcut");
      continue;
    }
    if (!inSection) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || !SameText(Trim(line.substr(0, eq)), "URL")) continue;
    // The value is everything after the first '=' of the trimmed line, so "URL = x" gives " x";
    // the first such key wins.
    std::string url = line.substr(eq + 1);
    if (url.size() > kShortcutUrlLimit) url.resize(kShortcutUrlLimit);
    return url;
  }
  return std::string();
}

void DiskScanner::FavoritesScan(const std::string& folder) {
  SetSection("favscan");
  s_.observer.StatusLine(s_.Text(kTextScanningFavorites));
  Favorites(WithSlash(folder));
  SetSection("-");
}

// Files are checked first, then subfolders recursively, skipping names that start with a dot.
void DiskScanner::Favorites(const std::string& folder) {
  std::vector<FolderEntry> entries;
  if (!env_.fs->ListFolder(folder, entries)) return;
  for (const FolderEntry& file : entries) {
    if (file.IsFolder() || !MatchesMask(file.name, "*.url")) continue;
    if (s_.PumpAndCheckStop()) return;
    std::string text;
    const std::string path = folder + file.name;
    (void)env_.fs->ReadWholeFile(path, text);  // an unreadable shortcut has no address
    const std::string url = ShortcutUrl(text);
    ++s_.counters.ScannedCount;
    s_.observer.ProgressLine(path);
    const std::string lowerUrl = LowerCase(url);
    // The address is lower-cased but site entries are not, and only the first matching site yields
    // a finding.
    for (const std::string& site : s_.lists.sites) {
      if (site.empty() || lowerUrl.find(site) == std::string::npos) continue;
      tbot finding;
      // The first file target, when any exists, serves as the template whose fields are then
      // overwritten.
      if (!s_.lists.files.Empty()) finding = *s_.lists.files.Items(0);
      finding.Location = folder;
      finding.Match = file.name;
      finding.ObjType = kFile;
      finding.Category = 4;
      finding.Family = FamilyIndex(s_.lists.families, kBadSiteFamily);
      finding.ValueName = "x";
      finding.Expected = "x";
      finding.Comment = s_.Text(kTextBlacklistedSite) + " " + url;
      RecordFile(std::move(finding));
      break;
    }
  }
  for (const FolderEntry& sub : entries) {
    if (!sub.IsFolder() || sub.name.empty() || sub.name[0] == '.') continue;
    if (s_.Stopped()) return;
    Favorites(folder + sub.name + "\\");
  }
}

void DiskScanner::CookieScan() {
  // Only ".txt" files directly in the cookie folder are checked, against the text-file masks.
  if (env_.cookiesFolder.empty()) return;
  const std::string folder = WithSlash(env_.cookiesFolder);
  std::vector<FolderEntry> entries;
  if (env_.fs->ListFolder(folder, entries)) {
    for (const FolderEntry& file : entries) {
      if (file.IsFolder() || !MatchesMask(file.name, "*.txt")) continue;
      if (s_.PumpAndCheckStop()) break;
      ++s_.counters.ScannedCount;
      if (const tbot* target = NameTarget(LowerCase(file.name), true)) {
        tbot finding = *target;
        finding.Location = folder;
        finding.Match = file.name;
        RecordFile(std::move(finding));
      }
    }
  }
  s_.RefreshCounters();
}

bool ParseHostsLine(const std::string& line, std::string& address, std::string& host) {
  if (line.size() <= 8 || line[0] == '#') return false;
  size_t pos = line.find_first_not_of(' ');
  if (pos == std::string::npos) pos = line.size();
  size_t end = line.find(' ', pos);
  if (end == std::string::npos) end = line.size();
  address = LowerCase(line.substr(pos, end - pos));
  pos = line.find_first_not_of(' ', end);
  if (pos == std::string::npos) pos = line.size();
  end = line.find(' ', pos);
  if (end == std::string::npos) end = line.size();
  host = LowerCase(line.substr(pos, end - pos));
  return true;
}

void DiskScanner::HostsScan() {
  // Needs the hosts option and a file path; an unreadable file leaves no log.
  if (!env_.scanHosts || env_.hostsFile.empty()) return;
  std::string text;
  if (!env_.fs->ReadWholeFile(env_.hostsFile, text)) return;
  const std::vector<std::string> lines = SplitLines(text);
  // One part per line of the file; the bar advances once per entry.
  s_.observer.ProgressBarStart(static_cast<int>(lines.size()));
  const std::string& title = s_.texts.Get(kTextScanningHostsFile);
  s_.observer.StatusLine(title);
  s_.Log("");
  s_.Log("");
  s_.Log(title + "(" + env_.hostsFile + ")");
  s_.Log("__");
  int entries = 0, added = 0;
  std::string address, host;
  for (const std::string& line : lines) {
    if (s_.Stopped()) break;
    if (!ParseHostsLine(line, address, host)) continue;
    ++s_.counters.ScannedCount;
    ++entries;
    const int index = index_->FirstHostsTarget(address, host);
    if (index != INT_MAX) {
      // Any matching line sets the session's hosts flag.
      if (s_.state != nullptr) s_.state->hostsFlag = true;
      s_.Log(s_.Text(kTextWarning));
      s_.Log(s_.texts.Get(kTextBadHostsEntry) + EscapeControls(address + ":" + host));
      s_.Log("");
      tbot finding = *s_.lists.hostsentries.Items(index);
      finding.ObjType = kHostsFile;
      // The finding keeps the whole raw line in Location, with the parsed host and address beside
      // it.
      finding.Location = line;
      finding.ValueName = host;
      finding.Match = address;
      finding.DataType = 1;
      finding.Risk = 1;
      if (s_.Record(finding) >= 0) {
        ++s_.counters.FilesFound;
        ++added;
      }
    }
    s_.observer.ProgressBarStep();
    s_.RefreshCounters();
  }
  s_.observer.ProgressBarHide();
  s_.Log("");
  s_.Log(s_.texts.Get(kTextHostsScanResult));
  s_.Log(SeparatorLine());
  s_.Log(std::to_string(entries) + " " + s_.texts.Get(kTextEntriesScanned));
  s_.Log(s_.Text(kTextNewObjects) + std::to_string(added));
  s_.Log(s_.Text(kTextObjectsFoundSoFar) + " " + std::to_string(s_.lists.result.Count()));
  s_.Log("");
  s_.Log("");
}

}  // namespace orv
