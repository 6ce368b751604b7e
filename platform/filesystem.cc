/*
 * Gives FileSystem default reading and writing built on its whole-file calls. OpenForReading reads
 * the file once into memory and serves pieces from that copy. CreateWriter gathers every Write in
 * memory and hands it all to ReplaceFile at Commit, so the durable flag has no effect here.
 * SameFolder compares normalised paths, and RemoveFolderTree deletes depth first through the
 * overridable primitives.
 */
#include "platform/filesystem.h"

#include <cstring>

#include "base/text.h"

namespace orv {

namespace {

class BytesFile : public ReadableFile {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, size_t length, char* out) const override {
    // The check is arranged so that offset plus length cannot overflow. With 10 bytes, offset 8
    // and length 3 fails since 3 > 2, while offset 10 with length 0 succeeds.
    if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
    if (length != 0) std::memcpy(out, bytes_.data() + offset, length);
    return true;
  }

 private:
  std::string bytes_;
};

class CollectingWriter : public FileWriter {
 public:
  CollectingWriter(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  bool Write(const char* data, size_t length) override {
    data_.append(data, length);
    return true;
  }
  // Nothing reaches the disk before Commit, so a writer dropped uncommitted leaves the file
  // untouched.
  bool Commit() override { return fs_.ReplaceFile(path_, data_); }

 private:
  FileSystem& fs_;
  std::string path_;
  std::string data_;
};

}  // namespace

std::unique_ptr<ReadableFile> ReadableBytes(std::string bytes) {
  return std::make_unique<BytesFile>(std::move(bytes));
}

std::unique_ptr<ReadableFile> FileSystem::OpenForReading(const std::string& path) const {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return nullptr;
  return ReadableBytes(std::move(bytes));
}

std::unique_ptr<FileWriter> FileSystem::CreateWriter(const std::string& path, bool) {
  return std::make_unique<CollectingWriter>(*this, path);
}

bool FileSystem::SameFolder(const std::string& a, const std::string& b) const {
  auto normal = [this](const std::string& path) {
    // Trailing separators are stripped, but never below three characters: "C:\" stays a drive
    // root, while "C:\Data\" becomes "C:\Data".
    std::string full = FullPath(path);
    while (full.size() > 3 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    return UpperCase(full);
  };
  return normal(a) == normal(b);
}

bool FileSystem::RemoveFolderTree(const std::string& path) {
  // A folder that is not there counts as removed.
  if (!DirectoryExists(path)) return true;
  std::string folder = path;
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  std::vector<FolderEntry> entries;
  (void)ListFolder(folder, entries);  // a folder that cannot be listed fails its removal below
  bool ok = true;
  for (const FolderEntry& entry : entries) {
    const std::string child = folder + "\\" + entry.name;
    if (entry.IsFolder() && !(entry.attributes & kAttrReparsePoint)) {
      // The call comes before `&& ok`, so an earlier failure does not stop the remaining entries
      // from being tried.
      ok = RemoveFolderTree(child) && ok;
    } else if (entry.IsFolder()) {
      ok = RemoveFolder(child) && ok;  // the link only, not what it points to
    } else {
      if (entry.attributes & kAttrReadOnly) (void)ClearAttributes(child);  // the delete tells
      ok = RemoveFile(child) && ok;
    }
  }
  // The folder itself goes last, after its contents; it and every entry must succeed for true.
  return RemoveFolder(folder) && ok;
}

}  // namespace orv
