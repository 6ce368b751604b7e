#include "ui/kit/label.h"

namespace orv::win {

bool Label::Create(Window& parent, int id, const std::string& text, const PixelRect& r,
                   Align align, bool wrap, bool notify) {
  DWORD style = SS_NOPREFIX;
  if (align == Centre) style |= SS_CENTER;
  else if (align == Right) style |= SS_RIGHT;
  else if (!wrap) style |= SS_LEFTNOWORDWRAP;
  // A single line too long for its field ends in an ellipsis; links and
  // right-aligned texts are sized to fit and keep their exact extent.
  if (!wrap && !notify && align != Right) style |= SS_ENDELLIPSIS;
  if (notify) style |= SS_NOTIFY;
  return CreateChild(parent, id, "STATIC", style, 0, text, r);
}

}  // namespace orv::win
