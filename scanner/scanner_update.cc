// The scanner's web update verb.
#include "scanner/scanner.h"

namespace orv {

// The options come from the settings in force and the tweak flags; the caller's `observer`
// receives the update's progress, while the scanner's prompt asks the user.
WebUpdateRun Scanner::WebUpdate(bool silent, HttpClient& http, ProgressObserver& observer, StatusSink& infoBox,
                                WebUpdateLog& log) {
  const Options& o = settings_.options;
  WebUpdateOptions options;
  options.programFolder = facts_.programFolder;
  options.serverUrl = settings_.updateServer;
  options.trustedCertificates = settings_.updateCertificates;
  options.referenceFile = ChooseReferenceFile();
  // Build 0 is reported when the last reference load failed, instead of the stamp of a file that
  // did not load.
  options.installedBuild = lists_.referenceFailed ? 0 : lists_.fileStamp;
  options.useProxy = settings_.useProxy;
  options.proxyAddr = settings_.proxyAddr;
  options.proxyPort = settings_.proxyPort;
  options.backupReference = o.Tweak(kTweakBackupReference);
  options.suppressDialogs = o.Tweak(kTweakQuietUpdate);
  options.logEvents = o.Tweak(kTweakLogEvents);
  options.texts = &texts_;
  WebUpdateRun run;
  // The callback RunWebUpdate calls with an installed file: the path becomes the settings'
  // reference file and the reference override is reset to a default OverrideValue before loading;
  // a failed load returns false before the ignore list is saved.
  const ReferenceInstaller install = [this](const std::string& path) {
    settings_.refFile = path;
    run_.RefOverride = OverrideValue();
    if (!LoadReference()) return false;
    IgnoreListEnv env{machine_.fs, prompt_, texts_, facts_.programFolder};
    SaveIgnoreList(lists_, env);
    return true;
  };
  RunWebUpdate(silent, options, WebUpdateMachine{machine_.fs, http, machine_.system}, observer, prompt_, infoBox,
               log, install, run);
  return run;
}

void Scanner::SaveProxySettings() { orv::SaveProxySettings(settings_, run_.PrefsOverride, Env()); }

}  // namespace orv

namespace orv {

std::string Scanner::SaveWebUpdateLog(const WebUpdateLog& log) {
  const Settings& st = settings_;
  // With the update-log tweak off nothing is written and the returned path is empty.
  if (!st.options.Tweak(kTweakUpdateLog)) return std::string();
  const LogSaveOptions options{true, run_.LogOverride.on, run_.LogOverride.text, st.logFilePath, facts_.programFolder};
  return log.Save(machine_.fs, options, machine_.system.LocalNow());
}

}  // namespace orv
