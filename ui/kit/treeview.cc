/*
 * Wraps a tree-view control: items are added under a parent or the root, read back by text and
 * check state, and walked by child, sibling and parent handles. Children can be loaded lazily:
 * AddPlaceholder shows an opening button on an item that has no children yet, and RemoveChildren
 * clears them before they are read again.
 */
#include "ui/kit/treeview.h"

namespace orv::win {

bool TreeView::Create(Window& parent, int id, const PixelRect& r, bool checkBoxes) {
  const DWORD style =
      WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  if (!CreateChild(parent, id, WC_TREEVIEWA, style, WS_EX_CLIENTEDGE, "", r)) return false;
  // Tick boxes are only reliable when the style is added after creation.
  if (checkBoxes)
    SetWindowLongA(hwnd_, GWL_STYLE, LONG(GetWindowLongA(hwnd_, GWL_STYLE) | TVS_CHECKBOXES));
  return true;
}

HTREEITEM TreeView::Add(HTREEITEM parentItem, const std::string& text) {
  TVINSERTSTRUCTA insert{};
  // A null parent puts the item at the root level; every item goes after its last sibling.
  insert.hParent = parentItem != nullptr ? parentItem : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  // pszText is a writable pointer, so a copy is passed; the control copies the text during the
  // insert.
  std::string copy = text;
  insert.item.pszText = &copy[0];
  // Null when the insert fails.
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(hwnd_, TVM_INSERTITEMA, 0, LPARAM(&insert)));
}

std::string TreeView::ItemText(HTREEITEM item) const {
  char buffer[MAX_PATH] = "";
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  // cchTextMax counts characters, equal to bytes with the ANSI messages; a longer text comes back
  // cut to MAX_PATH − 1 characters.
  tv.cchTextMax = sizeof(buffer);
  SendMessageA(hwnd_, TVM_GETITEMA, 0, LPARAM(&tv));
  return buffer;
}

bool TreeView::ItemChecked(HTREEITEM item) const {
  TVITEMA tv{};
  tv.mask = TVIF_STATE;
  tv.hItem = item;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageA(hwnd_, TVM_GETITEMA, 0, LPARAM(&tv));
  // The state image index sits in bits 12 to 15; with check boxes 1 is the unchecked box and 2 the
  // checked one, so an item without a state image reads as unchecked.
  return (tv.state >> 12) == 2;
}

void TreeView::SetItemChecked(HTREEITEM item, bool checked) {
  TVITEMA tv{};
  tv.mask = TVIF_STATE;
  tv.hItem = item;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  tv.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  SendMessageA(hwnd_, TVM_SETITEMA, 0, LPARAM(&tv));
}

HTREEITEM TreeView::Child(HTREEITEM item) const {
  // A null item asks for TVGN_ROOT, the first top-level item.
  return reinterpret_cast<HTREEITEM>(SendMessageA(
      hwnd_, TVM_GETNEXTITEM, item != nullptr ? TVGN_CHILD : TVGN_ROOT, LPARAM(item)));
}

HTREEITEM TreeView::Next(HTREEITEM item) const {
  return reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
}

HTREEITEM TreeView::Parent(HTREEITEM item) const {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_PARENT, LPARAM(item)));
}

void TreeView::Expand(HTREEITEM item) { SendMessageA(hwnd_, TVM_EXPAND, TVE_EXPAND, LPARAM(item)); }

void TreeView::AddPlaceholder(HTREEITEM item) {
  TVITEMA tv{};
  tv.mask = TVIF_CHILDREN;
  tv.hItem = item;
  // cChildren of 1 makes the control draw an expand button although the item has no children yet.
  tv.cChildren = 1;
  SendMessageA(hwnd_, TVM_SETITEMA, 0, LPARAM(&tv));
}

// The first child is fetched again after each delete, since deleting changes it, until none is
// left; with a null item Child returns the first root item, so every top-level item goes.
void TreeView::RemoveChildren(HTREEITEM item) {
  while (HTREEITEM child = Child(item)) SendMessageA(hwnd_, TVM_DELETEITEM, 0, LPARAM(child));
}

// Deleting TVI_ROOT removes every item in the tree.
void TreeView::Clear() { SendMessageA(hwnd_, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT)); }

}  // namespace orv::win
