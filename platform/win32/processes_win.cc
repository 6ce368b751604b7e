/*
 * Implements the Processes interface for Windows with functions looked up at run time from psapi,
 * kernel32 and ntdll, which are resolved once into a static Functions and read through Api().
 * Methods that need a looked-up function check its pointer first and return an empty list or false
 * when it is missing. ProcessStamps reads the NT process list directly and falls back to the base
 * class when it cannot. Details opens one process for its first module's path, Snapshot and
 * Modules walk tool-help snapshots, and the terminate methods open a process and end it.
 * MachineProcesses hands out one shared instance.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/processes.h"
#include "platform/win32/systemlibrary.h"

namespace orv {

namespace {

// The process status and tool-help functions are looked up at run time: the
// first is missing on the older family, the second on NT 4.
using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using Process32Fn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
using Module32Fn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32*);
// The NT family's own process list, which EnumProcesses reads too; it gives
// each process's creation time beside its id without opening the process.
using QuerySystemInformationFn = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
constexpr ULONG kSystemProcessInformation = 5;
// The status ProcessStamps' loop retries on, growing the buffer each time.
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
// ProcessStamps stops at this many entries, so it reports no more than ProcessIds can.
constexpr size_t kMostProcesses = 1024;  // as many as EnumProcesses' 4096 bytes hold

// The head of one entry of that list, as every NT version lays it out; the
// entries follow one another by their offsets.
struct SystemProcessHead {
  // Bytes from this entry's start to the next one; zero on the last entry.
  ULONG nextEntryOffset;
  ULONG numberOfThreads;
  LARGE_INTEGER reserved[3];
  LARGE_INTEGER createTime;
  LARGE_INTEGER userTime;
  LARGE_INTEGER kernelTime;
  struct {
    USHORT length, maximumLength;
    PWSTR buffer;
  } imageName;
  LONG basePriority;
  HANDLE uniqueProcessId;
};
// On 64-bit the eight bytes of counts and six 8-byte fields end at 0x38. imageName then takes 16
// bytes with padding before its pointer, basePriority ends at 0x4C, and the handle aligns to 0x50.
// On 32-bit imageName is 8 bytes, so the id lands at 0x44.
static_assert(offsetof(SystemProcessHead, uniqueProcessId) == (sizeof(void*) == 8 ? 0x50 : 0x44),
              "the system's layout of a process entry");

// An export the module lacks gives a null pointer, which callers test before use.
template <typename F>
F Lookup(HMODULE module, const char* name) {
  // Through void* so that the compiler accepts the change of function type.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A pointer stays null when its library or export is absent; psapi is loaded from the system
// folder and never freed here.
struct Functions {
  EnumProcessesFn enumProcesses = nullptr;
  EnumProcessModulesFn enumModules = nullptr;
  GetModuleFileNameExFn moduleFileName = nullptr;
  CreateSnapshotFn createSnapshot = nullptr;
  Process32Fn first = nullptr;
  Process32Fn next = nullptr;
  Module32Fn firstModule = nullptr;
  Module32Fn nextModule = nullptr;
  QuerySystemInformationFn querySystemInformation = nullptr;

  Functions() {
    if (HMODULE psapi = LoadSystemLibrary("psapi.dll")) {
      enumProcesses = Lookup<EnumProcessesFn>(psapi, "EnumProcesses");
      enumModules = Lookup<EnumProcessModulesFn>(psapi, "EnumProcessModules");
      moduleFileName = Lookup<GetModuleFileNameExFn>(psapi, "GetModuleFileNameExA");
    }
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    createSnapshot = Lookup<CreateSnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    first = Lookup<Process32Fn>(kernel, "Process32First");
    next = Lookup<Process32Fn>(kernel, "Process32Next");
    firstModule = Lookup<Module32Fn>(kernel, "Module32First");
    nextModule = Lookup<Module32Fn>(kernel, "Module32Next");
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll"))
      querySystemInformation = Lookup<QuerySystemInformationFn>(ntdll, "NtQuerySystemInformation");
  }
};

// Built once on first use under the local static's thread-safe initialisation; later calls share
// it.
const Functions& Api() {
  static const Functions functions;
  return functions;
}

// Opens with only the given rights and closes the handle whatever TerminateProcess returns; false
// when the process cannot be opened.
bool TerminateWith(DWORD access, uint32_t processId, UINT exitCode) {
  HANDLE process = OpenProcess(access, FALSE, processId);
  if (process == nullptr) return false;
  const bool ok = TerminateProcess(process, exitCode) != 0;
  CloseHandle(process);
  return ok;
}

class Win32Processes : public Processes {
 public:
  // bytes is what EnumProcesses filled, so 400 bytes give 100 ids; a machine with more than 1024
  // processes is cut off at the buffer.
  std::vector<uint32_t> ProcessIds() override {
    std::vector<uint32_t> ids;
    if (!Api().enumProcesses) return ids;
    DWORD buffer[1024];
    DWORD bytes = 0;
    if (!Api().enumProcesses(buffer, sizeof buffer, &bytes)) return ids;
    ids.assign(buffer, buffer + bytes / sizeof(DWORD));
    return ids;
  }

  bool ProcessStamps(std::vector<ProcessStamp>& out) override {
    if (!Api().querySystemInformation) return Processes::ProcessStamps(out);
    out.clear();
    // The list's size, remembered from the last call, so that one call
    // mostly suffices.
    static std::atomic<ULONG> bufferSize{32768};
    ULONG size = bufferSize;
    std::unique_ptr<ULONGLONG[]> buffer;
    LONG status = kInfoLengthMismatch;
    // Up to 8 tries. On a mismatch the next size is the larger of needed and the old size, plus
    // half the old size: with 32768 and needed 40000 the next try asks for 56384.
    for (int attempt = 0; attempt < 8 && status == kInfoLengthMismatch; ++attempt) {
      // ULONGLONG elements keep the list 8-byte aligned for its 64-bit and pointer fields; the +1
      // covers a size that is not a multiple of 8.
      buffer.reset(new ULONGLONG[size / sizeof(ULONGLONG) + 1]);
      ULONG needed = 0;
      status = Api().querySystemInformation(kSystemProcessInformation, buffer.get(), size, &needed);
      if (status == kInfoLengthMismatch) size = (needed > size ? needed : size) + size / 2;
    }
    if (status < 0) return Processes::ProcessStamps(out);  // EnumProcesses may still work
    bufferSize = size;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.get());
    for (size_t offset = 0; out.size() < kMostProcesses;) {
      const auto* entry = reinterpret_cast<const SystemProcessHead*>(bytes + offset);
      // The id is narrowed from a handle-sized value to 32 bits, as ProcessIds reports it.
      out.push_back(ProcessStamp{static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(entry->uniqueProcessId)),
                                 static_cast<uint64_t>(entry->createTime.QuadPart)});
      // Stops at the last entry, and also when the next entry's head would reach past the size the
      // list was read into.
      if (entry->nextEntryOffset == 0 || offset + entry->nextEntryOffset + sizeof *entry > size) break;
      offset += entry->nextEntryOffset;
    }
    return true;
  }

  // Asks EnumProcessModules for a single module and takes that first handle as the program's own.
  // out is written only when that call succeeds.
  bool Details(uint32_t processId, ProcessDetails& out) override {
    if (!Api().enumModules || !Api().moduleFileName) return false;
    HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr) return false;
    HMODULE module = nullptr;
    DWORD needed = 0;
    bool ok = Api().enumModules(process, &module, sizeof module, &needed) != 0;
    if (ok) {
      char path[261];
      // A failed name lookup returns 0 and leaves exePath empty.
      const DWORD n = Api().moduleFileName(process, module, path, sizeof path);
      ProcessDetails details;
      details.exePath.assign(path, n);
      details.priorityClass = GetPriorityClass(process);
      FILETIME created, exited, kernel, user;
      if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        details.creationTime = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
      out = details;
    }
    CloseHandle(process);
    return ok;
  }

  // Tool-help process list; dwSize must be set before Process32First accepts the entry.
  std::vector<ProcessEntry> Snapshot() override {
    std::vector<ProcessEntry> entries;
    if (!Api().createSnapshot || !Api().first || !Api().next) return entries;
    HANDLE snapshot = Api().createSnapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return entries;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Api().first(snapshot, &entry); more; more = Api().next(snapshot, &entry)) {
      ProcessEntry e;
      e.processId = entry.th32ProcessID;
      e.parentProcessId = entry.th32ParentProcessID;
      e.threads = entry.cntThreads;
      e.basePriority = entry.pcPriClassBase;
      e.exePath = entry.szExeFile;
      entries.push_back(e);
    }
    CloseHandle(snapshot);
    return entries;
  }

  std::vector<ModuleEntry> Modules(uint32_t processId) override {
    std::vector<ModuleEntry> modules;
    if (!Api().createSnapshot || !Api().firstModule || !Api().nextModule) return modules;
    // A snapshot that cannot be made gives an empty list, the same as a process with no modules.
    HANDLE snapshot = Api().createSnapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return modules;
    MODULEENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Api().firstModule(snapshot, &entry); more; more = Api().nextModule(snapshot, &entry)) {
      ModuleEntry m;
      m.name = entry.szModule;
      m.path = entry.szExePath;
      m.moduleId = entry.th32ModuleID;
      m.usage = entry.ProccntUsage;
      m.globalUsage = entry.GlblcntUsage;
      m.size = entry.modBaseSize;
      modules.push_back(m);
    }
    CloseHandle(snapshot);
    return modules;
  }

  bool TerminateNt(uint32_t processId) override {
    // -9 as a UINT is the exit code 0xFFFFFFF7.
    return TerminateWith(SYNCHRONIZE | PROCESS_TERMINATE, processId, static_cast<UINT>(-9));
  }

  // First ends the process with the exit code it reports at that moment. If that open or
  // termination fails, it tries again with only the terminate right and exit code -9.
  bool TerminateLegacy(uint32_t processId) override {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process != nullptr) {
      DWORD code = 0;
      const bool ok = GetExitCodeProcess(process, &code) && TerminateProcess(process, code);
      CloseHandle(process);
      if (ok) return true;
    }
    return TerminateWith(PROCESS_TERMINATE, processId, static_cast<UINT>(-9));
  }

  bool Run(const std::string& commandLine) override {
    // WinExec returns a value above 31 on success; smaller values are its error codes.
    return WinExec(commandLine.c_str(), SW_SHOWNORMAL) > 31;
  }
};

}  // namespace

// One instance shared by every caller in the process.
Processes& MachineProcesses() {
  static Win32Processes processes;
  return processes;
}

}  // namespace orv
