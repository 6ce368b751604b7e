// Reads arbitrary bytes as a quarantine archive the ways the quarantine page
// does: listing, view and restore into an in-memory machine. Nothing may be
// read outside the bytes, and the restore may write no file but the hosts
// file and the full paths the archive's own history lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/memory_registry.h"
#include "remedy/quarantine.h"
#include "tests/support/fakes.h"
#include "tests/support/recording_host.h"
#include "tests/support/fakes.h"

namespace {

constexpr const char* kArchive = "C:\\Orvane\\Quarantine\\f.bckp";
constexpr const char* kHosts = "C:\\hosts";

void Check(bool condition) {
  if (!condition) std::abort();
}

class WatchedFileSystem : public orv::test::MemoryFileSystem {
 public:
  bool ReplaceFile(const std::string& path, const std::string& data) override {
    written.push_back(path);
    return MemoryFileSystem::ReplaceFile(path, data);
  }
  std::vector<std::string> written;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WatchedFileSystem fs;
  fs.AddFolder("C:\\Orvane");
  fs.Put(kArchive, bytes);
  orv::MemoryRegistry registry;
  orv::test::NoHelper helper;
  orv::TextTable texts;
  orv::test::RecordingHost host;
  orv::QuarantineContext ctx{fs,   registry,     helper, orv::MachineSystem(), texts, host,
                             host, "C:\\Orvane", kHosts, true,                 {"Unknown"}};

  const orv::ArchiveListing listing = orv::ListArchives(fs, "C:\\Orvane\\Quarantine");
  Check(listing.entries.size() == 1);
  std::string history, zip;
  const bool sound = orv::SplitArchiveImage(bytes, history, zip);
  Check(sound != listing.entries[0].damaged);
  Check(orv::ViewArchive(ctx, kArchive) == sound);

  orv::IniFile ini;
  ini.Parse(history);
  const std::set<std::string> allowed = orv::RestorablePaths(ini);
  fs.written.clear();
  orv::RestoreArchive(ctx, kArchive, "-");
  for (const std::string& path : fs.written)
    Check(path == kHosts || orv::IsRestorablePath(path, allowed));
  return 0;
}
