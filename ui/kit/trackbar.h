// A slider whose thumb may be one of the skin's pictures.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ui/kit/control.h"

namespace orv::win {

class TrackBar : public Control {
 public:
  bool Create(Window& parent, int id, const PixelRect& r, int minimum, int maximum);
  void SetPosition(int position);
  int Position() const;
  // The thumb drawn as `picture` (its bottom left pixel's colour left out);
  // the owner hands the bar's NM_CUSTOMDRAW to CustomDraw.
  void SetThumbPicture(HBITMAP picture);
  LRESULT CustomDraw(NMHDR& header) const;

 private:
  HBITMAP thumb_ = nullptr;
};

}  // namespace orv::win
