#include "report/exceptionlog.h"

#include "core/product.h"
#include "core/steplabel.h"
#include "core/text.h"

namespace orv {

std::vector<std::string> BuildErrorReport(const UnexpectedError& error) {
  if (error.lastError == 0 || error.lastError == 2) return {};
  std::vector<std::string> lines = {
      "Exception generated on : " + error.timestamp,
      std::string(kProductName) + " " + std::to_string(kMajorVersion) + " Build" + kBuildNumber,
      "ErrorCode : " + std::to_string(error.lastError),
      "Message : " + error.systemMessage + "(" + error.message + ")",
      "Section : " + CurrentSection(),
      "Object ClassName : " + error.className,
      "Object InstanceSize : " + std::to_string(error.instanceSize),
  };
  if (error.isComponent) lines.push_back("Object InstanceName : " + error.componentName);
  lines.push_back(std::string(49, '='));
  return lines;
}

bool AppendLines(FileSystem& fs, const std::string& path, const std::vector<std::string>& lines) {
  std::string existing;
  std::vector<std::string> all;
  if (fs.FileExists(path)) {
    // A log that exists but cannot be read is left as it is rather than replaced.
    if (!fs.ReadWholeFile(path, existing)) return false;
    all = SplitLines(existing);
  }
  all.insert(all.end(), lines.begin(), lines.end());
  return fs.ReplaceFile(path, JoinLinesCrLf(all));
}

void HandleUnexpectedError(FileSystem& fs, const std::string& programFolder,
                           const UnexpectedError& error) {
  const std::vector<std::string> report = BuildErrorReport(error);
  if (report.empty()) return;
  AppendLines(fs, programFolder + kDebugLogName, report);
}

}  // namespace orv
