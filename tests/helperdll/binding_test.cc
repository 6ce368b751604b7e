// orvhelper.dll as the scanner binds it: this program imports every export by
// ordinal (the build checks its import table) and calls each one against the
// real system. The versioned sample program and the library lie beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "core/pathvars.h"
#include "core/tbot.h"
#include "helper/imported_helper.h"
#include "helper/orvhelper.h"
#include "platform/filesystem.h"
#include "platform/system.h"

namespace {

// Buffer size for calls whose output should arrive whole; Details reads buffer[n], so every count
// it accepts must lie below this.
constexpr int32_t kBig = 14096;

// Folder of the running test program, without a trailing backslash: the module path is cut at its
// last backslash. The versioned sample program is looked up here.
std::string ExeFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.rfind('\\'));
}

// An unset variable and one of 4096 characters or more both give an empty string: in the second
// case GetEnvironmentVariableA returns the size it needs, which fails the n < sizeof value test.
std::string Env(const char* name) {
  char value[4096];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::string WindowsDir() {
  char path[MAX_PATH];
  return std::string(path, GetWindowsDirectoryA(path, MAX_PATH));
}

std::string SystemDir() {
  char path[MAX_PATH];
  return std::string(path, GetSystemDirectoryA(path, MAX_PATH));
}

// The address a function pointer holds, as GetProcAddress gives addresses.
template <typename Function>
FARPROC Address(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

// Splits on CRLF only and keeps empty pieces. a CRLF b gives {a, b}, a CRLF gives {a, ""}, and
// empty text gives one empty line, so a leading or trailing line end adds a line to the count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    const size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return lines;
    pos = end + 2;
  }
}

// Creates or truncates the file, then writes the data in one call. A failed ASSERT here only
// returns from this helper; the calling test goes on with the failure recorded.
void PutFile(const std::string& path, const std::string& data) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
  DWORD written = 0;
  ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(data.size(), written);
}

// SystemTimeToFileTime ignores the day of the week, so the round trip below is what sets it for
// the date formatting.
SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
  SYSTEMTIME st = {};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  st.wMilliseconds = ms;
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  FileTimeToSystemTime(&ft, &st);  // fills in the day of the week
  return st;
}

// Only the last-write time changes; the null creation and access arguments leave those times as
// they are.
void SetModified(const std::string& path, const SYSTEMTIME& st) {
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &ft));
  CloseHandle(file);
}

// Formats with the user's short date and default time format and no time-zone conversion, the form
// the expected Last modified line is built from. With withTime false the result is the date alone.
std::string UserDateTime(const SYSTEMTIME& st, bool withTime) {
  char date[128], time[128];
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time);
  return withTime ? std::string(date) + " " + time : std::string(date);
}

// The 0x7f filling means a zero at buffer[n] proves the helper wrote its own terminator right
// after the n characters it counted. A negative count fails the test and yields an empty string.
std::string Details(const std::string& path) {
  std::vector<char> buffer(kBig, '\x7f');
  const int32_t n = OrvGetFileDetails(path.c_str(), buffer.data(), kBig);
  EXPECT_GE(n, 0) << path;
  if (n < 0) return std::string();
  EXPECT_EQ('\0', buffer[static_cast<size_t>(n)]);
  return std::string(buffer.data(), static_cast<size_t>(n));
}

// A scratch folder below %TEMP%, removed with its files afterwards.
class HelperBinding : public ::testing::Test {
 protected:
  // The process id keeps concurrent runs apart. An already existing folder is no error, since
  // CreateDirectoryA's result is ignored.
  void SetUp() override {
    folder_ = Env("TEMP") + "\\orvhelper-binding-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  // Only paths handed out by File are deleted; RemoveDirectoryA leaves the folder in place if
  // anything else was put there.
  void TearDown() override {
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  // The path is recorded before anything creates it, so files left by a test that fails are
  // removed as well.
  std::string File(const std::string& name) {
    files_.push_back(folder_ + "\\" + name);
    return files_.back();
  }

  std::string folder_;
  std::vector<std::string> files_;
};

// Each export is looked up by name, by ordinal and through this program's own import, and all
// three addresses must agree.
TEST(HelperExports, EveryOrdinalIsTheNamedExportThisProgramCalls) {
  // GetModuleHandleA rather than LoadLibrary: the library must already be in the process through
  // the import table, and no extra reference is taken.
  HMODULE library = GetModuleHandleA("orvhelper.dll");
  ASSERT_NE(nullptr, library) << "orvhelper.dll is bound at load time";
  struct Row {
    const char* name;
    WORD ordinal;
    FARPROC imported;
  };
  const Row rows[] = {
      {"_isosnt", 1, Address(&OrvIsOsNt)},
      {"_getpcat", 2, Address(&OrvGetPCat)},
      {"_getnscat", 3, Address(&OrvGetNSCat)},
      {"_getfiledetails", 4, Address(&OrvGetFileDetails)},
      {"_getroot", 5, Address(&OrvGetRoot)},
      {"_movetreeex", 6, Address(&OrvMoveTreeEx)},
      {"_ResolveEnvVar", 7, Address(&OrvResolveEnvVar)},
      {"_ResolveName", 8, Address(&OrvResolveName)},
      {"_FileExistsEx", 9, Address(&OrvFileExistsEx)},
      {"_obtest", 99, Address(&OrvObTest)},
  };
  for (const Row& row : rows) {
    FARPROC byName = GetProcAddress(library, row.name);
    ASSERT_NE(nullptr, byName) << row.name;
    // MAKEINTRESOURCEA puts the ordinal in a pointer whose high bits are zero, which
    // GetProcAddress takes as an ordinal rather than a name.
    EXPECT_EQ(byName, GetProcAddress(library, MAKEINTRESOURCEA(row.ordinal))) << row.name;
    EXPECT_EQ(byName, row.imported) << row.name;
  }
}

TEST(HelperExports, FamilyAndWindowsFolder) {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0, OrvIsOsNt());

  char buffer[MAX_PATH];
  const std::string windows = WindowsDir();
  // The count excludes the zero, so it equals the length of the Windows folder path.
  ASSERT_EQ(static_cast<int32_t>(windows.size()), OrvGetRoot(buffer, MAX_PATH));
  EXPECT_EQ(windows, buffer);
  // Cut to the buffer, not refused.
  std::memset(buffer, 'x', sizeof buffer);
  // A three-byte buffer holds two characters and the zero, for example C: from C:\Windows.
  ASSERT_EQ(2, OrvGetRoot(buffer, 3));
  EXPECT_EQ(windows.substr(0, 2), std::string(buffer));
  EXPECT_EQ(0, OrvGetRoot(buffer, 0));
  EXPECT_EQ(0, OrvGetRoot(nullptr, 10));
}

// Sets, reads and restores the catalog values of the real registry.
class Catalogs : public ::testing::Test {
 protected:
  // Opens the Winsock2 parameters key with full access, creating it if absent, which needs
  // administrator rights. It then saves each catalog value with its type and size so TearDown can
  // restore it.
  void SetUp() override {
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "System\\CurrentControlSet\\Services\\WinSock2\\Parameters", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr));
    for (Saved& saved : saved_) {
      DWORD size = sizeof saved.data;
      saved.present = RegQueryValueExA(key_, saved.name, nullptr, &saved.kind, saved.data,
                                       &size) == ERROR_SUCCESS;
      saved.size = size;
    }
  }
  // Each value gets back its old type and bytes, or is deleted if it was absent before, so the
  // machine's catalogs end as they began.
  void TearDown() override {
    for (const Saved& saved : saved_) {
      if (saved.present)
        RegSetValueExA(key_, saved.name, 0, saved.kind, saved.data, saved.size);
      else
        RegDeleteValueA(key_, saved.name);
    }
    RegCloseKey(key_);
  }
  void SetText(const char* name, const std::string& text) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key_, name, 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>(text.size() + 1)));
  }
  void SetNumber(const char* name, DWORD number) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key_, name, 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&number), sizeof number));
  }

  struct Saved {
    const char* name;
    bool present = false;
    DWORD kind = 0;
    BYTE data[1024] = {};
    DWORD size = 0;
  };
  HKEY key_ = nullptr;
  Saved saved_[2] = {{"Current_Protocol_Catalog"}, {"Current_NameSpace_Catalog"}};
};

TEST_F(Catalogs, TextValueIsCutToTheBufferAndOtherKindsGiveNothing) {
  SetText("Current_Protocol_Catalog", "Protocol_Catalog9");
  SetText("Current_NameSpace_Catalog", "NameSpace_Catalog5");

  char ten[10];
  std::memset(ten, 'x', sizeof ten);
  // Ten bytes hold nine characters and the zero, Protocol_, so the count is 9.
  ASSERT_EQ(9, OrvGetPCat(ten, sizeof ten));
  EXPECT_EQ(0, std::memcmp(ten, "Protocol_\0", 10));

  char buffer[64];
  ASSERT_EQ(17, OrvGetPCat(buffer, sizeof buffer));
  EXPECT_STREQ("Protocol_Catalog9", buffer);
  ASSERT_EQ(18, OrvGetNSCat(buffer, sizeof buffer));
  EXPECT_STREQ("NameSpace_Catalog5", buffer);

  SetNumber("Current_Protocol_Catalog", 9);
  std::memset(buffer, 'x', sizeof buffer);
  // A REG_DWORD under the same name is no catalog name: the count is 0 and an empty string is
  // written.
  EXPECT_EQ(0, OrvGetPCat(buffer, sizeof buffer));
  EXPECT_EQ('\0', buffer[0]);

  RegDeleteValueA(key_, "Current_NameSpace_Catalog");
  EXPECT_EQ(0, OrvGetNSCat(buffer, sizeof buffer));
}

TEST_F(HelperBinding, DetailsOfOurVersionedProgram) {
  // A long name, so that its short 8.3 form differs.
  const std::string path = File("Versioned Sample Program.exe");
  // The sample program beside the test executable carries the version resource whose strings the
  // want list repeats.
  ASSERT_TRUE(CopyFileA((ExeFolder() + "\\orv_versioned_sample.exe").c_str(), path.c_str(), FALSE));
  const SYSTEMTIME modified = Utc(2004, 3, 15, 13, 45, 30, 250);
  SetModified(path, modified);
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes));
  // Whole kilobytes of the low size word, rounded down: a 20000-byte copy gives 19 KB. The ASSERT
  // needs at least 1024 bytes.
  const DWORD kb = attributes.nFileSizeLow / 1024;
  ASSERT_GT(kb, 0u);

  const std::vector<std::string> want = {
      "    FileSize           : " + std::to_string(kb) + " KB",
      "    FileVersion        : 3.1.4.1",
      "    ProductVersion     : 3.1",
      "    Copyright          : Sample text ",
      "    CompanyName        : Orvane Fixture Works",
      "    FileDescription    : Version resource sample",
      "    InternalName       : verdemo",
      "    OriginalFilename   : verdemo.exe",
  };
  const std::vector<std::string> lines = Lines(Details(path));
  ASSERT_EQ(want.size() + 3, lines.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], lines[i]);
  // Creation and access times depend on when the copy was made and read, so only their labels are
  // checked.
  EXPECT_EQ(0u, lines[8].find("    Created on         : "));
  EXPECT_EQ(0u, lines[9].find("    Last accessed      : "));
  // The stored time as it is, not turned into local time.
  EXPECT_EQ("    Last modified      : " + UserDateTime(modified, true), lines[10]);

  // By its short name: size and version, but no times.
  char shortPath[MAX_PATH];
  const DWORD n = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::string shortName = std::string(shortPath, n);
  // An unchanged name means the volume keeps no 8.3 names, and the short-name check would prove
  // nothing.
  if (orv::SameText(shortName, path)) GTEST_SKIP() << "no short names on this volume";
  const std::vector<std::string> shortLines = Lines(Details(shortName));
  // Given the short name, the helper reports the same eight lines and no time lines.
  EXPECT_EQ(want, shortLines);
}

TEST_F(HelperBinding, DetailsWithoutVersionOrSize) {
  const std::string small = File("small.dat");
  // At 1023 bytes there is no whole kilobyte, so the size line is present but empty, leaving four
  // lines.
  PutFile(small, std::string(1023, 's'));
  const SYSTEMTIME midnight = Utc(2004, 3, 15, 0, 0, 0, 0);
  SetModified(small, midnight);
  const std::vector<std::string> lines = Lines(Details(small));
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("", lines[0]);
  EXPECT_EQ(0u, lines[1].find("    Created on         : "));
  // A modified time of exactly midnight shows as the date alone.
  EXPECT_EQ("    Last modified      : " + UserDateTime(midnight, false), lines[3]);

  const std::string kilo = File("kilo.dat");
  PutFile(kilo, std::string(2047, 'k'));
  EXPECT_EQ("    FileSize           : 1 KB", Lines(Details(kilo))[0]);

  // A folder has times only.
  const std::vector<std::string> folder = Lines(Details(folder_));
  ASSERT_EQ(4u, folder.size());
  EXPECT_EQ("", folder[0]);
  EXPECT_EQ(0u, folder[1].find("    Created on         : "));

  // Nothing found: nothing to say.
  EXPECT_EQ("", Details(folder_ + "\\missing.dat"));
}

// Reads the system's list of renames due at the next start.
std::vector<std::string> PendingRenames(HKEY key) {
  // The first query, with no buffer, only learns the size; the second reads into a string of that
  // size, which is then trimmed to what was returned.
  DWORD kind = 0, size = 0;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &kind, nullptr, &size) !=
      ERROR_SUCCESS)
    return {};
  std::string data(size, '\0');
  RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &kind,
                   reinterpret_cast<BYTE*>(&data[0]), &size);
  data.resize(size);
  std::vector<std::string> entries;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t zero = data.find('\0', pos);
    if (zero == std::string::npos) break;
    entries.push_back(data.substr(pos, zero - pos));
    pos = zero + 1;
  }
  // A multi-string ends with an empty string.
  while (!entries.empty() && entries.back().empty() && entries.size() % 2 == 1) entries.pop_back();
  return entries;
}

TEST_F(HelperBinding, DelayedDeletionIsRegisteredOnTheNtFamily) {
  const std::string a = File("first.tmp");
  const std::string b = File("second.tmp");
  PutFile(a, "a");
  PutFile(b, "b");

  // Writes to Session Manager's rename list, which needs administrator rights. The raw value is
  // saved first and at the end written back, or deleted if it was absent.
  HKEY session = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                          0, KEY_ALL_ACCESS, &session));
  DWORD kind = 0, size = 0;
  const bool hadValue = RegQueryValueExA(session, "PendingFileRenameOperations", nullptr, &kind,
                                         nullptr, &size) == ERROR_SUCCESS;
  std::string before(size, '\0');
  if (hadValue)
    RegQueryValueExA(session, "PendingFileRenameOperations", nullptr, &kind,
                     reinterpret_cast<BYTE*>(&before[0]), &size);
  // Entries already pending on this machine; the helper's entries must follow them.
  const size_t known = PendingRenames(session).size();

  const char* paths[] = {a.c_str(), b.c_str()};
  const OrvPathList list{2, paths};
  EXPECT_EQ(0, OrvMoveTreeEx(&list)) << "false on the NT family";

  const std::vector<std::string> entries = PendingRenames(session);
  ASSERT_EQ(known + 4, entries.size());
  // Each file with an empty target: delete, in list order.
  EXPECT_TRUE(orv::SameText("\\??\\" + a, entries[known])) << entries[known];
  EXPECT_EQ("", entries[known + 1]);
  EXPECT_TRUE(orv::SameText("\\??\\" + b, entries[known + 2])) << entries[known + 2];
  EXPECT_EQ("", entries[known + 3]);

  EXPECT_EQ(0, OrvMoveTreeEx(nullptr));

  if (hadValue)
    RegSetValueExA(session, "PendingFileRenameOperations", 0, kind,
                   reinterpret_cast<const BYTE*>(before.data()), static_cast<DWORD>(before.size()));
  else
    RegDeleteValueA(session, "PendingFileRenameOperations");
  RegCloseKey(session);
}

TEST(HelperExports, EnvironmentVariablesAreReadWhole) {
  const std::string value(3000, 'v');
  ASSERT_TRUE(SetEnvironmentVariableA("ORVTESTLONG", value.c_str()));
  std::vector<char> buffer(kBig);
  ASSERT_EQ(3000, OrvResolveEnvVar("%ORVTESTLONG%", buffer.data(), kBig));
  EXPECT_EQ(value, buffer.data());
  // The bare, lower-case name resolves as well, so the lookup ignores case and needs no percent
  // signs.
  EXPECT_EQ(3000, OrvResolveEnvVar("orvtestlong", buffer.data(), kBig));
  // A ten-byte buffer takes nine characters, the same cut as the other text calls.
  EXPECT_EQ(9, OrvResolveEnvVar("ORVTESTLONG", buffer.data(), 10));

  SetEnvironmentVariableA("ORVTESTLONG", nullptr);
  EXPECT_EQ(0, OrvResolveEnvVar("%ORVTESTLONG%", buffer.data(), kBig));
  EXPECT_STREQ("", buffer.data());
}

TEST(HelperExports, NamesAndExistence) {
  std::vector<char> buffer(kBig);
  struct Row {
    const char* text;
    std::string want;
  };
  // A bare file name is looked up in the system folder. After an expanded variable the rest is
  // lower-cased and forward slashes become backslashes, even in the /s switch. %SYSTEM% stands for
  // the system folder, and quotes stay in place.
  const Row rows[] = {
      {"Notepad.EXE", SystemDir() + "\\notepad.exe"},
      {"%SystemRoot%/System32/Drivers/X.sys", Env("SystemRoot") + "\\system32\\drivers\\x.sys"},
      {"%SYSTEM%\\a.dll", SystemDir() + "\\a.dll"},
      {"\"%windir%\\b.exe\" /s", "\"" + Env("windir") + "\\b.exe\" \\s"},
  };
  for (const Row& row : rows) {
    const int32_t n = OrvResolveName(row.text, buffer.data(), kBig);
    EXPECT_EQ(row.want, std::string(buffer.data(), n > 0 ? n : 0)) << row.text;
  }

  char file[MAX_PATH];
  GetModuleFileNameA(nullptr, file, MAX_PATH);
  EXPECT_EQ(1, OrvFileExistsEx(file));
  EXPECT_EQ(0, OrvFileExistsEx(ExeFolder().c_str())) << "a folder is not a file";
  // "%windir%" is not among the existence test's placeholders.
  const std::string windir = "%windir%" + std::string(file).substr(WindowsDir().size());
  EXPECT_EQ(0, OrvFileExistsEx(windir.c_str()));
  EXPECT_EQ(0, OrvFileExistsEx(nullptr));
}

TEST(HelperExports, ObtestGivesTheCategory) {
  orv::tbot record;
  record.ObjType = 3;
  record.Category = 2;
  // The tbot is passed as the object head the helper reads; with Category 2 it returns 2, and a
  // null pointer gives -1.
  EXPECT_EQ(2, OrvObTest(reinterpret_cast<const OrvObjectHead*>(&record)));
  EXPECT_EQ(-1, OrvObTest(nullptr));
}

// The scanner's path variables over the bound library and the real machine.
TEST_F(HelperBinding, ScannerPathVariablesThroughTheLibrary) {
  // PathVariables is built over the helper imported from orvhelper.dll and over the real system
  // and file system, so each answer is checked against Windows directly.
  orv::ImportedHelperLibrary helper;
  orv::PathVariables vars(helper, orv::MachineSystem(), orv::MachineFileSystem());
  vars.ResolveStartupFolders();
  EXPECT_TRUE(vars.IsNt());
  EXPECT_EQ(SystemDir(), vars.SystemFolder());
  EXPECT_EQ(WindowsDir(), vars.WindowsFolder());
  EXPECT_EQ(Env("TEMP"), vars.TempFolder());
  const std::string hosts = SystemDir() + "\\drivers\\etc\\hosts";
  // The hosts path is reported only when the file exists; otherwise it is empty.
  EXPECT_EQ(GetFileAttributesA(hosts.c_str()) == INVALID_FILE_ATTRIBUTES ? "" : hosts,
            vars.HostsFile());

  // Unlike OrvResolveName, ResolvePath lower-cases the whole result, the system folder included.
  const std::string system = orv::LowerCase(SystemDir());
  EXPECT_EQ(system + "\\notepad.exe", vars.ResolvePath("Notepad.exe"));
  EXPECT_EQ(orv::LowerCase(Env("SystemRoot")) + "\\b.exe",
            vars.ResolvePath("\"%SystemRoot%/System32/../b.exe\""));
  EXPECT_EQ("", vars.ResolvePath("ab"));

  const std::string a = File("present.txt");
  PutFile(a, "x");
  EXPECT_TRUE(vars.PathFileExists("%TEMP%" + a.substr(Env("TEMP").size())));
  EXPECT_FALSE(vars.PathFileExists("ab"));
  // A one-byte file has no whole kilobyte, so its details start with the CRLF of the empty size
  // line.
  EXPECT_EQ(0u, vars.FileDetails(a).find("\r\n    Created on         : "));
}

}  // namespace
