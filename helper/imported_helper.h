// The helper library as the scanner binds it: orvhelper.dll imported by
// ordinal at load time (Windows builds only).
#pragma once

#include "core/pathvars.h"

namespace orv {

class ImportedHelperLibrary : public HelperLibrary {
 public:
  bool IsOsNt() override;
  int32_t GetProtocolCatalog(char* buffer, int32_t size) override;
  int32_t GetFileDetails(const char* path, char* buffer, int32_t size) override;
  bool MoveTreeEx(const std::vector<std::string>& paths) override;
  int32_t ResolveEnvVar(const char* name, char* buffer, int32_t size) override;
  int32_t ResolveName(const char* text, char* buffer, int32_t size) override;
  bool FileExistsEx(const char* text) override;
};

}  // namespace orv
