// Path variables: the folders the scanner resolves at start-up, the
// placeholders ("%programfiles%", "%system%" ...) of reference objects, and
// the path normalisation the scans use. Environment, name resolution and the
// existence test are computed by the helper library; texts come back from it
// through one shared buffer and are taken by the count it returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/refloader.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace orv {

// The helper library as the scanner calls it. Text results are written into
// the caller's buffer as at most size - 1 characters and a zero byte; the
// return value is the number of characters written, negative on failure.
class HelperLibrary {
 public:
  virtual ~HelperLibrary() = default;
  virtual bool IsOsNt() = 0;
  virtual int32_t GetProtocolCatalog(char* buffer, int32_t size) = 0;
  virtual int32_t GetFileDetails(const char* path, char* buffer, int32_t size) = 0;
  // Schedules every file of `paths` for deletion at the next system start.
  virtual bool MoveTreeEx(const std::vector<std::string>& paths) = 0;
  virtual int32_t ResolveEnvVar(const char* name, char* buffer, int32_t size) = 0;
  virtual int32_t ResolveName(const char* text, char* buffer, int32_t size) = 0;
  virtual bool FileExistsEx(const char* text) = 0;
};

// The scanner's path variables. One object lives as long as the scanner;
// `helper`, `system` and `fs` must outlive it.
class PathVariables {
 public:
  static constexpr int32_t kHelperBufferSize = 14096;

  PathVariables(HelperLibrary& helper, System& system, FileSystem& fs);

  // Reads the start-up values: the Windows family, the system folder, the
  // temporary folder (variable "temp"), the Windows folder and the hosts file
  // path, which is left empty when no file exists there.
  void ResolveStartupFolders();
  bool IsNt() const { return isNt_; }
  const std::string& SystemFolder() const { return systemFolder_; }
  const std::string& WindowsFolder() const { return windowsFolder_; }
  const std::string& TempFolder() const { return tempFolder_; }
  const std::string& HostsFile() const { return hostsFile_; }

  // The path of a shell folder; empty when the shell cannot give it.
  std::string SpecialFolder(int csidl) const;
  // The environment expansion of "%name%" (percent signs added where
  // missing); the text unchanged when no such variable is set, and empty for
  // an empty name.
  std::string ExpandVariable(const std::string& name) const;
  // An environment variable read by the helper library; empty for names of
  // fewer than three characters.
  std::string EnvironmentValue(const std::string& name);
  // The normalised form of a path text: empty for texts under three
  // characters; otherwise placeholders resolved by the helper library, lower
  // case, double quotes removed and made a full path.
  std::string ResolvePath(const std::string& text);
  // False for texts under three characters; otherwise whether the helper
  // library finds a file (not a folder) there.
  bool PathFileExists(const std::string& text);

  // The other helper services the scanner uses, through the same buffer.
  std::string FileDetails(const std::string& path);
  std::string ProtocolCatalog();
  bool DeleteAtRestart(const std::vector<std::string>& paths) { return helper_.MoveTreeEx(paths); }

 private:
  // The text the helper wrote, by its count: empty for a negative count, and
  // never more than the buffer holds.
  std::string TakeText(int32_t count) const;

  HelperLibrary& helper_;
  System& system_;
  FileSystem& fs_;
  std::vector<char> buffer_;
  bool isNt_ = true;
  std::string systemFolder_;
  std::string windowsFolder_;
  std::string tempFolder_;
  std::string hostsFile_;
};

// Resolves the placeholders of conditional reference objects (types 8, 9
// and 10) while the reference file loads. The start-up values of `vars` must
// have been resolved.
class ReferencePlaceholders : public PlaceholderResolver {
 public:
  ReferencePlaceholders(PathVariables& vars, Registry& registry);

  // Reads the program-files and common-files folders from the registry, with
  // the environment as the fallback.
  void PrepareFolders() override;
  // Lower-cases the pattern, replaces the placeholders of the scanner's table
  // and normalises it with ResolvePath. False when the pattern names
  // "%programfiles%" on a system outside the NT family that has no program
  // files folder: the object is then left out.
  bool Resolve(std::string& pattern) const override;

  const std::string& ProgramFilesFolder() const { return programFiles_; }
  const std::string& CommonFilesFolder() const { return commonFiles_; }

 private:
  PathVariables& vars_;
  Registry& registry_;
  std::string programFiles_;
  std::string commonFiles_;
};

// Replaces every occurrence of `placeholder` in `text`, letters A to Z
// compared without regard to case. Replacement text is not searched again.
void ReplaceAllText(std::string& text, const std::string& placeholder, const std::string& value);

}  // namespace orv
