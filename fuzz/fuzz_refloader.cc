// Feeds arbitrary bytes to the reference loader as a deciphered file. Loading
// may fail or raise ConversionError; it must never read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "core/cipher.h"
#include "core/refloader.h"
#include "tests/support/fakes.h"
#include "tools/refsource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  static TextTable texts;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string plain = bytes;
  XorBuffer(bytes);
  test::MemoryFileSystem fs;
  fs.Put("C:\\reflist.ref", bytes);
  NullStatusSink status;
  ObjectLists lists;
  try {
    LoadReferenceFile("C:\\reflist.ref", lists, ReferenceLoadEnv{fs, status, texts, nullptr});
  } catch (const ConversionError&) {
  }
  // Whatever the dump accepts, building its source gives the same bytes back.
  RefImage image;
  std::string error;
  if (ParseReferenceBytes(plain, image, error)) {
    RefImage rebuilt;
    if (!ParseSignatureSource(FormatSignatureSource(image), rebuilt, error) ||
        SerializeReference(rebuilt) != plain)
      __builtin_trap();
  }
  return 0;
}
