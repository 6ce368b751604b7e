// Feeds arbitrary bytes to the reader of the update server's description
// file, and what it reads to the checks the web update makes of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extend/updatedescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const UpdateDescription d = ReadUpdateDescription(std::string_view(reinterpret_cast<const char*>(data), size));
  bool valid = false;
  (void)ServerBuildIsNewer(140, d.fileStamp, valid);
  (void)ServerBuildIsNewer(0, d.fileStamp, valid);
  // A name the archive's address may carry never climbs out of the folder.
  if (SafeArchiveName(d.fileName)) {
    const std::string name = "/" + d.fileName + "/";
    if (name.find("/../") != std::string::npos || name.find('\\') != std::string::npos || name[1] == '/')
      __builtin_trap();
  }
  // A name accepted as the reference file is a plain ".ref" file name.
  if (SafeReferenceName(d.fileName) && (d.fileName.find_first_of("/\\:") != std::string::npos ||
                                        d.fileName.size() < 5))
    __builtin_trap();
  // The digest is kept in lower case.
  for (char c : d.sha256)
    if (c >= 'A' && c <= 'Z') __builtin_trap();
  return 0;
}
