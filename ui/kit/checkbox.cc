/*
 * Check boxes and radio buttons are BUTTON children whose auto styles let the control keep its own
 * checked state, which is read and set with BM_GETCHECK and BM_SETCHECK.
 */
#include "ui/kit/checkbox.h"

#include "ui/kit/window.h"

namespace orv::win {

bool CheckBox::Create(Window& parent, int id, const std::string& caption, const PixelRect& r) {
  if (!CreateStyled(parent, id, caption, r, BS_AUTOCHECKBOX)) return false;
  parent.RegisterCheck(hwnd_);
  return true;
}

bool CheckBox::Checked() const {
  // Only BST_CHECKED counts as checked.
  return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
  SendMessageA(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool RadioButton::Create(Window& parent, int id, const std::string& caption, const PixelRect& r,
                         bool firstOfGroup) {
  return CreateStyled(parent, id, caption, r, BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP : 0));
}

}  // namespace orv::win
