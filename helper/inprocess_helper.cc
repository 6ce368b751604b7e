/*
 * Adapts HelperServices to the HelperLibrary interface with C strings and caller buffers. Each
 * call turns a null input into an empty text, forwards it, and writes text results through
 * PutOutputText, which returns the character count. GetProtocolCatalog and GetFileDetails return
 * -1 on failure, keeping it apart from an empty result of 0.
 */
#include "helper/inprocess_helper.h"

#include <exception>

#include "helper/filedetails.h"

namespace orv {

namespace {

// A null pointer reads as the empty text rather than being dereferenced.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace

bool InProcessHelper::IsOsNt() { return services_.IsOsNt(); }

int32_t InProcessHelper::GetProtocolCatalog(char* buffer, int32_t size) {
  std::string name;
  if (!ReadCatalogName(registry_, kProtocolCatalogValue, name)) return -1;
  return PutOutputText(name, buffer, size);
}

int32_t InProcessHelper::GetFileDetails(const char* path, char* buffer, int32_t size) {
  try {
    // Any std::exception raised while building the details text becomes the result -1 rather than
    // leaving this call.
    return PutOutputText(FileDetailsText(services_.Machine(), Text(path)), buffer, size);
  } catch (const std::exception&) {
    return -1;
  }
}

bool InProcessHelper::MoveTreeEx(const std::vector<std::string>& paths) {
  return services_.MoveTreeEx(paths);
}

int32_t InProcessHelper::ResolveEnvVar(const char* name, char* buffer, int32_t size) {
  return PutOutputText(services_.ResolveEnvVar(Text(name)), buffer, size);
}

int32_t InProcessHelper::ResolveName(const char* text, char* buffer, int32_t size) {
  return PutOutputText(services_.ResolveName(Text(text)), buffer, size);
}

bool InProcessHelper::FileExistsEx(const char* text) { return services_.FileExistsEx(Text(text)); }

}  // namespace orv
