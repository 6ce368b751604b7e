// Opens arbitrary bytes as a zip archive, lists it and extracts every member
// to memory and into an in-memory folder with a small size limit. Nothing may
// be read outside the bytes, no member may pass the limit, and no write may
// land outside the target folder. Members that extract are written again by
// our writer and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/zip/zipnames.h"
#include "core/zip/zipreader.h"
#include "core/zip/zipwriter.h"

namespace {

constexpr uint64_t kLimit = 64 * 1024;
const std::string kFolder = "C:\\Cache";

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Inside(const std::string& path) {
  std::string relative;
  return path.compare(0, kFolder.size() + 1, kFolder + "\\") == 0 &&
         orv::SafeRelativeMemberPath(path.substr(kFolder.size() + 1), relative) &&
         relative == path.substr(kFolder.size() + 1);
}

// Remembers what was written; every path must lie below the target folder.
class FolderOnlyFileSystem : public orv::FileSystem {
 public:
  bool FileExists(const std::string& path) const override { return files.count(path) != 0; }
  bool DirectoryExists(const std::string&) const override { return false; }
  bool ReadWholeFile(const std::string&, std::string&) const override { return false; }
  bool ReplaceFile(const std::string& path, const std::string& data) override {
    Check(Inside(path) && data.size() <= kLimit);
    files[path] = data;
    return true;
  }
  std::string FullPath(const std::string& path) const override { return path; }
  bool RemoveFile(const std::string&) override { return true; }
  bool CreateFolder(const std::string& path) override {
    Check(path == kFolder || Inside(path));
    return true;
  }
  std::map<std::string, std::string> files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::ZipReader reader;
  if (reader.Open(std::string(reinterpret_cast<const char*>(data), size)) != orv::ZipOpenStatus::kOk)
    return 0;
  orv::ZipWriter again;
  std::vector<std::pair<std::string, std::string>> kept;  // stored name, data
  for (size_t i = 0; i < reader.Members().size(); ++i) {
    const orv::ZipMember& m = reader.Members()[i];
    std::string bytes;
    const orv::ZipMemberStatus status = reader.ExtractToMemory(i, kLimit, bytes);
    Check(bytes.size() <= kLimit);
    Check(status == orv::ZipMemberStatus::kOk || bytes.empty());
    if (status == orv::ZipMemberStatus::kOk && !m.folder && again.Add(m.name, bytes))
      kept.emplace_back(orv::MemberNameForPath(m.name), bytes);
  }

  FolderOnlyFileSystem fs;
  orv::ZipExtractOptions options(kLimit);
  options.totalLimit = 4 * kLimit;
  reader.ExtractAll(fs, kFolder, options);

  orv::ZipReader reread;
  Check(reread.Open(again.Bytes()) == orv::ZipOpenStatus::kOk);
  Check(reread.Members().size() == kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    std::string bytes;
    Check(reread.ExtractToMemory(i, kLimit, bytes) == orv::ZipMemberStatus::kOk);
    Check(reread.Members()[i].name == kept[i].first && bytes == kept[i].second);
  }
  return 0;
}
