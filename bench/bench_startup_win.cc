// Start-up of the windowed scanner to its status page, with a reference file
// of 100,000 records, against the bare load of that same file: the window,
// the settings, the start-up folders, the autostart snapshot, the reference
// file with its placeholders, the ignore list, the quarantine listing and
// the status page painted, as Orvane.exe does them. The splash is off (its
// fade-in waits for its own timer and loads nothing). Under Wine.
// Prints the best of each and their ratio; nothing is asserted.
//   bench_startup [RECORDS [ROUNDS]]     defaults: 100000 records, 5 rounds
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cipher.h"
#include "core/objectlists.h"
#include "core/refloader.h"
#include "core/status.h"
#include "core/texttable.h"
#include "helper/inprocess_helper.h"
#include "platform/filesystem.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "scanner/scanner.h"
#include "tools/refsource.h"
#include "ui/host/windowhost.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Records of every kind the loader distributes: keys, values, data, files,
// folders and processes, in a hundred families.
std::string ReferenceBytes(int records) {
  orv::RefImage image;
  image.reference = "BENCH-START";
  image.stamp = "20261214";
  for (int i = 0; i < 100; ++i) image.families.push_back("Family number " + std::to_string(i));
  static const char* const kTypes[] = {"0", "1", "2", "3", "4", "3"};
  for (int i = 0; i < records; ++i) {
    orv::RefImage::Record r;
    const std::string n = std::to_string(i);
    const std::string type = kTypes[i % 6];
    r.field[0] = type;
    r.field[1] = std::to_string(i % 5);
    r.field[2] = std::to_string(i % 100);
    r.field[3] = type < "3" ? "2" : "0";
    r.field[4] = type < "3" ? "Software\\Bench\\Vendor" + n : type == "4" ? "vendor" + n : "";
    r.field[5] = type == "1" || type == "2" ? "Value" + n : "";
    r.field[6] = "0";
    r.field[7] = type == "3" ? "tool" + n + ".exe" : type == "2" ? "data" + n : "";
    r.field[10] = "0";
    r.field[11] = "Signature comment for object " + n;
    image.records.push_back(std::move(r));
  }
  std::string bytes = orv::SerializeReference(image);
  orv::XorBuffer(bytes);
  return bytes;
}

// Handles what is waiting: the end of a round's window leaves its WM_QUIT.
void Drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "orvbenchstart" + std::to_string(GetTickCount() % 100000) + "\\";
  orv::FileSystem& fs = orv::MachineFileSystem();
  if (!fs.CreateFolder(folder) || !fs.ReplaceFile(folder + "reflist.ref", ReferenceBytes(records)) ||
      !fs.ReplaceFile(folder + "prefs.ini", "[UserPrefChainEx]\r\nc29=0\r\n")) {
    std::fprintf(stderr, "cannot write the program folder %s\n", folder.c_str());
    return 1;
  }
  const std::string reference = folder + "reflist.ref";

  double bareMs = 1e30, startMs = 1e30;
  double phases[4] = {0, 0, 0, 0};  // of the best start-up
  int loaded = 0;
  for (int round = 0; round < rounds; ++round) {
    {
      orv::ObjectLists lists;
      orv::TextTable texts;
      orv::NullStatusSink status;
      const auto t0 = Clock::now();
      if (orv::LoadReferenceFile(reference, lists, orv::ReferenceLoadEnv{fs, status, texts, nullptr}))
        loaded = lists.regkeys.Count() + lists.regvalues.Count() + lists.regdata.Count() + lists.files.Count() +
                 lists.folders.Count();
      bareMs = std::min(bareMs, Ms(Clock::now() - t0));
    }
    {
      const auto t0 = Clock::now();
      orv::InProcessHelper helper(orv::MachineSystem(), fs, orv::MachineRegistry());
      orv::ScannerMachine machine{fs, orv::MachineRegistry(), orv::MachineSystem(), orv::MachineProcesses(), helper,
                                  nullptr};
      orv::StartupFacts facts{folder, folder + "Orvane.exe", orv::MachineSystem().WindowsFolder()};
      orv::win::WindowHost host(fs, folder);
      orv::Scanner scanner(machine, facts, host, host);
      host.Attach(scanner);
      scanner.ApplyCommandLine({});
      scanner.ReadSettings();
      const auto tSettings = Clock::now();
      if (!host.Start()) {
        std::fprintf(stderr, "the main window was not made\n");
        return 1;
      }
      const auto tWindow = Clock::now();
      MSG msg;
      while (!host.Loaded() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      const auto tLoaded = Clock::now();
      RedrawWindow(host.MainWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      const auto tEnd = Clock::now();
      if (Ms(tEnd - t0) < startMs) {
        startMs = Ms(tEnd - t0);
        phases[0] = Ms(tSettings - t0), phases[1] = Ms(tWindow - tSettings), phases[2] = Ms(tLoaded - tWindow),
        phases[3] = Ms(tEnd - tLoaded);
      }
      DestroyWindow(host.MainWindow());
      Drain();
    }
  }
  fs.RemoveFolderTree(folder);
  std::printf("reference file: %d records (%d distributed), %d rounds\n", records, loaded, rounds);
  std::printf("bare load of the reference file:        %9.1f ms\n", bareMs);
  std::printf("start-up to the status page:            %9.1f ms\n", startMs);
  std::printf("  settings %.1f ms, window made and shown %.1f ms, loading sequence %.1f ms, painted %.1f ms\n",
              phases[0], phases[1], phases[2], phases[3]);
  std::printf("ratio start-up / bare load:             %.2f (goal <= 1.5)\n", startMs / bareMs);
  return 0;
}
