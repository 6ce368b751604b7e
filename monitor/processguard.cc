/*
 * Finds newly started programs, checks each one against the process signatures by file size and
 * two fingerprints, and asks about or ends the ones that match. RefreshProcessList drives the
 * work: ProcessPathCache lists the lowercase paths of running executables, CheckNewProcesses
 * compares them with the previous listing, MatchProcessSignature reads fingerprints from
 * GuardFingerprintReader's temporary copies, and ProcessAlarm asks the host, ends the process or
 * allows it, then logs an event. The allowed paths, the previous listing and the open-alarm flag
 * persist between calls; SetAllowed clears the previous listing, so the next refresh checks every
 * running program again.
 */
#include "monitor/processguard.h"

#include <atomic>
#include <chrono>

#include "base/text.h"
#include "scan/fingerprint.h"

namespace orv {

namespace {

constexpr uint64_t kEmptyUpTo = 16;

// Counts the readers created in this process, so each gets its own temporary file prefix (ksg1000,
// ksg1001 and so on).
std::atomic<unsigned> g_readers{0};

std::string TickText() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Only the low 32 bits of the milliseconds are kept; the value changes a copy's name from one
  // read to the next.
  return std::to_string(static_cast<unsigned long long>(ms) & 0xFFFFFFFFull);
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace

std::vector<std::string> RunningProcesses(Processes& processes, bool ntFamily,
                                          const std::function<bool()>& stop) {
  std::vector<std::string> paths;
  // This family enumerates process ids and reads each one's details; a process whose details
  // cannot be read is left out, and `stop` is not consulted here.
  if (ntFamily) {
    for (uint32_t id : processes.ProcessIds()) {
      ProcessDetails details;
      if (processes.Details(id, details)) paths.push_back(LowerCase(details.exePath));
    }
    return paths;
  }
  // The other family takes one snapshot; `stop` can cut the listing short, and the paths gathered
  // so far are returned.
  for (const ProcessEntry& entry : processes.Snapshot()) {
    if (stop && stop()) break;
    paths.push_back(LowerCase(entry.exePath));
  }
  return paths;
}

const std::vector<std::string>& ProcessPathCache::Running(Processes& processes, bool ntFamily,
                                                          const std::function<bool()>& stop) {
  // Without stamps the whole listing is read every time and compared with the last one to set
  // Changed.
  if (!ntFamily) {
    std::vector<std::string> paths = RunningProcesses(processes, false, stop);
    changed_ = paths != paths_;
    paths_ = std::move(paths);
    return paths_;
  }
  // A failed stamp query empties the stamps; unless the cache is empty too, the listing counts as
  // changed and is rebuilt with no entries.
  if (!processes.ProcessStamps(stamps_)) stamps_.clear();
  // The same stamps in the same order, with every entry settled, means no process is read at all.
  if (SameProcesses()) {
    changed_ = false;
    return paths_;
  }
  std::vector<Entry> now;
  now.reserve(stamps_.size());
  size_t from = 0;
  for (const ProcessStamp& stamp : stamps_) {
    const size_t at = Find(stamp, from);
    Entry* known = at < entries_.size() ? &entries_[at] : nullptr;
    // Each stamp of a listing is another process, so an entry is taken once.
    if (known != nullptr && (!known->path.empty() || known->failures >= kReadAttempts)) {
      now.push_back(std::move(*known));
      continue;
    }
    ProcessDetails details;
    // A failed read keeps an empty path and counts the attempt, so after kReadAttempts failures
    // the process is no longer read.
    if (processes.Details(stamp.processId, details))
      now.push_back(Entry{stamp, LowerCase(details.exePath), 0});
    else
      now.push_back(Entry{stamp, std::string(), known != nullptr ? known->failures + 1 : 1});
  }
  entries_ = std::move(now);
  std::vector<std::string> paths;
  paths.reserve(entries_.size());
  // Processes whose path is still unknown are left out of the reported paths.
  for (const Entry& e : entries_)
    if (!e.path.empty()) paths.push_back(e.path);
  changed_ = paths != paths_;
  paths_ = std::move(paths);
  return paths_;
}

bool ProcessPathCache::Settled() const {
  for (const Entry& e : entries_)
    if (e.path.empty() && e.failures < kReadAttempts) return false;
  return true;
}

bool ProcessPathCache::SameProcesses() const {
  if (stamps_.size() != entries_.size()) return false;
  for (size_t i = 0; i < stamps_.size(); ++i) {
    const Entry& e = entries_[i];
    // Any unsettled entry forces a rebuild, so that its details are tried again.
    if (e.stamp != stamps_[i] || (e.path.empty() && e.failures < kReadAttempts)) return false;
  }
  return true;
}

// The listing keeps its order from call to call, so the search starts where
// the last one ended.
size_t ProcessPathCache::Find(const ProcessStamp& stamp, size_t& from) const {
  // The search wraps around once. A hit moves `from` just past it; a miss returns the size and
  // leaves `from` as it was. Example: with entries A B C and from 2, a search for A checks C, then
  // A, returns 0 and sets from to 1.
  const size_t n = entries_.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (from + k) % n;
    if (entries_[i].stamp == stamp) {
      from = i + 1;
      return i;
    }
  }
  return n;
}

// `path` is compared with lowercased executable paths, so it must itself be lowercase; every
// matching process is ended, and the number of successful ends is returned.
int KillProcessByPath(Processes& processes, bool ntFamily, const std::string& path) {
  int killed = 0;
  // Both families end the process with -9: the other family's own way of
  // terminating would take the exit code the process reports.
  if (ntFamily) {
    for (uint32_t id : processes.ProcessIds()) {
      ProcessDetails details;
      if (processes.Details(id, details) && LowerCase(details.exePath) == path &&
          processes.TerminateNt(id))
        ++killed;
    }
    return killed;
  }
  for (const ProcessEntry& entry : processes.Snapshot())
    if (LowerCase(entry.exePath) == path && processes.TerminateNt(entry.processId)) ++killed;
  return killed;
}

GuardFingerprintReader::GuardFingerprintReader(FileSystem& fs)
    : fs_(fs), prefix_(fs.TempFolder() + "ksg" + std::to_string(1000 + g_readers++)) {}

std::string GuardFingerprintReader::SizeText(const std::string& path) const {
  auto file = fs_.OpenForReading(path);
  // A file that cannot be opened reports size 0, given as text to compare with a signature's
  // expected size.
  return std::to_string(file ? file->Size() : 0);
}

bool GuardFingerprintReader::ReadCopy(const std::string& path, const char* suffix, std::string& bytes) {
  // The file is read from a duplicate named by the prefix, the tick and the suffix, and the
  // duplicate is removed whether or not the read worked.
  const std::string copy = prefix_ + TickText() + suffix;
  bool ok = fs_.DuplicateFile(path, copy);
  if (ok) {
    (void)fs_.ClearAttributes(copy);  // the read tells
    ok = fs_.ReadWholeFile(copy, bytes);
  }
  (void)fs_.RemoveFile(copy);  // a copy left over is replaced next time
  return ok;
}

std::string GuardFingerprintReader::ShortFingerprint(const std::string& path) {
  std::string bytes;
  // An unreadable file gives an empty fingerprint.
  if (!ReadCopy(path, "", bytes)) return std::string();
  return ShortFingerprintOf(bytes, bytes.size(), kEmptyUpTo);
}

std::string GuardFingerprintReader::LongFingerprint(const std::string& path) {
  std::string bytes;
  // The "z" suffix gives this copy a different name from the short fingerprint's copy.
  if (!ReadCopy(path, "z", bytes)) return std::string();
  return LongFingerprintOf(bytes, static_cast<size_t>(kEmptyUpTo));
}

const tbot* MatchProcessSignature(GuardFingerprintReader& reader, const tbotlist& signatures,
                                  const std::string& path) {
  // The size is checked first. Each fingerprint is read only when a signature of matching size
  // needs it, and at most once per call; the first signature that matches size, short and long
  // fingerprint is returned.
  const std::string size = reader.SizeText(path);
  bool haveShort = false, haveLong = false;
  std::string shortPrint, longPrint;
  for (const auto& signature : signatures) {
    if (signature->Expected != size) continue;
    if (!haveShort) {
      shortPrint = reader.ShortFingerprint(path);
      haveShort = true;
    }
    // An unreadable file has no fingerprints and never matches.
    if (shortPrint.empty() || signature->ValueName != shortPrint) continue;
    if (!haveLong) {
      longPrint = reader.LongFingerprint(path);
      haveLong = true;
    }
    if (!longPrint.empty() && signature->Match == longPrint) return signature.get();
  }
  return nullptr;
}

void ProcessGuard::SetAllowed(const tbotlist& allowedList) {
  allowed_.clear();
  for (const auto& entry : allowedList)
    allowed_.push_back(LowerCase(std::string(entry->Location) + std::string(entry->Match)));
  // Clearing the previous listing makes the next check treat every running program as new.
  previous_.clear();
}

bool ProcessGuard::IsAllowed(const std::string& path) const {
  for (const std::string& a : allowed_)
    if (SameText(a, path)) return true;
  return false;
}

std::string ProcessGuard::RunningText() const { return JoinCrLf(current_); }

void ProcessGuard::RefreshProcessList(const ProcessGuardEnv& env, ProcessGuardState& state,
                                      const std::function<bool()>& stop) {
  // An unchanged system copies and joins nothing.
  const std::vector<std::string>& running = cache_.Running(env.processes, env.ntFamily, stop);
  // The host is told on the first refresh and on every change of the listing.
  if (cache_.Changed() || !reported_) {
    current_ = running;
    reported_ = true;
    env.host.ProcessesChanged(int(current_.size()), RunningText());
  }
  // The same paths in the same order are the same text.
  if (current_ != previous_) CheckNewProcesses(env, state, stop);
}

void ProcessGuard::CheckNewProcesses(const ProcessGuardEnv& env, ProcessGuardState& state,
                                     const std::function<bool()>& stop) {
  std::vector<std::string> fresh;
  // The new programs are the paths of this listing that match no path of the previous one,
  // compared without regard to case.
  for (const std::string& path : current_) {
    bool known = false;
    for (const std::string& p : previous_) known = known || SameText(p, path);
    if (!known) fresh.push_back(path);
  }
  bool handledAny = false;
  for (const std::string& path : fresh) {
    // Allowed paths are skipped, and with no signature list nothing is checked.
    if (IsAllowed(path) || state.signatures == nullptr) continue;
    const tbot* signature = MatchProcessSignature(env.reader, *state.signatures, path);
    if (signature == nullptr) continue;
    if (stop && stop()) return;  // the previous list stays: the next thread looks again
    const int answer = ProcessAlarm(env, state, path, signature);
    if (answer == kAlarmUnanswered) return;  // the previous list stays: asked again
    // Block ends every process with this path; any other answer, unless blocking is automatic,
    // adds the path to the allowed paths, so it is not asked about again.
    if (answer == kAlarmBlock)
      (void)KillProcessByPath(env.processes, env.ntFamily, path);
    else if (!state.autoBlock)
      allowed_.push_back(path);
    handledAny = true;
  }
  // Each new program is handled once: one that could not be terminated
  // stays in the list and is looked at again only when it starts anew.
  if (handledAny) {
    // The listing is read again after handling, so the ended processes drop out of what the host
    // shows.
    current_ = cache_.Running(env.processes, env.ntFamily, stop);
    env.host.ProcessesChanged(int(current_.size()), RunningText());
  }
  // Reached only when every new program was handled or skipped; the early returns above keep the
  // old previous listing.
  previous_ = current_;
}

int ProcessGuard::ProcessAlarm(const ProcessGuardEnv& env, ProcessGuardState& state,
                               const std::string& path, const tbot* signature) {
  // Only one question is open at a time; an alarm that comes meanwhile is not asked and returns
  // kAlarmNotAsked.
  if (alarmOpen_ || signature == nullptr) return kAlarmNotAsked;
  // The signature is the reference data's; a reload while the question is
  // open replaces that data, so the question works on its own copy.
  const tbot asked = *signature;
  alarmOpen_ = true;
  env.host.Animate();
  // With automatic blocking no question is asked, and the answer is block.
  int answer = kAlarmBlock;
  if (!state.autoBlock) {
    // Closed whatever way the question ends.
    struct Closer {
      bool& open;
      ~Closer() { open = false; }
    } closer{alarmOpen_};
    const AlarmAnswer given = env.host.AskAboutProcess(path, asked);
    // An unanswered question returns before any event is added; Closer still clears the open flag.
    if (given == AlarmAnswer::Unanswered) return kAlarmUnanswered;
    answer = given == AlarmAnswer::Block ? kAlarmBlock : kAlarmAccept;
    if (answer == kAlarmBlock) {
      // Only a block chosen by the user counts toward the access block counter.
      ++state.accessBlocks;
      (void)KillProcessByPath(env.processes, env.ntFamily, path);
    } else if (state.allowedList != nullptr) {
      tbot* entry = state.allowedList->New();
      entry->ObjType = kFile;
      entry->Location = FolderOfPath(path);
      entry->Match = NameOfPath(path);
      entry->Comment = asked.Comment;
      const int32_t vendorCount = state.vendors ? int32_t(state.vendors->size()) : 0;
      // The signature's family is kept when it indexes the vendor list; otherwise the index of the
      // "Unknown" vendor is looked up, or 0 when there is no vendor list.
      entry->Family = asked.Family >= 0 && asked.Family < vendorCount
                          ? asked.Family
                          : (state.vendors ? FamilyIndex(*state.vendors, "Unknown") : 0);
      entry->Flag = 1;
      allowed_.push_back(path);
    }
  }
  // Cleared here as well for automatic blocking, where no Closer exists.
  alarmOpen_ = false;
  // Each decision, asked or automatic, adds one process event that records blocked or accepted.
  env.host.AddEvent(kEventProcess,
                    ProcessEvent(env.texts, NameOfPath(path), FolderOfPath(path), answer == kAlarmBlock));
  return answer;
}

ObjectListRead LoadFilterList(const FileSystem& fs, const std::string& path,
                              const std::vector<std::string>& vendors, tbotlist& list) {
  // The spare field is not read: whatever it holds, the entries count.
  return ReadObjectListFile(fs, path, vendors, list);
}

bool SaveFilterList(FileSystem& fs, const std::string& path, const std::vector<std::string>& vendors,
                    const tbotlist& list) {
  std::vector<int32_t> numbers;
  // The entries are numbered 0 to Count - 1 in list order for the writer.
  for (int i = 0; i < list.Count(); ++i) numbers.push_back(i);
  return WriteObjectList(fs, path, vendors, list, &numbers);
}

void RemoveChecked(tbotlist& list, const std::vector<bool>& checked) {
  tbotlist kept;
  // Entries beyond the check flags are kept, like unchecked ones; the kept entries are copies in
  // their old order.
  for (int i = 0; i < list.Count(); ++i)
    if (i >= int(checked.size()) || !checked[size_t(i)]) kept.AddCopy(*list.Items(i));
  list = std::move(kept);
}

}  // namespace orv
