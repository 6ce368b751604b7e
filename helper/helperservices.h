// What the helper library computes, apart from its calling convention: the
// Windows family and folder, environment variables, path placeholders, the
// existence test, delayed deletion and the Winsock catalog names. Portable:
// the machine comes in through the platform interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace orv {

// Writes a result text into a caller's buffer of `size` bytes: the first
// min(length, size - 1) characters and a zero byte. Returns the number of
// characters written. A null buffer or a size below 1 writes nothing and
// returns 0.
int32_t PutOutputText(const std::string& text, char* buffer, int32_t size);

// The registry key of the Winsock catalogs and the two values that name the
// current ones.
extern const char kWinsockParametersKey[];
extern const char kProtocolCatalogValue[];
extern const char kNameSpaceCatalogValue[];

// The catalog name from the outcome of reading its value: `status` as the
// registry returned it for the query. A text value gives its text; a missing
// value or one of another kind gives the empty text. Other failures give
// false.
bool CatalogNameFromQuery(long status, uint32_t kind, const std::string& data, std::string& name);
// Reads a catalog name below HKEY_LOCAL_MACHINE, the key opened for reading
// only. False on a failure other than a missing key or value.
bool ReadCatalogName(Registry& registry, const std::string& valueName, std::string& name);

// Inserts "NUL=<path>" lines for `paths` directly below the first "[rename]"
// line (compared in upper case, not trimmed) of the start-up rename file's
// lines, adding "[Rename]" at the end when there is none. Each entry goes
// directly below the header, so the entries end in reverse order.
void AddRenameEntries(std::vector<std::string>& lines, const std::vector<std::string>& paths);

class HelperServices {
 public:
  // `system` and `fs` must outlive this object.
  HelperServices(System& system, FileSystem& fs) : system_(system), fs_(fs) {}

  bool IsOsNt() const { return system_.IsNtFamily(); }
  // The Windows folder, or "C:\Windows" when the system cannot give it.
  std::string WindowsRoot() const;
  // The value of the variable, one leading and one trailing "%" removed;
  // empty when it is not set.
  std::string ResolveEnvVar(const std::string& name) const;
  // Placeholders resolved from the environment and the system folder, lower
  // case, "/" turned into "\", and a bare name placed in the system folder.
  std::string ResolveName(const std::string& text) const;
  // Whether a file (not a folder) exists at the text with its placeholders
  // resolved; fewer placeholders are known here than to ResolveName.
  bool FileExistsEx(const std::string& text) const;
  // Schedules the files for deletion at the next start: through the system
  // on the NT family (returns false whatever the outcome), otherwise through
  // the start-up rename file of the Windows folder (true once it is written).
  bool MoveTreeEx(const std::vector<std::string>& paths);

  System& Machine() const { return system_; }
  FileSystem& Files() const { return fs_; }

 private:
  std::string Resolve(const std::string& text, size_t placeholders) const;

  System& system_;
  FileSystem& fs_;
};

}  // namespace orv
