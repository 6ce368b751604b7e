// The report-style list of the windows: rows asked from the owner, check
// marks, sorting, hints and the skin's colours.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "ui/kit/control.h"

namespace orv::win {

// A report-style list that holds no rows: the row count is set, and each
// cell's text is asked from `cellText` when the list paints it.
class ListView : public Control {
 public:
  using CellText = std::function<std::string(int row, int column)>;
  bool Create(Window& parent, int id, const PixelRect& r, CellText cellText);
  void AddColumn(const std::string& caption, int width);
  void SetRowCount(int rows);
  int RowCount() const;
  // The text of a cell as the list shows it (asked through the list).
  std::string CellTextShown(int row, int column) const;
  // Each row's picture, asked like the texts; without it rows have none
  // (the same as the handlers' `image`).
  void SetRowImage(std::function<int(int row)> rowImage) { handlers_.image = std::move(rowImage); }
  // The picture of a row as the list shows it; -1 for none.
  int RowImageShown(int row) const;
  // Answers LVN_GETDISPINFO; called by the parent window.
  void OnGetDispInfo(NMLVDISPINFOA& info);

  // What a list with check boxes, sorting, hints and double clicks asks of
  // its owner; a handler left empty turns its feature off.
  struct Handlers {
    std::function<bool(int row)> checked;      // the row's check mark
    std::function<void(int row)> toggle;       // a click on the check box, or the space key
    std::function<void(int column)> sort;      // a click on a column header
    std::function<void(int row)> open;         // a double click on a row
    std::function<std::string(int row)> hint;  // the hover hint, lines separated by CR LF
    std::function<bool(int row)> bold;         // the row's text in bold
    std::function<int(int row)> image;         // the row's picture in `images`, -1: none
    // The row's text colour, selected or not; CLR_DEFAULT leaves the list's
    // own (the selection's text colour on a selected row).
    std::function<COLORREF(int row, bool selected)> textColor;
  };
  // The small pictures rows show in their first column (kept by the caller).
  void SetImages(HIMAGELIST images);
  void SetHandlers(Handlers handlers);
  void SetColumnWidth(int column, int width);
  int ColumnCount() const;
  // A column header's caption (after a language file was loaded).
  void SetColumnCaption(int column, const std::string& caption);
  std::string ColumnCaption(int column) const;
  // The focused row, -1 when none has the focus.
  int FocusedRow() const;
  // The background colour of `column` (the skin's alternating columns).
  COLORREF ColumnBack(int column) const { return column % 2 == 0 ? oddColumn_ : evenColumn_; }
  COLORREF HeaderBack() const { return headerBack_; }
  // Answers the list's notifications; false for those it leaves to the owner.
  bool OnNotify(NMHDR& header, LRESULT& result);

 private:
  CellText cellText_;
  Handlers handlers_;
  std::string buffer_;
  COLORREF selectionText_ = 0, selectionBack_ = 0;
  // The columns' backgrounds (first, third … and second, fourth …) and the
  // header's colours.
  COLORREF oddColumn_ = 0, evenColumn_ = 0, headerBack_ = 0, headerText_ = 0, border_ = 0;
  HIMAGELIST checkMarks_ = nullptr;
  WNDPROC listProcedure_ = nullptr;
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HeaderDraw(NMCUSTOMDRAW& draw) const;
  friend class Window;
};

}  // namespace orv::win
