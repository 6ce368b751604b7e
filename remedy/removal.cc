/*
 * Carries out the result list's three list operations: removing, quarantining and moving to the
 * ignore list the selected objects. RunListOperation resets the per-run state, sets protected
 * objects aside, confirms in safe mode and opens the progress window. It then hands the objects to
 * RemoveObjects, which writes the archive, fills the ignore list or deletes each object through
 * RemoveOne. When automatic quarantine is on, the archive is written first and guarded_ limits
 * deletion to the full paths the writer reported in held_. After a removal, the Winsock catalogs
 * are renumbered, surviving files are offered for a second pass, and the result list keeps only
 * what was not removed.
 */
#include "remedy/removal.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "base/text.h"
#include "core/ignorelist.h"
#include "core/ipcmessage.h"
#include "core/textids.h"
#include "scan/memoryscan.h"

namespace orv {

namespace {

// Keys are opened for reading and writing values; full access would fail
// needlessly on keys whose security a user may not change.
constexpr uint32_t kValueAccess = kKeyRead | kKeyWrite;

// Appends one backslash unless the path already ends with one; an empty path gives "\".
std::string WithBackslash(const std::string& path) {
  return !path.empty() && path.back() == '\\' ? path : path + "\\";
}

// Strips trailing backslashes but never below three characters, so "C:\dir\\" gives "C:\dir" while
// a root such as "C:\" stays as it is.
std::string WithoutBackslash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The names of the sub-keys of an open key, in the registry's order.
std::vector<std::string> SubKeyNames(const RegistryKey& key) {
  std::vector<std::string> names;
  std::string name;
  // Enumeration stops at the first index that does not answer kRegOk.
  for (uint32_t i = 0; key.EnumKey(i, name) == kRegOk; ++i) names.push_back(name);
  return names;
}

// Copies every value and every key below `from` to `to` (created as needed).
// False when anything could not be copied.
bool CopyKeyTree(Registry& registry, RegRoot root, const std::string& from, const std::string& to) {
  // The source key is only read; the target is created when missing, and its values are written
  // with kValueAccess.
  auto source = registry.OpenKey(root, from, kKeyRead, false);
  if (!source) return false;
  auto target = registry.OpenKey(root, to, kValueAccess, true);
  if (!target) return false;
  // A failed value or sub-key does not stop the copy; the rest is still copied and only the result
  // reports it.
  bool copied = true;
  std::string name, data;
  uint32_t kind = 0;
  for (uint32_t i = 0; source->EnumValue(i, name, kind, &data) == kRegOk; ++i)
    if (target->SetValue(name, kind, data) != kRegOk) copied = false;
  for (const std::string& sub : SubKeyNames(*source))
    if (!CopyKeyTree(registry, root, from + "\\" + sub, to + "\\" + sub)) copied = false;
  return copied;
}

// The name of a catalog entry at sorted position `index`: index + 1 padded
// with zeros to 12 characters.
std::string CatalogEntryName(size_t index) {
  char name[32];
  // Index 0 gives "000000000001" and index 41 gives "000000000042".
  std::snprintf(name, sizeof name, "%012zu", index + 1);
  return name;
}

// Orders text byte by byte with ASCII letters folded to upper case; a prefix comes first, so "abc"
// sorts before "ABCD".
bool TextLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
    const unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Closes the progress window also when the operation ends by an exception.
class ProgressWindow {
 public:
  // The parts count and visibility go straight to ProgressOpen. Copying is deleted so that
  // ProgressClose runs exactly once.
  ProgressWindow(ProgressObserver& observer, int parts, bool visible) : observer_(observer) {
    observer_.ProgressOpen(parts, visible);
  }
  ~ProgressWindow() { observer_.ProgressClose(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  ProgressObserver& observer_;
};

}  // namespace

// Any root code other than the three named ones, including unknown codes, maps to the Users root.
RegRoot RemovalRoot(int32_t rootKey) {
  switch (rootKey) {
    case kClassesRoot: return RegRoot::ClassesRoot;
    case kCurrentUser: return RegRoot::CurrentUser;
    case kLocalMachine: return RegRoot::LocalMachine;
    default: return RegRoot::Users;
  }
}

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" into 16 bytes. The first three groups are
// byte-reversed by `order`, so "{01020304-..." puts 0x04 in byte 0 and 0x01 in byte 3.
bool ProviderIdFromText(const std::string& text, ProviderId& id) {
  // Byte positions of the 32 digits' pairs, as ProviderIdText writes them.
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  // The 38-character check guarantees that every read stays in range: 1 brace plus 32 digits plus
  // 4 dashes ends at index 36.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  ProviderId parsed{};
  size_t pos = 1;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      if (text[pos] != '-') return false;
      ++pos;
    }
    const int high = HexDigit(text[pos]), low = HexDigit(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    parsed[static_cast<size_t>(order[i])] = static_cast<uint8_t>(high * 16 + low);
    pos += 2;
  }
  // `id` is written only after the whole text has parsed, so a rejected text leaves it unchanged.
  id = parsed;
  return true;
}

// Renames the 12-character entries of a LocalMachine catalog to consecutive numbers in sorted
// order. With entries "000000000002" and "000000000003", entry 2 is copied to "000000000001" and
// then deleted, after which entry 3 moves to the freed "000000000002".
void RenumberCatalog(Registry& registry, const std::string& entriesKey, const std::string& parentKey) {
  const RegRoot root = RegRoot::LocalMachine;
  std::vector<std::string> names;
  {
    // The enumerating key is closed at the end of this block, before entries are copied and
    // deleted. A missing catalog returns without touching the count.
    auto entries = registry.OpenKey(root, entriesKey, kKeyRead, false);
    if (!entries) return;
    names = SubKeyNames(*entries);
  }
  std::sort(names.begin(), names.end(), TextLess);
  for (size_t i = 0; i < names.size(); ++i) {
    // Names of any other length keep their place in the sort, but they are not moved.
    if (names[i].size() != 12) continue;
    const std::string target = entriesKey + "\\" + CatalogEntryName(i);
    // A target that already exists is left as it is; this covers an entry that already has its
    // right number.
    if (!registry.KeyExists(root, target)) {
      // The old entry goes only once its copy is complete: a failed copy
      // must not lose the provider's entry.
      const std::string source = entriesKey + "\\" + names[i];
      if (CopyKeyTree(registry, root, source, target)) (void)registry.DeleteKeyTree(root, source);
    }
    // The default value of each target entry is removed whether or not the entry was moved.
    if (auto key = registry.OpenKey(root, target, kValueAccess, false)) (void)key->DeleteValue("");
  }
  // The count written is the number of all sub-keys, including those not moved, and the parent key
  // is not created when missing.
  if (auto parent = registry.OpenKey(root, parentKey, kValueAccess, false))
    (void)parent->SetValue("Num_Catalog_Entries", kRegDword, RegDwordData(static_cast<uint32_t>(names.size())));
}

// Keeps only references, so every argument must outlive the Removal object.
Removal::Removal(const RemovalMachine& machine, ProgressObserver& observer, UserPrompt& prompt,
                 ObjectLists& lists, RunState& run,
                 const TextTable& texts, const RemovalOptions& options, const QuarantineSeam& quarantine,
                 int32_t& objectsRemoved)
    : machine_(machine),
      observer_(observer),
      prompt_(prompt),
      lists_(lists),
      run_(run),
      texts_(texts),
      options_(options),
      quarantine_(quarantine),
      objectsRemoved_(objectsRemoved) {}

// Re-enables the list buttons, shows "<count> <items>" for the current result list and passes
// `result` through.
bool Removal::Finish(bool result) {
  observer_.EnableListButtons(true);
  observer_.ResultCounterLabel(std::to_string(lists_.result.Count()) + " " + texts_.Get(kTextItems));
  return result;
}

bool Removal::RunListOperation(ListOperation code) {
  // The per-run state is cleared, so nothing held, withheld or kept from an earlier run applies to
  // this one.
  archiveName_.clear();
  protection_.reset();  // the machine's folders as they are now
  hostsKept_ = false;
  guarded_ = false;
  held_.clear();
  withheld_.clear();
  // A quarantine needs an archive name. An unattended run takes the automatic name, or an empty
  // one when no generator is set; otherwise the user is asked, and an empty answer cancels before
  // any list button is disabled.
  if (code == ListOperation::kQuarantine) {
    if (run_.AutoRun)
      archiveName_ = quarantine_.autoArchiveName ? quarantine_.autoArchiveName() : std::string();
    else
      archiveName_ = prompt_.AskArchiveName();
    if (archiveName_.empty()) return false;
  }

  tbotlist main, files;
  const tbotlist& result = lists_.result;
  kept_.Clear();
  // Marks by position the entries set aside as protected, so the rebuilt result list can tag them.
  std::vector<bool> keptAt(static_cast<size_t>(result.Count()), false);
  for (int i = 0; i < result.Count(); ++i) {
    if (!Selected(i)) continue;
    const tbot& object = *result.Items(i);
    // What names a protected location is neither archived nor deleted.
    if (code == ListOperation::kRemove && Keep(object)) {
      keptAt[static_cast<size_t>(i)] = true;
      continue;
    }
    // For removal and ignore, files go into their own list and are processed before the rest. A
    // quarantine keeps everything together so one archive holds it all.
    if (code != ListOperation::kQuarantine && object.ObjType == kFile)
      files.AddCopy(object);
    else
      main.AddCopy(object);
  }
  const int collected = main.Count() + files.Count();
  observer_.EnableListButtons(false);

  const bool anyKept = !kept_.Empty();
  // An unattended removal with nothing selected and nothing protected ends quietly with success.
  if (run_.AutoRun && code == ListOperation::kRemove && collected == 0 && !anyKept) return true;
  // In safe mode, a non-empty list with nothing selected asks a question: yes returns true, and no
  // finishes with false.
  if (code == ListOperation::kRemove && collected == 0 && !anyKept && options_.safeMode && !result.Empty() &&
      !Unattended()) {
    if (prompt_.ShowMessage(MessageKind::Question, texts_.Get(kTextNothingSelectedForRemoval))) return true;
    return Finish(false);
  }
  // The question reads "<count> <text>", for example "3 " followed by the text of the operation.
  if (options_.safeMode && !Unattended() && collected > 0) {
    const TextId question = code == ListOperation::kRemove       ? kTextConfirmRemoval
                            : code == ListOperation::kQuarantine ? kTextConfirmQuarantine
                                                                 : kTextConfirmIgnore;
    if (!prompt_.ShowMessage(MessageKind::Question, std::to_string(collected) + " " + texts_.Get(question)))
      return Finish(false);
  }

  {
    // The window closes at the end of this block, also when the archive writer raises, and so
    // before the key deletions and reports below. It stays hidden when noProgressBar or Silent is
    // set.
    ProgressWindow progress(observer_, collected, !(options_.noProgressBar || run_.Silent));
    if (collected > 0) {
      if (code == ListOperation::kRemove && options_.autoQuarantine) {
        // The archive of everything selected is written before anything is
        // deleted; a writer that fails raises and nothing is removed.
        archiveName_ = quarantine_.autoArchiveName ? quarantine_.autoArchiveName() : std::string();
        if (archiveName_.empty())
          throw std::runtime_error("no name for the automatic quarantine archive; nothing was removed");
        // Main objects come first and files after them; the archive stores them and removal
        // deletes them in that order.
        tbotlist combined;
        for (const auto& object : main) combined.AddCopy(*object);
        for (const auto& object : files) combined.AddCopy(*object);
        // A failing writer raises from here, so RemoveObjects with kRemove is never reached.
        RemoveObjects(combined, ListOperation::kQuarantine);
        // Only what the archive holds may be deleted.
        guarded_ = true;
        RemoveObjects(combined, ListOperation::kRemove);
        guarded_ = false;
      } else {
        // Files are removed before the other objects; a quarantine writes its archive from `main`
        // only.
        if (code != ListOperation::kQuarantine) RemoveObjects(files, code);
        RemoveObjects(main, code);
      }
    }
  }

  if (code == ListOperation::kRemove) {
    // The registry keys of `main` are deleted once more after every object has been handled.
    for (const auto& object : main)
      if (object->ObjType == kRegKey) (void)machine_.registry.DeleteKeyTree(RemovalRoot(object->RootKey), object->Location);
    RepairWinsockCatalogs();
    AskSecondPass(main, files);
  }
  // The proxy repair runs for every operation when proxyFlag is set, quarantine included.
  if (options_.proxyFlag) RepairProxy();
  // A quarantine leaves the result list and its entries as they were.
  if (code == ListOperation::kQuarantine) return true;

  // What was not selected stays, and what was kept: the user sees why.
  tbotlist kept;
  // Removed or ignored entries drop out of the list, while the rest keep their order. Protected
  // entries carry kKeptProtected as their comment.
  for (int i = 0; i < result.Count(); ++i) {
    if (keptAt[static_cast<size_t>(i)]) {
      tbot entry = *result.Items(i);
      entry.Comment = kKeptProtected;
      kept.AddCopy(entry);
    } else if (!Selected(i)) {
      kept.AddCopy(*result.Items(i));
    }
  }
  lists_.result = std::move(kept);
  observer_.RefreshResultView();

  // The event word is "deleted" for a removal and "ignored" otherwise.
  statusWord_ = texts_.Get(code == ListOperation::kRemove ? kEventDeleted : kEventIgnored);
  if (options_.logEvents)
    observer_.SendMonitorEvent(FieldText({texts_.Get(kTextObjectsTotal) + " : " + std::to_string(collected), "",
                                          "", "", "", ScannerEventWords(statusWord_)}));
  return true;
}

// Gathers into survivors_ what a removal left behind. If the user agrees, the program is set to
// run once more at the next start.
void Removal::AskSecondPass(const tbotlist& main, const tbotlist& files) {
  // Only file objects are checked here; process objects reach the list only through withheld_.
  survivors_.clear();
  FileSystem& fs = machine_.fs;
  for (const tbotlist* list : {&main, &files})
    for (const auto& object : *list) {
      if (object->ObjType != kFile) continue;
      const std::string path = WithBackslash(object->Location) + object->Match;
      if (fs.FileExists(path)) survivors_.push_back(path);
    }
  // A withheld path joins the list when it still exists as a file or folder, unless an equal path
  // (compared case-insensitively) is already listed.
  for (const std::string& path : withheld_) {
    const bool listed = std::any_of(survivors_.begin(), survivors_.end(),
                                    [&path](const std::string& s) { return SameText(s, path); });
    if (!listed && (fs.FileExists(path) || fs.DirectoryExists(path))) survivors_.push_back(path);
  }
  // hostsKept_ is set when the hosts file could not be rewritten.
  if (hostsKept_) survivors_.push_back(options_.hostsFile);
  // No question is asked when nothing survived, when the warning is switched off, or in an
  // unattended run.
  if (survivors_.empty() || options_.noRemovalWarning || run_.AutoRun) return;
  if (!prompt_.ConfirmList(texts_.Get(kTextNotAllRemoved), survivors_)) return;
  // The scanner runs once more at the next start, with +b1.
  if (auto key = machine_.registry.OpenKey(RegRoot::LocalMachine, kRunOnceKey, kValueAccess, false))
    (void)key->SetValue("Orvane", kRegSz, RegStringData("\"" + options_.programPath + "\" \"+b1\""));
}

// Turns off the current user's proxy, sets ProxyByPass in the zone map for both the user and the
// machine, and sets the accepted language. Keys that do not exist are skipped, not created.
void Removal::RepairProxy() {
  Registry& registry = machine_.registry;
  const std::string settings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  if (auto key = registry.OpenKey(RegRoot::CurrentUser, settings, kValueAccess, false)) {
    (void)key->SetValue("ProxyEnable", kRegDword, RegDwordData(0));
    (void)key->SetValue("ProxyHttp1.1", kRegDword, RegDwordData(0));
    (void)key->DeleteValue("EnableAutoproxyResultCache");  // also when there is none
  }
  if (auto key = registry.OpenKey(RegRoot::CurrentUser, settings + "\\ZoneMap", kValueAccess, false))
    (void)key->SetValue("ProxyByPass", kRegDword, RegDwordData(1));
  if (auto key = registry.OpenKey(RegRoot::CurrentUser, "Software\\Microsoft\\Internet Explorer\\International",
                                  kValueAccess, false))
    (void)key->SetValue("AcceptLanguage", kRegSz, RegStringData("en-us"));
  if (auto key = registry.OpenKey(RegRoot::LocalMachine, settings + "\\ZoneMap", kValueAccess, false))
    (void)key->SetValue("ProxyByPass", kRegDword, RegDwordData(1));
}

// Raises when no writer is set. Errors raised by the writer pass through unchanged, so the caller
// never goes on to remove.
void Removal::WriteArchive(const tbotlist& objects) {
  if (!quarantine_.writeArchive)
    throw std::runtime_error("no quarantine archive writer; nothing was removed");
  held_.clear();
  // The returned full paths are kept in upper case, so that Held matches them case-insensitively.
  for (const std::string& path : quarantine_.writeArchive(archiveName_, objects)) held_.insert(UpperCase(path));
}

// Outside a guarded run every path counts as held. Inside one, a path counts only when its
// upper-case full path is in held_.
bool Removal::Held(const std::string& path) const {
  return !guarded_ || held_.count(UpperCase(machine_.fs.FullPath(path))) != 0;
}

// A folder may go only when every file below it is held.
bool Removal::HeldBelow(const std::string& folder) const {
  if (!guarded_) return true;
  const FileSystem& fs = machine_.fs;
  // A folder that does not exist holds nothing that could be lost, so it counts as held.
  if (!fs.DirectoryExists(folder)) return true;
  std::vector<FolderEntry> entries;
  // A folder that cannot be listed counts as not held, so it is not deleted.
  if (!fs.ListFolder(folder, entries)) return false;
  const std::string base = WithBackslash(folder);
  for (const FolderEntry& entry : entries) {
    if (entry.IsFolder()) {
      // The archive does not follow folder links, and a deletion through the
      // shell may.
      if ((entry.attributes & kAttrReparsePoint) || !HeldBelow(base + entry.name)) return false;
    } else if (!Held(base + entry.name)) {
      return false;
    }
  }
  return true;
}

// Withheld paths are named in the second-pass question when they still exist.
void Removal::Withhold(const std::string& path) { withheld_.push_back(path); }

// Dispatches on the operation. A quarantine writes one archive and takes no progress steps; ignore
// copies each object to the ignore list with kIgnoredComment; removal handles one object at a time
// through RemoveOne.
void Removal::RemoveObjects(const tbotlist& objects, ListOperation code) {
  if (objects.Empty()) return;
  if (code == ListOperation::kQuarantine) {
    observer_.ProgressCaption(texts_.Get(kTextQuarantiningSelection));
    WriteArchive(objects);
    return;
  }
  if (code == ListOperation::kIgnore) {
    observer_.ProgressCaption(texts_.Get(kTextMovingToIgnoreList));
    for (const auto& object : objects) {
      tbot entry = *object;
      entry.Comment = kIgnoredComment;
      lists_.ignore.AddCopy(entry);
      observer_.ProgressStep();
    }
    return;
  }

  FileSystem& fs = machine_.fs;
  std::vector<std::string> delayed;
  // Cleared so that, when the hosts file is not read, a hosts object finds no line and nothing is
  // rewritten.
  hostsLines_.clear();
  hostsLoaded_ = false;
  // Each removal call reads the hosts file again and writes it back, even a call whose objects
  // name no hosts line.
  if (options_.hostsFlag && !options_.hostsFile.empty()) {
    std::string text;
    // An unreadable hosts file is left as it is rather than replaced by an
    // empty one.
    if (fs.ReadWholeFile(options_.hostsFile, text)) {
      hostsLines_ = SplitLines(text);
      hostsLoaded_ = true;
    }
    // SetArchiveOnly is applied to the hosts file before the rewrite; read-only is set again after
    // it.
    SetArchiveOnly(options_.hostsFile);
  }
  observer_.ProgressCaption(texts_.Get(kTextDeletingSelection));
  for (const auto& object : objects) {
    RemoveOne(*object, delayed);
    observer_.ProgressStep();
  }
  // Lines are removed by RemoveOne during the loop above, and the file is written back only when
  // it was read.
  if (hostsLoaded_) {
    // A hosts file that cannot be rewritten keeps its entries: it is named
    // with the files that survived.
    if (!fs.ReplaceFile(options_.hostsFile, JoinLinesCrLf(hostsLines_))) hostsKept_ = true;
    (void)machine_.fs.SetAttributes(options_.hostsFile, kAttrReadOnly);  // as far as it goes
  }
  RepairWinsockCatalogs();
  if (!delayed.empty()) machine_.vars.DeleteAtRestart(delayed);
}

const ProtectedLocations& Removal::Protection() {
  // Built once per run, on first use; RunListOperation resets it so the folders reflect the
  // machine at that time.
  if (!protection_) {
    // An empty program path gives an empty program folder.
    const std::string programFolder = options_.programPath.empty() ? std::string() : FolderOfPath(options_.programPath);
    protection_ = std::make_unique<ProtectedLocations>(
        MachineProtectionFolders(machine_.registry, machine_.system, machine_.fs, programFolder, options_.logFolder),
        machine_.system, machine_.fs, &machine_.ops);
  }
  return *protection_;
}

bool Removal::Keep(const tbot& object) {
  if (!Protection().Protects(object)) return false;
  // Each protected object is recorded once, however often it is checked.
  if (kept_.FindEqual(object) < 0) kept_.AddCopy(object);
  return true;
}

void Removal::RemoveOne(const tbot& object, std::vector<std::string>& delayed) {
  // Protection is checked again for each object that reaches deletion.
  if (Keep(object)) return;
  Registry& registry = machine_.registry;
  const RegRoot root = RemovalRoot(object.RootKey);
  switch (object.ObjType) {
    case kRegKey:
      (void)registry.DeleteKeyTree(root, object.Location);  // a key that stays is found again
      Count(1);
      break;
    case kRegValue: {
      // Registry objects are counted before the attempt, whether or not the deletion succeeds.
      Count(1);
      auto key = registry.OpenKey(root, object.Location, kValueAccess, false);
      uint32_t kind = 0;
      std::string data;
      // The value is deleted only when it can be read, so a missing value is not touched.
      if (key && key->QueryValue(object.ValueName, kind, data) == kRegOk) (void)key->DeleteValue(object.ValueName);
      break;
    }
    case kRegData: {
      Count(1);
      auto key = registry.OpenKey(root, object.Location, kValueAccess, false);
      uint32_t kind = 0;
      std::string data;
      // A missing key or value is left alone; data is never written to a value that does not
      // exist.
      if (!key || key->QueryValue(object.ValueName, kind, data) != kRegOk) break;
      if (object.DataType == kDataString || object.DataType == kDataExpandString) {
        // The value keeps the text kind it has: a find's kind says how it was
        // compared, not how the value is stored ("Start Page" is plain text).
        const bool textKind = kind == kRegSz || kind == kRegExpandSz;
        // A value stored as REG_EXPAND_SZ keeps that kind even when the find says string. A value
        // of a non-text kind gets REG_SZ or REG_EXPAND_SZ according to the find's type.
        const uint32_t written = textKind ? kind : object.DataType == kDataString ? kRegSz : kRegExpandSz;
        (void)key->SetValue(object.ValueName, written, RegStringData(object.Expected));
      } else if (object.DataType == kDataDword) {
        int32_t number = 0;
        // Expected text that is not a number writes 0. Other data types write nothing but are
        // still counted.
        if (!TryStrToInt(object.Expected, number)) number = 0;
        (void)key->SetValue(object.ValueName, kRegDword, RegDwordData(static_cast<uint32_t>(number)));
      }
      break;
    }
    case kFolder:
      // A folder holding anything the archive lacks is withheld and not counted.
      if (!HeldBelow(WithoutBackslash(object.Location))) {
        Withhold(WithoutBackslash(object.Location));
        break;
      }
      Count(1);
      RemoveFolder(object.Location);
      break;
    case kLsp:
      Count(1);
      UninstallLayeredProvider(object.ValueName);
      break;
    case kNsp:
      Count(1);
      (void)registry.DeleteKeyTree(root, object.Location);
      break;
    // Counts 3 (the value, the file and the flag) once its key opens.
    case kCssHijack:
      RemoveCssHijack(object);
      break;
    case kHostsFile: {
      // Only the first line exactly equal to the object's location is removed, and it is not
      // counted.
      auto line = std::find(hostsLines_.begin(), hostsLines_.end(), object.Location);
      if (line != hostsLines_.end()) hostsLines_.erase(line);
      break;
    }
    // Files and processes share one path: the process is ended, then its file is deleted.
    case kFile:
    case kProcess:
      RemoveFile(object, delayed);
      break;
    default:
      break;
  }
}

// Deletes a folder through the shell, honouring the recycle-bin option, and removes it directly if
// it is still there afterwards.
void Removal::RemoveFolder(const std::string& folder) {
  const std::string path = WithoutBackslash(folder);
  uint32_t attributes = 0;
  // The link check happens before PrepareFolder, so a linked folder's target is never walked.
  if (machine_.fs.GetAttributes(path, attributes) && (attributes & kAttrReparsePoint)) {
    // A link: it goes, what it points to stays.
    (void)machine_.ops.RemoveFolder(path);
    return;
  }
  // PrepareFolder needs the trailing backslash to build its search pattern and child paths.
  PrepareFolder(WithBackslash(path));
  (void)machine_.shell.DeletePath(path, options_.recycleBin);
  if (machine_.fs.DirectoryExists(path)) (void)machine_.ops.RemoveFolder(path);
}

void Removal::PrepareFolder(const std::string& folder) {
  // Walks every entry below `folder`, which must end in a backslash, depth-first.
  for (const FolderEntry& entry : machine_.system.FindAll(folder + "*")) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = folder + entry.name;
    if (entry.attributes & kAttrReparsePoint) {
      // Deleting through a link would delete what it points to, which may
      // be anywhere: the link itself is removed first.
      if (entry.IsFolder())
        (void)machine_.ops.RemoveFolder(path);
      else
        (void)machine_.fs.RemoveFile(path);
      continue;
    }
    // Ordinary entries get SetArchiveOnly before the shell deletes the folder.
    SetArchiveOnly(path);
    if (entry.IsFolder()) PrepareFolder(path + "\\");
  }
}

// Match holds the style sheet's full path, and the object's value names it.
void Removal::RemoveCssHijack(const tbot& object) {
  auto key = machine_.registry.OpenKey(RemovalRoot(object.RootKey), object.Location, kValueAccess, false);
  // A key that cannot be opened leaves everything as it is, and nothing is counted.
  if (!key) return;
  Count(3);
  (void)key->DeleteValue(object.ValueName);
  // The file is deleted only when the archive holds it; otherwise it is listed as withheld.
  if (Held(object.Match)) {
    SetArchiveOnly(object.Match);
    (void)machine_.fs.RemoveFile(object.Match);
  } else {
    Withhold(object.Match);
  }
  uint32_t kind = 0;
  std::string data;
  // The flag is reset only when it exists as a DWORD, so no new value is created.
  if (key->QueryValue("Use My Stylesheet", kind, data) == kRegOk && kind == kRegDword)
    (void)key->SetValue("Use My Stylesheet", kRegDword, RegDwordData(0));
}

// Deletes the file Location\Match through several attempts and schedules it for deletion at
// restart when the options ask.
void Removal::RemoveFile(const tbot& object, std::vector<std::string>& delayed) {
  const std::string& folder = object.Location;
  const std::string path = WithBackslash(folder) + object.Match;
  // A location shorter than three characters, such as "C:" without its backslash, skips the held
  // check and is counted without any deletion.
  if (folder.size() >= 3 && !Held(path)) {
    // Not in the archive: left as it is, process and file, and listed as
    // not removed.
    Withhold(path);
    return;
  }
  // The count covers the attempt, not its success; survivors are reported later by AskSecondPass.
  Count(1);
  if (folder.size() < 3) return;
  FileSystem& fs = machine_.fs;
  Shell& shell = machine_.shell;
  Processes& processes = machine_.processes;

  // The process is ended before deletion, since a running module cannot be deleted.
  TerminateByPath(processes, options_.ntFamily, path);
  SetArchiveOnly(path);
  // Each way of deleting may fail; the next one tries, and the survivors are
  // found by looking for the files afterwards.
  if (LowerCase(object.Match) == "cnsmin.dll") {
    // This library unregisters only through RunDll32; its short path has no
    // blanks, and a long path is quoted when the short one is unknown.
    const std::string shortFolder = machine_.ops.ShortPathName(folder);
    const std::string library = shortFolder.empty() ? "\"" + WithBackslash(folder) + "CnSmin.dll\""
                                                    : WithBackslash(shortFolder) + "CnSmin.dll";
    (void)machine_.ops.RunHidden("RunDll32.exe " + library + ",DllUnregisterServer");
    (void)fs.RemoveFile(path);
    (void)shell.DeletePath(path, options_.recycleBin);
    delayed.push_back(path);
  }
  // Unregistering happens before the file goes, while its path still exists.
  if (options_.unregister) UnregisterLibrary(path);
  (void)shell.DeletePath(path, options_.recycleBin);
  // File objects get one more direct removal than process objects.
  if (object.ObjType == kFile) (void)fs.RemoveFile(path);
  (void)fs.RemoveFile(path);
  // Pending window events are handled when the file is still present.
  if (fs.FileExists(path)) observer_.ProcessEvents();
  // With removeAtReboot, every path is scheduled at restart even when it is already gone.
  if (options_.removeAtReboot) delayed.push_back(path);

  // The second attempt runs only on the NT family with unloadExplorer set, and the shell is always
  // started again after it.
  if (fs.FileExists(path) && options_.ntFamily && options_.unloadExplorer) {
    // A shell extension in use: the second attempt with the shell stopped.
    StopShell(processes, machine_.desktop, true);
    (void)fs.RemoveFile(path);
    SetArchiveOnly(path);
    TerminateByPath(processes, options_.ntFamily, path);
    SetArchiveOnly(path);
    if (options_.unregister) UnregisterLibrary(path);
    (void)shell.DeletePath(path, options_.recycleBin);
    (void)fs.RemoveFile(path);
    StartShell(processes, machine_.desktop);
  }
}

// Unregisters a file only when it exists and ends, in any case, with ".dll", ".ocx" or ".cpl". A
// name without a dot is left alone.
void Removal::UnregisterLibrary(const std::string& path) {
  if (!machine_.fs.FileExists(path)) return;
  const std::string name = NameOfPath(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  // For example "Foo.DLL" gives ".dll".
  const std::string extension = LowerCase(name.substr(dot));
  // A library without the export, or one that refuses, is deleted all the same.
  if (extension == ".dll" || extension == ".ocx" || extension == ".cpl")
    (void)machine_.ops.CallUnregisterServer(path);
}

// A text that does not parse as a provider id uninstalls nothing.
void Removal::UninstallLayeredProvider(const std::string& guidText) {
  ProviderId id;
  // The catalog repair that follows renumbers whatever stays.
  if (ProviderIdFromText(guidText, id)) (void)machine_.ops.DeinstallProvider(id);
}

// Renumbers the current protocol catalog and namespace catalog 5 under kWinsockParameters.
void Removal::RepairWinsockCatalogs() {
  const std::string parameters = kWinsockParameters;
  const std::string catalog = machine_.vars.ProtocolCatalog();
  // When the protocol catalog's name is unknown, only the namespace catalog is renumbered.
  if (!catalog.empty())
    RenumberCatalog(machine_.registry, parameters + "\\" + catalog + "\\Catalog_Entries",
                    parameters + "\\" + catalog);
  RenumberCatalog(machine_.registry, parameters + "\\NameSpace_Catalog5\\Catalog_Entries",
                  parameters + "\\NameSpace_Catalog5");
}

}  // namespace orv
