// Standard output and standard error as orvtool sees them: whether a person
// watches them on a terminal, how wide it is, and writing text there. One
// implementation per platform (terminal_posix.cc, terminal_win.cc).
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

enum class StdStream { kOutput, kError };

// True when the stream is a terminal: on POSIX systems a tty, on Windows a
// console. A pipe, a file or the null device is none (on Windows NUL is a
// character device, which _isatty takes for a terminal; a console is asked
// for its mode instead).
bool IsTerminal(StdStream stream);

// Columns of the terminal's window, 0 when the stream is no terminal or the
// width cannot be read.
int TerminalColumns(StdStream stream);

// Writes UTF-8 text to the stream, which IsTerminal said is a terminal: on
// POSIX systems the bytes; on Windows as wide characters to the console, so
// that it shows the same characters whatever the console's code page.
void WriteTerminal(StdStream stream, std::string_view utf8);

// Escape sequences that move the cursor and erase: POSIX terminals take
// them; a Windows console of XP's time prints them as text.
bool TerminalTakesEscapes();

// Milliseconds from a steady clock, for spacing out the redraws.
uint64_t TickMilliseconds();

}  // namespace orv
