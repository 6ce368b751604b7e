/*
 * Implements the file-system interface over ANSI Win32 file calls, with one function-local
 * instance served by MachineFileSystem. Whole-file writes go to a sibling "path.tmp~" that is
 * moved over the target only after every byte is written, so a failed write leaves the old file in
 * place. Win32FileWriter does the same piece by piece and deletes its temporary file on
 * destruction unless Commit succeeded. Win32ReadableFile owns an open handle and gives each read
 * its own offset, so no seeking is needed.
 */
#include <windows.h>

#include <algorithm>

#include "platform/filesystem.h"

namespace orv {

namespace {

class Win32ReadableFile : public ReadableFile {
 public:
  // Takes ownership of `file`, closed in the destructor; `size` is the length found when the file
  // was opened and bounds every ReadAt.
  Win32ReadableFile(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~Win32ReadableFile() override { CloseHandle(file_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, size_t length, char* out) const override {
    // Comparing length with size_ - offset avoids computing offset + length, which could overflow.
    // Example: size 100, offset 90, length 20 fails because 20 > 10.
    if (offset > size_ || length > size_ - offset) return false;
    while (length > 0) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      // Reads in pieces of at most 1 GiB so the count fits a DWORD; the offset travels in the
      // OVERLAPPED, split into its low and high 32 bits.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
      DWORD got = 0;
      // A read that returns no bytes means no more data came, so the loop stops instead of
      // spinning forever.
      if (!::ReadFile(file_, out, want, &got, &at) || got == 0) return false;
      out += got;
      offset += got;
      length -= got;
    }
    return true;
  }

 private:
  HANDLE file_;
  uint64_t size_;
};

class Win32FileWriter : public FileWriter {
 public:
  // Owns the handle of the temporary file `temp`, which Commit moves onto `target`; `durable` asks
  // for a flush before the move.
  Win32FileWriter(HANDLE file, std::string temp, std::string target, bool durable)
      : file_(file), temp_(std::move(temp)), target_(std::move(target)), durable_(durable) {}
  ~Win32FileWriter() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    // An uncommitted writer, including one whose Commit failed, removes its temporary file so no
    // partial output remains.
    if (!committed_) DeleteFileA(temp_.c_str());
  }
  bool Write(const char* data, size_t length) override {
    // Once a write fails, ok_ stays false and later writes do nothing, so a caller may check only
    // Commit's result.
    while (ok_ && length > 0) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(file_, data, want, &put, nullptr) || put == 0) ok_ = false;
      data += put;
      length -= put;
    }
    return ok_;
  }
  bool Commit() override {
    // Commit works once: after its first call the handle is gone, whatever the outcome.
    if (file_ == INVALID_HANDLE_VALUE || committed_) return false;
    bool ok = ok_ && (!durable_ || FlushFileBuffers(file_));
    // The handle is closed even after a failed write, and must be closed before MoveFileExA can
    // move the file.
    ok = CloseHandle(file_) && ok;
    file_ = INVALID_HANDLE_VALUE;
    if (ok) ok = MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    committed_ = ok;
    return ok;
  }

 private:
  HANDLE file_;
  std::string temp_, target_;
  bool durable_;
  bool ok_ = true;
  bool committed_ = false;
};

class Win32FileSystem : public FileSystem {
 public:
  bool FileExists(const std::string& path) const override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DirectoryExists(const std::string& path) const override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool ReadWholeFile(const std::string& path, std::string& out) const override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string data;
    LARGE_INTEGER size;
    // Sizes of 0x7FFFFFFF bytes and more are refused, so the whole file fits a single DWORD-sized
    // ReadFile.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF;
    if (ok) {
      data.resize(static_cast<size_t>(size.QuadPart));
      DWORD got = 0;
      ok = data.empty() || (::ReadFile(file, &data[0], static_cast<DWORD>(data.size()), &got,
                                       nullptr) &&
                            got == data.size());
    }
    CloseHandle(file);
    // `out` changes only on success; the swap hands over the buffer without copying it.
    if (ok) out.swap(data);
    return ok;
  }

  bool ReplaceFile(const std::string& path, const std::string& data) override {
    const std::string temp = path + ".tmp~";
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = data.empty() ||
              (WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
               written == data.size());
    ok = FlushFileBuffers(file) && ok;
    CloseHandle(file);
    if (ok) ok = MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    // Covers both a failed write and a failed move, so the temporary file does not linger.
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
  }

  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) const override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
      CloseHandle(file);
      return nullptr;
    }
    return std::make_unique<Win32ReadableFile>(file, static_cast<uint64_t>(size.QuadPart));
  }

  std::unique_ptr<FileWriter> CreateWriter(const std::string& path, bool durable) override {
    const std::string temp = path + ".tmp~";
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32FileWriter>(file, temp, path, durable);
  }

  std::string FullPath(const std::string& path) const override {
    char buffer[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    // GetFullPathNameA returns the size it needs when the buffer is too small, so n >= sizeof
    // buffer means the result was cut; the input is then returned unchanged, as on an error.
    if (n == 0 || n >= sizeof buffer) return path;
    return std::string(buffer, n);
  }

  bool ReadUnshared(const std::string& path, size_t maxBytes, std::string& out,
                    uint64_t& size) const override {
    // Share mode 0 makes the open fail while another handle has the file open, and keeps others
    // out while it is read.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER total;
    bool ok = GetFileSizeEx(file, &total) != 0;
    std::string data;
    if (ok) {
      // Reads at most maxBytes but reports the full size; e.g. a 5000-byte file with maxBytes 1024
      // yields 1024 bytes and size 5000.
      const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(total.QuadPart), maxBytes);
      data.resize(static_cast<size_t>(want));
      DWORD got = 0;
      ok = data.empty() ||
           (::ReadFile(file, &data[0], static_cast<DWORD>(data.size()), &got, nullptr) && got == data.size());
    }
    CloseHandle(file);
    if (!ok) return false;
    size = static_cast<uint64_t>(total.QuadPart);
    out.swap(data);
    return true;
  }

  bool DuplicateFile(const std::string& from, const std::string& to) override {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
  }

  bool ClearAttributes(const std::string& path) override {
    return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
  }

  std::string TempFolder() const override {
    char buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof buffer, buffer);
    // An n above MAX_PATH is the size GetTempPathA would need, so the buffer was too small and
    // empty is returned.
    return n == 0 || n > MAX_PATH ? std::string() : std::string(buffer, n);
  }

  bool RemoveFile(const std::string& path) override {
    if (DeleteFileA(path.c_str())) return true;
    const DWORD error = GetLastError();
    // A file that is already gone counts as removed, so repeating a removal still succeeds.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }

  bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) const override {
    entries.clear();
    std::string pattern = folder;
    // The separator is added only when missing, so "C:\dir" and "C:\dir\" both search "C:\dir\*".
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    // Joins a FILETIME's two halves into one 64-bit count of 100-nanosecond intervals.
    auto time = [](const FILETIME& t) {
      return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      FolderEntry entry;
      entry.name = name;
      entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      entry.attributes = data.dwFileAttributes;
      entry.created = time(data.ftCreationTime);
      entry.accessed = time(data.ftLastAccessTime);
      entry.modified = time(data.ftLastWriteTime);
      entries.push_back(std::move(entry));
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
  }

  bool CreateFolder(const std::string& path) override {
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    // When creation fails, an existing folder at the path still counts as success, but an existing
    // file does not.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool GetAttributes(const std::string& path, uint32_t& attributes) const override {
    const DWORD found = GetFileAttributesA(path.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    attributes = found;
    return true;
  }

  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    // Only the read-only, hidden, system and archive bits are applied; when none is left,
    // FILE_ATTRIBUTE_NORMAL clears them all.
    const DWORD bits = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    return SetFileAttributesA(path.c_str(), bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits) != 0;
  }

  bool RenameFile(const std::string& from, const std::string& to) override {
    // Replaces an existing target, and with write-through returns only after the move has been
    // flushed to disk.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool RemoveFolder(const std::string& path) override {
    if (RemoveDirectoryA(path.c_str())) return true;
    // A failed removal still succeeds when the folder is no longer there; a folder that is not
    // empty fails.
    return !DirectoryExists(path);
  }
};

}  // namespace

FileSystem& MachineFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

}  // namespace orv
