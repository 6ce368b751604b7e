/*
 * Finds and handles changes in the guarded registry keys against a saved snapshot. CompareKey
 * returns the first difference it has not yet handled. CheckKey calls it in a loop, growing the
 * handled list each time, and either blocks the change through DecideUndo and ApplyUndo or asks
 * the host. It then updates and saves the snapshot and adds an event. ValueKinds holds the
 * registry kinds that the snapshot file cannot store; they are learned when a snapshot is taken or
 * loaded and kept in step by CheckKey. MonitorGuardedKeys builds the key list once, and GuardPacer
 * spaces the process checks between key waits.
 */
#include "monitor/registryguard.h"

#include <algorithm>

#include "base/text.h"
#include "monitor/texts.h"

namespace orv {

namespace {

// Both are searched with find, so they match case-sensitively anywhere in the key path.
constexpr const char* kBrowserKeys = "Software\\Microsoft\\Internet Explorer";
constexpr const char* kBrowserKeys32 = "Software\\Wow6432Node\\Microsoft\\Internet Explorer";

// A text in the form the snapshot keeps it: one line, trimmed.
std::string SnapshotForm(const std::string& text) {
  // CR, LF and NUL become spaces before trimming: "a\r\nb " reads "a  b".
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return Trim(out);
}

// Only these two kinds can be reported as added or changed.
bool IsStringKind(uint32_t kind) { return kind == kRegSz || kind == kRegExpandSz; }

struct CurrentValue {
  std::string name;
  uint32_t kind;
  std::string text;  // string kinds: the string; others: the snapshot's text of them
};

// A key that cannot be opened gives no values, so each of its snapshot entries reads as deleted.
std::vector<CurrentValue> ReadValues(Registry& registry, RegRoot root, const std::string& path) {
  std::vector<CurrentValue> values;
  auto key = registry.OpenKey(root, path, kKeyRead, false);
  if (!key) return values;
  std::string name, data;
  uint32_t kind = 0;
  for (uint32_t i = 0; key->EnumValue(i, name, kind, &data) == kRegOk; ++i) {
    std::string text;
    if (IsStringKind(kind))
      text = RegDataText(data);
    else if (kind == kRegDword)
      text = std::to_string(RegDataDword(data));
    else if (kind == kRegBinary)
      text = "1";
    values.push_back(CurrentValue{name, kind, text});
  }
  return values;
}

bool Handled(const std::vector<HandledChange>& handled, int kind, const std::string& name) {
  for (const HandledChange& h : handled)
    if (h.kind == kind && SameText(h.valueName, name)) return true;
  return false;
}

// Only decimal digits after trimming, at most ten, so the 64-bit sum cannot overflow: " 42 " gives
// 42, while "4294967296", "-1" and "" fail.
bool ParseNumber(const std::string& text, uint32_t& value) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 10) return false;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// Both parts are upper-cased, so ("hklm\x", "Run") and ("HKLM\X", "RUN") name the same entry.
std::pair<std::string, std::string> KindKey(const std::string& section, const std::string& name) {
  return {UpperCase(section), UpperCase(name)};
}

bool IsRunOnceKey(const std::string& path) {
  return EndsWithText(path, "\\RunOnce") || EndsWithText(path, "\\RunOnceEx");
}

}  // namespace

bool IsWatchedBrowserValue(const std::string& valueName) {
  static const char* const kWatched[] = {
      "SearchURL",   "Default_Search_URL", "Default_Page_URL", "First Home Page", "SearchAssistant",
      "Search Bar",  "Search Page",        "Start Page",       "Local Page",      "CustomizeSearch"};
  // The empty name is the key's default value, which always counts.
  if (valueName.empty()) return true;
  for (const char* watched : kWatched)
    if (valueName == watched) return true;
  return false;
}

ChangeDescription CompareKey(Registry& registry, const SnapshotDocument& snapshot, RegRoot root,
                             const std::string& path, const CompareOptions& options,
                             const std::vector<HandledChange>& handled) {
  const std::string section = SnapshotSection(root, path);
  const std::vector<CurrentValue> current = ReadValues(registry, root, path);
  // The browser rule applies only while settings are unlocked and the path holds either browser
  // key.
  const bool browserRule = !options.lockBrowserSettings && (path.find(kBrowserKeys) != std::string::npos || path.find(kBrowserKeys32) != std::string::npos);
  // A difference counts when its kind and name are not yet handled and, under the browser rule,
  // the name is watched.
  auto counts = [&](int kind, const std::string& name) {
    return !Handled(handled, kind, name) && (!browserRule || IsWatchedBrowserValue(name));
  };
  const SnapshotDocument* store = options.ieDefaults;
  ChangeDescription change;

  for (const CurrentValue& v : current) {
    // An added value is a current string value with no snapshot entry; non-string additions are
    // never reported.
    if (snapshot.Find(section, v.name) != nullptr || !IsStringKind(v.kind)) continue;
    if (!counts(kValueAdded, v.name)) continue;
    change.found = true;
    change.kind = kValueAdded;
    change.valueName = v.name;
    change.newData = v.text;
    change.newKind = v.kind;
    return change;
  }

  // A deleted value is a snapshot entry with no current value of that name; the IE store's text
  // replaces the snapshot's and marks the change protected.
  for (const auto& entry : snapshot.SectionEntries(section)) {
    bool present = false;
    for (const CurrentValue& v : current) present = present || SameText(v.name, entry.first);
    if (present || !counts(kValueDeleted, entry.first)) continue;
    change.found = true;
    change.kind = kValueDeleted;
    change.valueName = entry.first;
    const std::string* kept = store ? store->Find(section, entry.first) : nullptr;
    change.isProtected = kept != nullptr;
    change.oldData = kept ? *kept : entry.second;
    return change;
  }

  for (const CurrentValue& v : current) {
    if (!IsStringKind(v.kind) || !counts(kValueChanged, v.name)) continue;
    const std::string* kept = store ? store->Find(section, v.name) : nullptr;
    // The store's text takes precedence over the snapshot's; a value found in neither is not a
    // change here.
    const std::string* old = kept ? kept : snapshot.Find(section, v.name);
    // Compared in snapshot form, so "x " and "x" are equal.
    if (old == nullptr || SnapshotForm(*old) == SnapshotForm(v.text)) continue;
    change.found = true;
    change.kind = kValueChanged;
    change.valueName = v.name;
    change.newData = v.text;
    change.newKind = v.kind;
    change.oldData = *old;
    change.isProtected = kept != nullptr;
    return change;
  }
  return change;
}

void ValueKinds::Remember(const std::string& section, const std::string& name, uint32_t kind) {
  kinds_[KindKey(section, name)] = kind;
}

void ValueKinds::Forget(const std::string& section, const std::string& name) {
  kinds_.erase(KindKey(section, name));
}

uint32_t ValueKinds::Kind(const std::string& section, const std::string& name) const {
  auto it = kinds_.find(KindKey(section, name));
  return it == kinds_.end() ? kRegNone : it->second;
}

const std::vector<GuardedKey>& MonitorGuardedKeys() {
  // Built once on first use; the twins' paths live in a static vector because GuardedKey keeps
  // only their c_str pointers.
  static const std::vector<GuardedKey> keys = [] {
    static std::vector<std::string> paths;  // the twins' paths, kept for the program's life
    std::vector<GuardedKey> all(kGuardedKeys, kGuardedKeys + kGuardedKeyCount);
    // A 32-bit build guards only the base keys.
    if (sizeof(void*) < 8) return all;
    const std::string prefix = "SOFTWARE\\Microsoft\\";
    for (const GuardedKey& key : kGuardedKeys)
      if (key.root == RegRoot::LocalMachine && StartsWithText(key.path, prefix))
        paths.push_back("Software\\Wow6432Node\\" + std::string(key.path).substr(9));
    // Every path is pushed before any c_str is taken, so no vector growth can invalidate a pointer
    // already stored.
    size_t next = 0;
    for (const GuardedKey& key : kGuardedKeys)
      if (key.root == RegRoot::LocalMachine && StartsWithText(key.path, prefix))
        all.push_back(GuardedKey{key.root, paths[next++].c_str(), key.group});
    return all;
  }();
  return keys;
}

int MonitorGuardedKeyCount() { return int(MonitorGuardedKeys().size()); }

void ValueKinds::Learn(Registry& registry, const SnapshotDocument& snapshot) {
  for (const GuardedKey& key : MonitorGuardedKeys()) {
    const std::string section = SnapshotSection(key.root, key.path);
    for (const CurrentValue& v : ReadValues(registry, key.root, key.path)) {
      if (!IsStringKind(v.kind) && v.kind != kRegDword && v.kind != kRegBinary) continue;
      const std::string* text = snapshot.Find(section, v.name);
      // A kind is learned only when the current text equals the snapshot's text; entries that
      // differ, and values absent from the snapshot, stay unknown.
      if (text != nullptr && SnapshotForm(*text) == SnapshotForm(v.text)) Remember(section, v.name, v.kind);
    }
  }
}

UndoStep DecideUndo(const ChangeDescription& change, uint32_t oldKind) {
  UndoStep step;
  if (change.kind == kValueAdded) {
    step.action = UndoAction::DeleteValue;
    return step;
  }
  // A protected value of unknown kind comes back as REG_SZ; a known expandable kind is kept.
  if (change.isProtected && oldKind == kRegNone) oldKind = kRegSz;
  uint32_t number = 0;
  switch (oldKind) {
    case kRegSz:
    case kRegExpandSz:
      step.action = UndoAction::WriteValue;
      step.kind = oldKind;
      step.data = RegStringData(change.oldData);
      break;
    case kRegDword:
      // Old text that does not parse leaves the step as Report.
      if (ParseNumber(change.oldData, number)) {
        step.action = UndoAction::WriteValue;
        step.kind = kRegDword;
        step.data = RegDwordData(number);
      }
      break;
    default: break;  // binary, other kinds, unknown: reported
  }
  return step;
}

bool ApplyUndo(Registry& registry, RegRoot root, const std::string& path,
               const std::string& valueName, const UndoStep& step) {
  // Report never touches the registry; false makes CheckKey record the change as not restored.
  if (step.action == UndoAction::Report) return false;
  auto key = registry.OpenKey(root, path, kKeyWrite | kKeyQueryValue, true);
  if (!key) return false;
  if (step.action == UndoAction::DeleteValue) {
    uint32_t kind = 0;
    std::string data;
    // A value that is already gone counts as deleted.
    if (key->QueryValue(valueName, kind, data) != kRegOk) return true;
    return key->DeleteValue(valueName) == kRegOk;
  }
  return key->SetValue(valueName, step.kind, step.data) == kRegOk;
}

void TakeSnapshot(Registry& registry, GuardSnapshot& snapshot) {
  BuildAutostartSnapshot(registry, snapshot.document);
  const std::vector<GuardedKey>& keys = MonitorGuardedKeys();
  // BuildAutostartSnapshot covers the base keys; only the twins are added here.
  for (size_t i = kGuardedKeyCount; i < keys.size(); ++i)
    AddKeyToSnapshot(registry, keys[i].root, keys[i].path, snapshot.document);
  snapshot.kinds.Clear();
  snapshot.kinds.Learn(registry, snapshot.document);
}

void RetakeSnapshot(Registry& registry, GuardSnapshot& snapshot,
                    const std::vector<UnansweredChange>& unanswered) {
  // Copies are taken before TakeSnapshot overwrites both.
  const SnapshotDocument before = snapshot.document;
  const ValueKinds kindsBefore = snapshot.kinds;
  TakeSnapshot(registry, snapshot);
  for (const UnansweredChange& u : unanswered) {
    if (u.keyIndex < 0 || u.keyIndex >= MonitorGuardedKeyCount()) continue;
    const GuardedKey& key = MonitorGuardedKeys()[size_t(u.keyIndex)];
    const std::string section = SnapshotSection(key.root, key.path);
    // An unanswered value keeps its old entry and known kind; one that had no entry is erased, so
    // it shows as added again.
    if (const std::string* old = before.Find(section, u.valueName)) {
      (void)snapshot.document.Set(section, u.valueName, *old);
      const uint32_t kind = kindsBefore.Kind(section, u.valueName);
      if (kind != kRegNone) snapshot.kinds.Remember(section, u.valueName, kind);
    } else {
      snapshot.document.Erase(section, u.valueName);
      snapshot.kinds.Forget(section, u.valueName);
    }
  }
}

bool SaveSnapshot(FileSystem& fs, const std::string& programFolder, const GuardSnapshot& snapshot) {
  return SaveAutostartSnapshot(fs, programFolder, snapshot.document);
}

bool LoadSnapshot(Registry& registry, FileSystem& fs, const std::string& programFolder,
                  GuardSnapshot& snapshot) {
  // A missing file leaves the kinds untouched as well.
  if (!LoadAutostartSnapshot(fs, programFolder, snapshot.document)) return false;
  snapshot.kinds.Clear();
  snapshot.kinds.Learn(registry, snapshot.document);
  return true;
}

void LoadIeDefaults(const FileSystem& fs, const std::string& path, GuardSnapshot& snapshot) {
  snapshot.ieDefaults.Clear();
  snapshot.ieDefaultsInUse = false;
  std::string text;
  // An empty path or an unreadable file leaves the store empty and out of use.
  if (path.empty() || !fs.ReadWholeFile(path, text)) return;
  snapshot.ieDefaults.Parse(text);
  snapshot.ieDefaultsInUse = true;
}

bool KeyGuarded(const RegistryGuardState& state, int keyIndex) {
  if (keyIndex < 0 || keyIndex >= MonitorGuardedKeyCount()) return false;
  // The group's enumerator value indexes guardGroup: autostart, browser, file associations.
  return state.guardGroup[static_cast<int>(MonitorGuardedKeys()[size_t(keyIndex)].group)];
}

int CheckKey(const RegistryGuardEnv& env, RegistryGuardState& state, GuardSnapshot& snapshot,
             int keyIndex) {
  // Inactive monitoring or an index out of range gives no events.
  if (!state.active || keyIndex < 0 || keyIndex >= MonitorGuardedKeyCount()) return 0;
  const GuardedKey& key = MonitorGuardedKeys()[size_t(keyIndex)];
  const std::string section = SnapshotSection(key.root, key.path);
  // The part of the section before the first backslash, or the whole section when it has none.
  const std::string rootName = section.substr(0, section.find('\\'));
  const std::string& groupText =
      env.texts.Get(key.group == GuardGroup::Autostart ? kTextAutostartAttempt : kTextBrowserHijackAttempt);
  CompareOptions options;
  options.lockBrowserSettings = state.lockBrowserSettings;
  options.ieDefaults = snapshot.ieDefaultsInUse ? &snapshot.ieDefaults : nullptr;
  auto save = [&] { (void)SaveSnapshot(env.fs, env.programFolder, snapshot); };  // a failed save shows at the next start

  // Each difference found is added here, so the loop handles it only once and ends when CompareKey
  // finds nothing more.
  std::vector<HandledChange> handled;
  int events = 0;
  for (;;) {
    const ChangeDescription change =
        CompareKey(env.registry, snapshot.document, key.root, key.path, options, handled);
    // A difference with no name and no new data also ends the loop.
    if (!change.found || (change.valueName.empty() && change.newData.empty())) break;
    handled.push_back(HandledChange{change.kind, change.valueName});

    // Windows removes these values itself once it has run them.
    if (IsRunOnceKey(key.path) && change.kind != kValueAdded) {
      snapshot.document.Erase(section, change.valueName);
      snapshot.kinds.Forget(section, change.valueName);
      save();
      continue;
    }

    // Decided before the snapshot changes, using the kind it held before.
    const UndoStep undo = DecideUndo(change, snapshot.kinds.Kind(section, change.valueName));
    std::string decision;
    // Automatic blocking and protected values skip the question.
    bool block = state.autoBlock || change.isProtected;
    if (block) {
      if (state.popUpOnEvent) env.host.RestoreWindow();
      env.host.Animate();
    } else {
      const AlarmAnswer answer = env.host.AskAboutChange(keyIndex, change);
      const auto same = [&](const UnansweredChange& u) {
        return u.keyIndex == keyIndex && SameText(u.valueName, change.valueName);
      };
      auto& open = state.unanswered;
      // Any earlier unanswered record of this value is dropped; it is added back only when the
      // answer is missing again.
      open.erase(std::remove_if(open.begin(), open.end(), same), open.end());
      if (answer == AlarmAnswer::Unanswered) {
        open.push_back(UnansweredChange{keyIndex, change.valueName});
        // The snapshot is left unchanged, so the same change is raised again at the next check.
        break;
      }
      block = answer == AlarmAnswer::Block;
    }
    if (block) {
      if (ApplyUndo(env.registry, key.root, key.path, change.valueName, undo)) {
        ++state.accessBlocks;
        decision = env.texts.Get(kTextBlocked);
      } else {
        // Reported once: the snapshot takes the registry's state as it is.
        decision = env.texts.Get(kTextNotRestored);
        // When the undo fails, the snapshot takes the registry's current state. A protected
        // changed value keeps its snapshot entry.
        if (change.kind == kValueDeleted) {
          snapshot.document.Erase(section, change.valueName);
          snapshot.kinds.Forget(section, change.valueName);
        } else if (!change.isProtected) {
          (void)snapshot.document.Set(section, change.valueName, change.newData);
          snapshot.kinds.Remember(section, change.valueName, change.newKind);
        }
        save();
      }
    } else {
      // Accepting stores an added value; for a deleted or changed value the entry is erased.
      decision = env.texts.Get(kTextAccepted);
      if (change.kind == kValueAdded) {
        // A name the snapshot cannot hold stays handled for this call only.
        if (snapshot.document.Set(section, change.valueName, change.newData))
          snapshot.kinds.Remember(section, change.valueName, change.newKind);
      } else {
        snapshot.document.Erase(section, change.valueName);
        snapshot.kinds.Forget(section, change.valueName);
      }
      save();
    }
    // Each handled change gives one event: blocked, not restored or accepted.
    env.host.AddEvent(kEventRegistry,
                      RegistryEvent(env.texts, rootName, key.path, change.valueName, change.oldData,
                                    change.newData, groupText, decision));
    ++events;
  }
  return events;
}

void CheckAllKeys(const RegistryGuardEnv& env, RegistryGuardState& state, GuardSnapshot& snapshot,
                  const std::function<bool()>& stop) {
  for (int i = 0; i < MonitorGuardedKeyCount(); ++i) {
    // `stop` is asked before each key; keys in unguarded groups are skipped.
    if (stop && stop()) return;
    if (KeyGuarded(state, i)) CheckKey(env, state, snapshot, i);
  }
}

void GuardPacer::SetThreshold(int threshold, uint64_t now) {
  // A threshold of zero or less counts as 1: 32 gives 640 ms, 0 gives 20 ms.
  interval_ = static_cast<uint32_t>(threshold > 0 ? threshold : 1) * kLoopMilliseconds;
  last_ = now;
}

uint32_t GuardPacer::WaitMilliseconds(uint64_t now, bool processChecks) const {
  if (!processChecks) return kWaitForever;
  const uint64_t due = last_ + interval_;
  // With last 1000, interval 640 and now 1500, the wait is 140; from 1640 on it is 0.
  return now >= due ? 0 : static_cast<uint32_t>(due - now);
}

bool GuardPacer::TakeDue(uint64_t now, bool processChecks) {
  // The count restarts at `now`, not at the due time, so a late check pushes back the next one.
  if (!processChecks || now < last_ + interval_) return false;
  last_ = now;
  return true;
}

}  // namespace orv
