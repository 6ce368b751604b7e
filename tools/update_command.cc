/*
 * Runs the web update without windows. It reads the folder's settings as the scanner does, fills
 * WebUpdateOptions from them and the request, and hands the run to RunWebUpdate with an unattended
 * host. A downloaded reference file must load before the installer accepts it, and its new name is
 * stored only in an existing settings file. The log goes to standard output, and the outcome sets
 * the exit code.
 */
#include "tools/update_command.h"

#include <iostream>

#include "base/errors.h"
#include "base/text.h"
#include "core/inifile.h"
#include "core/objectlists.h"
#include "core/refloader.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/texttable.h"
#include "extend/webupdate.h"
#include "platform/filesystem.h"
#include "platform/net/http.h"
#include "platform/system.h"
#include "scanner/unattended.h"

namespace orv {
namespace {

// Exit codes: 0 up to date or installed, 1 failed, 2 no such folder.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Loads `path` as the scanner would; true when it loaded.
bool LoadReference(FileSystem& fs, const std::string& path, ObjectLists& lists) {
  NullStatusSink status;
  const TextTable texts;
  ReferenceLoadEnv env{fs, status, texts, nullptr};
  try {
    // Status reports are dropped and no texts are loaded. A ConversionError counts as a failed
    // load; other exceptions pass on.
    return LoadReferenceFile(path, lists, env);
  } catch (const ConversionError&) {
    return false;
  }
}

bool TweakOn(const IniFile& ini, TweakFlag flag) {
  // A tweak is on when key "c" plus its number reads 1 in section UserPrefChainEx. Flag 7 reads
  // key "c7", and a missing key counts as off.
  return ini.ReadInteger("UserPrefChainEx", "c" + std::to_string(flag), 0) == 1;
}

}  // namespace

int RunUpdateCommand(const UpdateOptions& request) {
  std::string folder = request.programFolder;
  const std::string& server = request.server;
  const int timeout = request.timeoutSeconds;
  FileSystem& fs = MachineFileSystem();
  if (!fs.DirectoryExists(folder)) {
    std::cerr << "error: no folder " << folder << "\n";
    return kUsage;
  }
  // A trailing separator lets file names be appended, so "C:\orv" becomes "C:\orv\".
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';

  // The settings as the scanner reads them, without creating any.
  IniFile ini;
  const std::string prefs = folder + kSettingsFile;
  std::string prefsBytes;
  const bool havePrefs = fs.ReadWholeFile(prefs, prefsBytes);
  // Without a settings file the ini stays empty, and every read below gives its default.
  if (havePrefs) ini.Parse(prefsBytes);
  std::string refFile = ini.ReadString("Paths", "Reffile", "");
  // The configured reference file is used only if it exists; otherwise reflist.ref in the folder
  // is used.
  if (refFile.empty() || !fs.FileExists(refFile)) refFile = folder + "reflist.ref";

  WebUpdateOptions options;
  options.programFolder = folder;
  options.serverUrl = server.empty() ? ini.ReadString("WebUpdate", "UpdateServer", kDefaultUpdateServer) : server;
  options.referenceFile = refFile;
  ObjectLists lists;
  // The installed build is 0 when the current reference file does not load.
  options.installedBuild = LoadReference(fs, refFile, lists) ? lists.fileStamp : 0;
  options.useProxy = ini.ReadInteger("WebUpdate", "Doproxy", 0) == 1;
  options.proxyAddr = ini.ReadString("WebUpdate", "ProxyAddr", "127.0.0.1");
  options.proxyPort = ini.ReadString("WebUpdate", "ProxyPort", "8080");
  options.backupReference = TweakOn(ini, kTweakBackupReference);
  options.suppressDialogs = true;
  options.timeoutSeconds = timeout;
  options.trustedCertificates = ini.ReadString("WebUpdate", "UpdateCertificates", "");

  System& system = MachineSystem();
  const DateTime started = system.LocalNow();
  WebUpdateLog log(system.ShortDateText(started) + " " + system.LongTimeText(started));
  UnattendedHost host;
  NullStatusSink infoBox;
  WebUpdateRun run;
  const ReferenceInstaller install = [&](const std::string& path) {
    ObjectLists fresh;
    // A downloaded file that does not load is refused by returning false.
    if (!LoadReference(fs, path, fresh)) return false;
    // A reference file of another name is the one read from now on.
    if (havePrefs && !SameText(path, refFile)) {
      ini.WriteString("Paths", "Reffile", path);
      if (!fs.ReplaceFile(prefs, ini.Serialize())) std::cerr << "error: cannot write " << prefs << "\n";
    }
    return true;
  };
  const int result = RunWebUpdate(true, options, WebUpdateMachine{fs, MachineHttpClient(), system}, host, host,
                                  infoBox, log, install, run);
  for (const std::string& line : log.lines()) std::cout << line << '\n';
  if (TweakOn(ini, kTweakUpdateLog)) {
    LogSaveOptions where;
    where.settingsFolder = ini.ReadString("Paths", "Logfilepath", "");
    where.programFolder = folder;
    const std::string saved = log.Save(fs, where, system.LocalNow());
    if (!saved.empty()) std::cout << "log: " << saved << '\n';
  }
  // The up-to-date answer is checked before run.installed. Any other outcome is a failure,
  // reported with the run's own reason when it gave one.
  if (result == kUpdateNotNeeded) {
    std::cout << "result: up to date\n";
    return kOk;
  }
  if (run.installed) {
    std::cout << "result: installed " << run.referenceFile << " (" << run.installedSize << " bytes)\n";
    return kOk;
  }
  std::cerr << "error: " << (run.failure.empty() ? "the update failed" : run.failure) << "\n";
  return kFailed;
}

}  // namespace orv
