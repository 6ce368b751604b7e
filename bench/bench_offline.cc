// Reading a large SOFTWARE-like hive file into the registry the engine
// scans (the offline scan's load), against hivex's own walk of every key and
// value of the same file (names and data read, nothing kept). Prints both
// times and their ratio; the figures are compared within one run, never
// asserted. Times are the thread's processor time, best of several rounds.
//
//   bench_offline [MEGABYTES]   the size of the hive to make (default 50)
#include <hivex.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/hive/hive_registry.h"
#include "platform/memory_registry.h"
#include "timing.h"

namespace {

using orvbench::BestMs;

std::string Guid(unsigned n) {
  char text[48];
  std::snprintf(text, sizeof text, "{%08X-%04X-4%03X-9%03X-%012X}", n * 2654435761u, n & 0xFFFF, n % 4096,
                (n * 7) % 4096, n * 40503u);
  return text;
}

// Keys of 32 consecutive products share a group of two levels, so that no
// key gets more than a few dozen sub-keys while the hive is made (hivex
// writes each longer sub-key list anew, and a wide key would fill the hive
// with the old ones).
std::string Group(unsigned n) { return "G" + std::to_string(n / 1024) + "\\G" + std::to_string((n / 32) % 32); }

// One "product" of SOFTWARE-like content: a class with its server and
// program name, a file type, and a vendor's settings of mixed kinds.
void AddProduct(orv::Registry& r, unsigned n) {
  const std::string guid = Guid(n);
  const std::string id = std::to_string(n);
  const std::string vendor = "Vendors\\" + Group(n) + "\\Product" + id;
  auto key = [&r](const std::string& path) { return r.OpenKey(orv::RegRoot::LocalMachine, path, orv::kKeyAllAccess, true); };
  const std::string clsid = "SOFTWARE\\Classes\\CLSID\\" + Group(n) + "\\" + guid;
  (void)key(clsid)->SetValue("", orv::kRegSz, orv::RegStringData("Product " + id + " Control Class"));
  auto server = key(clsid + "\\InprocServer32");
  (void)server->SetValue("", orv::kRegSz,
                         orv::RegStringData("C:\\Program Files\\Product" + id + "\\bin\\component" + id + ".dll"));
  (void)server->SetValue("ThreadingModel", orv::kRegSz, orv::RegStringData("Apartment"));
  (void)key(clsid + "\\ProgID")->SetValue("", orv::kRegSz, orv::RegStringData("Product" + id + ".Control.1"));
  (void)key("SOFTWARE\\Classes\\Types\\" + Group(n) + "\\.ext" + id)
      ->SetValue("", orv::kRegSz, orv::RegStringData("Product" + id + ".Document"));
  auto settings = key("SOFTWARE\\" + vendor + "\\Settings");
  (void)settings->SetValue("InstallPath", orv::kRegSz, orv::RegStringData("C:\\Program Files\\Product" + id));
  (void)settings->SetValue("Version", orv::kRegDword, orv::RegDwordData(n));
  (void)settings->SetValue("Flags", orv::kRegBinary, std::string(24, static_cast<char>(n)));
  (void)settings->SetValue("Paths", orv::kRegMultiSz, std::string("C:\\a\0C:\\b\0\0", 12));
  (void)settings->SetValue("Cache", orv::kRegExpandSz, orv::RegStringData("%SystemRoot%\\Temp\\product" + id));
}

struct Walked {
  size_t keys = 0, values = 0, bytes = 0;
};

// hivex's walk: every key's name, every value's name and data.
void Walk(hive_h* h, hive_node_h node, Walked& w) {
  ++w.keys;
  std::free(hivex_node_name(h, node));
  if (hive_value_h* values = hivex_node_values(h, node)) {
    for (hive_value_h* v = values; *v != 0; ++v) {
      ++w.values;
      std::free(hivex_value_key(h, *v));
      hive_type type;
      size_t length = 0;
      char* data = hivex_value_value(h, *v, &type, &length);
      w.bytes += length;
      std::free(data);
    }
    std::free(values);
  }
  if (hive_node_h* children = hivex_node_children(h, node)) {
    for (hive_node_h* c = children; *c != 0; ++c) Walk(h, *c, w);
    std::free(children);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 50.0;
  const std::string file = "bench_SOFTWARE";
  {
    // The hive is made in steps, each written through the hive writer, until it is large enough.
    std::ofstream(file, std::ios::binary) << orv::EmptyHiveBytes("ROOT");
    orv::MemoryRegistry source;
    unsigned n = 0;
    while (std::filesystem::file_size(file) < megabytes * 1048576.0) {
      for (unsigned end = n + 4000; n < end; ++n) AddProduct(source, n);
      bool changed = false;
      std::string error;
      if (!orv::SaveHive(file, source, {orv::RegRoot::LocalMachine, "SOFTWARE"}, "", changed, error)) {
        std::fprintf(stderr, "cannot make the hive: %s\n", error.c_str());
        return 1;
      }
    }
  }
  Walked walked;
  const double walkMs = BestMs(3, [&] {
    hive_h* h = hivex_open(file.c_str(), 0);
    if (h == nullptr) std::exit(1);
    walked = Walked();
    Walk(h, hivex_root(h), walked);
    hivex_close(h);
  });
  // The registries are freed after the rounds: taking them apart is no part of the load.
  std::vector<std::unique_ptr<orv::MemoryRegistry>> loaded;
  const double loadMs = BestMs(3, [&] {
    loaded.push_back(std::make_unique<orv::MemoryRegistry>());
    std::string error;
    if (!orv::LoadHive(file, *loaded.back(), {orv::RegRoot::LocalMachine, "SOFTWARE"}, error)) std::exit(1);
  });
  loaded.clear();
  std::printf("hive: %.1f MB, %zu keys, %zu values, %.1f MB of value data\n",
              std::filesystem::file_size(file) / 1048576.0, walked.keys, walked.values, walked.bytes / 1048576.0);
  std::printf("hivex walk of every key and value: %.0f ms\n", walkMs);
  std::printf("load into the registry interface:  %.0f ms\n", loadMs);
  std::printf("ratio load / walk: %.2f\n", loadMs / walkMs);
  std::filesystem::remove(file);
  return 0;
}
