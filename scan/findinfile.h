// The scanner's file-identification component: fingerprints and the content
// search over real files. A file another program holds open is read through a
// temporary copy; the content search never looks into such a file.
#pragma once

#include <functional>
#include <string>

#include "platform/filesystem.h"
#include "platform/system.h"
#include "scan/fileid.h"

namespace orv {

class TACFindinfile : public FileIdentifier {
 public:
  // `processMessages` keeps the window alive during long searches;
  // `stopRequested` tells whether the scan's stop flag is set.
  TACFindinfile(FileSystem& fs, const System& system, std::function<void()> processMessages,
                std::function<bool()> stopRequested);

  bool FileSize(const std::string& path, uint64_t& size) override;
  std::string ShortFingerprint(const std::string& path) override;
  std::string LongFingerprint(const std::string& path) override;
  bool ContentCheck(const std::string& path, const std::string& pattern) override;
  void Abort() override { abort_ = true; }

  bool Busy() const { return busy_; }
  // One past the last byte of the last match, 0 when none.
  size_t FoundPosition() const { return foundPosition_; }

 private:
  // Reads `path` through a temporary copy named by the copy prefix, the tick
  // count and `suffix`; the copy is deleted afterwards.
  bool ReadThroughCopy(const std::string& path, const char* suffix, std::string& out);
  std::string CopyName(const char* suffix) const;

  FileSystem& fs_;
  const System& system_;
  std::function<void()> processMessages_;
  std::function<bool()> stopRequested_;
  std::string copyPrefix_;
  bool busy_ = false;
  bool abort_ = false;
  size_t foundPosition_ = 0;
};

}  // namespace orv
