// A thin layer over Win32 windows and the common controls. A Window owns
// the controls created on it; WM_COMMAND and WM_NOTIFY from a control reach
// the handler registered for its id. Controls are created in code at the
// rectangles the layout models compute and show their texts as plain text:
// '&' is never a mnemonic and nothing in a text is interpreted.
// Only the ANSI functions are used; everything here exists on Windows XP
// with comctl32 version 5.8 or 6.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/model/mainlayout.h"
#include "ui/model/skin.h"

namespace orv::win {

// Loads the common controls (list view, tree view, progress bar, track bar)
// and the rich edit library once per process. False when one is missing.
bool InitControls();

HINSTANCE Instance();

// What an exception that reaches a window procedure is handed to, inside the
// procedure's catch block (the program passes the exception log's handler).
// Without one the exception is dropped; it never crosses into the system.
void SetWindowExceptionHandler(std::function<void()> handler);
RECT ToRect(const PixelRect& r);
COLORREF Rgb(SkinRgb value);  // skin colours are stored as COLORREF already

// The skin's pictures: set once at start-up, before the windows are made.
// Each picture is the skin's bitmap when the skin holds it, else the
// built-in one; a picture once loaded stays for the whole run.
void UseSkinPictures(const ScannerSkinPictures& pictures);
// The picture; null when neither the skin's file nor the resource loads.
HBITMAP SkinBitmap(ScannerPicture picture);
// Draws `bitmap` into `r`: its `edge` columns at the left and at the right
// keep their width, the middle stretches (0: the whole picture stretches).
void DrawPicture(HDC dc, HBITMAP bitmap, const RECT& r, int edge = 0);
// Draws `bitmap` in its own size at `x`, `y`, leaving out the colour of its
// bottom left pixel (the picture's background).
void DrawSprite(HDC dc, HBITMAP bitmap, int x, int y);
// An image list of `pictures` in their order, each `width` × `height`;
// `masked`: the colour of each picture's bottom left pixel is left out.
HIMAGELIST MakeImageList(const std::vector<ScannerPicture>& pictures, int width, int height,
                         bool masked);

// The fonts every window of the program shares.
struct Fonts {
  HFONT normal, bold, header, large, small, link;
};
const Fonts& SharedFonts();

// `text` with each '&' doubled, for the controls that would take '&' as a
// mnemonic prefix.
std::string NoPrefix(const std::string& text);

class Window;

class Control {
 public:
  virtual ~Control() = default;
  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }
  void SetText(const std::string& text);
  // The text as given to SetText (or read from the control before that).
  std::string Text() const;
  void Move(const PixelRect& r);
  void Show(bool shown);
  bool Visible() const;
  void Enable(bool enabled);
  bool Enabled() const;
  void SetFont(HFONT font);
  // The text colour; painted over the parent's background colour, or over
  // `back` when the control stands on a part painted in another colour.
  void SetTextColor(COLORREF color);
  void SetColors(COLORREF text, COLORREF back);

 protected:
  bool CreateChild(Window& parent, int id, const char* className, DWORD style, DWORD exStyle,
                   const std::string& text, const PixelRect& r);
  // The text as the window is given it (prefix escaping for buttons).
  virtual std::string Displayed(const std::string& text) const { return text; }

  HWND hwnd_ = nullptr;
  int id_ = 0;
  Window* parent_ = nullptr;
  std::string text_;
  bool textKept_ = false;
  PixelRect rect_{};  // where Move last put it
  bool placed_ = false;
};

class Label : public Control {
 public:
  enum Align { Left, Centre, Right };
  // `wrap`: word-wrapped over several lines; otherwise one line cut with an
  // ellipsis. `notify`: clicks arrive as WM_COMMAND (links).
  bool Create(Window& parent, int id, const std::string& text, const PixelRect& r,
              Align align = Left, bool wrap = false, bool notify = false);
};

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

// A rich-text box lines are appended to, each in its own colour, weight and size.
class RichEdit : public Control {
 public:
  bool Create(Window& parent, int id, const PixelRect& r);
  void AppendLine(const std::string& text, COLORREF color, bool bold, int points);
  std::string AllText() const;
};

class ProgressBar : public Control {
 public:
  bool Create(Window& parent, int id, const PixelRect& r);
  void SetRange(int total);
  void SetPosition(int position);
  int Position() const;
  void SetColors(COLORREF bar, COLORREF back);
};

class TrackBar : public Control {
 public:
  bool Create(Window& parent, int id, const PixelRect& r, int minimum, int maximum);
  void SetPosition(int position);
  int Position() const;
  // The thumb drawn as `picture` (its bottom left pixel's colour left out);
  // the owner hands the bar's NM_CUSTOMDRAW to CustomDraw.
  void SetThumbPicture(HBITMAP picture);
  LRESULT CustomDraw(NMHDR& header) const;

 private:
  HBITMAP thumb_ = nullptr;
};

// The hints shown when the cursor rests on a control.
class ToolTips {
 public:
  ToolTips() = default;
  ~ToolTips();
  ToolTips(const ToolTips&) = delete;
  ToolTips& operator=(const ToolTips&) = delete;
  bool Create(HWND owner);
  HWND Handle() const { return hwnd_; }
  // The hints' background and text colours.
  void SetColors(COLORREF back, COLORREF text);
  // Shows `text` (plain, '&' as itself) over `control`; an empty text adds nothing.
  void Add(HWND control, const std::string& text);
  // Shows `text` over `control` in place of the hint it had; an empty text
  // takes the hint away.
  void Set(HWND control, const std::string& text);
  // The hint of `control`, empty when it has none.
  std::string TextOf(HWND control) const;
  // Replaces the hint of `control` (adds it when it had none; an empty text
  // removes it).
  void SetText(HWND control, const std::string& text);

 private:
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  std::vector<HWND> tools_;  // the controls that have a hint
};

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

// A top-level or child window of a class registered by this layer. The
// static procedure keeps `this` from WM_NCCREATE on and forwards every later
// message to OnMessage; exceptions stop there.
class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  // The procedure of the layer's window class.
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // `r` is the outer rectangle. `className` names a class of its own with
  // the layer's procedure (other programs find the window by it); null takes
  // the layer's class.
  bool CreateWindowAt(const std::string& title, DWORD style, DWORD exStyle, const PixelRect& r,
                      HWND owner, const char* className = nullptr);
  void Destroy();

  using Handler = std::function<void()>;
  using NotifyHandler = std::function<LRESULT(NMHDR&)>;
  // The handler of a control's (or menu command's) WM_COMMAND.
  void OnCommand(int id, Handler handler) { commands_[id] = std::move(handler); }
  void OnNotify(int id, NotifyHandler handler) { notifies_[id] = std::move(handler); }

  // Controls created on the window are kept by it.
  template <class T>
  T& Add() {
    controls_.push_back(std::make_unique<T>());
    return static_cast<T&>(*controls_.back());
  }
  Control* ControlById(int id) const;
  // Moves the control with `id`, or, while it does not exist yet, keeps the
  // rectangle it will be created at (a control created with an empty
  // rectangle takes it), so that it is not created once and moved again.
  void Place(int id, const PixelRect& r);
  const PixelRect* PlannedRect(int id) const;

  // The colours controls are painted over and in.
  void SetColors(const ColorSet& colors) { colors_ = colors; }
  const ColorSet& Colors() const { return colors_; }
  void SetBackground(COLORREF color);
  void SetControlColor(HWND control, COLORREF text);
  void SetControlColors(HWND control, COLORREF text, COLORREF back);

  // Client size and the window's centre-on-owner placement.
  SIZE ClientSize() const;
  void CentreOn(HWND other);
  // The outer rectangle of a `width` × `height` window centred on `other`
  // (on the screen when it is null).
  static PixelRect CentredOn(HWND other, int width, int height);

  // The list views and picture buttons whose messages the window answers.
  void RegisterList(ListView* list) { lists_[list->Id()] = list; }
  void RegisterPicture(DrawnButton* picture) { pictures_[picture->Id()] = picture; }
  // A check box drawn with the skin's check box pictures where the system
  // lets its owner draw it (custom draw of comctl32 6).
  void RegisterCheck(HWND box) { checks_.insert(box); }
  // The picture a check box shows: checked, unchecked or deactivated.
  static ScannerPicture CheckPicture(bool checked, bool enabled);
  // A link label: drawn in `normal`, in `hot` while the cursor is over it.
  void SetLinkColors(Label& link, COLORREF normal, COLORREF hot);
  bool LinkHot(const Label& link) const;
  // Controls painted over `back` take `tile` as their background instead,
  // laid from the window's top left corner; PaintTiled fills with it.
  void SetBackPicture(COLORREF back, HBITMAP tile);
  void PaintTiled(HDC dc, const RECT& r);

 protected:
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Paints the client area's background; the default fills it with the
  // background colour.
  virtual void PaintBackground(HDC dc, const RECT& client);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;

 private:
  LRESULT Route(UINT message, WPARAM wParam, LPARAM lParam);

  std::map<int, Handler> commands_;
  std::map<int, NotifyHandler> notifies_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<int, PixelRect> planned_;
  std::map<int, ListView*> lists_;
  std::map<int, DrawnButton*> pictures_;
  struct Link {
    COLORREF normal, hot;
    bool isHot;
  };
  std::map<HWND, Link> links_;
  std::set<HWND> checks_;
  LRESULT DrawCheck(NMCUSTOMDRAW& draw);
  COLORREF tiledBack_ = 0;
  HBITMAP tile_ = nullptr;
  HBRUSH tileBrush_ = nullptr;
  std::map<HWND, COLORREF> controlColors_;
  std::map<HWND, COLORREF> controlBacks_;
  std::map<COLORREF, HBRUSH> brushes_;
  ColorSet colors_{TextProgram::Scanner};
  COLORREF background_;
  HBRUSH backgroundBrush_ = nullptr;
};

// Runs a modal loop until `window` is destroyed or `done` returns true;
// its owner is disabled meanwhile.
void RunModal(Window& window, HWND owner, const std::function<bool()>& done);

// Handles every message that is waiting, without blocking.
void ProcessEvents();

}  // namespace orv::win
