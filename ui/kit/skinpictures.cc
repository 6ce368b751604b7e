/*
 * Loads the skin's bitmaps lazily into one process-wide cache and draws them in three ways:
 * stretched with fixed edges, as colour-keyed sprites, or copied into image lists. UseSkinPictures
 * swaps the file paths and empties the cache. After that, SkinBitmap loads each picture on its
 * first request and falls back to the built-in resource. None of the drawing functions deletes a
 * bitmap it is given.
 */
#include "ui/kit/skinpictures.h"

#include <algorithm>
#include <array>

#include "ui/kit/control.h"

namespace orv::win {

namespace {
struct PictureCache {
  ScannerSkinPictures paths;
  std::array<HBITMAP, kScannerPictureCount> bitmaps{};
  // `tried` is kept apart from `bitmaps` so that a picture that failed to load stays null without
  // a new load attempt on every call.
  std::array<bool, kScannerPictureCount> tried{};
};
PictureCache& Pictures() {
  static PictureCache cache;
  return cache;
}
}  // namespace

void UseSkinPictures(const ScannerSkinPictures& pictures) {
  PictureCache& cache = Pictures();
  // Windows made before keep what they drew with: the old bitmaps stay.
  cache.paths = pictures;
  cache.bitmaps = {};
  cache.tried = {};
}

HBITMAP SkinBitmap(ScannerPicture picture) {
  PictureCache& cache = Pictures();
  // The picture's enum value indexes both arrays, so it has to be below kScannerPictureCount.
  const size_t i = size_t(picture);
  if (!cache.tried[i]) {
    cache.tried[i] = true;
    const std::string path = SkinPicturePath(cache.paths, picture);
    HANDLE loaded = nullptr;
    if (!path.empty()) loaded = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    // An empty skin path and a file that fails to load both fall back to the resource of the
    // picture's built-in name.
    if (loaded == nullptr) loaded = LoadImageA(Instance(), BuiltInPictureName(picture), IMAGE_BITMAP, 0, 0, 0);
    cache.bitmaps[i] = static_cast<HBITMAP>(loaded);
  }
  return cache.bitmaps[i];
}

void DrawPicture(HDC dc, HBITMAP bitmap, const RECT& r, int edge) {
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Worked through: a bitmap 40 pixels wide drawn into 100 pixels with edge 8 keeps min(8, 19, 50)
  // = 8 columns on each side and stretches the middle 24 source columns to 84. Asking for edge 30
  // gives 19, which leaves at least two source columns in the middle.
  edge = std::max(0, std::min({edge, int(info.bmWidth) / 2 - 1, w / 2}));
  if (edge > 0) {
    StretchBlt(dc, r.left, r.top, edge, h, source, 0, 0, edge, info.bmHeight, SRCCOPY);
    StretchBlt(dc, r.left + edge, r.top, w - 2 * edge, h, source, edge, 0, info.bmWidth - 2 * edge,
               info.bmHeight, SRCCOPY);
    StretchBlt(dc, r.right - edge, r.top, edge, h, source, info.bmWidth - edge, 0, edge, info.bmHeight,
               SRCCOPY);
  } else {
    StretchBlt(dc, r.left, r.top, w, h, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  SelectObject(source, old);
  DeleteDC(source);
}

void DrawSprite(HDC dc, HBITMAP bitmap, int x, int y) {
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  const COLORREF key = GetPixel(source, 0, info.bmHeight - 1);
  TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, key);
  SelectObject(source, old);
  DeleteDC(source);
}

HIMAGELIST MakeImageList(const std::vector<ScannerPicture>& pictures, int width, int height,
                         bool masked) {
  // A program without the built-in pictures (the monitor) keeps the system's.
  for (ScannerPicture picture : pictures)
    if (SkinBitmap(picture) == nullptr) return nullptr;
  // This point is reached only when every picture has loaded, so a returned list never has a gap.
  HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | (masked ? ILC_MASK : 0),
                                     int(pictures.size()), 0);
  if (list == nullptr) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (ScannerPicture picture : pictures) {
    // Each picture in the list's size: a skin's bitmap of another size is stretched.
    HBITMAP cell = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, cell);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawPicture(dc, SkinBitmap(picture), all);
    // The mask colour is read from the cell after stretching, so it is the bottom left pixel of
    // the drawn picture, not of the source bitmap.
    const COLORREF key = GetPixel(dc, 0, height - 1);
    // The cell is taken out of the memory DC before the image list copies it. It is deleted
    // afterwards, since the list keeps its own copy.
    SelectObject(dc, old);
    if (masked) ImageList_AddMasked(list, cell, key);
    else ImageList_Add(list, cell, nullptr);
    DeleteObject(cell);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

}  // namespace orv::win
