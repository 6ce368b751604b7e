// The hint window: which help text it shows, where it opens, and how it
// slides away. The help-topic file is the language file with the extension
// ".det"; one section per topic, its key "content" holding the text.
#pragma once

#include <string>

#include "platform/filesystem.h"
#include "ui/model/mainlayout.h"

namespace orv {

// The text shown for a topic that neither file holds.
extern const char kNoHelpContent[];  // with "<br>", as a file would hold it

// The help-topic file of a language file: its path with the extension
// changed to ".det" (added when the name has none).
std::string HelpFilePath(const std::string& languageFilePath);

// The topic's text, "<br>" turned into CR LF. Read from the language file's
// ".det" file, or, when that file does not exist, from "default.det" in
// `currentFolder` (with its trailing backslash); a missing file or topic
// gives the default text.
std::string ReadHelpTopic(const FileSystem& fs, const std::string& languageFilePath,
                          const std::string& currentFolder, const std::string& topic);

constexpr int kHintWidth = 321;
constexpr int kHintTextMargin = 8;    // the text wraps at the width minus this
constexpr int kHintExtraHeight = 24;  // added to the text's height

// The hint window's rectangle for a text `textHeight` pixels high opened at
// the mouse cursor: kept inside the screen as the window has always done
// (8 pixels from the right, 32 from the bottom), never above or left of 0.
PixelRect PlaceHint(int cursorX, int cursorY, int textHeight, int screenWidth, int screenHeight);

// The closing movement: each tick moves the window up by the step counter
// plus 4 pixels and grows the counter by 4.
class HintSlide {
 public:
  // MoveHints 0 makes the window leave at once.
  explicit HintSlide(int moveHints) : counter_(moveHints != 0 ? 1 : 1800) {}
  // Moves `top`; true when the window is past -999 and is to be hidden.
  bool Tick(int& top);

 private:
  int counter_;
};

}  // namespace orv
