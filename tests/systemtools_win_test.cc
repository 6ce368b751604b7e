// The system tools, the autostart snapshot and the top-level exception
// handler against the real system, run under Wine. Registry values planted
// under the real Run key are removed afterwards; files live in a scratch
// folder below the temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "core/autostartsnapshot.h"
#include "core/steplabel.h"
#include "platform/threads.h"
#include "report/exceptionlog.h"
#include "systemtools/systemtools.h"

namespace orv {
namespace {

// Path of the Run key below HKEY_CURRENT_USER; PlantedRunValues writes its values there, and the
// snapshot test builds its section name from it.
constexpr const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class SystemToolsWinTest : public ::testing::Test {
 protected:
  // Each test gets a folder of its own below the temporary folder; GetTempPathA ends its path with
  // a backslash, so the name is appended directly.
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Process id plus tick count keep folders of parallel or repeated runs apart.
    folder_ = std::string(temp) + "orvtools-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount());
    // Fails the test at once if the folder cannot be made, for example when one of that name is
    // already there.
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    // A test may already have deleted the folder, so deletion is tried only if it still exists,
    // and its result is ignored.
    if (GetFileAttributesA(folder_.c_str()) != INVALID_FILE_ATTRIBUTES)
      (void)MachineShell().DeletePath(folder_, false);  // clean-up
  }

  void WriteFile(const std::string& path, const std::string& data) {
    // In a void helper ASSERT_TRUE only leaves the helper; gtest records the failure and the
    // calling test goes on.
    ASSERT_TRUE(MachineFileSystem().ReplaceFile(path, data)) << path;
  }

  std::string ReadFile(const std::string& path) {
    std::string data;
    // EXPECT rather than ASSERT, since the helper must return a value.
    EXPECT_TRUE(MachineFileSystem().ReadWholeFile(path, data)) << path;
    return data;
  }

  std::string folder_;
  TextTable texts_;
  // texts_ is declared before tools_, so it is built first and already exists when tools_ is
  // constructed with it.
  SystemTools tools_{MachineSystem(),  MachineFileSystem(), MachineRegistry(),  MachineShell(),
                     MachineDesktop(), MachineProcesses(),  texts_};
};

// The snapshot text of the twenty keys, read with the registry functions
// themselves.
std::string SnapshotTextByHand() {
  std::string text;
  // Keys are visited in kGuardedKeys order, which is also the order of sections in the expected
  // text.
  for (const GuardedKey& guarded : kGuardedKeys) {
    HKEY key;
    // The root value is cast directly to a registry handle, so this only works if RegRoot's values
    // are the predefined key handles.
    const HKEY root = reinterpret_cast<HKEY>(static_cast<uintptr_t>(guarded.root));
    // A key missing on this machine is skipped and adds no section.
    if (RegOpenKeyExA(root, guarded.path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    std::string lines;
    for (DWORD i = 0;; ++i) {
      char name[16384];
      BYTE data[65536];
      // dataSize is two less than the buffer, so two zero bytes can always be written after
      // whatever the call returns.
      DWORD nameSize = sizeof name, dataSize = sizeof data - 2, kind = 0;
      // Any failure ends this key's values, not only the end of the list; on success nameSize
      // holds the name's length without its terminator.
      if (RegEnumValueA(key, i, name, &nameSize, nullptr, &kind, data, &dataSize) != ERROR_SUCCESS)
        break;
      // Terminates the data even when a stored string lacks its own terminator, so the string
      // branch never reads past it.
      data[dataSize] = data[dataSize + 1] = 0;
      std::string entry;
      // Strings are kept as stored (expand strings unexpanded), a DWORD as unsigned decimal, any
      // binary value as "1", and every other kind such as REG_MULTI_SZ is left out.
      if (kind == REG_SZ || kind == REG_EXPAND_SZ)
        entry = reinterpret_cast<const char*>(data);
      else if (kind == REG_DWORD)
        entry = std::to_string(*reinterpret_cast<const DWORD*>(data));
      else if (kind == REG_BINARY)
        entry = "1";
      else
        continue;
      // One line per value, "name=entry" ended by CRLF; the default value has an empty name and
      // gives a line starting with "=".
      lines += std::string(name, nameSize) + "=" + entry + "\r\n";
    }
    RegCloseKey(key);
    // Any root other than CurrentUser is labelled HKEY_LOCAL_MACHINE.
    const char* rootName = guarded.root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER"
                                                                : "HKEY_LOCAL_MACHINE";
    // A key with no kept values adds nothing; otherwise its section is the bracketed path, its
    // lines and a blank CRLF line.
    if (!lines.empty()) text += "[" + std::string(rootName) + "\\" + guarded.path + "]\r\n" + lines + "\r\n";
  }
  return text;
}

// Plants one value of each of five kinds under the real Run key; planted_ records each name, so
// TearDown removes these and no other values.
class PlantedRunValues : public SystemToolsWinTest {
 protected:
  void SetUp() override {
    SystemToolsWinTest::SetUp();
    // Opens the key, or creates it when absent, with full access so values can be written and
    // deleted.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &run_, nullptr));
    const std::string text = "C:\\Program Files\\Orvane Test\\t.exe /q";
    const std::string expand = "%SystemRoot%\\t.exe";
    // 4000000000 is above 2147483647, so expecting the text "4000000000" shows the DWORD is read
    // unsigned.
    const DWORD number = 4000000000u;
    const BYTE binary[] = {1, 2, 3};
    // The literal adds its own terminator: a, 0, b, 0, 0, five bytes, which is the double zero
    // that ends a multi-string.
    const char multi[] = "a\0b\0";
    // The sizes include the terminating zero of each string.
    Set("OrvaneTestString", REG_SZ, text.c_str(), text.size() + 1);
    Set("OrvaneTestExpand", REG_EXPAND_SZ, expand.c_str(), expand.size() + 1);
    Set("OrvaneTestNumber", REG_DWORD, &number, sizeof number);
    Set("OrvaneTestBinary", REG_BINARY, binary, sizeof binary);
    Set("OrvaneTestMulti", REG_MULTI_SZ, multi, sizeof multi);
  }
  void TearDown() override {
    // Runs even when SetUp failed part way, which is why only the names recorded in planted_ are
    // removed.
    for (const std::string& name : planted_) RegDeleteValueA(run_, name.c_str());
    RegCloseKey(run_);
    SystemToolsWinTest::TearDown();
  }
  void Set(const std::string& name, DWORD kind, const void* data, size_t size) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(run_, name.c_str(), 0, kind,
                                            static_cast<const BYTE*>(data), DWORD(size)));
    // The name is recorded only after the write succeeded, since a failed ASSERT returns before
    // this line.
    planted_.push_back(name);
  }
  HKEY run_ = nullptr;
  std::vector<std::string> planted_;
};

TEST_F(PlantedRunValues, SnapshotOfTheTwentyKeysFromTheRealRegistry) {
  SnapshotDocument snapshot;
  BuildAutostartSnapshot(MachineRegistry(), snapshot);
  const std::string text = snapshot.Text();
  // The whole snapshot must match the text built straight from the registry, section order and
  // value order included.
  EXPECT_EQ(SnapshotTextByHand(), text);

  const std::string run = "HKEY_CURRENT_USER\\" + std::string(kRunKey);
  ASSERT_NE(nullptr, snapshot.Find(run, "OrvaneTestString"));
  EXPECT_EQ("C:\\Program Files\\Orvane Test\\t.exe /q", *snapshot.Find(run, "OrvaneTestString"));
  EXPECT_EQ("%SystemRoot%\\t.exe", *snapshot.Find(run, "OrvaneTestExpand"));
  EXPECT_EQ("4000000000", *snapshot.Find(run, "OrvaneTestNumber"));
  EXPECT_EQ("1", *snapshot.Find(run, "OrvaneTestBinary"));
  // The multi-string value is left out, as in the hand-made text.
  EXPECT_EQ(nullptr, snapshot.Find(run, "OrvaneTestMulti"));
  EXPECT_NE(nullptr, snapshot.Find("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.exe", ""))
      << "the prefix says how programs open";

  // The first start writes the file; a later start keeps what it holds.
  const std::string program = folder_ + "\\";
  SnapshotDocument first;
  // This first call finds no file and writes the snapshot to "mp" in the program folder.
  PrepareAutostartSnapshot(MachineRegistry(), MachineFileSystem(), program, first);
  const std::string bytes = ReadFile(program + "mp");
  EXPECT_EQ(text, DecodeSnapshotFile(bytes));
  // The stored file ends with a zero byte after its contents.
  EXPECT_EQ('\0', bytes.back());
  // Deleting a planted value now makes the registry differ from the stored file.
  RegDeleteValueA(run_, "OrvaneTestString");
  SnapshotDocument later;
  PrepareAutostartSnapshot(MachineRegistry(), MachineFileSystem(), program, later);
  // The later call still reports the deleted value, so it took its snapshot from the file and not
  // from the registry.
  EXPECT_NE(nullptr, later.Find(run, "OrvaneTestString"));
  // The file is left exactly as the first call wrote it.
  EXPECT_EQ(bytes, ReadFile(program + "mp"));
}

TEST_F(SystemToolsWinTest, ShellDeleteRemovesAFolderTree) {
  const std::string tree = folder_ + "\\Cache";
  ASSERT_TRUE(CreateDirectoryA(tree.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((tree + "\\Sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((tree + "\\Sub\\Deeper").c_str(), nullptr));
  WriteFile(tree + "\\a.txt", "a");
  WriteFile(tree + "\\Sub\\Deeper\\b.bin", std::string(5000, 'b'));
  // A hidden file in the tree checks that its attribute does not stop the deletion.
  SetFileAttributesA((tree + "\\a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);

  // True when something was deleted; the second call on the missing folder returns false.
  EXPECT_TRUE(tools_.EmptyCacheFolder(tree));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(tree.c_str()));
  EXPECT_FALSE(tools_.EmptyCacheFolder(tree)) << "nothing to delete";

  WriteFile(folder_ + "\\single.dll", "x");
  EXPECT_TRUE(tools_.ShellDelete(folder_ + "\\single.dll", false));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder_ + "\\single.dll").c_str()));
}

TEST_F(SystemToolsWinTest, ExceptionLogGetsTheReportOfAnErrorWithALastError) {
  const std::string program = folder_ + "\\";
  const std::string log = program + "orvdebuglog.txt";
  // A thread of its own, so that this is its first error, as the first error
  // of a program's user-interface thread is.
  WorkerThread thread;
  ASSERT_TRUE(thread.Start([&program](Event&) {
    // Run inside the thread before the error occurs.
    PrepareExceptionReports();
    // The current section name appears in the report as its "Section" line and is reset to "-"
    // afterwards.
    SetSection("readingreffile");
    try {
      // Last error is set just before the throw, so the report carries code 5 and the system text
      // for it.
      SetLastError(ERROR_ACCESS_DENIED);
      throw RegistryError("Failed to open key");
    } catch (...) {
      HandleCurrentException(MachineFileSystem(), MachineSystem(), program);
    }
    SetSection("-");
  }));
  // Joined before the log is read, so the report is fully written.
  thread.Join();

  char message[512];
  // Builds the expected system message text and trims the CR, LF and spaces that end it, as the
  // report's "Message" line does before the text in parentheses.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           ERROR_ACCESS_DENIED, 0, message, sizeof message, nullptr);
  while (n > 0 && (message[n - 1] == '\r' || message[n - 1] == '\n' || message[n - 1] == ' ')) --n;
  ASSERT_GT(n, 0u);
  char today[128];
  // The first report line must begin with today's short date followed by a space.
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, today, sizeof today);

  const std::string text = ReadFile(log);
  const std::vector<std::string> lines = SplitLines(text);
  // Exactly eight lines: date, build, code, message, section, class name, instance size and a
  // separator of 49 '=' characters.
  ASSERT_EQ(8u, lines.size()) << text;
  EXPECT_EQ(0u, lines[0].find("Exception generated on : " + std::string(today) + " ")) << lines[0];
  EXPECT_EQ("Orvane 6 Build6.181", lines[1]);
  EXPECT_EQ("ErrorCode : 5", lines[2]);
  EXPECT_EQ("Message : " + std::string(message, n) + "(Failed to open key)", lines[3]);
  EXPECT_EQ("Section : readingreffile", lines[4]);
  EXPECT_EQ("Object ClassName : orv::RegistryError", lines[5]);
  EXPECT_EQ("Object InstanceSize : " + std::to_string(sizeof(RegistryError)), lines[6]);
  EXPECT_EQ(std::string(49, '='), lines[7]);
  // Joining with CRLF gives back the file exactly, so every line, the last one included, ends with
  // CRLF.
  EXPECT_EQ(JoinLinesCrLf(lines), text);

  try {
    // This error happens on the main thread, which never called PrepareExceptionReports, and has
    // no last error; the log afterwards must be unchanged.
    SetLastError(ERROR_SUCCESS);
    throw FileError("no trace");
  } catch (...) {
    HandleCurrentException(MachineFileSystem(), MachineSystem(), program);
  }
  EXPECT_EQ(text, ReadFile(log));
}

// The registry viewer's window as this test makes it: a top-level window of
// the viewer's class that keeps what WM_COPYDATA brings.
struct ViewerWindow {
  // The window procedure copies cbData bytes as they are, so a terminating zero sent along stays
  // in received; dwData and the sender handle in wParam are kept, and TRUE reports the message
  // handled.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      received.assign(static_cast<const char*>(copy->lpData), copy->cbData);
      identifier = copy->dwData;
      sender = reinterpret_cast<HWND>(wParam);
      return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // Static because a window procedure has no object; the test reads these after the call.
  static std::string received;
  static ULONG_PTR identifier;
  static HWND sender;
};
std::string ViewerWindow::received;
// Starts at 99 so that the later check for 0 shows the message really set it.
ULONG_PTR ViewerWindow::identifier = 99;
HWND ViewerWindow::sender = nullptr;

TEST_F(SystemToolsWinTest, RegistryViewerWindowGetsTheKey) {
  // With no window of the viewer's class and no program at that path there is nothing to send to
  // or start.
  EXPECT_FALSE(tools_.JumpToRegistryKey(folder_ + "\\no viewer.exe", "HKEY_USERS\\x", 0))
      << "no window and nothing to start";

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ViewerWindow::Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kRegistryViewerClass;
  ASSERT_NE(0, RegisterClassA(&windowClass));
  HWND viewer = CreateWindowExA(0, kRegistryViewerClass, "viewer", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                100, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (viewer == nullptr) {
    // Wine without a display and without its null graphics driver (build.sh
    // sets it up for its prefix) has no windows at all.
    const DWORD error = GetLastError();
    // The class is unregistered before skipping, so a later registration of the same class can
    // succeed.
    UnregisterClassA(kRegistryViewerClass, windowClass.hInstance);
    GTEST_SKIP() << "no window driver: error " << error;
  }
  // A second window of the same class gives a real handle to pass as the sender.
  HWND sender = CreateWindowExA(0, kRegistryViewerClass, "sender", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                100, nullptr, nullptr, windowClass.hInstance, nullptr);

  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.exe";
  // An empty program path, since a viewer window already exists to receive the key.
  EXPECT_TRUE(tools_.JumpToRegistryKey("", key, reinterpret_cast<WindowHandle>(sender)));
  // The data sent is the key text with its terminating zero.
  EXPECT_EQ(key + std::string(1, '\0'), ViewerWindow::received);
  EXPECT_EQ(0u, ViewerWindow::identifier);
  EXPECT_EQ(sender, ViewerWindow::sender);

  DestroyWindow(sender);
  DestroyWindow(viewer);
  UnregisterClassA(kRegistryViewerClass, windowClass.hInstance);
}

TEST_F(SystemToolsWinTest, MachineFactsNamesAndFiles) {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  OsVersion seen;
  ASSERT_TRUE(MachineSystem().Version(seen));
  // Major version and build must match GetVersionExA's view of the same system.
  EXPECT_EQ(version.dwMajorVersion, seen.major);
  EXPECT_EQ(version.dwBuildNumber, seen.build);
  EXPECT_EQ(kPlatformNt, seen.platform);

  const SystemFacts facts = tools_.ReadSystemFacts();
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwNumberOfProcessors, facts.processors);
  EXPECT_FALSE(facts.processorName.empty());
  // Available physical memory must be strictly less than the total.
  EXPECT_GT(facts.totalPhysical, facts.availablePhysical);
  EXPECT_GT(facts.totalVirtual, 0u);
  EXPECT_LE(facts.memoryLoad, 100u);

  char computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof computer;
  ASSERT_TRUE(GetComputerNameA(computer, &size));
  EXPECT_EQ(computer, tools_.GetComputerName());
  EXPECT_NE("(Unknown)", tools_.GetUserName());
  EXPECT_FALSE(tools_.GetLongDate().empty());
  ScreenRect area;
  if (MachineDesktop().WorkArea(area)) {
    EXPECT_LT(area.left, area.right);
  }
  int32_t x = 2, y = 2;
  // A 50 by 50 window placed at (2, 2) is expected to end with its x at the area's left edge.
  tools_.SnapToWorkArea(50, 50, x, y);
  EXPECT_EQ(area.left, x) << "the work area's corner, or the screen's";

  const std::string file = folder_ + "\\Sized.DAT";
  WriteFile(file, std::string(1023, 's'));
  // The file was written as "Sized.DAT"; a lookup under other case and a wildcard that matches it
  // both give its 1023 bytes.
  EXPECT_EQ(1023u, tools_.GetFileSize32(folder_ + "\\sized.dat"));
  EXPECT_EQ(1023u, tools_.GetFileSize32(folder_ + "\\*.dat"));
  // A pattern with no match gives 0.
  EXPECT_EQ(0u, tools_.GetFileSize32(folder_ + "\\*.none"));

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
  FILETIME local;
  SYSTEMTIME st;
  // The expected text is the last write time in local time, as short date, a space, then the time.
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &st);
  char date[128], time[128];
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time);
  EXPECT_EQ(std::string(date) + " " + time, tools_.GetFileDateText(folder_ + "\\SIZED.dat"));
  // Unlike GetFileSize32, a wildcard pattern gives an empty date text.
  EXPECT_EQ("", tools_.GetFileDateText(folder_ + "\\*.dat"));
}

TEST_F(SystemToolsWinTest, ArchiveAttributeAloneBelowAFolder) {
  const std::string sub = folder_ + "\\Sub";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  WriteFile(folder_ + "\\top.txt", "t");
  WriteFile(sub + "\\inner.txt", "i");
  SetFileAttributesA((folder_ + "\\top.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA((sub + "\\inner.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  // The subfolder itself is made read-only too, so the check covers folders as well as files.
  SetFileAttributesA(sub.c_str(), FILE_ATTRIBUTE_READONLY);
  tools_.SetArchiveOnly(folder_);
  const DWORD unwanted = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  // Read-only, hidden and system must be gone from the top-level file, the subfolder and the file
  // inside it.
  for (const std::string& path : {folder_ + "\\top.txt", sub, sub + "\\inner.txt"}) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << path;
    EXPECT_EQ(0u, attributes & unwanted) << path << " " << attributes;
  }
}

}  // namespace
}  // namespace orv
