/*
 * Runs the registry section of a scan: each key, value and data target in the session's lists has
 * its key opened for reading, is tested for presence or a data match, and each find goes through
 * the session's recorder into the result list and the found counters. Scan walks the key list,
 * then the value list, then the data list, and writes the summary. If the stop flag is seen during
 * the key or value pass, Run returns at once: the data pass and the summary are skipped.
 */
#include "scan/registryscan.h"

#include "base/text.h"
#include "core/steplabel.h"
#include "core/textids.h"

namespace orv {

namespace {

// Case is ignored. An empty part never matches, so a "+w" target with an empty Match or ValueName
// finds nothing.
bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

// Reads names by index until EnumValue stops returning kRegOk. The data pointer is null, so only
// names are read. A null key gives an empty list.
std::vector<std::string> ValueNames(const RegistryKey* key) {
  std::vector<std::string> names;
  if (key == nullptr) return names;
  std::string name;
  uint32_t kind = 0;
  for (uint32_t i = 0; key->EnumValue(i, name, kind, nullptr) == kRegOk; ++i) names.push_back(name);
  return names;
}

// The short-circuit keeps a null key from being queried; a null key counts as having no value.
bool HasValue(const RegistryKey* key, const std::string& name) {
  uint32_t kind = 0;
  std::string data;
  return key != nullptr && key->QueryValue(name, kind, data) == kRegOk;
}

// A decimal text as the data comparison reads it; 9999 when it is not a number.
int32_t NumberOr9999(const std::string& text) {
  // For example, "12" gives 12 and "abc" gives 9999.
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : 9999;
}

// The registry type read must equal the kind mapped from DataType before any comparison. With
// Match set, a find is text containing Match, or a number equal to Match. Without it, a find is
// data that differs from Expected; for example, Expected "1" and a stored 0 is a find. Data types
// other than the two string kinds and dword never match.
bool DataMatches(const tbot& target, uint32_t kind, const std::string& data) {
  const int wanted = RegistryKindOfDataType(target.DataType);
  if (wanted < 0 || static_cast<uint32_t>(wanted) != kind) return false;
  switch (target.DataType) {
    case kDataString:
    case kDataExpandString: {
      const std::string text = RegDataText(data);
      if (!target.Match.empty()) return Contains(text, target.Match);
      return text != target.Expected;
    }
    case kDataDword: {
      // Read as signed, so a stored 0xFFFFFFFF compares as -1.
      const int32_t value = static_cast<int32_t>(RegDataDword(data));
      if (!target.Match.empty()) return value == NumberOr9999(target.Match);
      return value != NumberOr9999(target.Expected);
    }
    default:
      return false;
  }
}

class Scan {
 public:
  Scan(ScanSession& s, Registry& registry) : s_(s), registry_(registry) {}

  void Run() {
    s_.observer.StatusLine(s_.Text(kTextScanningRegistry));
    s_.Log("");
    s_.Log("");
    s_.Log(s_.Text(kTextStartedRegistryScan));
    s_.Log(SeparatorLine());
    // If KeyTargets reports a stop, ValueTargets never runs.
    if (!KeyTargets() || !ValueTargets()) return;
    s_.Pump();
    DataTargets();
    s_.Log("");
    s_.Log(s_.Text(kTextRegistryScanResult));
    s_.Log(SeparatorLine());
    s_.Log(s_.Text(kTextNewObjects) + " " + std::to_string(s_.counters.KeysFound + s_.counters.ValuesFound));
    s_.Log(s_.Text(kTextObjectsFoundSoFar) + " " + std::to_string(s_.lists.result.Count()));
  }

 private:
  std::unique_ptr<RegistryKey> Open(const tbot& target) {
    return registry_.OpenKey(RootOfCode(target.RootKey), target.Location, kKeyRead, false);
  }

  void Progress(const tbot& target) {
    s_.observer.ProgressLine(target.Location);
    s_.observer.ShowCounters(s_.counters);
  }

  // The counter grows only when the recorder returns an index of 0 or more. The display is
  // refreshed either way.
  void Record(const tbot& finding, int& counter) {
    if (s_.Record(finding) >= 0) ++counter;
    s_.RefreshCounters();
  }

  // False when the scan was stopped.
  bool KeyTargets() {
    for (const auto& entry : s_.lists.regkeys) {
      // Only this pass pumps events before its stop check. The value pass checks without pumping,
      // and the data pass never checks.
      if (s_.PumpAndCheckStop()) return false;
      const tbot& target = *entry;
      Progress(target);
      auto key = Open(target);
      // "+w" enumerates the key's sub-keys and records each whose name contains Match as a
      // separate find, with the name appended. For example, "Software\X" with sub-key "Foo" gives
      // "Software\X\Foo". The target counts as scanned.
      if (target.Expected == "+w") {
        for (const std::string& name : SubKeyNames(key.get())) {
          if (!Contains(name, target.Match)) continue;
          tbot found = target;
          if (found.Location.empty() || found.Location.back() != '\\') found.Location += '\\';
          found.Location += name;
          Record(found, s_.counters.KeysFound);
        }
        ++s_.counters.ScannedCount;
      } else if (target.Expected == "+u" ? HasValue(key.get(), target.ValueName) : key != nullptr) {
        Record(target, s_.counters.KeysFound);
      } else {
        ++s_.counters.ScannedCount;
      }
    }
    return true;
  }

  bool ValueTargets() {
    for (const auto& entry : s_.lists.regvalues) {
      if (s_.Stopped()) return false;
      const tbot& target = *entry;
      Progress(target);
      auto key = Open(target);
      // For wildcard finds, ValueName and Match both become the name actually found. An empty
      // Comment becomes the quoted value name.
      auto record = [this, &target](const std::string& valueName, bool setMatch) {
        tbot found = target;
        if (setMatch) {
          found.ValueName = valueName;
          found.Match = valueName;
        }
        if (found.Comment.empty()) found.Comment = "\"" + valueName + "\"";
        Record(found, s_.counters.ValuesFound);
      };
      if (target.Expected == "+w") {
        for (const std::string& name : ValueNames(key.get()))
          if (Contains(name, target.ValueName)) record(name, true);
      } else if (HasValue(key.get(), target.ValueName)) {
        record(target.ValueName, false);
      }
      ++s_.counters.ScannedCount;
    }
    return true;
  }

  void DataTargets() {
    for (const auto& entry : s_.lists.regdata) {
      const tbot& target = *entry;
      Progress(target);
      auto key = Open(target);
      uint32_t kind = 0;
      std::string data;
      if (key && key->QueryValue(target.ValueName, kind, data) == kRegOk &&
          DataMatches(target, kind, data))
        Record(target, s_.counters.ValuesFound);
      ++s_.counters.ScannedCount;
    }
  }

  ScanSession& s_;
  Registry& registry_;
};

}  // namespace

// Enumerates by index until EnumKey fails; a null key yields no names.
std::vector<std::string> SubKeyNames(const RegistryKey* key) {
  std::vector<std::string> names;
  if (key == nullptr) return names;
  std::string name;
  for (uint32_t i = 0; key->EnumKey(i, name) == kRegOk; ++i) names.push_back(name);
  return names;
}

RegRoot RootOfCode(int32_t rootCode) {
  switch (rootCode) {
    case kClassesRoot: return RegRoot::ClassesRoot;
    case kCurrentUser: return RegRoot::CurrentUser;
    case kLocalMachine: return RegRoot::LocalMachine;
    default: return RegRoot::Users;
  }
}

void RegistryScan(ScanSession& session, Registry& registry) { Scan(session, registry).Run(); }

}  // namespace orv
