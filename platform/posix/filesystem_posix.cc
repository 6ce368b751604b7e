/*
 * Presents native POSIX files through drive-letter paths: MapDrive ties a letter to a native root,
 * NativePath turns "C:\name" into that root plus each name matched without regard to case in the
 * code page, and paths without a drive pass through, limited to the allowed folders once
 * ConfineNativePaths is called. Changes go through WritablePath, which also refuses a drive path
 * that runs through a symbolic link, and whole writes go to a ".tmp~" file renamed over the target
 * on Commit. Hidden, System and Archive bits live in remembered_ under AttributeKey's spelling of
 * the path, kept in step by setting, renaming and removing.
 */
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "platform/posix/posix_filesystem.h"

namespace orv {

namespace {

// The bits native files cannot hold; they are remembered per path.
constexpr uint32_t kRememberedBits = kAttrHidden | kAttrSystem | kAttrArchive;

// "c:" or "C:\x" counts; "1:" or a lone "C" does not.
bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The entry of `folder` whose name (in the code page) equals `name` without
// regard to case; `name` in UTF-8 when there is none.
std::string MatchEntry(const std::string& folder, const std::string& name) {
  // One stat tries the exact UTF-8 form first; the folder is scanned only when nothing of that
  // name exists.
  const std::string utf8 = Utf8FromCp1252(name);
  struct stat st;
  if (::stat((folder + "/" + utf8).c_str(), &st) == 0) return utf8;
  std::string found = utf8;
  if (DIR* dir = ::opendir(folder.c_str())) {
    // The first entry that reads back into the code page and matches ignoring case wins.
    while (dirent* entry = ::readdir(dir)) {
      std::string system;
      if (NameFromNative(entry->d_name, system) && SameText(system, name)) {
        found = entry->d_name;
        break;
      }
    }
    ::closedir(dir);
  }
  // With no match the UTF-8 form comes back, so a file about to be made gets that name.
  return found;
}

// `path` with backslashes as slashes, no doubled slashes and no trailing
// one; empty when a name of it is "..".
std::string PlainNative(const std::string& path) {
  // "/usr//./lib/" gives "/usr/lib", "" gives "/" and "a/../b" gives ""; the result always starts
  // with a slash, even for a relative input.
  std::string out;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find_first_of("\\/", pos);
    if (next == std::string::npos) next = path.size();
    const std::string name = path.substr(pos, next - pos);
    if (name == "..") return std::string();
    if (!name.empty() && name != ".") out += "/" + name;
    pos = next + 1;
  }
  return out.empty() ? "/" : out;
}

// Owns its descriptor, closed on destruction; the size is fixed at open.
class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixReadableFile() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, size_t length, char* out) const override {
    // Written as a subtraction so offset + length cannot overflow: offset 10, length 5 on a
    // 12-byte file fails before any pread.
    if (offset > size_ || length > size_ - offset) return false;
    while (length > 0) {
      // pread leaves the descriptor's offset alone, so each call names its own position.
      const ssize_t got = ::pread(fd_, out, length, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      // Zero means the file shrank below the size taken at open; failing stops an endless loop.
      if (got <= 0) return false;
      out += got;
      offset += static_cast<uint64_t>(got);
      length -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

// Writes into the temporary file; only Commit puts it under the target name, and the destructor
// deletes it otherwise.
class PosixFileWriter : public FileWriter {
 public:
  PosixFileWriter(int fd, std::string temp, std::string target, bool durable)
      : fd_(fd), temp_(std::move(temp)), target_(std::move(target)), durable_(durable) {}
  ~PosixFileWriter() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
  }
  bool Write(const char* data, size_t length) override {
    // Once a write fails ok_ stays false, later Writes do nothing, and Commit refuses the partial
    // content.
    while (ok_ && length > 0) {
      const ssize_t put = ::write(fd_, data, length);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) ok_ = false;
      else {
        data += put;
        length -= static_cast<size_t>(put);
      }
    }
    return ok_;
  }
  bool Commit() override {
    // A second Commit fails, since the descriptor is closed by the first.
    if (fd_ < 0 || committed_) return false;
    // A durable writer syncs before the rename, so the data is on disk before it shows under the
    // target name.
    bool ok = ok_ && (!durable_ || ::fsync(fd_) == 0);
    // The descriptor is closed even when a step failed; a failing close fails the commit too.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    // rename replaces the target in one step: readers see the old file or the whole new one.
    if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
    committed_ = ok;
    return ok;
  }

 private:
  int fd_;
  std::string temp_, target_;
  bool durable_;
  bool ok_ = true;
  bool committed_ = false;
};

// True when a folder of `native` after its first `rootLength` characters is a
// symbolic link (the last name itself is not looked at).
bool LinkOnTheWay(const std::string& native, size_t rootLength) {
  // Starting after the root skips the root itself: with root "/data" and native "/data/a/b/c",
  // "/data/a" and "/data/a/b" are checked, not "/data" or "c".
  for (size_t pos = native.find('/', rootLength + 1); pos != std::string::npos;
       pos = native.find('/', pos + 1)) {
    struct stat st;
    if (::lstat(native.substr(0, pos).c_str(), &st) != 0) return false;  // nothing further exists
    if (S_ISLNK(st.st_mode)) return true;
  }
  return false;
}

}  // namespace

std::string PosixFileSystem::WritablePath(const std::string& path) const {
  const std::string native = NativePath(path);
  if (native.empty() || !HasDrive(path)) return native;
  // NativePath is non-empty for a drive path only when the letter is mapped, so at cannot throw.
  std::string root = drives_.at(AsciiUpper(path[0]));
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return LinkOnTheWay(native, root.size()) ? std::string() : native;
}

std::unique_ptr<ReadableFile> PosixFileSystem::OpenForReading(const std::string& path) const {
  const std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Only regular files open; the size comes from the same descriptor that pread reads.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixReadableFile>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<FileWriter> PosixFileSystem::CreateWriter(const std::string& path, bool durable) {
  const std::string native = WritablePath(path);
  if (native.empty()) return nullptr;
  // The temporary sits beside the target so the rename in Commit stays on one file system.
  const std::string temp = native + ".tmp~";
  // A file left by an earlier run, or a link planted under this name, is
  // removed (a link as a link); the new file is then made afresh, so a link
  // that appears in between makes the open fail instead of leading the write
  // elsewhere.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFileWriter>(fd, temp, native, durable);
}

// Letters are stored upper-case, so "c" and "C" name one drive; mapping again replaces the root.
void PosixFileSystem::MapDrive(char letter, const std::string& root) {
  drives_[AsciiUpper(letter)] = root;
}

// Once called, a path without a drive resolves only inside an allowed folder; an empty list
// refuses them all, and relative entries are taken against the current folder at this call.
void PosixFileSystem::ConfineNativePaths(const std::vector<std::string>& allowed) {
  confined_ = true;
  allowed_.clear();
  for (const std::string& path : allowed) {
    const std::string full = FullPath(path);
    // A drive path such as "C:\x" stays as it is in FullPath and is dropped here.
    if (!path.empty() && full[0] == '/') allowed_.push_back(PlainNative(full));
  }
}

bool NameFromNative(const std::string& native, std::string& name) {
  std::string system;
  // A backslash would read as a separator in a drive path; on refusal `name` is left untouched.
  if (!ExactCp1252FromUtf8(native, system) || system.find('\\') != std::string::npos) return false;
  name.swap(system);
  return true;
}

std::string PosixFileSystem::NativePath(const std::string& path) const {
  if (!HasDrive(path)) {
    std::string native = path;
    for (char& c : native)
      if (c == '\\') c = '/';
    // Unconfined, only the separators change: "a\b" gives "a/b".
    if (!confined_) return native;
    const std::string full = native.empty() ? native : FullPath(native);
    // "/ok/x/../../etc" plains to empty and is refused; "/ok2" fails against "/ok", since a match
    // needs the whole name or the folder plus a slash.
    const std::string plain = full.empty() || full[0] != '/' ? std::string() : PlainNative(full);
    for (const std::string& allowed : allowed_)
      if (!plain.empty() && (plain == allowed || plain.compare(0, allowed.size() + 1, allowed + "/") == 0))
        return native;
    return std::string();
  }
  auto drive = drives_.find(AsciiUpper(path[0]));
  if (drive == drives_.end()) return std::string();
  std::string native = drive->second;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  size_t pos = 2;
  // With C on "/srv/c", "C:\Docs\..\a.txt" goes "/srv/c/Docs", back to "/srv/c", then
  // "/srv/c/a.txt", each name matched against the folder built so far.
  while (pos < path.size()) {
    size_t next = path.find_first_of("\\/", pos);
    if (next == std::string::npos) next = path.size();
    const std::string name = path.substr(pos, next - pos);
    pos = next + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // Never climb above the drive's root.
      const size_t slash = native.rfind('/');
      if (native.size() > drive->second.size() && slash != std::string::npos)
        native.resize(slash);
      continue;
    }
    native += "/" + MatchEntry(native, name);
  }
  return native;
}

bool PosixFileSystem::FileExists(const std::string& path) const {
  const std::string native = NativePath(path);
  struct stat st;
  // stat follows links, so a link to a regular file counts.
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string PosixFileSystem::TempFolder() const {
  // A set temp_ wins; otherwise a non-empty TMPDIR, else "/tmp", always with a trailing slash.
  if (!temp_.empty()) return temp_.back() == '/' ? temp_ : temp_ + "/";
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool PosixFileSystem::DirectoryExists(const std::string& path) const {
  const std::string native = NativePath(path);
  struct stat st;
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::ReadWholeFile(const std::string& path, std::string& out) const {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  FILE* file = std::fopen(native.c_str(), "rb");
  if (file == nullptr) return false;
  std::string data;
  // The size comes from seeking to the end; a short read, as when the file shrank, fails and
  // leaves `out` as it was.
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    data.resize(static_cast<size_t>(size));
    ok = data.empty() || std::fread(&data[0], 1, data.size(), file) == data.size();
  }
  std::fclose(file);
  if (ok) out.swap(data);
  return ok;
}

// A 10-byte file with maxBytes 4 gives 4 bytes in `out` and size 10; both change only on success.
bool PosixFileSystem::ReadUnshared(const std::string& path, size_t maxBytes, std::string& out,
                                   uint64_t& size) const {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  FILE* file = std::fopen(native.c_str(), "rb");
  if (file == nullptr) return false;
  struct stat info;
  bool ok = ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  std::string data;
  if (ok) {
    data.resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), maxBytes)));
    ok = data.empty() || std::fread(&data[0], 1, data.size(), file) == data.size();
  }
  std::fclose(file);
  if (!ok) return false;
  size = static_cast<uint64_t>(info.st_size);
  out.swap(data);
  return true;
}

bool PosixFileSystem::ReplaceFile(const std::string& path, const std::string& data) {
  // A durable writer: a failure at any step leaves the old file in place.
  std::unique_ptr<FileWriter> writer = CreateWriter(path, true);
  return writer && writer->Write(data.data(), data.size()) && writer->Commit();
}

std::string PosixFileSystem::FullPath(const std::string& path) const {
  // "./././a" in "/home/u" gives "/home/u/a"; when getcwd fails the path comes back relative.
  if (HasDrive(path) || (!path.empty() && path[0] == '/')) return path;
  std::vector<char> cwd(4096);
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return path;
  std::string full = cwd.data();
  std::string rest = path;
  while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  return full + "/" + rest;
}

bool PosixFileSystem::RemoveFile(const std::string& path) {
  const std::string native = WritablePath(path);
  if (native.empty()) return false;
  struct stat st;
  // A missing path counts as removed; lstat makes a link go as a link, and a folder is refused.
  if (::lstat(native.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
  } else if (S_ISDIR(st.st_mode) || ::unlink(native.c_str()) != 0) {
    return false;
  }
  // A new file of this name starts without the old one's bits.
  Forget(path, false);
  return true;
}

bool PosixFileSystem::CreateFolder(const std::string& path) {
  const std::string native = WritablePath(path);
  if (native.empty()) return false;
  // An existing folder counts as made; an existing file of that name does not.
  if (::mkdir(native.c_str(), 0755) == 0) return true;
  struct stat st;
  return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const {
  entries.clear();
  const std::string native = NativePath(folder);
  if (native.empty()) return false;
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) return false;
  // File times count 100-nanosecond intervals from 1601; Unix seconds from 1970.
  auto fileTime = [](const struct timespec& t) -> uint64_t {
    // 1601 is 11644473600 s before the Unix epoch: tv_sec 0 gives 116444736000000000; earlier
    // times become 0.
    const int64_t seconds = static_cast<int64_t>(t.tv_sec) + 11644473600LL;
    return seconds < 0 ? 0 : static_cast<uint64_t>(seconds) * 10000000ULL + t.tv_nsec / 100;
  };
  const std::string base = native.back() == '/' ? native : native + "/";
  // The entries' paths as the caller names them, for their remembered bits.
  const std::string under =
      folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  const bool onDrive = HasDrive(folder);
  while (dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat shows a link as itself, neither folder nor regular file, so it is left out below.
    if (::lstat((base + name).c_str(), &st) != 0) continue;
    FolderEntry entry;
    // Names the code page cannot hold are left out, their native paths kept once in unnameable_.
    if (onDrive && !NameFromNative(d->d_name, name)) {
      if (std::find(unnameable_.begin(), unnameable_.end(), base + d->d_name) == unnameable_.end())
        unnameable_.push_back(base + d->d_name);
      continue;
    }
    entry.name = name;
    if (S_ISDIR(st.st_mode)) {
      entry.attributes = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      entry.attributes = kAttrArchive;
      entry.size = static_cast<uint64_t>(st.st_size);
      if ((st.st_mode & S_IWUSR) == 0) entry.attributes |= kAttrReadOnly;
    } else {
      continue;
    }
    // "C:\Docs" and "C:/Docs/" both lead to the key "C:\DOCS\X" for entry "x".
    if (!remembered_.empty()) entry.attributes = WithRemembered(under + name, entry.attributes);
    // st_ctim is the last status change; POSIX keeps no creation time.
    entry.created = fileTime(st.st_ctim);
    entry.accessed = fileTime(st.st_atim);
    entry.modified = fileTime(st.st_mtim);
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  // Names equal but for case keep readdir's order.
  std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return UpperCase(a.name) < UpperCase(b.name);
  });
  return true;
}

bool PosixFileSystem::GetAttributes(const std::string& path, uint32_t& attributes) const {
  const std::string native = NativePath(path);
  struct stat st;
  if (native.empty() || ::lstat(native.c_str(), &st) != 0) return false;
  uint32_t bits = 0;
  if (S_ISLNK(st.st_mode)) {
    bits = kAttrReparsePoint;
    // The kind and the mode of what it points to, as Windows reports a link.
    if (::stat(native.c_str(), &st) != 0) {
      // A dangling link gives ReparsePoint and Archive and skips the remembered bits.
      attributes = bits | kAttrArchive;
      return true;
    }
  }
  if (S_ISDIR(st.st_mode)) {
    bits |= kAttrDirectory;
  } else {
    bits |= kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
  }
  attributes = WithRemembered(path, bits);
  return true;
}

bool PosixFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  const std::string native = WritablePath(path);
  if (native.empty()) return false;
  // Opened without following a link, the mode is changed on what was opened:
  // a link put in place of the file fails the open.
  int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0) {
    // Read-protected: checked first, then changed by name.
    if (errno != EACCES || ::lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  } else if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  // Only permission bits are kept: 0644 with ReadOnly becomes 0444, and 0444 without it becomes
  // 0644.
  mode_t mode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  const bool ok = fd >= 0 ? ::fchmod(fd, mode) == 0 : ::chmod(native.c_str(), mode) == 0;
  if (fd >= 0) ::close(fd);
  // Only Hidden, System and Archive are stored, and only once the mode changed.
  if (ok) remembered_[AttributeKey(path)] = attributes & kRememberedBits;
  return ok;
}

bool PosixFileSystem::ClearAttributes(const std::string& path) {
  // Clears ReadOnly and stores Archive alone, dropping Hidden and System.
  return SetAttributes(path, kAttrArchive);
}

bool PosixFileSystem::RenameFile(const std::string& from, const std::string& to) {
  const std::string source = WritablePath(from), target = WritablePath(to);
  struct stat st;
  // Folders are refused; a link is renamed as a link.
  if (source.empty() || target.empty() || ::lstat(source.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return false;
  if (std::rename(source.c_str(), target.c_str()) != 0) return false;
  // The renamed file keeps its bits; whatever `to` had goes with the old file.
  auto it = remembered_.find(AttributeKey(from));
  const bool had = it != remembered_.end();
  const uint32_t bits = had ? it->second : 0;
  Forget(from, false);
  Forget(to, false);
  // "A" with Hidden renamed over "B" with System leaves "B" Hidden and nothing stored for "A".
  if (had) remembered_[AttributeKey(to)] = bits;
  return true;
}

bool PosixFileSystem::RemoveFolder(const std::string& path) {
  const std::string native = WritablePath(path);
  if (native.empty()) return false;
  // A failed rmdir counts only while a folder is still there, so a missing path counts as removed.
  if (::rmdir(native.c_str()) != 0 && DirectoryExists(path)) return false;
  Forget(path, false);
  return true;
}

bool PosixFileSystem::SameFolder(const std::string& a, const std::string& b) const {
  const std::string first = NativePath(a), second = NativePath(b);
  struct stat sa, sb;
  // Same device and inode, with the first a folder, match even through a link or a change of case;
  // otherwise FileSystem::SameFolder decides.
  if (!first.empty() && !second.empty() && ::stat(first.c_str(), &sa) == 0 &&
      ::stat(second.c_str(), &sb) == 0)
    return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return FileSystem::SameFolder(a, b);
}

namespace {
// A nonzero return from remove stops nftw's walk.
int RemoveTreeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }
}  // namespace

bool PosixFileSystem::RemoveFolderTree(const std::string& path) {
  const std::string native = WritablePath(path);
  if (native.empty()) return false;
  struct stat st;
  // lstat does not follow, so a link to a folder is refused like a file.
  if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return false;
  // Depth first; links are removed as links and never followed.
  const bool removed = ::nftw(native.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
  // After a partial removal every remembered bit is kept.
  if (removed) Forget(path, true);
  return removed;
}

// "c:/Docs/" gives "C:\DOCS", while "c:\" stays "C:\".
std::string PosixFileSystem::AttributeKey(const std::string& path) const {
  std::string key = UpperCase(FullPath(path));
  std::replace(key.begin(), key.end(), '/', '\\');
  while (key.size() > 1 && key.back() == '\\' && key[key.size() - 2] != ':') key.pop_back();
  return key;
}

uint32_t PosixFileSystem::WithRemembered(const std::string& path, uint32_t native) const {
  // The empty check skips building a key, which costs a getcwd for a relative path.
  if (remembered_.empty()) return native;
  auto it = remembered_.find(AttributeKey(path));
  if (it == remembered_.end()) return native;
  return (native & ~kRememberedBits) | it->second;
}

void PosixFileSystem::Forget(const std::string& path, bool below) {
  const std::string key = AttributeKey(path);
  remembered_.erase(key);
  if (!below) return;
  // Forgetting "C:\A" below removes "C:\A\B" but not "C:\AB"; keys sharing the prefix lie together
  // in order.
  const std::string prefix = !key.empty() && key.back() == '\\' ? key : key + "\\";
  auto it = remembered_.lower_bound(prefix);
  while (it != remembered_.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = remembered_.erase(it);
}

FileSystem& MachineFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace orv
