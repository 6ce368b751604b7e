/*
 * Creates a horizontal slider with tick marks, sets and reads its position, and can replace the
 * drawn thumb with a bitmap. SetThumbPicture sizes the thumb to the picture, and CustomDraw, fed
 * the bar's custom-draw notifications by its owner, paints it.
 */
#include "ui/kit/trackbar.h"

#include "ui/kit/skinpictures.h"

namespace orv::win {

bool TrackBar::Create(Window& parent, int id, const PixelRect& r, int minimum, int maximum) {
  if (!CreateChild(parent, id, TRACKBAR_CLASSA, WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, 0, "", r))
    return false;
  // MAKELPARAM packs each limit into 16 bits; TRUE redraws the bar at once.
  SendMessageA(hwnd_, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
  return true;
}

void TrackBar::SetPosition(int position) { SendMessageA(hwnd_, TBM_SETPOS, TRUE, LPARAM(position)); }

int TrackBar::Position() const { return int(SendMessageA(hwnd_, TBM_GETPOS, 0, 0)); }

void TrackBar::SetThumbPicture(HBITMAP picture) {
  thumb_ = picture;
  if (picture == nullptr) return;
  BITMAP info{};
  GetObjectA(picture, sizeof(info), &info);
  // TBS_FIXEDLENGTH must be set before TBM_SETTHUMBLENGTH takes effect; the thumb's length then
  // follows the bitmap's height.
  SetWindowLongA(hwnd_, GWL_STYLE, LONG(GetWindowLongA(hwnd_, GWL_STYLE) | TBS_FIXEDLENGTH));
  SendMessageA(hwnd_, TBM_SETTHUMBLENGTH, WPARAM(info.bmHeight), 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT TrackBar::CustomDraw(NMHDR& header) const {
  if (header.code != NM_CUSTOMDRAW || thumb_ == nullptr) return CDRF_DODEFAULT;
  auto& draw = reinterpret_cast<NMCUSTOMDRAW&>(header);
  // Asking for item notifications at prepaint makes the bar report each of its parts, including
  // the thumb.
  if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.dwDrawStage != CDDS_ITEMPREPAINT || draw.dwItemSpec != TBCD_THUMB) return CDRF_DODEFAULT;
  BITMAP info{};
  GetObjectA(thumb_, sizeof(info), &info);
  const RECT& r = draw.rc;
  // Centres the bitmap in the thumb rectangle: a 9-wide bitmap in a rectangle from x 20 to 31
  // starts at 20 + (11 − 9) / 2 = 21.
  DrawSprite(draw.hdc, thumb_, r.left + (r.right - r.left - info.bmWidth) / 2,
             r.top + (r.bottom - r.top - info.bmHeight) / 2);
  // Skipping the default keeps the system's own thumb from being drawn over the picture.
  return CDRF_SKIPDEFAULT;
}

}  // namespace orv::win
