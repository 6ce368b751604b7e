// The report that unexpected errors leave in "orvdebuglog.txt". The handler
// shows nothing; it appends the report and the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/system.h"

namespace orv {

constexpr const char* kDebugLogName = "orvdebuglog.txt";

// What the handler knows about an error. The Windows side fills the last error
// code, its system message and the time; the thrower's class is the error's.
struct UnexpectedError {
  uint32_t lastError = 0;       // the thread's last operating-system error
  std::string systemMessage;    // the system's text for that code
  std::string message;          // the error's own message
  std::string timestamp;        // short date and long time of the user's locale
  std::string className;        // class of the object that raised the error
  size_t instanceSize = 0;      // that class's size in bytes
  bool isComponent = false;     // raised by a window or control
  std::string componentName;
};

// The report lines: eight, or nine for a component; none when the last error
// is 0 or 2 (file not found), which leave no trace.
std::vector<std::string> BuildErrorReport(const UnexpectedError& error);

// Appends `lines` to the text file at `path` (CR LF line ends), creating it
// when missing. The file is rewritten whole through a temporary file, so a
// failed write leaves the old content. False when the write failed.
bool AppendLines(FileSystem& fs, const std::string& path, const std::vector<std::string>& lines);

// The program-wide handler: appends the report to the program folder's debug
// log. A failure to write is not reported either.
void HandleUnexpectedError(FileSystem& fs, const std::string& programFolder,
                           const UnexpectedError& error);

// The facts of the exception being handled; call it inside a catch block.
// The thread's last operating-system error is read first, before anything
// else can change it (GetLastError on Windows, errno elsewhere), and the
// message is the system's text for that same code. The class is the
// exception's own (its dynamic type, demangled) and the size that of the
// nearest class the program knows: the exception's own for the program's
// and the standard library's errors. The time is the user's short date and
// long time from `system`.
UnexpectedError DescribeCurrentException(const System& system);

// Sets up the calling thread's exception state now. The run-time library
// does that on a thread's first throw, and doing it clears the thread's last
// error, so without this the first error a thread raises would leave no
// report. Call it on every thread whose errors the handler reports, when the
// handler is installed.
void PrepareExceptionReports();

// The programs' top-level handler: call it in the catch-all block of the
// message loop. Describes the exception being handled and appends its
// report to the program folder's debug log; nothing escapes from it.
void HandleCurrentException(FileSystem& fs, const System& system,
                            const std::string& programFolder) noexcept;

}  // namespace orv
