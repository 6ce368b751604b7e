// The registry scan of 20,000 key targets, most of them absent, against a
// plain loop of RegOpenKeyExA over the same paths. Run under Wine by
// "./build.sh bench"; prints both times and their ratio.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "scan/registryscan.h"

namespace {

using Clock = std::chrono::steady_clock;
// Of the 20,000 targets, only the ones whose index is a multiple of kPresentEvery get created,
// 1,000 keys (indexes 0, 20, …, 19980); the rest stay absent.
constexpr int kTargets = 20000;
constexpr int kPresentEvery = 20;  // one target in twenty exists
const char* kBase = "Software\\OrvaneBench";

std::string TargetPath(int i) { return std::string(kBase) + "\\Vendor" + std::to_string(i) + "\\Settings"; }

// Wall time on the steady clock, best of the given rounds; whatever f returns is ignored.
template <typename F>
double BestMs(int rounds, F f) {
  double best = 1e100;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  using namespace orv;
  // Creates the 1,000 present keys before any timing, so both loops below see the same mix of
  // existing and absent paths.
  for (int i = 0; i < kTargets; i += kPresentEvery) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, TargetPath(i).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
      RegCloseKey(key);
  }

  ObjectLists lists;
  lists.families = {"Bench", "Unknown"};
  // Every target, present or absent, goes into the scan's lists, so the scan checks all 20,000
  // paths just as the plain loop does.
  for (int i = 0; i < kTargets; ++i) {
    tbot t;
    t.ObjType = kRegKey;
    t.RootKey = kCurrentUser;
    t.Location = TargetPath(i);
    lists.regkeys.AddCopy(t);
  }

  const double plainMs = BestMs(5, [] {
    int found = 0;
    for (int i = 0; i < kTargets; ++i) {
      HKEY key;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, TargetPath(i).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ++found;
        RegCloseKey(key);
      }
    }
    return found;
  });

  TextTable texts;
  RunState run;
  ProgressObserver host;
  int found = 0;
  const double scanMs = BestMs(5, [&] {
    LogLines log;
    // The result is cleared each round so that Count reflects one scan only, not the sum of all
    // five.
    lists.result.Clear();
    FindingRecorder recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr};
    ScanSession session{run, lists, texts, host, log, recorder, {}};
    RegistryScan(session, MachineRegistry());
    found = lists.result.Count();
  });

  (void)MachineRegistry().DeleteKeyTree(RegRoot::CurrentUser, kBase);  // clean-up
  std::printf("registry key targets     : %d (%d present, %d found)\n", kTargets, kTargets / kPresentEvery, found);
  std::printf("RegOpenKeyExA loop       : %.1f ms\n", plainMs);
  std::printf("registry scan            : %.1f ms\n", scanMs);
  std::printf("ratio scan / plain loop  : %.2f\n", scanMs / plainMs);
  // Exit status is 0 only when the last scan found exactly the 1,000 created keys.
  return found == kTargets / kPresentEvery ? 0 : 1;
}
