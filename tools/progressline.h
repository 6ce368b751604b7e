// The progress line of long work on a terminal: one line on standard error,
// drawn over as the work goes on and erased when it ends, so that only the
// results stay on the screen. orvtool shows it only when standard error is
// a terminal (tools/terminal.h) and the user did not ask for quiet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Control characters a terminal would act on (bytes below 0x20 other than
// tab, CR and LF, and 0x7F) replaced by '?', so that names read from a
// machine or an archive cannot move the cursor or retitle the window. A CR
// is kept only before an LF.
std::string MaskControls(std::string_view text);

// The fields joined by " | " and fitted into `columns` - 1 characters (the
// last column stays free: a terminal that wraps there would start a new
// line). The last field, a path, gives up its beginning to "..." first; when
// the other fields alone do not fit, the line is cut at its end; an empty
// last field is left out. Texts are in the system's code page, one character
// a byte; control characters and line breaks become '?'. `columns` 0 or less
// counts as 80.
std::string FitProgressLine(const std::vector<std::string>& fields, int columns);

// Where a progress line goes.
struct TerminalOutput {
  std::function<void(std::string_view)> write;  // UTF-8 text to the terminal
  std::function<int()> columns;                  // its width now, 0 when unknown
  std::function<uint64_t()> milliseconds;        // a steady clock
  bool escapes = true;  // erase with ESC [ K; without, blanks overwrite the old line
};

// Standard error as the terminal it is (only meaningful when it is one).
TerminalOutput StandardErrorTerminal();

class ProgressDisplay {
 public:
  // At most one redraw this often: a disk scan reports every folder.
  static constexpr uint64_t kRedrawMilliseconds = 100;

  explicit ProgressDisplay(TerminalOutput out) : out_(std::move(out)) {}
  ~ProgressDisplay() { Clear(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // True when Show would draw now: callers build their fields only then.
  bool Due() const;
  // Draws the fields (system code page, see FitProgressLine) over the line
  // when it is due or `now` asks for it (a new section of the work);
  // otherwise drops them, a later call shows newer ones.
  void Show(const std::vector<std::string>& fields, bool now = false);
  // Erases the line when one is drawn; the cursor stands at its start.
  void Clear();

 private:
  TerminalOutput out_;
  bool drawn_ = false;
  uint64_t lastDraw_ = 0;
  size_t lastWidth_ = 0;  // characters drawn last time
};

}  // namespace orv
