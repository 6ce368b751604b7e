/*
 * Builds popup menus whose items are owner-drawn. Each Add or AddSubmenu keeps a heap Item holding
 * the command and caption, and hands the Item's address to the menu as the item data. The owner
 * window forwards WM_MEASUREITEM and WM_DRAWITEM to the static Measure and Draw, which read that
 * address back to size and paint the caption in the skin's colours. Submenus passed in are only
 * borrowed: the destructor detaches them before destroying this menu, so they stay alive.
 */
#include "ui/kit/menu.h"

#include <algorithm>

#include "ui/kit/control.h"

namespace orv::win {

OwnerDrawnMenu::OwnerDrawnMenu() : menu_(CreatePopupMenu()) {}

OwnerDrawnMenu::~OwnerDrawnMenu() {
  // A destroyed menu destroys its submenus: the borrowed ones leave first.
  for (HMENU submenu : borrowed_)
    for (int i = GetMenuItemCount(menu_) - 1; i >= 0; --i)
      if (GetSubMenu(menu_, i) == submenu) RemoveMenu(menu_, UINT(i), MF_BYPOSITION);
  DestroyMenu(menu_);
}

void OwnerDrawnMenu::Add(int command, const std::string& caption) {
  // Each Item is held by a unique_ptr, so its address stays fixed when items_ grows. That address
  // is the item data Measure and Draw read back, so the Item must live as long as the menu item
  // does.
  items_.push_back(std::make_unique<Item>(Item{command, caption}));
  AppendMenuA(menu_, MF_OWNERDRAW, UINT_PTR(command),
              reinterpret_cast<LPCSTR>(items_.back().get()));
}

void OwnerDrawnMenu::AddSeparator() { AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr); }

void OwnerDrawnMenu::AddSubmenu(const std::string& caption, HMENU submenu, bool enabled) {
  // A submenu item carries command 0 and uses the submenu handle as its id. The handle is recorded
  // in borrowed_ so the destructor can take it out again.
  items_.push_back(std::make_unique<Item>(Item{0, caption}));
  borrowed_.push_back(submenu);
  AppendMenuA(menu_, MF_OWNERDRAW | MF_POPUP | (enabled ? 0u : MF_GRAYED), UINT_PTR(submenu),
              reinterpret_cast<LPCSTR>(items_.back().get()));
}

std::string OwnerDrawnMenu::Caption(int command) const {
  for (const auto& item : items_)
    if (item->command == command) return item->caption;
  return {};
}

void OwnerDrawnMenu::Popup(HWND owner, int x, int y) const {
  TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
}

bool OwnerDrawnMenu::Measure(MEASUREITEMSTRUCT& item) {
  // Items without item data, and owner-drawn controls that are not menus, are left to the caller
  // by returning false.
  if (item.CtlType != ODT_MENU || item.itemData == 0) return false;
  const Item& entry = *reinterpret_cast<const Item*>(item.itemData);
  // The caption is measured on the screen DC in the same shared font Draw selects, so the measured
  // width fits what is painted.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, SharedFonts().normal);
  SIZE size{};
  GetTextExtentPoint32A(dc, entry.caption.c_str(), int(entry.caption.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Every item is at least 180 pixels wide; the caption starts 23 pixels in.
  item.itemWidth = UINT(std::max<LONG>(size.cx + 32, 180));
  // Worked through: a caption 100 pixels wide gives max(132, 180) = 180 and one 170 wide gives
  // 202. A text 13 pixels high gives max(21, 20) = 21 pixels of height.
  item.itemHeight = UINT(std::max<LONG>(size.cy + 8, 20));
  return true;
}

bool OwnerDrawnMenu::Draw(const DRAWITEMSTRUCT& item, const ColorSet& colors) {
  if (item.CtlType != ODT_MENU || item.itemData == 0) return false;
  const Item& entry = *reinterpret_cast<const Item*>(item.itemData);
  // A disabled item is never treated as selected, so it keeps the disabled caption colour even
  // under the mouse.
  const bool disabled = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool selected = (item.itemState & ODS_SELECTED) != 0 && !disabled;
  RECT r = item.rcItem;
  // The whole item rectangle is filled first, so the highlight of a previous state does not
  // remain.
  HBRUSH back = CreateSolidBrush(Rgb(colors[ColorOf(ScannerElement::MenuBackground)]));
  FillRect(item.hDC, &r, back);
  DeleteObject(back);
  // A transparent background mode makes DrawText keep the fill just painted behind the caption.
  SetBkMode(item.hDC, TRANSPARENT);
  const SkinColor text = disabled   ? ColorOf(ScannerElement::ButtonCaptionDisabled)
                         : selected ? ColorOf(ScannerElement::MenuSelectedText)
                                    : ColorOf(ScannerElement::MenuText);
  ::SetTextColor(item.hDC, Rgb(colors[text]));
  HGDIOBJ old = SelectObject(item.hDC, SharedFonts().normal);
  RECT caption = r;
  caption.left += 23;
  DrawTextA(item.hDC, entry.caption.c_str(), int(entry.caption.size()), &caption,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (selected) {
    // The highlighted item is underlined in the highlight colour.
    HBRUSH line = CreateSolidBrush(Rgb(colors[SkinColor::Frame3]));
    // The underline is 2 pixels tall and sits just above the bottom edge. It starts 20 pixels in,
    // just left of the caption at 23, and ends 4 pixels short of the right edge.
    RECT under{r.left + 20, r.bottom - 3, r.right - 4, r.bottom - 1};
    FillRect(item.hDC, &under, line);
    DeleteObject(line);
  }
  // The previous font goes back into the DC before returning, since the DC belongs to the menu's
  // painting.
  SelectObject(item.hDC, old);
  return true;
}

}  // namespace orv::win
