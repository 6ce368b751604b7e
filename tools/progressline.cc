/*
 * Fits progress fields into one terminal line and redraws that line in place. Show asks Due to
 * limit redraws, fits the fields with FitProgressLine, converts them to UTF-8 and writes them
 * after a carriage return. It records the widest line drawn, so that a shorter line or Clear can
 * blank the leftover columns.
 */
#include "tools/progressline.h"

#include <algorithm>

#include "tools/codepage.h"
#include "tools/terminal.h"

namespace orv {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

constexpr std::string_view kSeparator = " | ";
constexpr std::string_view kEllipsis = "...";

}  // namespace

std::string MaskControls(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    // Tab and LF pass through, and CR only inside a CR LF pair, since a lone CR would send the
    // cursor back to the line start.
    if (c == '\t' || c == '\n' || (c == '\r' && i + 1 < out.size() && out[i + 1] == '\n')) continue;
    if (IsControl(c)) out[i] = '?';
  }
  return out;
}

std::string FitProgressLine(const std::vector<std::string>& fields, int columns) {
  const size_t room = static_cast<size_t>(columns > 0 ? columns : 80) - 1;
  std::string head, last;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string field = fields[i];
    for (char& c : field)
      if (IsControl(static_cast<unsigned char>(c))) c = '?';
    if (i + 1 < fields.size()) {
      if (i > 0) head += kSeparator;
      head += field;
    } else {
      last = std::move(field);
    }
  }
  if (fields.size() < 2) return last.substr(0, room);
  if (last.empty()) return head.substr(0, room);
  const std::string line = head + std::string(kSeparator) + last;
  if (line.size() <= room) return line;
  // The path keeps its end, where the folder being worked on is named.
  const size_t fixed = head.size() + kSeparator.size() + kEllipsis.size();
  // The line did not fit, so last is longer than room - fixed and the start index is valid. With
  // room 39 and an 11-byte head, fixed is 17 and the path's last 22 bytes follow the ellipsis.
  if (fixed < room) return head + std::string(kSeparator) + std::string(kEllipsis) + last.substr(last.size() - (room - fixed));
  return line.substr(0, room);
}

TerminalOutput StandardErrorTerminal() {
  TerminalOutput out;
  out.write = [](std::string_view text) { WriteTerminal(StdStream::kError, text); };
  out.columns = [] { return TerminalColumns(StdStream::kError); };
  out.milliseconds = TickMilliseconds;
  out.escapes = TerminalTakesEscapes();
  return out;
}

bool ProgressDisplay::Due() const {
  return !drawn_ || out_.milliseconds() - lastDraw_ >= kRedrawMilliseconds;
}

void ProgressDisplay::Show(const std::vector<std::string>& fields, bool now) {
  if (!now && !Due()) return;
  const std::string line = FitProgressLine(fields, out_.columns());
  // Fitting counts code-page bytes as columns, so conversion to UTF-8 has to come after it.
  std::string text = "\r" + Cp1252ToUtf8(line);
  if (out_.escapes) {
    text += "\x1b[K";
  } else if (line.size() < lastWidth_) {
    // Blanks cover what a wider earlier line left: after 50 characters, a 30-character line gets
    // 20 spaces.
    text += std::string(lastWidth_ - line.size(), ' ');
  }
  out_.write(text);
  drawn_ = true;
  lastDraw_ = out_.milliseconds();
  lastWidth_ = std::max(lastWidth_, line.size());
}

void ProgressDisplay::Clear() {
  if (!drawn_) return;
  out_.write(out_.escapes ? std::string("\r\x1b[K") : "\r" + std::string(lastWidth_, ' ') + "\r");
  drawn_ = false;
  lastWidth_ = 0;
}

}  // namespace orv
