// Loading a large reference file, against the cost of only reading and
// deciphering the same file. Prints both times, their ratio and the peak
// resident memory; the figures are compared within one run, never asserted.
// Times are the thread's processor time, best of several rounds, so that other
// work on a shared machine counts as little as it can.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/cipher.h"
#include "core/refloader.h"
#include "platform/filesystem.h"
#include "tools/refsource.h"
#include "timing.h"

namespace {

using orvbench::BestMs;
using orvbench::ThreadMs;

// 100,000 records spread over every reference type, with texts of the lengths
// real signatures have.
orv::RefImage MakeImage(int records) {
  orv::RefImage image;
  image.reference = "BENCH-100K";
  image.stamp = "20261213";
  for (int i = 0; i < 400; ++i) image.families.push_back("Family number " + std::to_string(i));
  for (int i = 0; i < 2000; ++i) image.sites.push_back("ads" + std::to_string(i) + ".example.test");
  for (int i = 0; i < records; ++i) {
    orv::RefImage::Record r;
    const int type = i % 13;
    const std::string n = std::to_string(i);
    r.field[0] = std::to_string(type);
    r.field[1] = std::to_string(i % 5);
    r.field[2] = std::to_string(i % 400);
    r.field[3] = std::to_string(i % 3);
    r.field[4] = type == 3 ? "" : "Software\\Vendor" + n + "\\Component\\Settings\\";
    r.field[5] = type == 1 || type == 2 ? "Value" + n : "";
    r.field[6] = "0";
    r.field[7] = type == 3 ? "tool" + n + (i % 2 ? ".exe" : ".dll") : "data" + n;
    r.field[9] = type == 12 ? (i % 2 ? "css" : "hosts") : "";
    r.field[10] = type == 3 && i % 7 == 0 ? "1" : "0";
    r.field[11] = "Signature comment for object " + n;
    image.records.push_back(std::move(r));
  }
  return image;
}

// A line "Name:   1234 kB" of /proc/self/status, in KiB.
long StatusKiB(const char* name) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long value = -1;
  const size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
  std::fclose(f);
  return value;
}

// Starts the peak resident size afresh, so that building the test file does not count.
void ResetPeak() {
  malloc_trim(0);
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  const std::string path = "bench_reflist.ref";
  {
    std::string bytes = orv::SerializeReference(MakeImage(100000));
    orv::XorBuffer(bytes);
    if (!orv::MachineFileSystem().ReplaceFile(path, bytes)) {
      std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  ResetPeak();
  const long before = StatusKiB("VmRSS");
  orv::FileSystem& fs = orv::MachineFileSystem();

  size_t size = 0;
  const int rounds = getenv("BENCH_ROUNDS") ? atoi(getenv("BENCH_ROUNDS")) : 15;
  const double readMs = BestMs(rounds, [&] {
    std::string data;
    fs.ReadWholeFile(path, data);
    orv::XorBuffer(data);
    size = data.size();
  });

  orv::TextTable texts;
  orv::NullStatusSink status;
  // Each round loads into fresh lists, as the scanner does at start-up; the
  // lists of the round before are freed outside the timing.
  bool ok = true;
  double loadMs = 1e100;
  for (int round = 0; round < rounds; ++round) {
    orv::ObjectLists lists;
    loadMs = std::min(loadMs, BestMs(1, [&] {
      ok = orv::LoadReferenceFile(path, lists, orv::ReferenceLoadEnv{fs, status, texts, nullptr}) && ok;
    }));
  }
  const long after = StatusKiB("VmHWM");

  std::printf("reference file           : %zu bytes, 100000 records\n", size);
  std::printf("read + decipher          : %.2f ms\n", readMs);
  std::printf("load (read, decipher, parse, distribute): %.2f ms\n", loadMs);
  std::printf("ratio load / read        : %.2f\n", loadMs / readMs);
  std::printf("peak resident memory     : %ld KiB (%ld KiB before loading)\n", after, before);
  std::remove(path.c_str());
  return ok ? 0 : 1;
}
