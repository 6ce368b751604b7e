// The exports of orvhelper.dll: each one converts its arguments, calls the
// portable services and writes its text under the output-text rule. Every
// export catches whatever is thrown below it, so no exception leaves the
// library.
#include <windows.h>

#include <string>
#include <vector>

#define ORVHELPER_BUILDING
#include "helper/filedetails.h"
#include "helper/helperservices.h"
#include "helper/orvhelper.h"
#include "platform/filesystem.h"
#include "platform/system.h"

namespace {

// One service object serves every export. The function-local static is built on the first call
// with the language's thread-safe initialisation. If its construction throws, the calling export's
// catch answers and the next call tries again.
orv::HelperServices& Services() {
  static orv::HelperServices services(orv::MachineSystem(), orv::MachineFileSystem());
  return services;
}

// A null text from the caller becomes an empty string, so the services never receive a null
// pointer.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// A catalog name, read for reading only below HKEY_LOCAL_MACHINE.
int32_t CatalogName(const char* valueName, char* buffer, int32_t size) {
  HKEY key = nullptr;
  // A key that cannot be opened gives an empty name and a count of 0, not -1.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, orv::kWinsockParametersKey, 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return orv::PutOutputText(std::string(), buffer, size);
  DWORD kind = 0;
  DWORD bytes = 0;
  // The first query passes no data buffer and only learns the value's kind and byte count. The
  // second query reads into a buffer of that size, which is trimmed when fewer bytes come back.
  LONG status = RegQueryValueExA(key, valueName, nullptr, &kind, nullptr, &bytes);
  std::string data;
  if (status == ERROR_SUCCESS && bytes > 0) {
    data.resize(bytes);
    status = RegQueryValueExA(key, valueName, nullptr, &kind,
                              reinterpret_cast<BYTE*>(&data[0]), &bytes);
    if (status == ERROR_SUCCESS && bytes < data.size()) data.resize(bytes);
  }
  RegCloseKey(key);
  std::string name;
  // CatalogNameFromQuery judges the final status, kind and data. When it refuses, -1 is returned
  // before anything reaches the caller's buffer.
  if (!orv::CatalogNameFromQuery(status, kind, data, name)) return -1;
  return orv::PutOutputText(name, buffer, size);
}

}  // namespace

extern "C" {

OrvBool ORVHELPER_CALL OrvIsOsNt(void) {
  try {
    return Services().IsOsNt() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t ORVHELPER_CALL OrvGetPCat(char* buffer, int32_t size) {
  try {
    return CatalogName(orv::kProtocolCatalogValue, buffer, size);
  } catch (...) {
    return -1;
  }
}

int32_t ORVHELPER_CALL OrvGetNSCat(char* buffer, int32_t size) {
  try {
    return CatalogName(orv::kNameSpaceCatalogValue, buffer, size);
  } catch (...) {
    return -1;
  }
}

int32_t ORVHELPER_CALL OrvGetFileDetails(const char* path, char* buffer, int32_t size) {
  try {
    return orv::PutOutputText(orv::FileDetailsText(Services().Machine(), Text(path)), buffer,
                              size);
  } catch (...) {
    return -1;
  }
}

int32_t ORVHELPER_CALL OrvGetRoot(char* buffer, int32_t size) {
  try {
    return orv::PutOutputText(Services().WindowsRoot(), buffer, size);
  } catch (...) {
    return -1;
  }
}

OrvBool ORVHELPER_CALL OrvMoveTreeEx(const OrvPathList* list) {
  try {
    // A null list or path array schedules nothing. Null entries are skipped, and a count of 0 or
    // less hands an empty list to the service.
    if (list == nullptr || list->paths == nullptr) return 0;
    std::vector<std::string> paths;
    for (int32_t i = 0; i < list->count; ++i)
      if (list->paths[i] != nullptr) paths.emplace_back(list->paths[i]);
    return Services().MoveTreeEx(paths) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t ORVHELPER_CALL OrvResolveEnvVar(const char* name, char* buffer, int32_t size) {
  try {
    return orv::PutOutputText(Services().ResolveEnvVar(Text(name)), buffer, size);
  } catch (...) {
    return -1;
  }
}

int32_t ORVHELPER_CALL OrvResolveName(const char* text, char* buffer, int32_t size) {
  try {
    return orv::PutOutputText(Services().ResolveName(Text(text)), buffer, size);
  } catch (...) {
    return -1;
  }
}

OrvBool ORVHELPER_CALL OrvFileExistsEx(const char* text) {
  try {
    return Services().FileExistsEx(Text(text)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Reading one field throws nothing, so this export needs no catch.
int32_t ORVHELPER_CALL OrvObTest(const OrvObjectHead* record) {
  return record == nullptr ? -1 : record->Category;
}

}  // extern "C"
