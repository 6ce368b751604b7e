// The ordinary disk scan of a generated tree with many name targets, against
// a bare recursive listing of the same tree that reads each entry's size and
// attributes as the scan must. Prints the times and their ratios; the figures
// are compared within one run, never asserted.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/objectlists.h"
#include "core/runstate.h"
#include "core/texttable.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "scan/diskscan.h"
#include "scan/findinfile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Folders of 250 files each, two levels deep; a few names are listed.
void MakeTree(const std::string& root, int files) {
  int made = 0;
  for (int top = 0; made < files; ++top) {
    for (int sub = 0; sub < 10 && made < files; ++sub) {
      const std::string folder = root + "/Dir" + std::to_string(top) + "/Sub" + std::to_string(sub);
      std::filesystem::create_directories(folder);
      for (int i = 0; i < 250 && made < files; ++i, ++made) {
        const char* ext = i % 4 == 0 ? ".exe" : i % 4 == 1 ? ".dll" : i % 4 == 2 ? ".txt" : ".dat";
        std::ofstream(folder + "/File" + std::to_string(made) + ext) << "x";
      }
    }
  }
}

uint64_t ListTree(orv::FileSystem& fs, const std::string& folder) {
  std::vector<orv::FolderEntry> entries;
  if (!fs.ListFolder(folder, entries)) return 0;
  uint64_t sum = entries.size();
  for (const orv::FolderEntry& e : entries) {
    sum += e.size + e.attributes;
    if (e.IsFolder()) sum += ListTree(fs, folder + e.name + "\\");
  }
  return sum;
}

struct Run {
  double indexMs, scanMs;
  int found;
};

Run Scan(const std::string& root, int targets) {
  orv::RunState run;
  orv::ObjectLists lists;
  lists.families = {"Bench", "Unknown"};
  for (int i = 0; i < targets; ++i) {
    orv::tbot t;
    t.ObjType = 3;
    // Every 5,000th target names a file of the tree.
    t.Match = (i % 5000 == 0 ? "file" : "tool") + std::to_string(i) + ".exe";
    lists.files.AddCopy(t);
    if (i % 50 == 0) {
      t.Match = "*@tracker" + std::to_string(i) + "*.txt";
      lists.textfiles.AddCopy(t);
    }
    if (i % 10 == 0) {
      orv::tbot f;
      f.ObjType = 4;
      f.Location = "vendor" + std::to_string(i);
      lists.folders.AddCopy(f);
    }
  }
  orv::TextTable texts;
  orv::ScanHost host;
  orv::LogLines log;
  orv::FindingRecorder recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr};
  orv::ScanSession session{run, lists, texts, host, log, recorder, {}};
  orv::ScanDriverState state;
  orv::ScanOptions options;
  session.state = &state;
  session.options = &options;
  orv::FileSystem& fs = orv::MachineFileSystem();
  orv::TACFindinfile finder(fs, orv::MachineSystem(), [] {}, [] { return false; });
  orv::DiskScanEnv env;
  env.fs = &fs;
  env.files = &finder;
  const auto t0 = Clock::now();
  orv::DiskScanner scanner(session, env);
  const auto t1 = Clock::now();
  scanner.FileScan(root);
  scanner.FolderScan(root);
  const auto t2 = Clock::now();
  return {Ms(t1 - t0), Ms(t2 - t1), lists.result.Count()};
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 200000;
  const std::string root =
      (std::filesystem::temp_directory_path() / ("orvbenchdisk" + std::to_string(::getpid()))).string();
  std::printf("generating %d files...\n", files);
  MakeTree(root, files);
  orv::FileSystem& fs = orv::MachineFileSystem();
  ListTree(fs, root + "\\");  // warm the cache
  Scan(root, 1000);

  // Interleaved rounds, the best of each kept: the machine may be shared.
  double listMs = 1e30;
  uint64_t listed = 0;
  Run small{1e30, 1e30, 0}, large{1e30, 1e30, 0};
  for (int round = 0; round < 3; ++round) {
    const auto l0 = Clock::now();
    listed = ListTree(fs, root + "\\");
    listMs = std::min(listMs, Ms(Clock::now() - l0));
    const Run s = Scan(root, 1000), l = Scan(root, 50000);
    small = {std::min(small.indexMs, s.indexMs), std::min(small.scanMs, s.scanMs), s.found};
    large = {std::min(large.indexMs, l.indexMs), std::min(large.scanMs, l.scanMs), l.found};
  }
  std::printf("bare listing:               %8.1f ms (%llu)\n", listMs, static_cast<unsigned long long>(listed));
  std::printf("scan, 1,000 name targets:   %8.1f ms, %d found\n", small.scanMs, small.found);
  std::printf("scan, 50,000 name targets:  %8.1f ms, %d found\n", large.scanMs, large.found);
  std::printf("indexing 50,000 targets:    %8.1f ms\n", large.indexMs);
  std::printf("ratio scan(50,000) / listing: %.2f\n", large.scanMs / listMs);
  std::printf("ratio scan(50,000) / scan(1,000): %.3f\n", large.scanMs / small.scanMs);
  std::filesystem::remove_all(root);
  return 0;
}
