/*
 * Implements the System interface on Windows: folders, environment variables, file searches,
 * version resources, locale-formatted dates and times, OS, processor and memory facts, and process
 * priority. Small converters move data between Win32 structures and the program's FileTime,
 * CivilTime and FolderEntry types. Buffer-filling calls either use fixed-size helpers (FolderText,
 * NameText) or loop, growing a vector until the size the call reports fits. ReadVersionResource
 * copies a file's version block into a Win32VersionResource, which owns it and answers queries
 * against it. MachineSystem returns one shared instance.
 */
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/system.h"

namespace orv {

namespace {

FileTime FromFileTime(const FILETIME& t) {
  // The two 32-bit halves form one 64-bit count; for example, high 1 and low 5 give 0x100000005.
  return (static_cast<FileTime>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Each field is narrowed to a WORD, so a value outside 0..65535 wraps.
SYSTEMTIME ToSystemTime(const CivilTime& c) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(c.year);
  st.wMonth = static_cast<WORD>(c.month);
  st.wDay = static_cast<WORD>(c.day);
  st.wDayOfWeek = static_cast<WORD>(c.dayOfWeek);
  st.wHour = static_cast<WORD>(c.hour);
  st.wMinute = static_cast<WORD>(c.minute);
  st.wSecond = static_cast<WORD>(c.second);
  st.wMilliseconds = static_cast<WORD>(c.millisecond);
  return st;
}

// A folder call that fills a MAX_PATH buffer: the text, or empty on failure.
template <typename Call>
std::string FolderText(Call call) {
  char buffer[MAX_PATH + 1] = {};
  const UINT n = call(buffer, MAX_PATH);
  // A result of MAX_PATH or more is the size the call would need, so it is treated as a failure
  // rather than read as a truncated path.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(buffer, n);
}

CivilTime FromSystemTime(const SYSTEMTIME& st) {
  CivilTime c;
  c.year = st.wYear;
  c.month = st.wMonth;
  c.day = st.wDay;
  c.dayOfWeek = st.wDayOfWeek;
  c.hour = st.wHour;
  c.minute = st.wMinute;
  c.second = st.wSecond;
  c.millisecond = st.wMilliseconds;
  return c;
}

FolderEntry FromFindData(const WIN32_FIND_DATAA& data) {
  FolderEntry entry;
  entry.name = data.cFileName;
  entry.attributes = data.dwFileAttributes;
  // The file size is built from its two halves, as in FromFileTime.
  entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  entry.created = FromFileTime(data.ftCreationTime);
  entry.accessed = FromFileTime(data.ftLastAccessTime);
  entry.modified = FromFileTime(data.ftLastWriteTime);
  return entry;
}

// A name call that fills a buffer of at most 200 characters and its zero.
template <typename Call>
bool NameText(Call call, std::string& name) {
  char buffer[201] = {};
  // The size passed in covers all 201 bytes, and the call updates it on success.
  DWORD size = sizeof buffer;
  if (!call(buffer, &size)) return false;
  // strnlen stops at 200 characters, so a buffer without a terminating zero is still read no
  // further than that.
  name.assign(buffer, strnlen(buffer, sizeof buffer - 1));
  return true;
}

class Win32VersionResource : public VersionResource {
 public:
  explicit Win32VersionResource(std::vector<char> block) : block_(std::move(block)) {}

  bool Query(const std::string& subBlock, std::string& value) override {
    void* data = nullptr;
    UINT length = 0;
    // VerQueryValueA returns a pointer into block_ and a length, so block_ must outlive every use
    // of the result.
    if (!VerQueryValueA(block_.data(), subBlock.c_str(), &data, &length) || data == nullptr)
      return false;
    // The pointer lies inside our block; never read past its end.
    const char* begin = static_cast<const char*>(data);
    const char* end = block_.data() + block_.size();
    if (begin < block_.data() || begin > end) return false;
    // The length is clipped to the bytes left in the block; for example, a pointer 10 bytes before
    // the end with length 20 gives 10 bytes.
    value.assign(begin, std::min<size_t>(length, static_cast<size_t>(end - begin)));
    return true;
  }

 private:
  std::vector<char> block_;
};

class Win32System : public System {
 public:
  bool IsNtFamily() const override {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    // True only when the call succeeds and reports the NT platform.
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }

  std::string WindowsFolder() const override {
    return FolderText([](char* b, UINT n) { return GetWindowsDirectoryA(b, n); });
  }

  std::string SystemFolder() const override {
    return FolderText([](char* b, UINT n) { return GetSystemDirectoryA(b, n); });
  }

  std::string SpecialFolder(int csidl) const override {
    LPITEMIDLIST items = nullptr;
    // csidl selects the folder, and a failure or a null item list gives an empty string.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr)
      return std::string();
    char buffer[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListA(items, buffer);
    // The item list belongs to the shell's allocator.
    IMalloc* shellMalloc = nullptr;
    // The item list is freed through the shell's allocator whether or not the path was read.
    if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc != nullptr) {
      shellMalloc->Free(items);
      shellMalloc->Release();
    }
    // A folder with no file-system path makes SHGetPathFromIDListA fail, which gives an empty
    // string.
    return ok ? std::string(buffer) : std::string();
  }

  bool EnvironmentVariable(const std::string& name, std::string& value) const override {
    std::vector<char> buffer(1024);
    for (;;) {
      // Clearing the last error lets a zero return be told apart: not found is false, while an
      // empty but existing variable clears the value and returns true.
      SetLastError(ERROR_SUCCESS);
      const DWORD n = GetEnvironmentVariableA(name.c_str(), buffer.data(),
                                              static_cast<DWORD>(buffer.size()));
      if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
        value.clear();
        return true;
      }
      // A value that does not fit reports the size it needs: read it again.
      if (n >= buffer.size()) {
        // When the buffer is too small, the call returns the size needed, including the zero. For
        // example, a 1500-character value in 1024 bytes returns 1501, the buffer becomes 1511 and
        // the second call succeeds.
        buffer.resize(n + 10);
        continue;
      }
      value.assign(buffer.data(), n);
      return true;
    }
  }

  std::string ExpandEnvironment(const std::string& text) const override {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
      const DWORD n = ExpandEnvironmentStringsA(text.c_str(), buffer.data(),
                                                static_cast<DWORD>(buffer.size()));
      // On failure the text comes back unexpanded.
      if (n == 0) return text;
      // The returned count includes the terminating zero, so a count equal to the buffer size
      // still fits and only a larger count asks for a retry.
      if (n > buffer.size()) {
        buffer.resize(n);
        continue;
      }
      return std::string(buffer.data());
    }
  }

  std::string FullPathName(const std::string& path) const override {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
      const DWORD n =
          GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
      // On failure the path is returned unchanged.
      if (n == 0) return path;
      // A successful call returns the length without the zero, while a buffer that is too small
      // gives the size needed, so any count of the buffer size or more asks for a retry.
      if (n >= buffer.size()) {
        buffer.resize(n + 1);
        continue;
      }
      return std::string(buffer.data(), n);
    }
  }

  bool FindFirst(const std::string& path, FolderEntry& entry) const override {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    // The search handle is closed at once, so only the first match is reported.
    FindClose(find);
    entry = FromFindData(data);
    return true;
  }

  std::unique_ptr<VersionResource> ReadVersionResource(const std::string& path) const override {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    // Zero means the file has no version resource or cannot be read.
    if (size == 0) return nullptr;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return nullptr;
    return std::make_unique<Win32VersionResource>(std::move(block));
  }

  std::string ShortDateText(const CivilTime& time) const override {
    const SYSTEMTIME st = ToSystemTime(time);
    char buffer[128];
    const int n = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer,
                                 sizeof buffer);
    // Failure, such as an invalid date or text longer than the buffer, gives an empty string.
    return n > 0 ? std::string(buffer) : std::string();
  }

  std::string LongTimeText(const CivilTime& time) const override {
    const SYSTEMTIME st = ToSystemTime(time);
    char buffer[128];
    const int n = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer) : std::string();
  }

  bool DeleteAtRestart(const std::string& path) override {
    // A null target with MOVEFILE_DELAY_UNTIL_REBOOT records the path for deletion at the next
    // restart rather than deleting it now.
    return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  }

  bool Version(OsVersion& version) const override {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return false;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
    version.platform = info.dwPlatformId;
    return true;
  }

  ProcessorInfo Processor() const override {
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    ProcessorInfo p;
    p.oemId = info.dwOemId;
    p.processors = info.dwNumberOfProcessors;
    p.level = info.wProcessorLevel;
    p.revision = info.wProcessorRevision;
    return p;
  }

  MemoryStatus Memory() const override {
    // The extended status: the plain one cannot count past 4 GB.
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    MemoryStatus m;
    // On failure the MemoryStatus is returned as default-constructed.
    if (!GlobalMemoryStatusEx(&status)) return m;
    m.load = status.dwMemoryLoad;
    m.totalPhysical = status.ullTotalPhys;
    m.availablePhysical = status.ullAvailPhys;
    m.totalPageFile = status.ullTotalPageFile;
    m.availablePageFile = status.ullAvailPageFile;
    m.totalVirtual = status.ullTotalVirtual;
    m.availableVirtual = status.ullAvailVirtual;
    return m;
  }

  bool ComputerName(std::string& name) const override {
    // Through NameText, a name longer than 200 characters makes the call fail and return false.
    return NameText([](char* b, DWORD* n) { return GetComputerNameA(b, n); }, name);
  }

  bool UserName(std::string& name) const override {
    return NameText([](char* b, DWORD* n) { return GetUserNameA(b, n); }, name);
  }

  CivilTime LocalNow() const override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return FromSystemTime(st);
  }

  std::string LongDateText(const CivilTime& time) const override {
    const SYSTEMTIME st = ToSystemTime(time);
    char buffer[256];
    const int n = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, buffer,
                                 sizeof buffer);
    return n > 0 ? std::string(buffer) : std::string();
  }

  bool ToLocalTime(FileTime time, CivilTime& local) const override {
    FILETIME utc, here;
    // The 64-bit count is split back into the halves FromFileTime joined.
    utc.dwLowDateTime = static_cast<DWORD>(time);
    utc.dwHighDateTime = static_cast<DWORD>(time >> 32);
    SYSTEMTIME st;
    // The UTC time is moved to the local time zone and then broken into calendar fields; if either
    // step fails, local is left untouched.
    if (!FileTimeToLocalFileTime(&utc, &here) || !FileTimeToSystemTime(&here, &st)) return false;
    local = FromSystemTime(st);
    return true;
  }

  std::vector<FolderEntry> FindAll(const std::string& pattern) const override {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
      const std::string name = data.cFileName;
      // The "." and ".." entries are skipped, and the others keep the order the search returns
      // them in.
      if (name != "." && name != "..") entries.push_back(FromFindData(data));
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return entries;
  }

  bool SetBackgroundPriority(bool idle) override {
    // Idle lowers only the process class; leaving idle restores both the process class and the
    // thread priority, and returns true only if both calls succeed.
    const bool done = SetPriorityClass(GetCurrentProcess(), idle ? IDLE_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS) != 0;
    if (idle) return done;
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL) != 0 && done;
  }
};

}  // namespace

// One shared instance, built on the first call.
System& MachineSystem() {
  static Win32System system;
  return system;
}

}  // namespace orv
