// Reading a program's command line into parameters, the same way for the
// scanner and the monitor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The words of a whole command line (GetCommandLineA), the program path
// first. Characters up to the blank (blanks, tabs, other control characters)
// separate words; a double quote starts or ends a quoted run, in which they
// are part of the word; the quotes themselves are left out. A backslash is an
// ordinary character, so "C:\" is the word C:\ and a quote after a
// backslash still ends the run. A word made of quotes alone ("") is an empty
// word; a quote that is never closed runs to the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The words after the program path: the parameters the switches are read from.
std::vector<std::string> CommandLineParameters(std::string_view commandLine);

}  // namespace orv
