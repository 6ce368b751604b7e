// The disk scan of a generated tree against a bare recursive listing of the
// same tree that reads each entry's size and attributes, as the scan must:
//   - the ordinary scan with 1,000 and with 50,000 name targets,
//   - the deep scan with 50,000 content targets whose sizes are spread as the
//     sizes of real files are (and as many name targets),
//   - the floor of the deep scan: the listing plus reading the first bytes of
//     every file, as the short fingerprint does,
//   - loading a reference file of 50,000 file targets and indexing them,
//   - the longest time between two calls of the observer's ProcessEvents (the
//     window's message pump) during the ordinary and the deep scan: how long
//     the window could go unserved.
// Prints the times and their ratios; the figures are compared within one run
// (interleaved rounds, the best of each kept), never asserted.
//   bench_diskscan [FILES [ROUNDS]]     defaults: 200000 files, 3 rounds
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/cipher.h"
#include "core/objectlists.h"
#include "core/refloader.h"
#include "core/runstate.h"
#include "core/status.h"
#include "core/texttable.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "scan/diskscan.h"
#include "scan/findinfile.h"
#include "scan/fingerprint.h"
#include "tools/refsource.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int kManyTargets = 50000;
constexpr int kFewTargets = 1000;

// File sizes as real trees have them: log-normal around 6 KB, so that most
// files lie between a few hundred bytes and a few hundred kilobytes and a
// few reach megabytes.
struct SizeSpread {
  std::mt19937 random;
  std::lognormal_distribution<double> spread{std::log(6000.0), 1.8};
  explicit SizeSpread(unsigned seed) : random(seed) {}
  uint64_t Next() { return std::min<uint64_t>(static_cast<uint64_t>(spread(random)), 16u << 20); }
};

struct Tree {
  std::string root;  // the scanner's form of the path, without a trailing backslash
  int files = 0;
  std::vector<std::string> contentSamples;  // files of a size the deep check fingerprints
};

// Folders of 250 files each, two levels deep, named in lower case as the deep
// check names the files it reads (a native tree outside the mapped drives
// is case-sensitive). Each file gets its size; only
// its first 2 KB are written (the rest is a hole), which is all that the scan
// reads of a file that no target fingerprints in full.
Tree MakeTree(const std::filesystem::path& root, int files) {
  Tree tree;
  tree.root = root.string();
#ifdef _WIN32
  std::replace(tree.root.begin(), tree.root.end(), '/', '\\');
#endif
  SizeSpread sizes(7);
  std::mt19937 bytes(11);
  std::string head(2048, '\0');
  int made = 0, nextSample = 7;
  for (int top = 0; made < files; ++top) {
    for (int sub = 0; sub < 10 && made < files; ++sub) {
      const std::string relative = "dir" + std::to_string(top) + "\\sub" + std::to_string(sub);
      const std::filesystem::path folder = root / ("dir" + std::to_string(top)) / ("sub" + std::to_string(sub));
      std::filesystem::create_directories(folder);
      for (int i = 0; i < 250 && made < files; ++i, ++made) {
        const char* ext = i % 4 == 0 ? ".exe" : i % 4 == 1 ? ".dll" : i % 4 == 2 ? ".txt" : ".dat";
        const std::string name = "file" + std::to_string(made) + ext;
        const uint64_t size = sizes.Next();
        for (char& c : head) c = static_cast<char>(bytes());
        const std::filesystem::path path = folder / name;
        {
          std::ofstream out(path, std::ios::binary);
          out.write(head.data(), static_cast<std::streamsize>(std::min<uint64_t>(size, head.size())));
        }
        if (size > head.size()) std::filesystem::resize_file(path, size);
        // One file in every 20,000 becomes known by its content.
        if (made >= nextSample && size > 4000 && size <= orv::kDeepFileLimit) {
          tree.contentSamples.push_back(tree.root + "\\" + relative + "\\" + name);
          nextSample += 20000;
        }
      }
    }
  }
  tree.files = made;
  return tree;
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

// The listing and, for every file, its first bytes read as the short
// fingerprint reads them: the least any deep check must do.
uint64_t ReadTreeHeads(orv::FileSystem& fs, const std::string& folder) {
  std::vector<orv::FolderEntry> entries;
  if (!fs.ListFolder(folder, entries)) return 0;
  uint64_t sum = entries.size();
  std::string head;
  for (const orv::FolderEntry& e : entries) {
    if (e.IsFolder()) {
      sum += ReadTreeHeads(fs, folder + e.name + "\\");
      continue;
    }
    uint64_t size = 0;
    if (fs.ReadUnshared(folder + e.name, orv::kShortFingerprintBytes, head, size)) sum += head.size();
  }
  return sum;
}

// Name targets (every 5,000th names a file of the tree), masks and folder
// names; content targets with sizes spread as the tree's and fingerprints of
// their own, plus the true fingerprints of a few files of the tree.
void FillTargets(orv::ObjectLists& lists, int names, int contents, const std::vector<orv::tbot>& real) {
  lists.families = {"Bench", "Unknown"};
  for (int i = 0; i < names; ++i) {
    orv::tbot t;
    t.ObjType = 3;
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
  SizeSpread sizes(23);
  for (int i = 0; i < contents; ++i) {
    if (i % 10000 == 5000 && static_cast<size_t>(i / 10000) < real.size()) {
      lists.contents.AddCopy(real[static_cast<size_t>(i / 10000)]);
      continue;
    }
    uint64_t size = 0;
    while (size <= 4000) size = sizes.Next();
    orv::tbot t;
    t.ObjType = 3;
    t.Flag = 1;
    t.Expected = std::to_string(size);
    t.ValueName = "s" + std::to_string(i);
    t.Match = "l" + std::to_string(i);
    lists.contents.AddCopy(t);
  }
}

// Times the calls of ProcessEvents: the longest gap between two of them,
// from the start of the scan to the first and from the last to the end.
class PumpClock : public orv::ProgressObserver {
 public:
  void Begin() { last_ = Clock::now(); }
  bool ProcessEvents() override {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
    ++calls_;
    return false;
  }
  void End() { ProcessEvents(); }
  double LongestMs() const { return Ms(longest_); }
  long Calls() const { return calls_; }

 private:
  Clock::time_point last_;
  Clock::duration longest_{};
  long calls_ = 0;
};

struct Run {
  double indexMs = 1e30, scanMs = 1e30;
  int found = 0;
  double longestGapMs = 0;
  long pumps = 0;
  void Keep(const Run& r) {
    indexMs = std::min(indexMs, r.indexMs);
    scanMs = std::min(scanMs, r.scanMs);
    found = r.found;
    longestGapMs = std::max(longestGapMs, r.longestGapMs);
    pumps = r.pumps;
  }
};

// `pumps`: the observer whose ProcessEvents the scan and the content
// searcher call, as the scanner wires them; null: a silent observer.
Run Scan(const Tree& tree, int names, int contents, bool deep, const std::vector<orv::tbot>& real,
         PumpClock* pumps = nullptr) {
  orv::RunState run;
  orv::ObjectLists lists;
  FillTargets(lists, names, contents, real);
  orv::TextTable texts;
  orv::ProgressObserver silent;
  orv::ProgressObserver& host = pumps != nullptr ? *pumps : silent;
  orv::LogLines log;
  orv::FindingRecorder recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr};
  orv::ScanSession session{run, lists, texts, host, log, recorder, {}};
  orv::ScanDriverState state;
  state.InDepth = deep;
  orv::ScanOptions options;
  session.state = &state;
  session.options = &options;
  orv::FileSystem& fs = orv::MachineFileSystem();
  orv::TACFindinfile finder(fs, orv::MachineSystem(), [&session] { session.Pump(); }, [] { return false; });
  orv::DiskScanEnv env;
  env.fs = &fs;
  env.files = &finder;
  const auto t0 = Clock::now();
  orv::DiskScanner scanner(session, env);
  const auto t1 = Clock::now();
  if (pumps != nullptr) pumps->Begin();
  if (deep)
    scanner.DeepFileScan(tree.root);
  else
    scanner.FileScan(tree.root);
  scanner.FolderScan(tree.root);
  if (pumps != nullptr) pumps->End();
  const auto t2 = Clock::now();
  Run r;
  r.indexMs = Ms(t1 - t0);
  r.scanMs = Ms(t2 - t1);
  r.found = lists.result.Count();
  if (pumps != nullptr) {
    r.longestGapMs = pumps->LongestMs();
    r.pumps = pumps->Calls();
  }
  return r;
}

// A reference file of 50,000 file targets, half by name and half by content,
// loaded as the scanner loads it and indexed as the disk scan indexes it.
struct Load {
  double loadMs = 1e30, totalMs = 1e30;
};

Load LoadTargets(const std::string& path, int rounds) {
  orv::RefImage image;
  image.reference = "BENCH-DISK";
  image.stamp = "20261213";
  for (int i = 0; i < 100; ++i) image.families.push_back("Family number " + std::to_string(i));
  SizeSpread sizes(31);
  for (int i = 0; i < kManyTargets; ++i) {
    orv::RefImage::Record r;
    const std::string n = std::to_string(i);
    const bool content = i % 2 == 1;
    uint64_t size = 0;
    while (content && size <= 4000) size = sizes.Next();
    r.field[0] = "3";
    r.field[1] = std::to_string(i % 5);
    r.field[2] = std::to_string(i % 100);
    r.field[3] = "0";
    r.field[5] = content ? std::to_string(100000 + i) + std::to_string(size) : "";
    r.field[6] = "0";
    r.field[7] = content ? std::to_string(-1000000 - i) + "1722" + std::to_string(size)
                         : "tool" + n + (i % 4 == 0 ? ".dll" : ".exe");
    r.field[9] = content ? std::to_string(size) : "";
    r.field[10] = content ? "1" : "0";
    r.field[11] = "Signature comment for object " + n;
    image.records.push_back(std::move(r));
  }
  std::string bytes = orv::SerializeReference(image);
  orv::XorBuffer(bytes);
  orv::FileSystem& fs = orv::MachineFileSystem();
  if (!fs.ReplaceFile(path, bytes)) return {};
  orv::TextTable texts;
  orv::NullStatusSink status;
  Load best;
  for (int round = 0; round < rounds; ++round) {
    orv::ObjectLists lists;
    orv::RunState run;
    orv::ProgressObserver host;
    orv::LogLines log;
    orv::FindingRecorder recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr};
    orv::ScanSession session{run, lists, texts, host, log, recorder, {}};
    orv::DiskScanEnv env;
    env.fs = &fs;
    const auto t0 = Clock::now();
    if (!orv::LoadReferenceFile(path, lists, orv::ReferenceLoadEnv{fs, status, texts, nullptr})) return {};
    const auto t1 = Clock::now();
    orv::DiskScanner scanner(session, env);
    const auto t2 = Clock::now();
    best.loadMs = std::min(best.loadMs, Ms(t1 - t0));
    best.totalMs = std::min(best.totalMs, Ms(t2 - t0));
  }
  fs.RemoveFile(path);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::random_device device;
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("orvbenchdisk" + std::to_string(device() % 1000000));
  std::printf("generating %d files...\n", files);
  std::fflush(stdout);
  const Tree tree = MakeTree(base, files);
  orv::FileSystem& fs = orv::MachineFileSystem();
  const std::string top = tree.root + "\\";

  // The true fingerprints of a few files, so that the deep scan finds them.
  std::vector<orv::tbot> real;
  {
    orv::TACFindinfile finder(fs, orv::MachineSystem(), [] {}, [] { return false; });
    for (const std::string& path : tree.contentSamples) {
      orv::tbot t;
      t.ObjType = 3;
      t.Flag = 1;
      uint64_t size = 0;
      std::string head;
      fs.ReadUnshared(path, 0, head, size);
      t.Expected = std::to_string(size);
      t.ValueName = finder.ShortFingerprint(path);
      t.Match = finder.LongFingerprint(path);
      real.push_back(t);
    }
  }

  ListTree(fs, top);  // warm the cache
  ReadTreeHeads(fs, top);
  Scan(tree, kFewTargets, 0, false, real);

  // Interleaved rounds, the best of each kept: the machine may be shared.
  double listMs = 1e30, floorMs = 1e30;
  uint64_t listed = 0;
  Run small, large, deepSmall, deepLarge;
  // The cheap runs (listing, ordinary scans) go three times a round, in
  // alternating order, since their differences are the smallest.
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      const auto t0 = Clock::now();
      listed = ListTree(fs, top);
      listMs = std::min(listMs, Ms(Clock::now() - t0));
      if (turn % 2 == 0) small.Keep(Scan(tree, kFewTargets, 0, false, real));
      large.Keep(Scan(tree, kManyTargets, 0, false, real));
      if (turn % 2 == 1) small.Keep(Scan(tree, kFewTargets, 0, false, real));
    }
    deepLarge.Keep(Scan(tree, kManyTargets, kManyTargets, true, real));
    deepSmall.Keep(Scan(tree, kFewTargets, kFewTargets, true, real));
    const auto t0 = Clock::now();
    ReadTreeHeads(fs, top);
    floorMs = std::min(floorMs, Ms(Clock::now() - t0));
  }
  // The pump's gaps, measured apart from the timed runs (the clock costs a little).
  Run gapOrdinary, gapDeep;
  for (int round = 0; round < rounds; ++round) {
    PumpClock ordinary, deepClock;
    gapOrdinary.Keep(Scan(tree, kManyTargets, 0, false, real, &ordinary));
    gapDeep.Keep(Scan(tree, kManyTargets, kManyTargets, true, real, &deepClock));
  }
  const Load load = LoadTargets((base / "bench_targets.ref").string(), std::max(rounds, 5));

  std::printf("tree: %d files in %s, %d rounds; %zu files known by content\n", tree.files,
              tree.root.c_str(), rounds, real.size());
  std::printf("bare listing:                          %9.1f ms (%llu)\n", listMs,
              static_cast<unsigned long long>(listed));
  std::printf("listing + first %zu bytes of each file: %9.1f ms\n", orv::kShortFingerprintBytes, floorMs);
  std::printf("ordinary scan, 1,000 name targets:     %9.1f ms, %d found\n", small.scanMs, small.found);
  std::printf("ordinary scan, 50,000 name targets:    %9.1f ms, %d found\n", large.scanMs, large.found);
  std::printf("deep scan, 1,000 content targets:      %9.1f ms, %d found\n", deepSmall.scanMs,
              deepSmall.found);
  std::printf("deep scan, 50,000 content targets:     %9.1f ms, %d found\n", deepLarge.scanMs,
              deepLarge.found);
  std::printf("indexing 50,000 name targets:          %9.1f ms\n", large.indexMs);
  std::printf("indexing 50,000 name + 50,000 content: %9.1f ms\n", deepLarge.indexMs);
  std::printf("loading 50,000 targets:                %9.1f ms\n", load.loadMs);
  std::printf("loading + indexing 50,000 targets:     %9.1f ms (goal <= 100)\n", load.totalMs);
  std::printf("longest gap between two pumps, ordinary scan: %7.1f ms of %ld pumps (goal <= 50)\n",
              gapOrdinary.longestGapMs, gapOrdinary.pumps);
  std::printf("longest gap between two pumps, deep scan:     %7.1f ms of %ld pumps (goal <= 50)\n",
              gapDeep.longestGapMs, gapDeep.pumps);
  std::printf("ratio ordinary scan(50,000) / listing: %.2f (goal <= 1.5)\n", large.scanMs / listMs);
  std::printf("ratio deep scan(50,000) / listing:     %.2f (goal <= 3.0)\n", deepLarge.scanMs / listMs);
  std::printf("ratio floor / listing:                 %.2f\n", floorMs / listMs);
  std::printf("ratio deep scan(50,000) / floor:       %.2f\n", deepLarge.scanMs / floorMs);
  std::printf("ratio ordinary scan(50,000) / scan(1,000): %.3f (goal within 5%%)\n",
              large.scanMs / small.scanMs);
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}
