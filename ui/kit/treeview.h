// A tree of text items, optionally with check boxes, read lazily.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/kit/control.h"

namespace orv::win {

class TreeView : public Control {
 public:
  bool Create(Window& parent, int id, const PixelRect& r, bool checkBoxes);
  HTREEITEM Add(HTREEITEM parentItem, const std::string& text);
  std::string ItemText(HTREEITEM item) const;
  bool ItemChecked(HTREEITEM item) const;
  void SetItemChecked(HTREEITEM item, bool checked);
  void Clear();
  // Navigation: the first child (of the root for null), the next sibling,
  // the parent; null when there is none.
  HTREEITEM Child(HTREEITEM item) const;
  HTREEITEM Next(HTREEITEM item) const;
  HTREEITEM Parent(HTREEITEM item) const;
  void Expand(HTREEITEM item);
  // Gives `item` an opening button before its children are read.
  void AddPlaceholder(HTREEITEM item);
  void RemoveChildren(HTREEITEM item);
};

}  // namespace orv::win
