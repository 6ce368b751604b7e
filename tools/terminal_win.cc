/*
 * Windows side of the terminal calls: the standard handles are asked whether they are consoles and
 * how wide their windows are, and text goes to them as wide characters.
 */
#include "tools/terminal.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace orv {

namespace {

HANDLE Handle(StdStream stream) {
  return GetStdHandle(stream == StdStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

bool IsTerminal(StdStream stream) {
  DWORD mode = 0;
  const HANDLE handle = Handle(stream);
  // Only a handle that answers GetConsoleMode counts, so a redirected or missing handle is no
  // terminal.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

int TerminalColumns(StdStream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Handle(stream), &info)) return 0;
  // Measures the visible window, not the buffer: Left 0 and Right 79 give 80 columns.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void WriteTerminal(StdStream stream, std::string_view utf8) {
  std::fflush(stream == StdStream::kOutput ? stdout : stderr);
  if (utf8.empty()) return;
  // Two passes: this one only measures the UTF-16 length and the next fills the string. Text that
  // does not convert writes nothing.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
  const HANDLE handle = Handle(stream);
  // Older consoles take a limited buffer per call.
  constexpr DWORD kPiece = 8192;
  for (size_t at = 0; at < wide.size();) {
    const DWORD count = static_cast<DWORD>(std::min<size_t>(kPiece, wide.size() - at));
    DWORD written = 0;
    // Writing stops at a failed call or one that took nothing; otherwise it goes on after the
    // characters taken.
    if (!WriteConsoleW(handle, wide.data() + at, count, &written, nullptr) || written == 0) return;
    at += written;
  }
}

bool TerminalTakesEscapes() { return false; }

uint64_t TickMilliseconds() { return GetTickCount(); }

}  // namespace orv
