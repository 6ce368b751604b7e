/*
 * Turns the system's readings into text for display, such as the Windows name, processor family,
 * memory figures, file dates and long path names. SystemTools holds references to the platform
 * services and the text table and passes its calls through these free helpers, so the helpers can
 * be used without an instance. The rest are shell and desktop actions: archive flags set down a
 * folder tree, shell deletion, explorer and help windows, a jump into a registry viewer, and the
 * snapping of a window to the work area.
 */
#include "systemtools/systemtools.h"

#include "base/text.h"
#include "core/textids.h"
#include "platform/shellfolders.h"

namespace orv {

namespace {

// An empty folder becomes "\", since only a non-empty name ending in a backslash is returned as it
// is.
std::string WithBackslash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

}  // namespace

// On kPlatformWindows only the low 16 bits of the build count. Example: build 0x040A07CE keeps
// 0x07CE = 1998 and, at version 4.10, gives "Windows 98 Final Release". Versions 5.0 and 5.1 are
// named only at builds 2195 and 2505; every version and build not listed gives an empty string.
std::string SystemName(const OsVersion& v) {
  const uint32_t build = v.platform == kPlatformWindows ? (v.build & 0xFFFF) : v.build;
  if (v.major == 4 && v.minor == 0) {
    if (v.platform != kPlatformWindows) return "Windows NT 4.0";
    if (build == 950) return "Windows 95";
    if (build == 1111) return "Windows 95 OSR2";
    return "Windows 95 *";
  }
  if (v.major == 4 && v.minor == 10) {
    if (build == 1998) return "Windows 98 Final Release";
    if (build == 2000 || build == 2222) return "Windows 98 Second Edition";
    return "Windows (98)";
  }
  if (v.major == 4 && v.minor == 90) return build == 3000 ? "Windows ME" : "Windows (ME)";
  if (v.major == 5 && v.minor == 0 && build == 2195) return "Windows 2000";
  if (v.major == 5 && v.minor == 1 && build == 2505) return "Windows XP";
  return std::string();
}

// A nonzero oemId gives "Non Intel" at once. The family is the low four bits of level, and for
// family 6 the model is the high byte of revision. Example: level 6, revision 0x0801 gives model
// 8, "Intel Pentium III".
std::string ProcessorName(const ProcessorInfo& p) {
  if (p.oemId != 0) return "Non Intel";
  switch (p.level & 0xF) {
    case 3: return "Intel 386";
    case 4: return "Intel 486";
    case 5: return "Intel Pentium";
    case 6:
      switch (p.revision >> 8) {
        case 3: case 5: return "Intel Pentium II";
        case 7: case 8: case 10: case 11: return "Intel Pentium III";
        default: return "Non Intel";
      }
    case 15: return "Intel Pentium IV";
    default: return "Non Intel";
  }
}

// Selector 1 returns the load as it is; selectors 2 to 7 turn byte counts into whole kilobytes,
// rounded down (2147483648 bytes gives 2097152); any other selector returns 0.
uint64_t MemoryFigure(const MemoryStatus& m, int selector) {
  switch (selector) {
    case 1: return m.load;
    case 2: return m.totalPhysical / 1024;
    case 3: return m.availablePhysical / 1024;
    case 4: return m.totalPageFile / 1024;
    case 5: return m.availablePageFile / 1024;
    case 6: return m.totalVirtual / 1024;
    case 7: return m.availableVirtual / 1024;
    default: return 0;
  }
}

// Each edge within kSnapDistance of the area's edge moves onto it. The right and bottom checks run
// second, so a window wider than the area ends with its right edge on the area's right, even if
// the left check moved it first.
void SnapToWorkArea(const ScreenRect& area, int32_t width, int32_t height, int32_t& x,
                    int32_t& y) {
  if (x <= area.left + kSnapDistance) x = area.left;
  if (y <= area.top + kSnapDistance) y = area.top;
  // 64-bit sums: a window's far edge never wraps around.
  if (int64_t(x) + width >= int64_t(area.right) - kSnapDistance) x = area.right - width;
  if (int64_t(y) + height >= int64_t(area.bottom) - kSnapDistance) y = area.bottom - height;
}

std::string LongPathName(const System& system, const std::string& path) {
  // Only a path starting with a drive letter, a colon and a backslash is rebuilt; any other path
  // comes back unchanged.
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return path;
  std::string result = path.substr(0, 2);
  size_t pos = 3;
  // The loop also runs when pos equals the size, so a trailing backslash yields an empty part, and
  // the early return keeps it: "C:\" comes back as "C:\".
  while (pos <= path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(pos, end - pos);
    FolderEntry entry;
    // A wildcard would find some other entry; "." and ".." name no entry of their own.
    const bool plain = !part.empty() && part != "." && part != ".." &&
                       part.find_first_of("*?") == std::string::npos;
    // At the first part that cannot be looked up, the rest of the path is appended unchanged,
    // starting from its backslash, so a partly found path still names the same place.
    if (!plain || !system.FindFirst(result + "\\" + part, entry) || entry.name.empty())
      return result + path.substr(pos - 1);
    // The name the system reports replaces the part, so a short name given in the path becomes the
    // entry's own name.
    result += "\\" + entry.name;
    pos = end + 1;
  }
  return result;
}

SystemTools::SystemTools(System& system, FileSystem& fs, Registry& registry, Shell& shell,
                         Desktop& desktop, Processes& processes, const TextTable& texts)
    : system_(system),
      fs_(fs),
      registry_(registry),
      shell_(shell),
      desktop_(desktop),
      processes_(processes),
      texts_(texts) {}

std::string SystemTools::GetSystemName() const {
  OsVersion version;
  return system_.Version(version) ? SystemName(version) : std::string();
}

std::string SystemTools::GetProcessorName() const { return ProcessorName(system_.Processor()); }

uint64_t SystemTools::GetMemoryFigure(int selector) const {
  return MemoryFigure(system_.Memory(), selector);
}

SystemFacts ReadSystemFacts(const System& system) {
  const ProcessorInfo processor = system.Processor();
  const MemoryStatus memory = system.Memory();
  SystemFacts facts;
  facts.processors = processor.processors;
  facts.processorName = ProcessorName(processor);
  facts.memoryLoad = memory.load;
  facts.totalPhysical = memory.totalPhysical;
  facts.availablePhysical = memory.availablePhysical;
  facts.totalPageFile = memory.totalPageFile;
  facts.availablePageFile = memory.availablePageFile;
  facts.totalVirtual = memory.totalVirtual;
  facts.availableVirtual = memory.availableVirtual;
  OsVersion version;
  if (system.Version(version)) facts.systemName = SystemName(version);
  return facts;
}

SystemFacts SystemTools::ReadSystemFacts() const { return orv::ReadSystemFacts(system_); }

// An unknown name is shown as the language file's "unknown" text in parentheses.
std::string SystemTools::NameOrUnknown(bool known, const std::string& name) const {
  return known ? name : "(" + texts_.Get(kTextUnknown) + ")";
}

std::string SystemTools::GetComputerName() const {
  std::string name;
  const bool known = system_.ComputerName(name);
  return NameOrUnknown(known, name);
}

std::string SystemTools::GetUserName() const {
  std::string name;
  const bool known = system_.UserName(name);
  return NameOrUnknown(known, name);
}

std::string SystemTools::GetCookiesFolder() const {
  return CookiesFolder(registry_, system_);
}

std::string SystemTools::GetLongDate() const { return system_.LongDateText(system_.LocalNow()); }

uint32_t SystemTools::GetFileSize32(const std::string& path) const {
  FolderEntry entry;
  // The size is cut to 32 bits, and 0 also stands for a file that cannot be found.
  return system_.FindFirst(path, entry) ? static_cast<uint32_t>(entry.size) : 0;
}

std::string SystemTools::GetFileDateText(const std::string& path) const {
  FolderEntry entry;
  // Empty unless the entry found has the same name as the path's last part, case ignored;
  // "unknown" when its time cannot be converted to local time.
  if (!system_.FindFirst(path, entry) || LowerCase(entry.name) != LowerCase(NameOfPath(path)))
    return std::string();
  CivilTime local;
  if (!FileTimeToDateTime(entry.modified, local)) return "unknown";
  return system_.ShortDateText(local) + " " + system_.LongTimeText(local);
}

bool SystemTools::FileTimeToDateTime(FileTime time, CivilTime& local) const {
  return system_.ToLocalTime(time, local);
}

void SystemTools::SetArchiveOnly(const std::string& folder) {
  if (!folder.empty()) SetArchiveBelow(WithBackslash(folder));
}

// `folder` must end with a backslash; each entry found below it is marked archive, and the call
// recurses into every folder entry.
void SystemTools::SetArchiveBelow(const std::string& folder) {
  for (const FolderEntry& entry : system_.FindAll(folder + "*")) {
    const std::string path = folder + entry.name;
    (void)fs_.SetAttributes(path, kAttrArchive);  // as far as the system allows
    if (entry.IsFolder()) SetArchiveBelow(path + "\\");
  }
}

bool SystemTools::ShellDelete(const std::string& path, bool toRecycleBin) {
  return shell_.DeletePath(path, toRecycleBin);
}

bool SystemTools::EmptyCacheFolder(const std::string& cacheFolder) {
  // False when the folder does not exist; otherwise the folder itself is deleted through the
  // shell, bypassing the recycle bin.
  if (!fs_.DirectoryExists(cacheFolder)) return false;
  return ShellDelete(cacheFolder, false);
}

bool SystemTools::ExploreFolder(const std::string& filePath) {
  return shell_.Execute("explore", FolderOfPath(filePath), std::string());
}

bool SystemTools::ShowFileProperties(const std::string& filePath) {
  return shell_.ShowProperties(filePath);
}

bool SystemTools::OpenHelpFile(const std::string& programFolder) {
  return shell_.Execute("open", programFolder + kHelpFileName, std::string());
}

bool SystemTools::JumpToRegistryKey(const std::string& viewerPath, const std::string& keyText,
                                    WindowHandle sender) {
  // A viewer that is already running is reused; otherwise one is started from `viewerPath`, and
  // after a pause the window is looked up again.
  WindowHandle viewer = desktop_.FindTopLevelWindow(kRegistryViewerClass);
  if (viewer == 0 && !Trim(viewerPath).empty()) {
    // Quoted, so that a path with blanks cannot start a program that its
    // first words happen to name.
    const std::string program =
        viewerPath.front() == '"' ? viewerPath : "\"" + viewerPath + "\"";
    if (processes_.Run(program + kRegistryViewerSwitch)) {
      desktop_.Pause(10);
      viewer = desktop_.FindTopLevelWindow(kRegistryViewerClass);
    }
  }
  if (viewer == 0) return false;
  (void)desktop_.SendCopyData(viewer, sender, 0, keyText + '\0');  // the viewer was found
  return true;
}

void SystemTools::SnapToWorkArea(int32_t width, int32_t height, int32_t& x, int32_t& y) const {
  ScreenRect area;
  // Without a work area, the whole screen is used, starting at the origin.
  if (!desktop_.WorkArea(area)) area = {0, 0, desktop_.ScreenWidth(), desktop_.ScreenHeight()};
  orv::SnapToWorkArea(area, width, height, x, y);
}

}  // namespace orv
