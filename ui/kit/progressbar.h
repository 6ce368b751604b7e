// A progress bar whose bar and background colours can be set.
#pragma once

#include "ui/kit/control.h"

namespace orv::win {

class ProgressBar : public Control {
 public:
  bool Create(Window& parent, int id, const PixelRect& r);
  void SetRange(int total);
  void SetPosition(int position);
  int Position() const;
  void SetColors(COLORREF bar, COLORREF back);
};

}  // namespace orv::win
