// Feeds arbitrary text to the signature source parser. Whatever it accepts
// must build into a file that reads back as the same image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/refsource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string text(reinterpret_cast<const char*>(data), size);
  RefImage image;
  std::string error;
  if (!ParseSignatureSource(text, image, error)) return 0;
  const std::string bytes = SerializeReference(image);
  RefImage again;
  if (!ParseReferenceBytes(bytes, again, error) || SerializeReference(again) != bytes)
    __builtin_trap();
  return 0;
}
