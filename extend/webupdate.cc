/*
 * Runs one web update of the reference file: it fetches the description file, compares builds,
 * asks the user, fetches the archive while hashing it, unpacks its first member, trial-loads it
 * and installs it. Updater holds the references passed to RunWebUpdate and writes its findings
 * into WebUpdateRun as it goes. A failure in any step is thrown as UpdateError and caught once in
 * Run, which records it in the run. Downloads stream through DownloadReceiver, which hashes,
 * writes and drives the shared PercentBar. Every download goes into the Cache folder, and Run
 * removes that folder before each of its returns.
 */
#include "extend/webupdate.h"

#include <memory>

#include "base/errors.h"
#include "base/text.h"
#include "core/ipcmessage.h"
#include "core/objectlists.h"
#include "core/refloader.h"
#include "core/steplabel.h"
#include "core/texttable.h"
#include "core/zip/zipreader.h"
#include "extend/sha256.h"

namespace orv {
namespace {

constexpr const char* kAccept = "text/html, */*";
constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Orvane WebUpdate)";
// The scanner's own event texts ("InternalEvents") the run writes.
constexpr int kSuccess = 108, kFailed = 109, kInstalling = 110, kRetrieveError = 111, kNoUpdates = 112,
              kInstalled = 114, kNoneInstalled = 115;

// A failure of steps that end in "Error retrieving update".
struct UpdateError {
  // This text becomes WebUpdateRun::failure.
  std::string why;
};

// The progress bar as a percentage: the observer's bar of 100 parts.
class PercentBar {
 public:
  explicit PercentBar(ProgressObserver& observer) : observer_(observer) {}
  // Starts a fresh bar of 100 steps, one per percent, and forgets the steps shown so far.
  void Reset() {
    observer_.ProgressBarStart(100);
    shown_ = 0;
  }
  // Steps only forward, and at most to 100, counting from the last Reset: Show(5) then Show(3)
  // adds nothing, and Show(250) stops at 100.
  void Show(int percent) {
    for (; shown_ < percent && shown_ < 100; ++shown_) observer_.ProgressBarStep();
  }

 private:
  ProgressObserver& observer_;
  int shown_ = 0;
};

// Receives one download into a file, with its digest, the progress bar and
// the log, and asks the observer whether to stop.
class DownloadReceiver : public HttpReceiver {
 public:
  DownloadReceiver(FileWriter& file, ProgressObserver& observer, PercentBar& bar, WebUpdateLog& log,
                   const std::string& dateTime, const std::string& retrieving)
      : file_(file), observer_(observer), bar_(bar), log_(log), dateTime_(dateTime), retrieving_(retrieving) {}

  // Each download restarts the bar at 5%, so the description file and the archive each run it from
  // the start. With `expected` 0 the bar stays at 5% while data arrives.
  void Begin(uint64_t expected) override {
    expected_ = expected;
    bar_.Reset();
    bar_.Show(5);
    observer_.StatusLine(retrieving_);
    log_.Add(dateTime_ + "...");
    log_.Add(std::string());
  }
  // Hashes every byte that arrives, whether or not the write succeeds, and hands back the write's
  // result. For example, expected 2000 and received 500 show 25%.
  bool Data(const char* data, size_t length) override {
    digest_.Update(data, length);
    received_ += length;
    if (expected_ > 0) bar_.Show(static_cast<int>(received_ * 100 / expected_));
    return file_.Write(data, length);
  }
  void Status(const std::string& text) override { log_.Add(text); }
  // ProcessEvents' answer is taken as the request to stop.
  bool AbortRequested() override { return observer_.ProcessEvents(); }

  // Call once only: Sha256 is spent after HexDigest.
  std::string Digest() { return digest_.HexDigest(); }

 private:
  FileWriter& file_;
  ProgressObserver& observer_;
  PercentBar& bar_;
  WebUpdateLog& log_;
  std::string dateTime_;
  std::string retrieving_;  // "Retrieving update..."
  Sha256 digest_;
  uint64_t expected_ = 0;
  uint64_t received_ = 0;
};

class Updater {
 public:
  // `cache_` and the install target are programFolder followed by a name with no separator added,
  // so programFolder must end with one. Without options.texts, a default TextTable built once and
  // shared by all updaters is used.
  Updater(bool silent, const WebUpdateOptions& options, const WebUpdateMachine& machine,
          ProgressObserver& observer, UserPrompt& prompt, StatusSink& infoBox, WebUpdateLog& log,
          const ReferenceInstaller& install, WebUpdateRun& run)
      : silent_(silent), o_(options), m_(machine), observer_(observer), prompt_(prompt),
        infoBox_(infoBox), log_(log), install_(install), run_(run), bar_(observer),
        cache_(options.programFolder + "Cache"), texts_(options.texts != nullptr ? *options.texts : BuiltInTexts()) {}

  int Run();

 private:
  std::string Now() const {
    const DateTime now = m_.system.LocalNow();
    return m_.system.ShortDateText(now) + " " + m_.system.LongTimeText(now);
  }
  // A silent run or suppressDialogs shows no message boxes; the log, the info box and the monitor
  // event still get everything.
  bool Quiet() const { return silent_ || o_.suppressDialogs; }
  static const TextTable& BuiltInTexts() {
    static const TextTable texts;
    return texts;
  }
  const std::string& Text(int number) const { return texts_.Get(TextSection::Core, number); }
  const std::string& Event(int number) const { return texts_.Get(TextSection::InternalEvents, number); }
  void Info(const std::string& text) { infoBox_.WriteStatusLine(StatusStyle::Normal, text); }
  HttpRequest Request(const std::string& path, uint64_t limit) const;
  // Fetches `path` into the file `target`; returns the digest of what came.
  std::string Fetch(const std::string& path, const std::string& target, uint64_t limit);
  void ShowNews(const UpdateDescription& d, const char* separator);
  // Takes the reference file out of the archive `archive` into "Cache" and
  // returns its path there; `name` gets its name.
  std::string Unpack(const std::string& archive, std::string& name);
  bool TrialLoad(const std::string& path);
  // Puts the checked file in place and loads it; false when it did not load.
  bool Install(const std::string& staged, const std::string& name);
  void SendEvent();

  bool silent_;
  const WebUpdateOptions& o_;
  const WebUpdateMachine& m_;
  ProgressObserver& observer_;
  UserPrompt& prompt_;
  StatusSink& infoBox_;
  WebUpdateLog& log_;
  const ReferenceInstaller& install_;
  WebUpdateRun& run_;
  PercentBar bar_;
  std::string cache_;
  const TextTable& texts_;
};

// Trailing slashes of serverUrl are removed because every path here starts with one: server "X/"
// and path "/update/refs/def" give "X/update/refs/def".
HttpRequest Updater::Request(const std::string& path, uint64_t limit) const {
  HttpRequest request;
  std::string server = o_.serverUrl;
  while (!server.empty() && server.back() == '/') server.pop_back();
  request.url = server + path;
  request.accept = kAccept;
  request.userAgent = kUserAgent;
  request.maxBytes = limit;
  request.timeoutSeconds = o_.timeoutSeconds;
  request.trustedCertificates = o_.trustedCertificates;
  if (o_.useProxy) {
    // The proxy port must be a decimal number from 1 to 65535. Otherwise the run ends as a
    // retrieve error before the description file is requested.
    int32_t port = 0;
    if (!TryStrToInt(o_.proxyPort, port) || port <= 0 || port > 65535)
      throw UpdateError{"the proxy port \"" + o_.proxyPort + "\" is not a port number"};
    request.proxy.host = Trim(o_.proxyAddr);
    request.proxy.port = static_cast<uint16_t>(port);
  }
  return request;
}

// The request is built before the file is created, so a bad proxy port creates no file.
std::string Updater::Fetch(const std::string& path, const std::string& target, uint64_t limit) {
  const HttpRequest request = Request(path, limit);
  std::unique_ptr<FileWriter> file = m_.fs.CreateWriter(target, false);
  if (!file) throw UpdateError{"cannot create " + target};
  DownloadReceiver receiver(*file, observer_, bar_, log_, Now(), Text(1204));
  const HttpResult result = m_.http.Get(request, receiver);
  // The reason names the URL, the status text and the server's message when there is one.
  if (result.status != HttpStatus::kOk) {
    std::string why = request.url + ": " + HttpStatusText(result.status);
    if (!result.message.empty()) why += " (" + result.message + ")";
    throw UpdateError{why};
  }
  if (!file->Commit()) throw UpdateError{"cannot write " + target};
  // The digest is read only after a successful commit, and it covers exactly the bytes handed to
  // Data.
  return receiver.Digest();
}

// An empty newsUrl skips both the log line and run_.newsUrl. The separator is "" when no update is
// needed and " " before an update.
void Updater::ShowNews(const UpdateDescription& d, const char* separator) {
  if (d.newsUrl.empty()) return;
  run_.newsUrl = d.newsUrl;
  log_.Add(Text(1199) + d.newsHeadline + separator + "(" + d.newsUrl + ")");
  log_.Add(std::string());
}

// Only the first member is taken. It must be a file whose name passes SafeReferenceName, so the
// name holds no folder or drive part when it is joined to the Cache path.
std::string Updater::Unpack(const std::string& archive, std::string& name) {
  ZipReader zip;
  if (zip.OpenFile(m_.fs, archive) != ZipOpenStatus::kOk || zip.Members().empty())
    throw UpdateError{"the downloaded archive cannot be read"};
  const ZipMember& first = zip.Members()[0];
  if (first.folder || !SafeReferenceName(first.name))
    throw UpdateError{"the archive's first member \"" + first.name + "\" is not a reference file name"};
  name = first.name;
  const std::string staged = cache_ + "\\" + name;
  std::unique_ptr<FileWriter> file = m_.fs.CreateWriter(staged, true);
  if (!file) throw UpdateError{"cannot create " + staged};
  uint64_t size = 0;
  const ZipMemberStatus status = zip.ReadMember(
      0, o_.downloadLimit, 0, [&](const char* data, size_t length) { return file->Write(data, length); }, size);
  if (status != ZipMemberStatus::kOk)
    throw UpdateError{"the reference file in the archive: " + std::string(ZipMemberStatusText(status))};
  if (!file->Commit()) throw UpdateError{"cannot write " + staged};
  run_.installedSize = size;
  return staged;
}

// Loads into throwaway lists, with a silent status sink and the built-in texts, so the program's
// loaded lists are not touched. A ConversionError counts as not loading.
bool Updater::TrialLoad(const std::string& path) {
  ObjectLists scratch;
  NullStatusSink status;
  const TextTable texts;
  ReferenceLoadEnv env{m_.fs, status, texts, nullptr};
  try {
    return LoadReferenceFile(path, scratch, env);
  } catch (const ConversionError&) {
    return false;
  }
}

// Backs up the current file, puts the staged one in place, then loads it through install_:
// referenceFile "X.ref" becomes "X.ref.old".
bool Updater::Install(const std::string& staged, const std::string& name) {
  FileSystem& fs = m_.fs;
  const std::string target = o_.programFolder + name;
  const std::string old = o_.referenceFile + ".old";
  bool backedUp = false;
  // A backup is made only when asked for and a current file exists. RemoveFile must succeed before
  // the rename, or the update stops with nothing moved.
  if (o_.backupReference && fs.FileExists(o_.referenceFile)) {
    if (!fs.RemoveFile(old) || !fs.RenameFile(o_.referenceFile, old))
      throw UpdateError{"cannot back up " + o_.referenceFile};
    backedUp = true;
  }
  // The file is renamed into place first, and copied only when the rename fails.
  if (!fs.RenameFile(staged, target) && !fs.DuplicateFile(staged, target)) {
    // The current file goes back to its name: a failed update keeps it.
    if (backedUp) (void)fs.RenameFile(old, o_.referenceFile);
    throw UpdateError{"cannot write " + target};
  }
  // referenceFile names the new target even when install_ then returns false.
  run_.referenceFile = target;
  return install_(target);
}

// Builds one "^"-separated text from what Run left in run_: date, build, size, result, a fixed
// title and the outcome. After a failure these are "-", "-" and 0.
void Updater::SendEvent() {
  if (!o_.logEvents) return;
  observer_.SendMonitorEvent("Date: " + run_.releaseDate + "^Build: " + run_.fileId + "^Size " +
                             std::to_string(run_.installedSize) + "^" + run_.eventResult +
                             "^^Orvane event (Webupdate performed)^" + run_.eventOutcome + "^");
}

int Updater::Run() {
  FileSystem& fs = m_.fs;
  // run_ starts from the current file with no newer build, so an early failure reports those
  // values.
  run_.referenceFile = o_.referenceFile;
  run_.newerAvailable = false;
  const std::string description = cache_ + "\\def.ini";
  // The archive is always stored as "rutmp", whatever the server names it.
  const std::string archive = cache_ + "\\rutmp";
  try {
    // Step 1: the description file is fetched fresh (any old copy removed first) and deleted once
    // read.
    if (!fs.DirectoryExists(cache_) && !fs.CreateFolder(cache_)) throw UpdateError{"cannot create " + cache_};
    (void)fs.RemoveFile(description);
    Fetch(kDescriptionPath, description, o_.descriptionLimit);
    std::string bytes;
    if (!fs.ReadWholeFile(description, bytes)) throw UpdateError{"cannot read " + description};
    (void)fs.RemoveFile(description);
    const UpdateDescription d = ReadUpdateDescription(bytes);
    run_.newsHeadline = d.newsHeadline;
    run_.fileId = d.fileId;
    run_.releaseDate = d.releaseDate;
    log_.Add(std::string());

    bool valid = true;
    // Step 2 compares builds: installed 0 against stamp "0" counts as newer, stamp "12" against
    // installed 15 does not, and a missing stamp defaults to 999999.
    const bool newer = ServerBuildIsNewer(o_.installedBuild, d.fileStamp, valid);
    if (!valid) throw UpdateError{"the server's build \"" + d.fileStamp + "\" is not a number"};
    run_.newerAvailable = newer;
    // When nothing is newer, the bar is filled, the news is shown and the cache is removed; no
    // monitor event is sent on this path.
    if (!newer) {
      log_.Add(Event(kNoUpdates));
      log_.Add(std::string());
      bar_.Reset();
      bar_.Show(100);
      ShowNews(d, "");
      (void)fs.RemoveFolderTree(cache_);
      if (!Quiet()) prompt_.ShowMessage(MessageKind::Information, Event(kNoUpdates));
      return run_.result = kUpdateNotNeeded;
    }

    log_.Add("New reference-file available!<br>Build:" + d.fileId + " " + d.releaseDate);
    log_.Add(std::string());
    ShowNews(d, " ");
    Info(Now() + " " + Text(1194));
    // Declining returns kUpdateDeclined; a quiet run never asks and goes on to download.
    if (!Quiet() && !prompt_.ShowMessage(MessageKind::Question,
                                         "New reference-file available!<br>Build:" + d.fileId + "," +
                                             "Date:" + d.releaseDate + "<br>Download and install this file ?")) {
      (void)fs.RemoveFolderTree(cache_);
      return run_.result = kUpdateDeclined;
    }

    // Step 3: the archive name is checked before any request is made for it.
    if (!SafeArchiveName(d.fileName)) throw UpdateError{"the archive name \"" + d.fileName + "\" is refused"};
    (void)fs.RemoveFile(archive);
    const std::string digest = Fetch(kArchiveFolderPath + d.fileName, archive, o_.downloadLimit);
    log_.Add(Text(1204));
    log_.Add(std::string());
    log_.Add(Event(kSuccess));
    log_.Add(std::string());
    // A description without sha256 skips the check. Otherwise the announced digest, lowered by
    // ReadUpdateDescription, must equal the lower-case digest of the bytes received.
    if (!d.sha256.empty() && d.sha256 != digest)
      throw UpdateError{"the archive's SHA-256 " + digest + " is not the one announced, " + d.sha256};

    std::string name;
    const std::string staged = Unpack(archive, name);
    bar_.Show(100);
    (void)fs.RemoveFile(archive);
    log_.Add(Event(kInstalling));
    Info(Event(kInstalling));

    // Step 5: a file that fails TrialLoad never reaches Install. An Install that returns false,
    // with install_ rejecting the file already in place, takes the same failure branch.
    if (TrialLoad(staged) && Install(staged, name)) {
      run_.installed = true;
      log_.Add(Now() + " " + Event(kSuccess));
      run_.eventResult = Text(1204) + Event(kSuccess);
      run_.eventOutcome = Event(kInstalled);
      Info(Now() + " " + Event(kSuccess));
      Info(run_.eventOutcome);
    } else {
      log_.Add(Now() + " " + Event(kFailed));
      run_.failure = "the new reference file does not load; the old one stays";
      run_.installedSize = 0;
      run_.eventResult = Event(kRetrieveError);
      run_.eventOutcome = Event(kNoneInstalled);
      run_.fileId = run_.releaseDate = "-";
      Info(Now() + " " + Event(kFailed));
      Info(Event(kNoneInstalled));
    }
  } catch (const UpdateError& error) {
    // Any UpdateError ends here. The run still returns kUpdateRan, with the reason in run_.failure
    // and the monitor event sent.
    run_.failure = error.why;
    run_.installedSize = 0;
    run_.eventResult = Event(kRetrieveError);
    run_.eventOutcome = Event(kNoneInstalled);
    run_.fileId = run_.releaseDate = "-";
    log_.Add(Event(kRetrieveError));
    log_.Add(std::string());
    (void)fs.RemoveFile(description);
    Info(Now() + " " + Event(kRetrieveError));
  }
  // The cache holds only what this run fetched: nothing of it is kept.
  (void)fs.RemoveFolderTree(cache_);
  SendEvent();
  return run_.result = kUpdateRan;
}

}  // namespace

// A log of two lines or fewer counts as nothing worth saving and gives "". Otherwise returns the
// path written, or "" when ReplaceFile fails.
std::string WebUpdateLog::Save(FileSystem& fs, const LogSaveOptions& folder, const DateTime& now) const {
  if (lines_.size() <= 2) return std::string();
  const std::string path = ScanLogFolder(fs, folder) + "WebUpdate-log " + FileNameDate(now) + ".txt";
  return fs.ReplaceFile(path, JoinLinesCrLf(lines_)) ? path : std::string();
}

// A fresh Updater for each run; everything that outlasts the call lives in `run` and `log`.
int RunWebUpdate(bool silent, const WebUpdateOptions& options, const WebUpdateMachine& machine,
                 ProgressObserver& observer, UserPrompt& prompt, StatusSink& infoBox, WebUpdateLog& log,
                 const ReferenceInstaller& install, WebUpdateRun& run) {
  Updater updater(silent, options, machine, observer, prompt, infoBox, log, install, run);
  return updater.Run();
}

// Only checks the text's form with IsWebAddress; nothing is opened.
bool NewsAddressOpens(const std::string& url) { return IsWebAddress(url); }

}  // namespace orv
