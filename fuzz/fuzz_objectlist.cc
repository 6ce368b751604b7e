// Feeds arbitrary bytes to the object-list reader as a deciphered file. It must
// never read outside the buffer; whatever it accepts, dumping and building the
// dump gives the same bytes back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cipher.h"
#include "core/objectlistfile.h"
#include "tests/support/fakes.h"
#include "tools/objlistsource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string plain(reinterpret_cast<const char*>(data), size);
  std::string file = plain;
  XorBuffer(file);
  test::MemoryFileSystem fs;
  fs.Put("C:\\Ignorelst", file);
  tbotlist list;
  std::vector<int32_t> spare;
  ReadObjectListFile(fs, "C:\\Ignorelst", {"Alpha", "Unknown"}, list, &spare);
  ReadObjectListFile(fs, "C:\\Ignorelst", {}, list);

  ObjectListImage image;
  std::string error;
  if (ParseObjectListBytes(plain, image, error)) {
    ObjectListImage rebuilt;
    if (!ParseObjectListSource(FormatObjectListSource(image), rebuilt, error) ||
        SerializeObjectList(rebuilt) != plain)
      __builtin_trap();
  }
  return 0;
}
