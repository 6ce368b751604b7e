/*
 * Wraps a virtual report-style list view whose rows the owner supplies on demand. Create installs
 * the cell-text callback, the skin colours and a subclass. SetHandlers installs the callbacks for
 * images, check marks, toggling, sorting, opening, hints, bold rows and row colours. OnNotify,
 * given the list's notifications, answers display requests, clicks, keys and custom draw from
 * those callbacks, while the subclass paints the header. The list holds no row data, so after the
 * owner's data changes, SetRowCount or an invalidation makes it ask again.
 */
#include "ui/kit/listview.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/kit/skinpictures.h"
#include "ui/kit/window.h"

namespace orv::win {

bool ListView::Create(Window& parent, int id, const PixelRect& r, CellText cellText) {
  cellText_ = std::move(cellText);
  // LVS_OWNERDATA makes the list virtual: it stores only a row count and asks for each row's text
  // and state as it paints.
  if (!CreateChild(parent, id, WC_LISTVIEWA,
                   WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                   WS_EX_CLIENTEDGE, "", r))
    return false;
  // Check boxes stay on only until SetHandlers, which keeps them only when a checked callback is
  // given.
  SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  const COLORREF back = Rgb(parent.Colors()[SkinColor::Listback1]);
  SendMessageA(hwnd_, LVM_SETBKCOLOR, 0, back);
  SendMessageA(hwnd_, LVM_SETTEXTBKCOLOR, 0, back);
  SendMessageA(hwnd_, LVM_SETTEXTCOLOR, 0, Rgb(parent.Colors()[SkinColor::ListItemFont]));
  // The selection, column and header colours are kept for the custom draw below, since the list's
  // own colours do not cover them.
  selectionText_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListSelectionText)]);
  selectionBack_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListSelection)]);
  oddColumn_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListOddColumn)]);
  evenColumn_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListEvenColumn)]);
  headerBack_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListHeader)]);
  headerText_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListHeaderText)]);
  border_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListBorder)]);
  // The header tells only the list how to draw it: the list is subclassed
  // to paint it in the skin's header colours.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The object is stored in the window before the procedure is replaced, so Subclass finds it from
  // the first message. The previous procedure is kept so every other message can be passed on.
  listProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListView::Subclass)));
  parent.RegisterList(this);
  return true;
}

LRESULT CALLBACK ListView::Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ListView*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // No stored object, as after WM_NCDESTROY cleared it, means default handling.
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NOTIFY) {
    auto& header = *reinterpret_cast<NMHDR*>(lParam);
    // The header sends its custom-draw notification to its parent, the list, so only this subclass
    // sees it.
    if (header.code == NM_CUSTOMDRAW && header.hwndFrom == ListView_GetHeader(hwnd))
      return self->HeaderDraw(reinterpret_cast<NMCUSTOMDRAW&>(header));
  }
  // Read before WM_NCDESTROY clears the link, because that last message must still reach the
  // list's own procedure, which is put back first.
  const WNDPROC previous = self->listProcedure_;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  }
  return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

LRESULT ListView::HeaderDraw(NMCUSTOMDRAW& draw) const {
  // The first stage paints the whole header background, including the part right of the last
  // column, and asks for one notification per column.
  if (draw.dwDrawStage == CDDS_PREPAINT) {
    HBRUSH back = CreateSolidBrush(headerBack_);
    FillRect(draw.hdc, &draw.rc, back);
    DeleteObject(back);
    return CDRF_NOTIFYITEMDRAW;
  }
  if (draw.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  RECT r = draw.rc;
  HBRUSH back = CreateSolidBrush(headerBack_);
  FillRect(draw.hdc, &r, back);
  DeleteObject(back);
  HBRUSH line = CreateSolidBrush(border_);
  // Each column gets a one-pixel separator on its right, kept 2 pixels from the top and bottom,
  // and a line along its bottom.
  RECT right{r.right - 1, r.top + 2, r.right, r.bottom - 2};
  FillRect(draw.hdc, &right, line);
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  FillRect(draw.hdc, &bottom, line);
  DeleteObject(line);
  char text[260] = "";
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  // The caption and format are read from the header; a caption longer than the buffer is cut.
  SendMessageA(draw.hdr.hwndFrom, HDM_GETITEMA, draw.dwItemSpec, LPARAM(&item));
  // A pressed column's caption moves one pixel right and down.
  if ((draw.uItemState & CDIS_SELECTED) != 0) OffsetRect(&r, 1, 1);
  r.left += 6;
  r.right -= 4;
  SetBkMode(draw.hdc, TRANSPARENT);
  ::SetTextColor(draw.hdc, headerText_);
  HGDIOBJ old = SelectObject(draw.hdc, SharedFonts().normal);
  // The column's own alignment.
  const UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER  ? DT_CENTER
                     : (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                                                                 : DT_LEFT;
  DrawTextA(draw.hdc, text, -1, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(draw.hdc, old);
  // The header draws nothing of its own over this.
  return CDRF_SKIPDEFAULT;
}

void ListView::AddColumn(const std::string& caption, int width) {
  // The new column goes after the existing ones, and its index is also its subitem.
  const int index = Header_GetItemCount(ListView_GetHeader(hwnd_));
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.cx = width;
  column.iSubItem = index;
  // The structure takes a non-const pointer, hence the copy.
  std::string copy = caption;
  column.pszText = &copy[0];
  SendMessageA(hwnd_, LVM_INSERTCOLUMNA, WPARAM(index), LPARAM(&column));
}

void ListView::SetRowCount(int rows) {
  // The count is set without the list's own repaint, then the whole list is invalidated so every
  // row's text is asked for again.
  SendMessageA(hwnd_, LVM_SETITEMCOUNT, WPARAM(rows), LVSICF_NOINVALIDATEALL);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

int ListView::RowCount() const { return int(SendMessageA(hwnd_, LVM_GETITEMCOUNT, 0, 0)); }

std::string ListView::CellTextShown(int row, int column) const {
  // The text goes through the list, so for this virtual list it is what OnGetDispInfo supplies,
  // cut to the buffer; a negative length gives an empty string.
  char buffer[1024] = "";
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = sizeof(buffer);
  const LRESULT length = SendMessageA(hwnd_, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&item));
  return std::string(buffer, size_t(std::max<LRESULT>(0, length)));
}

int ListView::RowImageShown(int row) const {
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = -1;
  // Returns -1 when the list cannot report the row.
  if (!SendMessageA(hwnd_, LVM_GETITEMA, 0, LPARAM(&item))) return -1;
  return item.iImage;
}

void ListView::OnGetDispInfo(NMLVDISPINFOA& info) {
  // The image belongs to the first column only.
  if ((info.item.mask & LVIF_IMAGE) != 0 && handlers_.image && info.item.iSubItem == 0)
    info.item.iImage = handlers_.image(info.item.iItem);
  if ((info.item.mask & LVIF_TEXT) == 0 || info.item.cchTextMax <= 0) return;
  buffer_ = cellText_ ? cellText_(info.item.iItem, info.item.iSubItem) : std::string();
  // One byte is kept for the terminator: with cchTextMax 260, a 300-character text is cut to its
  // first 259.
  const size_t room = size_t(info.item.cchTextMax) - 1;
  const size_t n = std::min(buffer_.size(), room);
  std::copy(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(n), info.item.pszText);
  info.item.pszText[n] = '\0';
}

void ListView::SetHandlers(Handlers handlers) {
  handlers_ = std::move(handlers);
  // The check marks are the owner's: the list asks for them with each row.
  SendMessageA(hwnd_, LVM_SETCALLBACKMASK, handlers_.checked ? LVIS_STATEIMAGEMASK : 0, 0);
  DWORD extended = LVS_EX_FULLROWSELECT;
  if (handlers_.checked) extended |= LVS_EX_CHECKBOXES;
  if (handlers_.hint) extended |= LVS_EX_INFOTIP;
  // All three styles are in the mask, so the unwanted ones are cleared while the wanted ones are
  // set.
  SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT,
               extended);
  if (handlers_.hint && parent_ != nullptr) {
    // The hover hints in the skin's hint colour.
    HWND tips = reinterpret_cast<HWND>(SendMessageA(hwnd_, LVM_GETTOOLTIPS, 0, 0));
    if (tips != nullptr) {
      SendMessageA(tips, TTM_SETTIPBKCOLOR, WPARAM(Rgb(parent_->Colors()[ColorOf(ScannerElement::HintBackground)])), 0);
      SendMessageA(tips, TTM_SETTIPTEXTCOLOR, WPARAM(Rgb(parent_->Colors()[ColorOf(ScannerElement::ListText)])), 0);
    }
  }
  if (handlers_.checked) {
    // The check marks are the skin's check box pictures; the list owns them.
    if (checkMarks_ == nullptr)
      checkMarks_ = MakeImageList({ListCheckPicture(false), ListCheckPicture(true)}, 13, 13, false);
    if (checkMarks_ != nullptr) SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_STATE, LPARAM(checkMarks_));
  }
}

void ListView::SetImages(HIMAGELIST images) {
  SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(images));
}

void ListView::SetColumnWidth(int column, int width) {
  SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(width, 0));
}

int ListView::ColumnCount() const { return Header_GetItemCount(ListView_GetHeader(hwnd_)); }

void ListView::SetColumnCaption(int column, const std::string& caption) {
  LVCOLUMNA item{};
  item.mask = LVCF_TEXT;
  std::string copy = caption;
  item.pszText = &copy[0];
  SendMessageA(hwnd_, LVM_SETCOLUMNA, WPARAM(column), LPARAM(&item));
}

std::string ListView::ColumnCaption(int column) const {
  char buffer[260] = "";
  LVCOLUMNA item{};
  item.mask = LVCF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  // An empty caption when the column cannot be read.
  if (!SendMessageA(hwnd_, LVM_GETCOLUMNA, WPARAM(column), LPARAM(&item))) return std::string();
  return buffer;
}

int ListView::FocusedRow() const {
  // Searches from the start for the focused row; -1 when no row has the focus.
  return int(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
}

bool ListView::OnNotify(NMHDR& header, LRESULT& result) {
  result = 0;
  switch (header.code) {
    case LVN_GETDISPINFOA: {
      auto& info = reinterpret_cast<NMLVDISPINFOA&>(header);
      if ((info.item.mask & LVIF_STATE) != 0 && handlers_.checked) {
        // State image index 1 shows the first image, unchecked, and index 2 shows the checked one.
        info.item.state = INDEXTOSTATEIMAGEMASK(handlers_.checked(info.item.iItem) ? 2 : 1);
        info.item.stateMask = LVIS_STATEIMAGEMASK;
      }
      OnGetDispInfo(info);
      return true;
    }
    case NM_CLICK: {
      if (!handlers_.toggle) return false;
      // A click on the check box toggles the row's mark.
      LVHITTESTINFO hit{};
      // NM_CLICK carries no position, so the screen position of the message is converted to the
      // list's coordinates and hit-tested.
      const DWORD at = GetMessagePos();
      hit.pt = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
      ScreenToClient(hwnd_, &hit.pt);
      const int row = int(SendMessageA(hwnd_, LVM_HITTEST, 0, LPARAM(&hit)));
      // Only a click on the check box itself toggles; a click anywhere else on the row is left as
      // it is.
      if (row >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
        handlers_.toggle(row);
        // Only the toggled row is redrawn, which makes the list ask for its new state.
        SendMessageA(hwnd_, LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
      }
      return true;
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<NMLVKEYDOWN&>(header);
      // Space toggles the focused row; other keys are left to the list.
      if (key.wVKey != VK_SPACE || !handlers_.toggle) return false;
      const int row = FocusedRow();
      if (row >= 0) {
        handlers_.toggle(row);
        SendMessageA(hwnd_, LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
      }
      return true;
    }
    case LVN_COLUMNCLICK:
      if (!handlers_.sort) return false;
      handlers_.sort(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
      // The owner reorders its rows, so every row is redrawn.
      InvalidateRect(hwnd_, nullptr, TRUE);
      return true;
    case NM_DBLCLK: {
      const int row = reinterpret_cast<NMITEMACTIVATE&>(header).iItem;
      // A double click below the last row gives row -1 and is not handled.
      if (!handlers_.open || row < 0) return false;
      handlers_.open(row);
      return true;
    }
    case LVN_GETINFOTIPA: {
      auto& tip = reinterpret_cast<NMLVGETINFOTIPA&>(header);
      if (!handlers_.hint || tip.cchTextMax <= 0) return false;
      const std::string text = handlers_.hint(tip.iItem);
      // The hint is cut to the tooltip's buffer, with one byte kept for the terminator.
      const size_t n = std::min(text.size(), size_t(tip.cchTextMax) - 1);
      std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), tip.pszText);
      tip.pszText[n] = '\0';
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
      const DWORD stage = draw.nmcd.dwDrawStage;
      if (stage == CDDS_PREPAINT) {
        // Asks for one notification per row.
        result = CDRF_NOTIFYITEMDRAW;
      } else if (stage == CDDS_ITEMPREPAINT || stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        // Each cell: bold rows in the bold font, a selected row in the
        // skin's selection colours (not the system's), the columns
        // alternately in the skin's two list backgrounds.
        const int row = int(draw.nmcd.dwItemSpec);
        const bool bold = handlers_.bold && handlers_.bold(row);
        if (bold) SelectObject(draw.nmcd.hdc, SharedFonts().bold);
        else if (stage != CDDS_ITEMPREPAINT) SelectObject(draw.nmcd.hdc, SharedFonts().normal);
        // The row stage stands for the first column.
        const int column = stage == CDDS_ITEMPREPAINT ? 0 : draw.iSubItem;
        const bool selected =
            (SendMessageA(hwnd_, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (selected) {
          // Clearing these flags keeps the list from painting its system highlight and focus over
          // the skin's selection colours.
          draw.nmcd.uItemState &= ~UINT(CDIS_SELECTED | CDIS_FOCUS);
          draw.clrText = selectionText_;
          draw.clrTextBk = selectionBack_;
        } else {
          draw.clrTextBk = ColumnBack(column);
        }
        // A row with a colour of its own (the process watch's marked rows).
        const COLORREF own = handlers_.textColor ? handlers_.textColor(row, selected) : CLR_DEFAULT;
        if (own != CLR_DEFAULT) draw.clrText = own;
        // CDRF_NEWFONT makes the list use the selected font and colours; at the row stage it also
        // asks the list for a notification per cell.
        result = CDRF_NEWFONT | (stage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW : 0);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orv::win
