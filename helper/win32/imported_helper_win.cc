/*
 * Implements HelperLibrary by forwarding each call to the matching orvhelper.dll export. Buffers,
 * sizes and counts pass through unchanged, and an OrvBool becomes true for any nonzero byte. Only
 * MoveTreeEx converts its argument, building the C path list the export reads.
 */
#include "helper/imported_helper.h"

#include "helper/orvhelper.h"

namespace orv {

bool ImportedHelperLibrary::IsOsNt() { return OrvIsOsNt() != 0; }

int32_t ImportedHelperLibrary::GetProtocolCatalog(char* buffer, int32_t size) {
  return OrvGetPCat(buffer, size);
}

int32_t ImportedHelperLibrary::GetFileDetails(const char* path, char* buffer, int32_t size) {
  return OrvGetFileDetails(path, buffer, size);
}

bool ImportedHelperLibrary::MoveTreeEx(const std::vector<std::string>& paths) {
  // The pointers borrow from `paths`, and `list` lives on this frame; both are enough because the
  // export only reads the list during the call.
  std::vector<const char*> texts;
  texts.reserve(paths.size());
  for (const std::string& path : paths) texts.push_back(path.c_str());
  const OrvPathList list{static_cast<int32_t>(texts.size()), texts.data()};
  return OrvMoveTreeEx(&list) != 0;
}

int32_t ImportedHelperLibrary::ResolveEnvVar(const char* name, char* buffer, int32_t size) {
  return OrvResolveEnvVar(name, buffer, size);
}

int32_t ImportedHelperLibrary::ResolveName(const char* text, char* buffer, int32_t size) {
  return OrvResolveName(text, buffer, size);
}

bool ImportedHelperLibrary::FileExistsEx(const char* text) { return OrvFileExistsEx(text) != 0; }

}  // namespace orv
