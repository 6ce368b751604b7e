// The common dialogs and shell calls the windows of both programs share:
// the save dialog, printing lines, writing a whole file, a shell verb on a
// path, and the date and time report titles show.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orv::win {

// The user's short date and long time, as report titles and bookmarks show them.
std::string NowText();

// The file the user picks in the save dialog; empty when cancelled.
std::string AskSaveFile(HWND owner, const char* title, const char* filter, const char* extension);

// Prints `lines` on the printer the user picks, one line under the other in
// the printer's default font, starting a new page when one is full; the print
// job is named `title`. False when printing failed (a cancelled dialog is no
// failure).
bool PrintLines(HWND owner, const std::string& title, const std::vector<std::string>& lines);

// Writes `bytes` to a new file `path`, replacing one that exists.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The shell's verb on one path; the path is the file the verb acts on, never
// part of a command line a name could extend.
void ShellVerb(HWND owner, const char* verb, const std::string& path);

}  // namespace orv::win
