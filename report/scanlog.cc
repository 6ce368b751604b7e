/*
 * Builds the scan log's header into a shared line buffer and saves that buffer to a dated text
 * file. StartScanLog clears the buffer and adds a product line plus the creation and reference
 * lines. It then adds one optional block per include flag of the header, each block ending with a
 * blank line; the scan code appends its own lines to the same buffer afterwards. SaveScanLog picks
 * the folder through ScanLogFolder, names the file with FileNameDate and writes the lines joined
 * with CR LF, raising FileError when the write fails. Captions come from the text table, while
 * several block headings are fixed English.
 */
#include "report/scanlog.h"

#include <cstdio>

#include "base/errors.h"
#include "base/text.h"
#include "core/product.h"
#include "core/textids.h"
#include "report/exceptionlog.h"

namespace orv {

namespace {

// Pads to at least two digits with a leading zero, so 7 gives "07"; a value of 100 or more keeps
// all its digits, and the 16-byte buffer holds any int.
std::string TwoDigits(int v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", v);
  return buffer;
}

// Integer division truncates: 1535 bytes gives "1 kb", and anything under 1024 bytes gives "0 kb".
std::string Kb(uint64_t bytes) { return std::to_string(bytes / 1024) + " kb"; }

// An empty name is shown as the table's unknown text in parentheses, so the line never ends right
// after its colon.
std::string OrUnknown(const std::string& name, const TextTable& texts) {
  return name.empty() ? "(" + texts.Get(kTextUnknown) + ")" : name;
}

}  // namespace

std::string FileNameDate(const DateTime& t) {
  char buffer[32];
  // Hyphens stand in for the colons of a time, which Windows file names cannot hold; day 5, month
  // 3, hour 9, minute 7 and second 3 give "05-03-" and "09-07-03".
  std::snprintf(buffer, sizeof buffer, "%s-%s-%04d %s-%s-%s", TwoDigits(t.day).c_str(),
                TwoDigits(t.month).c_str(), t.year, TwoDigits(t.hour).c_str(),
                TwoDigits(t.minute).c_str(), TwoDigits(t.second).c_str());
  return buffer;
}

void StartScanLog(LogLines& log, const ScanLogHeader& h, const TextTable& texts) {
  auto text = [&texts](TextId id) { return texts.Get(id); };
  const std::string equals25(25, '='), equals26(26, '=');
  const std::string set = text(kTextSet);

  log.clear();
  // The log opens with an empty line ahead of the product line.
  log.emplace_back();
  log.push_back(std::string(kMakerName) + " " + kProductName + " " + std::to_string(kMajorVersion) +
                " Build " + kBuildNumber);
  log.push_back(text(kTextLogCreatedOn) + h.created);
  log.push_back(text(kTextUsingReferenceFile) + h.referenceNumber);
  if (h.includeNames) {
    log.push_back("Computer name:" + OrUnknown(h.computerName, texts));
    log.push_back("User name:" + OrUnknown(h.userName, texts));
  }
  log.push_back(std::string(54, '_'));
  log.emplace_back();

  if (h.includeEnvironment) {
    const SystemFacts& s = h.system;
    log.push_back("Reffile status:");
    log.push_back(equals25);
    log.insert(log.end(), h.referenceStatus.begin(), h.referenceStatus.end());
    log.emplace_back();
    log.push_back("Memory + processor status:");
    log.push_back(equals26);
    log.push_back("Number of processors : " + std::to_string(s.processors));
    log.push_back("Processor architecture : " + s.processorName);
    // memoryLoad is the percent in use, so 100 minus it gives the percent free: a load of 37
    // prints "63 %".
    log.push_back("Memory available:" + std::to_string(100 - int(s.memoryLoad)) + " %");
    log.push_back("Total physical memory:" + Kb(s.totalPhysical));
    log.push_back("Available physical memory:" + Kb(s.availablePhysical));
    log.push_back("Total page file size:" + Kb(s.totalPageFile));
    log.push_back("Available on page file:" + Kb(s.availablePageFile));
    log.push_back("Total virtual memory:" + Kb(s.totalVirtual));
    log.push_back("Available virtual memory:" + Kb(s.availableVirtual));
    log.push_back("OS:" + s.systemName);
    log.emplace_back();
  }

  // The block appears only with at least two arguments; when it does, every argument, the first
  // included, gets its own line.
  if (h.includeCommandLine && h.arguments.size() > 1) {
    log.push_back("Command Line");
    log.push_back(equals25);
    for (const std::string& argument : h.arguments) log.push_back("Parameter " + set + " : " + argument);
    log.emplace_back();
  }

  if (h.includeBasicSettings) {
    const BasicScanSettings& b = h.basic;
    log.push_back("Orvane Settings");
    log.push_back(equals25);
    // Pairs each flag with its caption in the settings' order. Only flags that are on give a line,
    // and the large-file line carries the limit, so a limit of 2048 ends in "2048 KB".
    const std::pair<bool, std::string> rows[] = {
        {b.deepScan, text(kTextInDepthScan)},
        {b.recycleBin, text(kTextRecycleBinSetting)},
        {b.safeMode, text(kTextSafeModeSetting)},
        {b.skipNonExecutable, text(kTextSkipNonExecutableSetting)},
        {b.skipLargeFiles, text(kTextSkipLargeFilesSetting) + " " + std::to_string(b.sizeLimitKb) + " KB"},
        {b.scanProcesses, text(kTextScanProcessesSetting)},
        {b.scanRegistry, text(kTextScanRegistrySetting)},
        {b.deepScanRegistry, text(kTextDeepScanRegistrySetting)},
        {b.scanFavorites, text(kTextScanFavoritesSetting)},
        {b.scanArchives, text(kTextScanArchivesSetting)},
        {b.startupScanMode, text(kTextStartupScanModeSetting)},
        {b.scanHostsFile, texts.Get(kTextScanHostsFile)},
    };
    for (const auto& row : rows)
      if (row.first) log.push_back(set + " : " + row.second);
    log.emplace_back();
  }

  if (h.includeExtendedSettings) {
    log.push_back("Extended Orvane Settings");
    log.push_back(equals25);
    for (const std::string& tweak : h.tweaksOn) log.push_back("Set : " + tweak);
    log.emplace_back();
  }

  // Any positive value includes the paths block; zero or a negative value leaves it out.
  if (h.includePathsInLog > 0) {
    log.push_back(text(kTextPaths));
    log.push_back(equals25);
    log.push_back(text(kTextProgramPath) + " : " + h.programFolder);
    log.push_back(text(kTextReferencePath) + " : " + h.referenceFile);
    log.push_back(text(kTextLanguageFile) + " : " + h.languageFile);
    log.push_back(text(kTextLogFilePath) + " : " + h.logFolder);
    log.emplace_back();
  }
}

std::string ScanLogFolder(const FileSystem& fs, const LogSaveOptions& options) {
  // When folderOverride is set, the override folder is taken even if it is empty; the next line
  // then replaces an empty folder.
  std::string folder = options.folderOverride ? options.overrideFolder : options.settingsFolder;
  // An empty folder, a lone backslash or a folder that does not exist all fall back to the program
  // folder, and that fallback is not checked.
  if (folder.empty() || folder == "\\" || !fs.DirectoryExists(folder)) folder = options.programFolder;
  // Ensures exactly one trailing backslash so the file name can be appended; an empty program
  // folder ends up as "\".
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string SaveScanLog(FileSystem& fs, const LogLines& log, const LogSaveOptions& options,
                        const DateTime& now) {
  // Auto-save or a folder given with +l is needed; otherwise nothing is written and the empty path
  // tells the caller so.
  if (!options.autoSave && !options.folderOverride) return std::string();
  const std::string path = ScanLogFolder(fs, options) + "Orvane-log " + FileNameDate(now) + ".txt";
  if (!fs.ReplaceFile(path, JoinLinesCrLf(log))) throw FileError("Cannot create file \"" + path + "\"");
  return path;
}

}  // namespace orv
