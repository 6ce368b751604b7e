/*
 * Runs the conditional scans. For every family that already has a find in the result list, it
 * checks that family's conditional registry keys, registry values, folders and files, and it hands
 * deep folder targets to the disk scan's walk. ConditionalScans builds one Conditional over the
 * session and environment and runs it once. Run walks only the result entries that existed when it
 * started, so finds added during the pass start no further families. Existence is tested through
 * the environment's registry and pattern lister, and each find goes through the session's recorder
 * and its counters.
 */
#include "scan/conditional.h"

#include <algorithm>

#include "core/textids.h"
#include "scan/registryscan.h"

namespace orv {

namespace {

// The folder part of a path pattern, without its trailing backslash.
std::string PatternFolder(const std::string& pattern) {
  // "C:\a\*.dll" gives "C:\a"; a pattern without a backslash gives an empty folder, so finds built
  // from it begin with "\".
  const size_t slash = pattern.find_last_of('\\');
  return slash == std::string::npos ? std::string() : pattern.substr(0, slash);
}

class Conditional {
 public:
  Conditional(ScanSession& s, ConditionalEnv& env) : s_(s), env_(env) {}

  void Run() {
    // The count is taken once: the loop stops at the entries present now, and the summary
    // subtracts this figure to report new finds.
    const int results = s_.lists.result.Count();
    // With an empty result list nothing is logged and no progress is shown.
    if (results == 0) return;
    s_.Log("");
    s_.Log("");
    s_.Log(s_.Text(kTextConditionalScans));
    s_.Log(SeparatorLine());
    s_.observer.ProgressBarStart(results);
    s_.observer.ProgressLine(s_.Text(kTextBusy));
    // Each entry holds a family plus one, so that 0 means an empty slot.
    std::vector<int32_t> handled(static_cast<size_t>(results) + 16, 0);
    size_t used = 0;
    for (int i = 0; i < results; ++i) {
      const int32_t family = s_.lists.result.Items(i)->Family;
      // Only the first `used` slots are searched, so each family runs once however many finds it
      // has.
      if (std::find(handled.begin(), handled.begin() + used, family + 1) == handled.begin() + used) {
        handled[used++] = family + 1;
        Family(family);
      }
      s_.observer.ProgressBarStep();
    }
    s_.observer.ProgressLine(s_.Text(kTextScanComplete));
    s_.Log("");
    s_.Log(s_.Text(kTextConditionalScanResult));
    s_.Log(SeparatorLine());
    s_.Log(s_.Text(kTextNewObjects) + " " + std::to_string(s_.lists.result.Count() - results));
    s_.Log(s_.Text(kTextObjectsFoundSoFar) + " " + std::to_string(s_.lists.result.Count()));
    s_.Log("");
  }

 private:

  void Record(const tbot& finding, int& counter) {
    // The counter rises only when the recorder returns a non-negative index.
    if (s_.Record(finding) >= 0) ++counter;
  }

  std::unique_ptr<RegistryKey> Open(const tbot& target) {
    // The key is opened read-only; any key that opens counts as present.
    return env_.registry.OpenKey(RootOfCode(target.RootKey), target.Location, kKeyRead, false);
  }

  std::vector<FolderEntry> List(const std::string& pattern) {
    // Without a lister nothing is ever listed, so folder targets are only counted as scanned and
    // file targets add nothing.
    return env_.list ? env_.list(pattern) : std::vector<FolderEntry>();
  }

  void Family(int32_t family) {
    ScanCounters& c = s_.counters;
    for (const auto& entry : s_.lists.condkeys) {
      const tbot& t = *entry;
      if (t.Family != family) continue;
      if (Open(t)) {
        tbot found = t;
        found.ObjType = kRegKey;
        Record(found, c.KeysFound);
      } else {
        ++c.ScannedCount;
      }
      s_.RefreshCounters();
    }
    for (const auto& entry : s_.lists.condvalues) {
      const tbot& t = *entry;
      if (t.Family != family) continue;
      auto key = Open(t);
      uint32_t kind = 0;
      std::string data;
      // The value must exist in a key that opens; its kind and data are read but not compared.
      if (key && key->QueryValue(t.ValueName, kind, data) == kRegOk) {
        tbot found = t;
        found.ObjType = kRegValue;
        Record(found, c.ValuesFound);
      } else {
        ++c.ScannedCount;
      }
      s_.RefreshCounters();
    }
    for (const auto& entry : s_.lists.condfolders) {
      const tbot& t = *entry;
      if (t.Family != family) continue;
      const std::vector<FolderEntry> found = List(t.Location);
      if (found.empty()) {
        ++c.ScannedCount;
      } else {
        tbot finding = t;
        finding.ObjType = kFolder;
        // The find names the first listed entry: pattern "C:\p\ab*" listing "abc" gives
        // "C:\p\abc".
        finding.Location = PatternFolder(t.Location) + "\\" + found.front().name;
        Record(finding, c.FoldersFound);
      }
      s_.RefreshCounters();
    }
    for (const auto& entry : s_.lists.condfiles) {
      const tbot& t = *entry;
      if (t.Family != family) continue;
      // Every listed entry becomes its own file find, with the pattern's folder plus a backslash
      // as Location and the entry name as Match. ScannedCount rises once per entry, so a pattern
      // listing nothing adds no count.
      for (const FolderEntry& item : List(t.Location)) {
        tbot finding = t;
        finding.ObjType = kFile;
        finding.Location = PatternFolder(t.Location) + "\\";
        finding.Match = item.name;
        Record(finding, c.FilesFound);
        ++c.ScannedCount;
      }
      s_.RefreshCounters();
    }
    for (const auto& entry : s_.lists.conddeep) {
      const tbot& t = *entry;
      // Deep targets are skipped when the environment has no folder walk.
      if (t.Family != family || !env_.deepWalk) continue;
      env_.deepWalk(s_, t.Location);
    }
  }

  ScanSession& s_;
  ConditionalEnv& env_;
};

}  // namespace

void ConditionalScans(ScanSession& session, ConditionalEnv& env) { Conditional(session, env).Run(); }

PatternLister FirstEntryLister(const System& system) {
  // `system` is captured by reference, so the lister must not outlive it; FindFirst gives at most
  // one entry, so the vector holds zero or one.
  return [&system](const std::string& pattern) {
    std::vector<FolderEntry> entries;
    FolderEntry entry;
    if (system.FindFirst(pattern, entry)) entries.push_back(entry);
    return entries;
  };
}

}  // namespace orv
