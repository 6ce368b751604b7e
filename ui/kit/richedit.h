// A read-only rich-text box of coloured lines.
#pragma once

#include <string>

#include "ui/kit/control.h"

namespace orv::win {

// A rich-text box lines are appended to, each in its own colour, weight and size.
class RichEdit : public Control {
 public:
  bool Create(Window& parent, int id, const PixelRect& r);
  void AppendLine(const std::string& text, COLORREF color, bool bold, int points);
  std::string AllText() const;
};

}  // namespace orv::win
