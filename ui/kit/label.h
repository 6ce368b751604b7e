// A static text: one line cut with an ellipsis, wrapped text, or a link.
#pragma once

#include <string>

#include "ui/kit/control.h"

namespace orv::win {

class Label : public Control {
 public:
  enum Align { Left, Centre, Right };
  // `wrap`: word-wrapped over several lines; otherwise one line cut with an
  // ellipsis. `notify`: clicks arrive as WM_COMMAND (links).
  bool Create(Window& parent, int id, const std::string& text, const PixelRect& r,
              Align align = Left, bool wrap = false, bool notify = false);
};

}  // namespace orv::win
