// Work that grows with the number of items it handles: importing values into
// one key, exporting the sub-keys of one key, restoring an archive of many
// files. Each runs at several sizes and prints the time per item; the times
// per item of one run are compared with each other (they stay flat when the
// work is linear), never asserted.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/zip/zipwriter.h"
#include "platform/memory_registry.h"
#include "platform/posix/posix_filesystem.h"
#include "remedy/exregistry.h"
#include "remedy/quarantine.h"
#include "tests/support/fakes.h"
#include "tests/support/recording_host.h"
#include "tests/support/fakes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void Report(const char* what, size_t items, double seconds) {
  std::printf("%-28s %8zu items %9.3f s %9.2f us/item\n", what, items, seconds, seconds * 1e6 / items);
  std::fflush(stdout);
}

void ImportValues(size_t n) {
  std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Many]\r\n";
  for (size_t i = 0; i < n; ++i) text += "\"Value" + std::to_string(i) + "\"=dword:0000000" + std::to_string(i % 10) + "\r\n";
  orv::MemoryRegistry registry;
  const auto start = Clock::now();
  orv::LoadRegistryText(registry, text);
  Report("import values into one key", n, Seconds(start));
}

void ExportSubKeys(size_t n) {
  orv::MemoryRegistry registry;
  for (size_t i = 0; i < n; ++i)
    registry.OpenKey(orv::RegRoot::CurrentUser, "Software\\Many\\Key" + std::to_string(i), orv::kKeyAllAccess, true)
        ->SetValue("v", orv::kRegSz, orv::RegStringData("x"));
  orv::TExRegistry ex(registry, orv::kKeyRead);
  ex.BindRootKey(orv::RegRoot::CurrentUser, "");
  ex.OpenKeyReadOnly("\\Software\\Many");
  std::vector<std::string> lines;
  const auto start = Clock::now();
  ex.ExportKeyTree(lines);
  Report("export sub-keys of one key", n, Seconds(start));
}

// An archive of n small files, 1,000 to a folder, each listed in the history,
// restored onto a native folder mapped as drive C:.
void RestoreFiles(size_t n) {
  char pattern[] = "/tmp/orvbenchXXXXXX";
  const std::string root = mkdtemp(pattern);
  orv::PosixFileSystem fs;
  fs.MapDrive('C', root);
  fs.CreateFolder("C:\\Orvane");
  fs.CreateFolder("C:\\Orvane\\Quarantine");
  std::string history = "[ArchiveData]\r\nCreated=-\r\nTotalObjects=" + std::to_string(n) + "\r\n\r\n[Unknown]\r\n";
  orv::ZipWriter zip;
  for (size_t i = 0; i < n; ++i) {
    const std::string path = "C:\\Data\\F" + std::to_string(i / 1000) + "\\file" + std::to_string(i) + ".txt";
    history += "obj[" + std::to_string(i) + "]=File : " + path + "\r\n";
    zip.Add(path, "data " + std::to_string(i));
  }
  fs.ReplaceFile("C:\\Orvane\\Quarantine\\many.bckp", orv::BuildArchiveImage(history + "\r\n", zip.Bytes()));
  orv::MemoryRegistry registry;
  orv::test::NoHelper helper;
  orv::TextTable texts;
  orv::test::RecordingHost host;
  orv::QuarantineContext ctx{fs,   registry,     helper, orv::MachineSystem(), texts, host,
                             host, "C:\\Orvane", "",     false,                {"Unknown"}};
  const auto start = Clock::now();
  const bool restored = orv::RestoreArchive(ctx, "C:\\Orvane\\Quarantine\\many.bckp", "-");
  const double seconds = Seconds(start);
  Report(restored ? "restore files of an archive" : "restore files (FAILED)", n, seconds);
  fs.RemoveFolderTree(root);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t largest = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 160000;
  for (size_t n = 10000; n <= largest; n *= 2) ImportValues(n);
  for (size_t n = 10000; n <= largest; n *= 2) ExportSubKeys(n);
  // A zip holds at most 65,535 members.
  for (size_t n : {10000, 20000, 40000, 65535})
    if (n <= largest) RestoreFiles(n);
  return 0;
}
