#include "extend/updatedescription.h"

#include "base/text.h"
#include "core/inifile.h"
#include "core/zip/zipnames.h"

namespace orv {

UpdateDescription ReadUpdateDescription(std::string_view bytes) {
  IniFile ini;
  ini.Parse(bytes);
  constexpr const char* kSection = "Definitions";
  UpdateDescription d;
  d.newsHeadline = ini.ReadString(kSection, "newsheadline", d.newsHeadline);
  d.fileStamp = ini.ReadString(kSection, "filestamp", d.fileStamp);
  d.fileName = ini.ReadString(kSection, "filename", d.fileName);
  d.newsUrl = ini.ReadString(kSection, "newsurl", d.newsUrl);
  d.fileId = ini.ReadString(kSection, "fileid", d.fileId);
  d.releaseDate = ini.ReadString(kSection, "releasedate", d.releaseDate);
  d.sha256 = LowerCase(ini.ReadString(kSection, "sha256", ""));
  return d;
}

bool ServerBuildIsNewer(uint32_t installed, const std::string& fileStamp, bool& valid) {
  int32_t stamp = 0;
  valid = TryStrToInt(fileStamp, stamp);
  if (!valid) return false;
  int64_t server = stamp;
  if (installed == 0 && server == 0) server = 1;
  return static_cast<int64_t>(installed) < server;
}

bool SafeArchiveName(const std::string& fileName) {
  if (fileName.empty()) return false;
  for (unsigned char c : fileName)
    if (c <= 0x20 || c >= 0x7F || c == '\\' || c == '?' || c == '#' || c == '%') return false;
  const std::string parts = "/" + fileName + "/";
  if (parts.find("/../") != std::string::npos || parts.find("/./") != std::string::npos) return false;
  return fileName[0] != '/';
}

bool SafeReferenceName(const std::string& name) {
  if (name.size() <= 4 || !EndsWithText(name, ".ref")) return false;
  if (name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      return false;
  // A device name writes to the device on XP ("NUL.ref", "LPT1.ref").
  if (IsDeviceName(name)) return false;
  // Windows drops blanks and dots at the end of a name; ".ref" ends ours, so
  // only a name of dots and blanks before it could be a folder's.
  return name.find_first_not_of(". ") < name.size() - 4;
}

}  // namespace orv
