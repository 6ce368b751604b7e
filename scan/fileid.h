// The file identification the scans share: file sizes, the two fingerprints
// and the content search, with their rules for files in use.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

class FileIdentifier {
 public:
  virtual ~FileIdentifier() = default;
  // The size of a file as its directory entry gives it. False when it has none.
  virtual bool FileSize(const std::string& path, uint64_t& size) = 0;
  virtual std::string ShortFingerprint(const std::string& path) = 0;
  virtual std::string LongFingerprint(const std::string& path) = 0;
  // True when the pattern's bytes occur in the file.
  virtual bool ContentCheck(const std::string& path, const std::string& pattern) = 0;
  // Stops a running search or fingerprint at its next poll.
  virtual void Abort() = 0;
};

}  // namespace orv
