/*
 * Identifies real files. Sizes come from a directory lookup; fingerprints come from a direct read
 * when ReadUnshared succeeds and otherwise from a temporary copy that is deleted afterwards. The
 * long fingerprint's copy read and the content search share busy_, which BusyScope clears on every
 * exit. The content search waits out busy_ by pumping messages, and its backward search polls
 * abort_, which Abort sets.
 */
#include "scan/findinfile.h"

#include <atomic>
#include <chrono>

#include "scan/fingerprint.h"

namespace orv {

namespace {

// Distinct per component instance, so two instances never share a copy name.
std::atomic<unsigned> g_instances{0};

// The steady clock's milliseconds cut to their low 32 bits; used only to vary copy names.
unsigned long long TickCount() {
  using namespace std::chrono;
  return static_cast<unsigned long long>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() & 0xFFFFFFFFu);
}

// Clears a flag when it leaves scope, whatever way the work ends.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

// Each instance takes the next counter value counted up from 1000, so the first instance's prefix
// ends in orv1000 and the second's in orv1001.
TACFindinfile::TACFindinfile(FileSystem& fs, const System& system,
                             std::function<void()> processMessages,
                             std::function<bool()> stopRequested)
    : fs_(fs),
      system_(system),
      processMessages_(std::move(processMessages)),
      stopRequested_(std::move(stopRequested)),
      copyPrefix_(fs.TempFolder() + "orv" + std::to_string(1000 + g_instances++)) {}

std::string TACFindinfile::CopyName(const char* suffix) const {
  return copyPrefix_ + std::to_string(TickCount()) + suffix;
}

bool TACFindinfile::ReadThroughCopy(const std::string& path, const char* suffix, std::string& out) {
  const std::string copy = CopyName(suffix);
  bool ok = fs_.DuplicateFile(path, copy);
  if (ok) {
    (void)fs_.ClearAttributes(copy);  // the read tells
    ok = fs_.ReadWholeFile(copy, out);
  }
  (void)fs_.RemoveFile(copy);  // a copy left over is replaced next time
  return ok;
}

bool TACFindinfile::FileSize(const std::string& path, uint64_t& size) {
  FolderEntry entry;
  if (!system_.FindFirst(path, entry) || entry.IsFolder()) return false;
  size = entry.size;
  return true;
}

std::string TACFindinfile::ShortFingerprint(const std::string& path) {
  std::string head;
  uint64_t size = 0;
  // The direct read asks for the first 1600 bytes and also reports the file's size. The copy
  // fallback reads the whole copy and uses its length as the size.
  if (fs_.ReadUnshared(path, kShortFingerprintBytes, head, size)) return ShortFingerprintOf(head, size);
  std::string whole;
  if (!ReadThroughCopy(path, "", whole)) return std::string();
  return ShortFingerprintOf(whole, whole.size());
}

std::string TACFindinfile::LongFingerprint(const std::string& path) {
  // Returns empty instead of waiting while busy_ is set by a content search or another copy read.
  if (busy_) return std::string();
  std::string bytes;
  uint64_t size = 0;
  // The largest size_t asks for the whole file. A direct read gets the 512-byte empty limit; a
  // copy gets the 64-byte one.
  if (fs_.ReadUnshared(path, static_cast<size_t>(-1), bytes, size)) return LongFingerprintOf(bytes, false);
  BusyScope busy(busy_);
  abort_ = false;
  if (!ReadThroughCopy(path, "z", bytes)) return std::string();
  return LongFingerprintOf(bytes, true);
}

bool TACFindinfile::ContentCheck(const std::string& path, const std::string& pattern) {
  if (stopRequested_ && stopRequested_()) {
    Abort();
    return false;
  }
  while (busy_ && processMessages_) processMessages_();
  BusyScope busy(busy_);
  abort_ = false;
  foundPosition_ = 0;
  // A file another program holds open is not searched.
  std::string probe;
  uint64_t size = 0;
  // The zero-byte read only tests readability and learns the size; for example, a 4-byte file is
  // skipped for a 5-byte pattern.
  if (!fs_.ReadUnshared(path, 0, probe, size) || size < pattern.size() || size <= 1) return false;
  std::string bytes;
  if (!ReadThroughCopy(path, "d", bytes)) return false;
  foundPosition_ = FindPatternBackwards(bytes, pattern, [this] {
    if (processMessages_) processMessages_();
    return abort_;
  });
  // A match ends at least pattern-length bytes in, so 0 means either no match or an abort.
  return foundPosition_ != 0;
}

}  // namespace orv
