/*
 * Finds and reads a help topic from the .det file beside the language file, places a hint
 * rectangle within the screen near the cursor, and steps a hint's upward slide.
 */
#include "ui/model/hintwindow.h"

#include "core/inifile.h"
#include "base/text.h"
#include "core/texttable.h"

namespace orv {

const char kNoHelpContent[] = "No Content for this topic<br>Please see the orvane manual.";

std::string HelpFilePath(const std::string& languageFilePath) {
  const size_t nameStart = FolderOfPath(languageFilePath).size();
  const size_t dot = languageFilePath.rfind('.');
  // Only a dot in the file name counts: 'lang/english.lng' gives 'lang/english.det', while
  // 'lang.d/english' gives 'lang.d/english.det'.
  if (dot == std::string::npos || dot < nameStart) return languageFilePath + ".det";
  return languageFilePath.substr(0, dot) + ".det";
}

std::string ReadHelpTopic(const FileSystem& fs, const std::string& languageFilePath,
                          const std::string& currentFolder, const std::string& topic) {
  std::string path = HelpFilePath(languageFilePath);
  // With no language file, or no help file beside it, default.det in the current folder is read.
  if (languageFilePath.empty() || !fs.FileExists(path)) path = currentFolder + "default.det";
  std::string bytes;
  IniFile file;
  if (fs.ReadWholeFile(path, bytes)) file.Parse(bytes);
  // kNoHelpContent is passed as the fallback value when the topic has no content entry.
  return ExpandLineBreaks(file.ReadString(topic, "content", kNoHelpContent));
}

PixelRect PlaceHint(int cursorX, int cursorY, int textHeight, int screenWidth, int screenHeight) {
  const int width = kHintWidth;
  const int height = textHeight + kHintExtraHeight;
  int left = cursorX, top = cursorY;
  // A hint past the right edge is pulled back with an 8-pixel margin, one past the bottom with 32,
  // and both coordinates are then clamped at 0; cursor x 950 on a 1024-wide screen with a hint 200
  // wide gives left 816.
  if (left + width > screenWidth) left = screenWidth - width - 8;
  if (left < 0) left = 0;
  if (top + height > screenHeight) top = screenHeight - height - 32;
  if (top < 0) top = 0;
  return {left, top, left + width, top + height};
}

bool HintSlide::Tick(int& top) {
  // The step grows by 4 each tick: from a counter of 0, top falls by 4, 8, 12 and so on, and true
  // comes back once top is below −999.
  top -= counter_ + 4;
  counter_ += 4;
  return top < -999;
}

}  // namespace orv
