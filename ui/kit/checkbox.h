// Check boxes and radio buttons, drawn with the skin's check box pictures.
#pragma once

#include <string>

#include "ui/kit/button.h"

namespace orv::win {

class CheckBox : public Button {
 public:
  // Drawn with the skin's check box pictures.
  bool Create(Window& parent, int id, const std::string& caption, const PixelRect& r);
  bool Checked() const;
  void SetChecked(bool checked);
};

class RadioButton : public CheckBox {
 public:
  // `firstOfGroup` starts a new group of choices.
  bool Create(Window& parent, int id, const std::string& caption, const PixelRect& r,
              bool firstOfGroup);
};

}  // namespace orv::win
