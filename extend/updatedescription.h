// The update server's description file "def.ini": the build of the reference
// file it offers, the archive to fetch, the news, and optionally the
// archive's digest. Outside input: any bytes read to some description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace orv {

// The largest description file and archive fetched; a server that sends
// more is cut off.
constexpr uint64_t kDescriptionLimit = 1u << 20;
constexpr uint64_t kDownloadLimit = 64u << 20;

// The news page when the description names none.
constexpr const char* kDefaultNewsUrl = "http://www.orvane.invalid/news";

// The server's paths of the description file and of the archives.
constexpr const char* kDescriptionPath = "/update/refs/def";
constexpr const char* kArchiveFolderPath = "/update/refs/";

struct UpdateDescription {
  std::string newsHeadline = "-";
  std::string fileStamp = "999999";
  std::string fileName = "nil";
  std::string newsUrl = kDefaultNewsUrl;
  std::string fileId = "000001 26.10.2002";
  std::string releaseDate = "26.10.2002";
  // SHA-256 of the archive as hex digits; empty when the server gives none.
  std::string sha256;
};

// Reads section "Definitions"; a missing key keeps its default.
UpdateDescription ReadUpdateDescription(std::string_view bytes);

// Whether the server's build `fileStamp` is newer than `installed` (0 when no
// reference file is loaded; when both are 0 the server's counts as 1). False
// in `valid` when the stamp is not a decimal number.
bool ServerBuildIsNewer(uint32_t installed, const std::string& fileStamp, bool& valid);

// True when `fileName` may be put into the archive's address: printable
// ASCII without blanks, backslashes, "?", "#" or "%", and no ".." part.
bool SafeArchiveName(const std::string& fileName);

// True when `name` may become the reference file: a plain file name (no
// folder, drive or "..") ending in ".ref", of printable characters, and no
// device name ("NUL.ref" would write to the device).
bool SafeReferenceName(const std::string& name);

}  // namespace orv
