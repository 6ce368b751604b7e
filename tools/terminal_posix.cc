/*
 * POSIX side of the terminal calls, each working on the file descriptor of standard output or
 * standard error.
 */
#include "tools/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace orv {

namespace {

int Descriptor(StdStream stream) { return stream == StdStream::kOutput ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

bool IsTerminal(StdStream stream) { return isatty(Descriptor(stream)) == 1; }

int TerminalColumns(StdStream stream) {
  winsize size{};
  // Gives 0 when the descriptor is no terminal or its size cannot be read; a terminal that reports
  // no width also gives 0.
  if (ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void WriteTerminal(StdStream stream, std::string_view utf8) {
  // Flushing first puts text buffered in stdio ahead of these raw bytes. Since write may take only
  // part of the text, the loop goes on from where it stopped.
  std::fflush(stream == StdStream::kOutput ? stdout : stderr);
  const int fd = Descriptor(stream);
  while (!utf8.empty()) {
    const ssize_t written = write(fd, utf8.data(), utf8.size());
    if (written <= 0) return;  // a terminal gone away takes nothing more
    utf8.remove_prefix(static_cast<size_t>(written));
  }
}

bool TerminalTakesEscapes() { return true; }

uint64_t TickMilliseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace orv
