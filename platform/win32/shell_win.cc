#include <windows.h>
#include <shellapi.h>

#include "platform/shell.h"

namespace orv {

namespace {

class Win32Shell : public Shell {
 public:
  bool DeletePath(const std::string& path, bool toRecycleBin) override {
    if (path.empty()) return false;
    // The source is a list of names, each ended by a zero, ended by one more.
    std::string from = path;
    from.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    if (toRecycleBin) op.fFlags |= FOF_ALLOWUNDO;
    return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted;
  }

  bool Execute(const std::string& verb, const std::string& file,
               const std::string& parameters) override {
    const HINSTANCE result =
        ShellExecuteA(nullptr, verb.c_str(), file.c_str(),
                      parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success; the rest are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
  }

  bool ShowProperties(const std::string& path) override {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.lpVerb = "properties";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOW;
    return ShellExecuteExA(&info) != 0;
  }
};

}  // namespace

Shell& MachineShell() {
  static Win32Shell shell;
  return shell;
}

}  // namespace orv
