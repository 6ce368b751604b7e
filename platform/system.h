// The machine's folders, environment, Windows family, file lookups, version
// resources and user date formats, as the engine and the helper library see
// them. Paths are Windows paths on every platform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dates.h"
#include "platform/filesystem.h"

namespace orv {

// Shell folder numbers, as the shell defines them.
constexpr int kCsidlPrograms = 0x0002;
constexpr int kCsidlFavorites = 0x0006;
constexpr int kCsidlStartup = 0x0007;
constexpr int kCsidlStartMenu = 0x000B;
constexpr int kCsidlDesktopDirectory = 0x0010;
constexpr int kCsidlAppData = 0x001A;
constexpr int kCsidlProgramFiles = 0x0026;

// What the system says of its version: major, minor, the build number as
// reported (on the 95 family its high word repeats major and minor) and the
// platform (kPlatform...).
struct OsVersion {
  uint32_t major = 0, minor = 0, build = 0, platform = 0;
};
constexpr uint32_t kPlatformWin32s = 0;
constexpr uint32_t kPlatformWindows = 1;  // 95, 98, ME
constexpr uint32_t kPlatformNt = 2;

// The processor facts of the system information.
struct ProcessorInfo {
  uint32_t oemId = 0;  // 0 on Intel-compatible processors
  uint32_t processors = 0;
  uint16_t level = 0;
  uint16_t revision = 0;  // high byte: model, low byte: stepping
};

// The global memory status, sizes in bytes.
struct MemoryStatus {
  uint32_t load = 0;  // percent in use
  uint64_t totalPhysical = 0, availablePhysical = 0;
  uint64_t totalPageFile = 0, availablePageFile = 0;
  uint64_t totalVirtual = 0, availableVirtual = 0;
};

// A file's version resource, read once and queried by sub-block path.
class VersionResource {
 public:
  virtual ~VersionResource() = default;
  // The value at `subBlock` ("\VarFileInfo\Translation",
  // "\StringFileInfo\040904B0\FileVersion"), as many bytes as the system
  // reports: a string's length includes its terminating zero. False when the
  // value is absent; `value` is then unchanged.
  [[nodiscard]] virtual bool Query(const std::string& subBlock, std::string& value) = 0;
};

class System {
 public:
  virtual ~System() = default;

  // True on the NT family (NT, 2000, XP and later), false on 95, 98 and ME.
  [[nodiscard]] virtual bool IsNtFamily() const = 0;
  // The Windows and system folders; empty when the system cannot give them.
  virtual std::string WindowsFolder() const = 0;
  virtual std::string SystemFolder() const = 0;
  // The path of a shell folder (kCsidl...); empty when the shell has no
  // location or no path for it.
  virtual std::string SpecialFolder(int csidl) const = 0;

  // The whole value of an environment variable (names ignore letter case).
  // False when the variable is not set; `value` is then unchanged.
  [[nodiscard]] virtual bool EnvironmentVariable(const std::string& name, std::string& value) const = 0;
  // Replaces every %NAME% of a set variable by its value; other text,
  // unknown names included, is kept as written.
  virtual std::string ExpandEnvironment(const std::string& text) const = 0;
  // The absolute form of a path by the system's rules: relative paths are
  // taken relative to the current folder, "." and ".." are folded and "/"
  // becomes "\". `path` itself when it cannot be resolved.
  virtual std::string FullPathName(const std::string& path) const = 0;

  // The first entry that `path` names, folders included; the last part of the
  // path may hold the wildcards "*" and "?". False when nothing matches.
  [[nodiscard]] virtual bool FindFirst(const std::string& path, FolderEntry& entry) const = 0;
  // The file's version resource; null when it has none or it cannot be read.
  [[nodiscard]] virtual std::unique_ptr<VersionResource> ReadVersionResource(const std::string& path) const = 0;
  // A date in the user's short date format and a time in the user's long
  // time format.
  virtual std::string ShortDateText(const CivilTime& time) const = 0;
  virtual std::string LongTimeText(const CivilTime& time) const = 0;

  // Registers `path` to be deleted when the system next starts (the NT
  // family's own mechanism). True when the system took the request.
  [[nodiscard]] virtual bool DeleteAtRestart(const std::string& path) = 0;

  // The services below answer as a system that refuses, unless a machine
  // provides them: false, empty or zero.

  // GetVersionEx. False when the system does not tell; `version` is then unchanged.
  [[nodiscard]] virtual bool Version(OsVersion& version) const { return false; }
  virtual ProcessorInfo Processor() const { return {}; }
  virtual MemoryStatus Memory() const { return {}; }
  // The computer's and the user's names, at most 200 characters. False when
  // the system refuses; `name` is then unchanged.
  [[nodiscard]] virtual bool ComputerName(std::string& name) const { return false; }
  [[nodiscard]] virtual bool UserName(std::string& name) const { return false; }

  // The current local date and time.
  virtual CivilTime LocalNow() const { return {}; }
  // A date in the user's long date format; empty when it cannot be formatted.
  virtual std::string LongDateText(const CivilTime& time) const { return {}; }
  // A file time in local time. False when the system cannot convert it;
  // `local` is then unchanged.
  [[nodiscard]] virtual bool ToLocalTime(FileTime time, CivilTime& local) const { return false; }

  // Every entry that `pattern` names ("C:\folder\*"), in the system's
  // order, without "." and "..". Empty when nothing matches.
  virtual std::vector<FolderEntry> FindAll(const std::string& pattern) const { return {}; }
  // Lowers the program's priority to that of idle work (`idle`), or gives it
  // back the normal priority. True when done.
  [[nodiscard]] virtual bool SetBackgroundPriority(bool idle) { return false; }
};

// The machine the program runs on. On POSIX systems this is a PosixSystem
// over MachineFileSystem() with its default values.
System& MachineSystem();

}  // namespace orv
