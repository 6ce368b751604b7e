// Popup menus painted by their owner in the skin's colours.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/model/skin.h"

namespace orv::win {

// A popup menu whose items the owner window paints in the skin's colours.
class OwnerDrawnMenu {
 public:
  OwnerDrawnMenu();
  ~OwnerDrawnMenu();
  OwnerDrawnMenu(const OwnerDrawnMenu&) = delete;
  OwnerDrawnMenu& operator=(const OwnerDrawnMenu&) = delete;
  HMENU Handle() const { return menu_; }
  void Add(int command, const std::string& caption);
  void AddSeparator();
  // An item opening `submenu`, which stays its owner's: it is taken out
  // again before this menu is destroyed.
  void AddSubmenu(const std::string& caption, HMENU submenu, bool enabled);
  // The caption of the item with `command`, empty when there is none.
  std::string Caption(int command) const;
  // Shows the menu at a screen point; the chosen command arrives at `owner`
  // as WM_COMMAND.
  void Popup(HWND owner, int x, int y) const;
  // For the owner's WM_MEASUREITEM and WM_DRAWITEM.
  static bool Measure(MEASUREITEMSTRUCT& item);
  static bool Draw(const DRAWITEMSTRUCT& item, const ColorSet& colors);

 private:
  struct Item {
    int command;
    std::string caption;
  };
  HMENU menu_;
  std::vector<std::unique_ptr<Item>> items_;
  std::vector<HMENU> borrowed_;
};

}  // namespace orv::win
