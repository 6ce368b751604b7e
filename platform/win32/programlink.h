// The link between the two programs: each finds the other's main window by
// its class, but talks only to a window whose process runs the other
// program's file in its own program folder (both paths compared in their long
// form, so a program started through an 8.3 name is still itself). Messages
// go with SendMessageTimeout, aborted when the receiver hangs, so neither
// program can be held up by the other or by a stranger's window of the same
// class. The same link serves a second instance looking for the first.
//
// A program of the same user can still put any window in wParam; the
// receiver's check only keeps out programs that do not bother, and what a
// command can do is kept small and visible by the receiver.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace orv::win {

// How long a message may take before the sender gives up.
constexpr UINT kProgramLinkTimeoutMs = 3000;

class ProgramLink {
 public:
  // The link to program file `programName` in folder `ownFolder` whose main
  // window has class `windowClass`.
  ProgramLink(const std::string& ownFolder, std::string windowClass, const std::string& programName);

  // The first top-level window of the class that belongs to the program;
  // null when there is none (windows of the class run by other program
  // files are passed over).
  HWND Find() const;
  // Runs the program from the folder, shown normally; false when it could
  // not be started.
  bool Start() const;
  // Sends WM_COPYDATA (identifier, the text with its zero byte) with `from`
  // in wParam; false when the receiver did not answer in time or is gone.
  bool Send(HWND to, HWND from, uint32_t identifier, const std::string& text) const;
  // Sends a plain message; false when it was not answered in time.
  bool SendPlain(HWND to, UINT message) const;
  // Whether `window` (a sender's wParam) belongs to the program.
  bool Owns(HWND window) const;

  // The long form of the program file of the process that owns `window`;
  // empty when it cannot be read.
  static std::string ProgramOfWindow(HWND window);

 private:
  std::string program_;  // the program file's path, long form
  std::string windowClass_;
};

}  // namespace orv::win
