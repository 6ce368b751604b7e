/*
 * Creates the kit's push buttons as BUTTON children of a Window and paints the owner-drawn kinds.
 * Button supplies the tab-stopping creation that every kind uses. PictureButton and SkinButton are
 * created owner-drawn and registered with their parent, and their Draw gets the system's
 * DRAWITEMSTRUCT for each paint. The hot flag that DrawnButton keeps is set from outside through
 * SetHot, which repaints only on a change. Draw reads that flag together with the item's pressed
 * and disabled state to pick what to show.
 */
#include "ui/kit/button.h"

#include "ui/kit/skinpictures.h"
#include "ui/kit/window.h"

namespace orv::win {

bool Button::CreateStyled(Window& parent, int id, const std::string& caption, const PixelRect& r,
                          DWORD style) {
  // Every button kind is a tab stop; `style` adds only the kind, such as a push, check, radio or
  // owner-drawn button.
  return CreateChild(parent, id, "BUTTON", WS_TABSTOP | style, 0, caption, r);
}

bool Button::Create(Window& parent, int id, const std::string& caption, const PixelRect& r,
                    bool isDefault) {
  return CreateStyled(parent, id, caption, r, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void Button::Click() { SendMessageA(hwnd_, BM_CLICK, 0, 0); }

bool PictureButton::Create(Window& parent, int id, const PixelRect& r, HBITMAP normal, HBITMAP hot,
                           HBITMAP pressed) {
  // A missing hot or pressed picture reuses the normal one, so Draw meets a null entry only when
  // `normal` itself is null.
  pictures_[0] = normal;
  pictures_[1] = hot != nullptr ? hot : normal;
  pictures_[2] = pressed != nullptr ? pressed : normal;
  if (!CreateStyled(parent, id, "", r, BS_OWNERDRAW)) return false;
  // Only a button whose window was created is registered; a failed creation returns false with
  // nothing registered.
  parent.RegisterPicture(this);
  return true;
}

void DrawnButton::SetHot(bool hot) {
  // Repaints only on a change, and without erasing first, since Draw covers the whole item
  // rectangle itself.
  if (hot_ == hot) return;
  hot_ = hot;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureButton::Draw(const DRAWITEMSTRUCT& item) const {
  const RECT& r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  // Pressed wins over hot and hot over normal, so a button held down under the cursor shows index
  // 2.
  HBITMAP picture = pictures_[pressed ? 2 : hot_ ? 1 : 0];
  if (picture != nullptr) {
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(source, picture);
    BITMAP info{};
    GetObjectA(picture, sizeof(info), &info);
    // The whole bitmap is stretched to the item rectangle, whatever its own size.
    StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0,
               info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap is selected out again before the memory DC is deleted.
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    HBRUSH fill = CreateSolidBrush(parent_ != nullptr ? Rgb(parent_->Colors()[SkinColor::Frame3])
                                                      : GetSysColor(COLOR_BTNFACE));
    FillRect(item.hDC, &r, fill);
    DeleteObject(fill);
    FrameRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  if (disabled) {
    // Greyed: every other pixel turned white. A monochrome pattern paints
    // its 0 bits in the text colour and its 1 bits in the background colour;
    // OR-ing black leaves the picture, OR-ing white whitens it.
    static const WORD pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // A one-bit bitmap's rows are word aligned, hence the WORD array with one row in each entry.
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH brush = CreatePatternBrush(bits);
    const COLORREF oldText = ::SetTextColor(item.hDC, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(item.hDC, RGB(255, 255, 255));
    HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
    PatBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0x00FA0089);  // DPo
    // The brush and both colours are put back on the DC before the brush and its bitmap are
    // deleted, since a GDI object must not be deleted while it is selected.
    SelectObject(item.hDC, oldBrush);
    ::SetTextColor(item.hDC, oldText);
    SetBkColor(item.hDC, oldBack);
    DeleteObject(brush);
    DeleteObject(bits);
  }
}

bool SkinButton::Create(Window& parent, int id, const std::string& caption, const PixelRect& r) {
  if (!CreateStyled(parent, id, caption, r, BS_OWNERDRAW)) return false;
  parent.RegisterPicture(this);
  return true;
}

ScannerPicture SkinButton::PictureShown() const {
  // The pushed state is read from the control itself, not from a paint; hot counts only while the
  // button is enabled, as in Draw.
  const bool pressed = (SendMessageA(hwnd_, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  return pressed ? ScannerPicture::LargeButtonPressed
                 : hot_ && Enabled() ? ScannerPicture::LargeButtonHot : ScannerPicture::LargeButtonNormal;
}

COLORREF SkinButton::CaptionColor() const {
  // Without a parent the colours come from the scanner program's colour set.
  const ColorSet& colors = parent_ != nullptr ? parent_->Colors() : ColorSet(TextProgram::Scanner);
  return Rgb(colors[ColorOf(Enabled() ? ScannerElement::ButtonCaption
                                      : ScannerElement::ButtonCaptionDisabled)]);
}

void SkinButton::Draw(const DRAWITEMSTRUCT& item) const {
  const RECT& r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const ScannerPicture picture = pressed ? ScannerPicture::LargeButtonPressed
                                 : hot_ && !disabled ? ScannerPicture::LargeButtonHot
                                                     : ScannerPicture::LargeButtonNormal;
  HBITMAP bitmap = SkinBitmap(picture);
  // A missing picture for this state falls back to the normal one, and a missing normal one falls
  // back to a framed face in the system colour.
  if (bitmap == nullptr) bitmap = SkinBitmap(ScannerPicture::LargeButtonNormal);
  if (bitmap != nullptr) {
    DrawPicture(item.hDC, bitmap, r, 8);
  } else {
    FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  RECT text = r;
  // While pressed, the caption and glyph move one pixel right and down.
  if (pressed) OffsetRect(&text, 1, 1);
  if (glyph_ != nullptr) {
    BITMAP info{};
    GetObjectA(glyph_, sizeof(info), &info);
    // The glyph sits 10 pixels in and is centred vertically: a 16-pixel glyph on a 24-pixel button
    // is drawn 4 pixels below the top, and the caption then starts 26 pixels in.
    DrawSprite(item.hDC, glyph_, text.left + 10, text.top + (r.bottom - r.top - info.bmHeight) / 2);
    text.left += 10 + info.bmWidth;
  }
  SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, CaptionColor());
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd_, WM_GETFONT, 0, 0));
  // Uses the control's own font if one was set, else the kit's normal font.
  HGDIOBJ oldFont = SelectObject(item.hDC, font != nullptr ? font : SharedFonts().normal);
  const std::string caption = Text();
  DrawTextA(item.hDC, caption.c_str(), int(caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(item.hDC, oldFont);
  // The focus rectangle, 4 pixels inside the edge, is drawn only when the system does not ask for
  // focus cues to be hidden.
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    RECT focus = r;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(item.hDC, &focus);
  }
}

}  // namespace orv::win
