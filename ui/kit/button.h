// Push buttons: the system's own, and those the window paints itself
// (pictures, the skin's large buttons).
#pragma once

#include <string>

#include "ui/kit/control.h"
#include "ui/model/skin.h"

namespace orv::win {

class Button : public Control {
 public:
  bool Create(Window& parent, int id, const std::string& caption, const PixelRect& r,
              bool isDefault = false);
  // A click as the user makes it: BM_CLICK, which sends WM_COMMAND.
  void Click();

 protected:
  std::string Displayed(const std::string& text) const override { return NoPrefix(text); }
  bool CreateStyled(Window& parent, int id, const std::string& caption, const PixelRect& r,
                    DWORD style);
};

// A button the window paints itself, with a mouse-over state: the window
// marks the button under the cursor hot.
class DrawnButton : public Button {
 public:
  virtual void Draw(const DRAWITEMSTRUCT& item) const = 0;
  void SetHot(bool hot);
  bool Hot() const { return hot_; }

 protected:
  bool hot_ = false;
};

// A picture (a bitmap resource or a drawn fallback), for the menu pictures
// and the help buttons.
class PictureButton : public DrawnButton {
 public:
  // `bitmaps`: normal, mouse over, pressed; a null entry falls back to the
  // normal picture, all null to a plain framed square.
  bool Create(Window& parent, int id, const PixelRect& r, HBITMAP normal, HBITMAP hot,
              HBITMAP pressed);
  void Draw(const DRAWITEMSTRUCT& item) const override;
  // The picture shown: 0 normal, 1 mouse over, 2 pressed.
  HBITMAP Picture(int state) const { return pictures_[state]; }

 private:
  HBITMAP pictures_[3] = {nullptr, nullptr, nullptr};
};

// A large button: the skin's large button pictures (normal, mouse over,
// pressed) behind its caption, which is drawn in the button caption colour,
// or the disabled one; optionally a glyph left of the caption.
class SkinButton : public DrawnButton {
 public:
  bool Create(Window& parent, int id, const std::string& caption, const PixelRect& r);
  void SetGlyph(HBITMAP glyph) { glyph_ = glyph; }
  void Draw(const DRAWITEMSTRUCT& item) const override;
  // The picture the button shows now (for tests): normal, hot or pressed.
  ScannerPicture PictureShown() const;
  // The caption's colour now.
  COLORREF CaptionColor() const;

 private:
  HBITMAP glyph_ = nullptr;
};

}  // namespace orv::win
