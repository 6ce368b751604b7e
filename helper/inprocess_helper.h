// The helper library's services called directly, in the same process, with
// the same buffers and counts as through the library's exports. Serves the
// engine where no helper library is loaded (native builds and tests).
#pragma once

#include "core/pathvars.h"
#include "helper/helperservices.h"

namespace orv {

class InProcessHelper : public HelperLibrary {
 public:
  // `system`, `fs` and `registry` must outlive this object.
  InProcessHelper(System& system, FileSystem& fs, Registry& registry)
      : services_(system, fs), registry_(registry) {}

  bool IsOsNt() override;
  int32_t GetProtocolCatalog(char* buffer, int32_t size) override;
  int32_t GetFileDetails(const char* path, char* buffer, int32_t size) override;
  bool MoveTreeEx(const std::vector<std::string>& paths) override;
  int32_t ResolveEnvVar(const char* name, char* buffer, int32_t size) override;
  int32_t ResolveName(const char* text, char* buffer, int32_t size) override;
  bool FileExistsEx(const char* text) override;

 private:
  HelperServices services_;
  Registry& registry_;
};

}  // namespace orv
