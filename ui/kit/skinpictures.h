// The skin's pictures and the ways they are drawn: stretched with fixed
// edges, as sprites, or made into image lists.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "ui/model/skin.h"

namespace orv::win {

// The skin's pictures: set once at start-up, before the windows are made.
// Each picture is the skin's bitmap when the skin holds it, else the
// built-in one; a picture once loaded stays for the whole run.
void UseSkinPictures(const ScannerSkinPictures& pictures);
// The picture; null when neither the skin's file nor the resource loads.
HBITMAP SkinBitmap(ScannerPicture picture);
// Draws `bitmap` into `r`: its `edge` columns at the left and at the right
// keep their width, the middle stretches (0: the whole picture stretches).
void DrawPicture(HDC dc, HBITMAP bitmap, const RECT& r, int edge = 0);
// Draws `bitmap` in its own size at `x`, `y`, leaving out the colour of its
// bottom left pixel (the picture's background).
void DrawSprite(HDC dc, HBITMAP bitmap, int x, int y);
// An image list of `pictures` in their order, each `width` × `height`;
// `masked`: the colour of each picture's bottom left pixel is left out.
HIMAGELIST MakeImageList(const std::vector<ScannerPicture>& pictures, int width, int height,
                         bool masked);

}  // namespace orv::win
