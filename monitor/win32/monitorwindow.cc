/*
 * Builds the monitor's main child view, which fills its parent with two pages: an owner-drawn
 * listbox of events with process and event counters, and a list view of allowed entries with check
 * marks kept in checks_. Create lays every control out from LayOutMonitor, connects the command
 * ids to MonitorActions, and then shows the stored page; the other members use list_, filter_ and
 * the controls Create made, so Create must run first. The owner keeps the view in step with
 * events_ and allowed_ by calling EventAdded, EventsCleared, FilterChanged, SetSwitches and
 * SetProcessCount. OnMessage sends measure, draw, context-menu, double-click and key messages to
 * the drawing and menu helpers. Skin bitmaps, the list brush and the icon list belong to the view
 * and are freed when it is destroyed.
 */
#include "monitor/win32/monitorwindow.h"

#include <algorithm>

#include <shellapi.h>

#include "base/text.h"
#include "monitor/windowtexts.h"
#include "monitor/menus.h"
#include "ui/kit/smallwindows.h"

namespace orv::win {
namespace {

// Height in pixels of the shaded header band that PaintBackground draws across the top.
constexpr int kHeaderHeight = 32;
constexpr TextId kTextActive{TextSection::Kestrin, 1001};
constexpr TextId kTextAutomatic{TextSection::Kestrin, 1002};
constexpr TextId kTextEventsButton{TextSection::Kestrin, 1003};
constexpr TextId kTextFilterButton{TextSection::Kestrin, 1004};
constexpr TextId kTextEventLogTitle{TextSection::Kestrin, 1005};
constexpr TextId kTextFilterTitle{TextSection::Kestrin, 1006};
constexpr TextId kTextRunningProcesses{TextSection::Kestrin, 1007};
// Captions of the filter view's four columns, in the same order as the widths in Create.
constexpr TextId kTextColumns[] = {{TextSection::Kestrin, 1011}, {TextSection::Kestrin, 1012},
                                   {TextSection::Kestrin, 1013}, {TextSection::Kestrin, 1014}};

// The signed screen position of WM_CONTEXTMENU (-1, -1 from the keyboard).
int ScreenX(LPARAM l) { return static_cast<short>(LOWORD(l)); }
// The cast keeps negative coordinates on monitors left of or above the primary one, so x = -10
// reads as -10 and not as 65526.
int ScreenY(LPARAM l) { return static_cast<short>(HIWORD(l)); }

// The event kinds' marks in the list: the built-in pictures are drawn.
COLORREF KindColor(int32_t kind) {
  static const COLORREF kColors[] = {RGB(200, 40, 40), RGB(40, 120, 200), RGB(220, 120, 0), RGB(40, 150, 60),
                                     RGB(130, 80, 170)};
  // Kinds 0 to 4 index the table; any other kind, negative or 5 and above, such as 7, gets grey
  // RGB(120, 120, 120).
  return kind >= 0 && kind < 5 ? kColors[kind] : RGB(120, 120, 120);
}

}  // namespace

// Five items, with a separator between each pair; only the first item's caption depends on
// `active`.
void FillTrayMenu(OwnerDrawnMenu& menu, const TextTable& texts, bool active) {
  menu.Add(kTrayActive, texts.Get(TextSection::Kestrin, active ? 1043 : 1065));
  menu.AddSeparator();
  menu.Add(kTrayRestore, texts.Get(TextSection::Kestrin, 1042));
  menu.AddSeparator();
  menu.Add(kTraySettings, texts.Get(TextSection::Kestrin, 1044));
  menu.AddSeparator();
  menu.Add(kTrayOpenScanner, texts.Get(TextSection::Kestrin, 1045));
  menu.AddSeparator();
  menu.Add(kTrayTerminate, texts.Get(TextSection::Kestrin, 1046));
}

// Copies the box's edges into a PixelRect in the same left, top, right, bottom order.
static PixelRect Pixels(const MonitorBox& b) { return PixelRect{b.left, b.top, b.right, b.bottom}; }

KestrinView::KestrinView(const TextTable& texts, const ColorSet& colors, tkestrineventlist& events,
                         const tbotlist& allowed, const std::vector<std::string>& vendors, MonitorActions& actions)
    : texts_(texts), events_(events), allowed_(allowed), vendors_(vendors), actions_(actions), view_(events) {
  // Colours are set here so that Colors() already holds the skin when Create builds the controls.
  SetColors(colors);
}

// Returns false only when the view's own window can't be made; the other controls are created
// without checking for failure.
bool KestrinView::Create(HWND parent) {
  RECT client{};
  GetClientRect(parent, &client);
  if (!CreateWindowAt("", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                      PixelRect{0, 0, client.right, client.bottom}, parent))
    return false;
  const ColorSet& c = Colors();
  SetBackground(Rgb(c[ColorOf(MonitorElement::WindowBackground)]));
  // Every control's rectangle comes from this layout, and Resize computes it again from the new
  // size.
  layout_ = LayOutMonitor(client.right, client.bottom);
  const Fonts& fonts = SharedFonts();
  Label& title = Add<Label>();
  title.Create(*this, kTitleId, texts_.Get(kTextEventLogTitle), Pixels(layout_.title));
  title.SetFont(fonts.large);
  SetControlColors(title.Handle(), Rgb(c[SkinColor::Headerfont]), Rgb(c[SkinColor::Headerback]));
  Add<Button>().Create(*this, kHelpId, "?", Pixels(layout_.help));

  // The listbox is a bare window, not a Control, so ControlById can't find it. Owner-drawn
  // variable rows send WM_MEASUREITEM and WM_DRAWITEM here, LBS_NOTIFY gives LBN_DBLCLK, and
  // LBS_WANTKEYBOARDINPUT gives WM_VKEYTOITEM. Item i stands for events_ row i.
  list_ = CreateWindowExA(0, "LISTBOX", "",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT |
                              LBS_NOTIFY | LBS_WANTKEYBOARDINPUT,
                          layout_.list.left, layout_.list.top, layout_.list.right - layout_.list.left, layout_.list.bottom - layout_.list.top, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Instance(), nullptr);
  Label& processes = Add<Label>();
  // Shows a question mark until SetProcessCount supplies a count.
  processes.Create(*this, kProcessCounterId, "? " + texts_.Get(kTextRunningProcesses), Pixels(layout_.processCounter));
  SetControlColors(processes.Handle(), Rgb(c[SkinColor::Fontregular]), Rgb(c[SkinColor::KestrinStatusbar1]));
  Label& counter = Add<Label>();
  counter.Create(*this, kEventCounterId, view_.CounterText(texts_), Pixels(layout_.eventCounter), Label::Right);
  SetControlColors(counter.Handle(), Rgb(c[SkinColor::Fontregular]), Rgb(c[SkinColor::KestrinStatusbar1]));

  filter_ = &Add<ListView>();
  // Cells are requested by row and column; a row outside allowed_ gets an empty string.
  filter_->Create(*this, kFilterListId, Pixels(layout_.page), [this](int row, int column) {
    return row >= 0 && row < allowed_.Count() ? FilterCellText(*allowed_.Items(row), vendors_, column) : std::string();
  });
  const int widths[] = {47, 220, 150, 200};
  for (int i = 0; i < 4; ++i) filter_->AddColumn(texts_.Get(kTextColumns[i]), widths[i]);
  ListView::Handlers handlers;
  // Check marks live in checks_, one per allowed entry, and not in the list view; an out-of-range
  // row reads as unchecked and a toggle on it is ignored.
  handlers.checked = [this](int row) { return row >= 0 && size_t(row) < checks_.size() && checks_[size_t(row)]; };
  handlers.toggle = [this](int row) {
    if (row >= 0 && size_t(row) < checks_.size()) checks_[size_t(row)] = !checks_[size_t(row)];
  };
  // Row i uses image i, which matches LoadFilterIcons adding one icon per allowed entry in the
  // same order.
  handlers.image = [this](int row) { return row >= 0 && row < allowed_.Count() ? row : -1; };
  // No row is bold; the handler draws a selected row in the skin's selection colours.
  handlers.bold = [](int) { return false; };
  filter_->SetHandlers(std::move(handlers));
  // Hidden until ShowPage below chooses the page.
  filter_->Show(false);

  active_ = &Add<CheckBox>();
  active_->Create(*this, kActiveId, texts_.Get(kTextActive), Pixels(layout_.active));
  automatic_ = &Add<CheckBox>();
  automatic_->Create(*this, kAutomaticId, texts_.Get(kTextAutomatic), Pixels(layout_.automatic));
  for (CheckBox* box : {active_, automatic_})
    SetControlColors(box->Handle(), Rgb(c[ColorOf(MonitorElement::CheckBoxCaption)]),
                     Rgb(c[ColorOf(MonitorElement::CheckBoxBackground)]));
  Add<Button>().Create(*this, kEventsId, texts_.Get(kTextEventsButton), Pixels(layout_.events));
  Add<Button>().Create(*this, kFilterId, texts_.Get(kTextFilterButton), Pixels(layout_.filter));
  // The caption colour is updated first, so it already reflects the new check state when the
  // action runs.
  OnCommand(kActiveId, [this] {
    ColourSwitches();
    actions_.SetActive(active_->Checked());
  });
  OnCommand(kAutomaticId, [this] {
    ColourSwitches();
    actions_.SetAutoBlock(automatic_->Checked());
  });
  OnCommand(kEventsId, [this] { ShowPage(MonitorPage::Events); });
  OnCommand(kFilterId, [this] { ShowPage(MonitorPage::Filter); });
  OnCommand(kCompactId, [this] { CompactAll(); });
  OnCommand(kDetailedId, [this] { DetailAll(); });
  OnCommand(kClearId, [this] { actions_.ClearEvents(); });
  OnCommand(kAllowedId, [this] { ShowPage(MonitorPage::Filter); });
  OnCommand(kSettingsId, [this] { actions_.OpenScanner(true); });
  // The help topic follows the page currently shown.
  OnCommand(kHelpId, [this] { actions_.ShowHelp(page_ == MonitorPage::Events ? "KestrinLogView" : "KestrinFilter"); });
  OnCommand(kOpenScannerId, [this] { actions_.OpenScanner(false); });
  OnCommand(kExportId, [this] { actions_.ExportEvents(); });
  OnCommand(kSelectAllId, [this] { ChangeFilterChecks(int(CheckChange::All)); });
  OnCommand(kDeselectAllId, [this] { ChangeFilterChecks(int(CheckChange::None)); });
  OnCommand(kInvertId, [this] { ChangeFilterChecks(int(CheckChange::Invert)); });
  OnCommand(kRemoveId, [this] {
    // FilterChanged resets checks_ when the allowed list is refilled, so a copy is passed rather
    // than the member itself.
    const std::vector<bool> checked = checks_;  // the actions refill the page
    actions_.RemoveAllowed(checked);
  });
  OnCommand(kEventLogId, [this] { ShowPage(MonitorPage::Events); });
  // Sizes checks_ and the icons to allowed_ before any page is shown, sets captions and hints,
  // then shows the page held in page_.
  FilterChanged();
  ApplyTexts();
  ShowPage(page_);
  return true;
}

KestrinView::~KestrinView() {
  // Frees the seven skin bitmaps; slots that no skin filled are null and are skipped.
  for (HBITMAP* picture : {rowTiles_, rowTiles_ + 1, pageButton_, pageButton_ + 1, pageButton_ + 2, helpButton_,
                           helpButton_ + 1})
    if (*picture != nullptr) DeleteObject(*picture);
  if (listBack_ != nullptr) DeleteObject(listBack_);
  if (icons_ != nullptr) ImageList_Destroy(icons_);
}

void KestrinView::ApplyTexts() {
  // Does nothing before Create. Otherwise every caption comes from a single MonitorTexts call that
  // depends on the page, the process count and the number of rows.
  if (hwnd_ == nullptr) return;
  const MonitorWindowTexts t =
      MonitorTexts(texts_, page_ == MonitorPage::Filter, processCount_, view_.Rows());
  const auto set = [this](int id, const std::string& text) {
    if (Control* control = ControlById(id)) control->SetText(text);
  };
  set(kTitleId, t.title);
  set(kActiveId, t.activeCaption);
  set(kAutomaticId, t.automaticCaption);
  set(kEventsId, t.eventsCaption);
  set(kFilterId, t.filterCaption);
  set(kProcessCounterId, t.processCounter);
  set(kEventCounterId, t.eventCounter);
  // The filter view's column headers.
  if (HWND header = filter_ != nullptr ? reinterpret_cast<HWND>(SendMessageA(filter_->Handle(), LVM_GETHEADER, 0, 0))
                                       : nullptr) {
    // Only as many headers are renamed as both the text set and the header control have.
    for (int i = 0; i < int(t.columns.size()) && i < Header_GetItemCount(header); ++i) {
      // Copied into a local string because pszText takes a non-const char pointer.
      std::string caption = t.columns[size_t(i)];
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT;
      column.pszText = &caption[0];
      SendMessageA(filter_->Handle(), LVM_SETCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
  }
  // Hints: each control's hint is taken out and added again with its new text.
  if (hints_ == nullptr) {
    // The hint window is made on first use. If that fails, this call sets no hints and the next
    // call tries again.
    hints_ = std::make_unique<ToolTips>();
    if (!hints_->Create(hwnd_)) {
      hints_.reset();
      return;
    }
    // A maximum width makes tips wrap onto several lines at 400 pixels.
    SendMessageA(hints_->Handle(), TTM_SETMAXTIPWIDTH, 0, 400);
  }
  // The tip colour is set again on every call so that it follows skin colour changes.
  SendMessageA(hints_->Handle(), TTM_SETTIPBKCOLOR, WPARAM(Rgb(Colors()[ColorOf(MonitorElement::HintBackground)])), 0);
  const auto hint = [this](HWND control, const std::string& text) { SetHint(control, text); };
  const auto handle = [this](int id) {
    Control* control = ControlById(id);
    return control != nullptr ? control->Handle() : nullptr;
  };
  // The counters are labels: they answer the mouse only when asked to.
  for (int id : {kProcessCounterId, kEventCounterId})
    if (HWND label = handle(id)) SetWindowLongA(label, GWL_STYLE, GetWindowLongA(label, GWL_STYLE) | SS_NOTIFY);
  // The process counter's hint comes from processHint_, which SetProcessHint keeps, not from the
  // text set.
  hint(handle(kProcessCounterId), processHint_);
  hint(handle(kActiveId), t.activeHint);
  hint(handle(kAutomaticId), t.automaticHint);
  hint(handle(kEventsId), t.eventsHint);
  hint(handle(kFilterId), t.filterHint);
  hint(handle(kEventCounterId), t.eventCounterHint);
  hint(handle(kFilterListId), t.filterViewHint);
  // list_ is passed directly because ControlById doesn't cover the bare listbox.
  hint(list_, t.eventListHint);
}

namespace {

HBITMAP LoadSkinBitmap(const std::string& path) {
  // Null stands for "no picture", both for an empty path and for a file that fails to load.
  return path.empty() ? nullptr
                      : static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// `picture` stretched over `r` of `dc`.
void StretchPicture(HDC dc, HBITMAP picture, int left, int top, int width, int height) {
  // Selects the bitmap into a memory DC and stretches the whole bitmap into the target rectangle.
  // The old object is put back before the DC is deleted, so the bitmap is not left selected.
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, picture);
  BITMAP info{};
  GetObjectA(picture, sizeof info, &info);
  StretchBlt(dc, left, top, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// A push button becomes one its parent paints, or the system paints again.
void SetOwnerDrawn(HWND button, bool ownerDrawn) {
  if (button == nullptr) return;
  // Clears only the button-type bits and sets the new type, keeping the other style bits.
  const LONG style = GetWindowLongA(button, GWL_STYLE) & ~LONG(BS_TYPEMASK);
  SetWindowLongA(button, GWL_STYLE, style | (ownerDrawn ? BS_OWNERDRAW : BS_PUSHBUTTON));
  InvalidateRect(button, nullptr, TRUE);
}

}  // namespace

// Takes the control's hint out and adds it again with `text` (none when empty).
void KestrinView::SetHint(HWND control, const std::string& text) {
  // Does nothing without a control or before the hint window exists. The delete identifies the
  // tool by the control's handle, with this window as its owner.
  if (control == nullptr || hints_ == nullptr) return;
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  SendMessageA(hints_->Handle(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  hints_->Add(control, text);
}

void KestrinView::SetProcessHint(const std::string& runningText) {
  std::string hint = ProcessCounterHint(runningText);
  // Returns without touching the tool when the hint text is unchanged.
  if (hint == processHint_) return;
  processHint_ = std::move(hint);
  if (Control* counter = ControlById(kProcessCounterId)) SetHint(counter->Handle(), processHint_);
}

void KestrinView::ApplySkin(const MonitorSkinPictures& pictures) {
  // Old pictures are freed and nulled first, so a picture the new skin lacks ends up null rather
  // than stale.
  for (HBITMAP* set : {rowTiles_, rowTiles_ + 1, pageButton_, pageButton_ + 1, pageButton_ + 2, helpButton_,
                       helpButton_ + 1})
    if (*set != nullptr) {
      DeleteObject(*set);
      *set = nullptr;
    }
  rowTiles_[0] = LoadSkinBitmap(pictures.selectedRow);
  rowTiles_[1] = LoadSkinBitmap(pictures.normalRow);
  for (size_t i = 0; i < 3; ++i) pageButton_[i] = LoadSkinBitmap(pictures.pageButton[i]);
  for (size_t i = 0; i < 2; ++i) helpButton_[i] = LoadSkinBitmap(pictures.helpButton[i]);
  const auto handle = [this](int id) {
    Control* control = ControlById(id);
    return control != nullptr ? control->Handle() : nullptr;
  };
  // Both page buttons become owner-drawn only when the skin has the normal page picture (slot 0);
  // the help button likewise depends on its slot 0.
  SetOwnerDrawn(handle(kEventsId), pageButton_[0] != nullptr);
  SetOwnerDrawn(handle(kFilterId), pageButton_[0] != nullptr);
  SetOwnerDrawn(handle(kHelpId), helpButton_[0] != nullptr);
  if (hints_ != nullptr)
    SendMessageA(hints_->Handle(), TTM_SETTIPBKCOLOR, WPARAM(Rgb(Colors()[ColorOf(MonitorElement::HintBackground)])),
                 0);
  // Repaints the list because the row tiles may have changed.
  if (list_ != nullptr) InvalidateRect(list_, nullptr, TRUE);
}

// The page buttons and the help button drawn from the skin's pictures: the
// button of the page shown, or one held down, takes the pressed picture.
bool KestrinView::DrawSkinButton(const DRAWITEMSTRUCT& item) {
  // Returns false for anything that isn't a button, or when no picture applies, so OnMessage falls
  // through. For example, on the events page the events button gets shown = true and takes picture
  // 2 if it exists, while the filter button gets picture 0 unless it is held down.
  if (item.CtlType != ODT_BUTTON) return false;
  const int id = int(item.CtlID);
  const RECT& r = item.rcItem;
  const bool down = (item.itemState & ODS_SELECTED) != 0;
  HBITMAP picture = nullptr;
  if (id == kHelpId) {
    // The held-down help picture is used only when the skin has it; otherwise the normal one is.
    picture = helpButton_[down && helpButton_[1] != nullptr ? 1 : 0];
  } else if (id == kEventsId || id == kFilterId) {
    const bool shown = (id == kEventsId) == (page_ == MonitorPage::Events);
    picture = pageButton_[(down || shown) && pageButton_[2] != nullptr ? 2 : 0];
  }
  if (picture == nullptr) return false;
  StretchPicture(item.hDC, picture, r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (id != kHelpId) {
    // Captions are read into 128 bytes and drawn over the picture, because an owner-drawn button
    // paints no text of its own. The help button shows its picture only.
    char caption[128] = "";
    GetWindowTextA(item.hwndItem, caption, sizeof caption);
    RECT text = r;
    SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, Rgb(Colors()[SkinColor::FontButton]));
    HGDIOBJ old = SelectObject(item.hDC, SharedFonts().bold);
    DrawTextA(item.hDC, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, old);
  }
  return true;
}

// A checked switch's caption in the regular font colour, an unchecked one's
// in the deactivated colour.
void KestrinView::ColourSwitches() {
  const ColorSet& c = Colors();
  for (CheckBox* box : {active_, automatic_}) {
    // Null before Create, so the loop skips it.
    if (box == nullptr) continue;
    SetControlColors(box->Handle(), Rgb(c[box->Checked() ? SkinColor::Fontregular : SkinColor::Fontdeactivated]),
                     Rgb(c[ColorOf(MonitorElement::CheckBoxBackground)]));
    InvalidateRect(box->Handle(), nullptr, TRUE);
  }
}

void KestrinView::Resize(int width, int height) {
  // Does nothing before Create. Otherwise it fills the new size from the origin and moves each
  // control to its new layout rectangle; visibility is left as it is.
  if (hwnd_ == nullptr) return;
  MoveWindow(hwnd_, 0, 0, width, height, TRUE);
  layout_ = LayOutMonitor(width, height);
  const auto move = [this](int id, const PixelRect& r) {
    if (Control* control = ControlById(id)) control->Move(r);
  };
  move(kTitleId, Pixels(layout_.title));
  move(kHelpId, Pixels(layout_.help));
  MoveWindow(list_, layout_.list.left, layout_.list.top, layout_.list.right - layout_.list.left, layout_.list.bottom - layout_.list.top, TRUE);
  move(kProcessCounterId, Pixels(layout_.processCounter));
  move(kEventCounterId, Pixels(layout_.eventCounter));
  // The filter view takes the page rectangle.
  move(kFilterListId, Pixels(layout_.page));
  move(kActiveId, Pixels(layout_.active));
  move(kAutomaticId, Pixels(layout_.automatic));
  move(kEventsId, Pixels(layout_.events));
  move(kFilterId, Pixels(layout_.filter));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void KestrinView::ShowPage(MonitorPage page) {
  // On the events page the listbox and both counters are shown and the filter view is hidden; on
  // the filter page it is the reverse. The title changes with the page.
  page_ = page;
  const bool events = page == MonitorPage::Events;
  ShowWindow(list_, events ? SW_SHOW : SW_HIDE);
  for (int id : {kProcessCounterId, kEventCounterId})
    if (Control* control = ControlById(id)) control->Show(events);
  filter_->Show(!events);
  ControlById(kTitleId)->SetText(texts_.Get(events ? kTextEventLogTitle : kTextFilterTitle));
  // The button of the page shown stays pressed.
  if (Control* button = ControlById(kEventsId)) SendMessageA(button->Handle(), BM_SETSTATE, events, 0);
  if (Control* button = ControlById(kFilterId)) SendMessageA(button->Handle(), BM_SETSTATE, !events, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
  for (int id : {kEventsId, kFilterId})  // the pressed picture follows the page
    if (Control* button = ControlById(id)) InvalidateRect(button->Handle(), nullptr, FALSE);
}

void KestrinView::EventAdded(bool scrollIntoView) {
  // The view learns of the event first so that Rows() includes it: with 3 rows before, Rows() is 4
  // and the new listbox item is row 3. Each added event needs exactly one call, or the listbox and
  // the view fall out of step.
  view_.EventAdded();
  const int row = view_.Rows() - 1;
  SendMessageA(list_, LB_ADDSTRING, 0, 0);
  SendMessageA(list_, LB_SETITEMHEIGHT, WPARAM(row), LPARAM(view_.RowHeight(row)));
  // Scrolls the new row to the top only when the caller asks for it.
  if (scrollIntoView) SendMessageA(list_, LB_SETTOPINDEX, WPARAM(row), 0);
  ControlById(kEventCounterId)->SetText(view_.CounterText(texts_));
}

void KestrinView::EventsCleared() {
  // Clears the view and the listbox together, then shows the new count.
  view_.Cleared();
  SendMessageA(list_, LB_RESETCONTENT, 0, 0);
  ControlById(kEventCounterId)->SetText(view_.CounterText(texts_));
}

void KestrinView::CompactAll() {
  // After the view changes its rows, each row's height is set again and the whole list is
  // repainted.
  view_.CompactAll();
  for (int row = 0; row < view_.Rows(); ++row)
    SendMessageA(list_, LB_SETITEMHEIGHT, WPARAM(row), LPARAM(view_.RowHeight(row)));
  InvalidateRect(list_, nullptr, TRUE);
}

void KestrinView::DetailAll() {
  view_.DetailAll();
  for (int row = 0; row < view_.Rows(); ++row)
    SendMessageA(list_, LB_SETITEMHEIGHT, WPARAM(row), LPARAM(view_.RowHeight(row)));
  InvalidateRect(list_, nullptr, TRUE);
}

void KestrinView::ToggleRow(int row) {
  // Ignores out-of-range rows, including the -1 that LB_GETCURSEL returns when nothing is
  // selected.
  if (row < 0 || row >= view_.Rows()) return;
  view_.Toggle(row);
  SendMessageA(list_, LB_SETITEMHEIGHT, WPARAM(row), LPARAM(view_.RowHeight(row)));
  InvalidateRect(list_, nullptr, TRUE);
}

void KestrinView::FilterChanged() {
  // Any change to the allowed list clears every check mark, rebuilds the icons in row order and
  // sets the row count.
  checks_.assign(size_t(allowed_.Count()), false);
  LoadFilterIcons();
  filter_->SetRowCount(allowed_.Count());
}

void KestrinView::SetFilterCheck(int row, bool checked) {
  if (row < 0 || size_t(row) >= checks_.size()) return;
  checks_[size_t(row)] = checked;
  // Redraws only the changed row.
  SendMessageA(filter_->Handle(), LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
}

void KestrinView::ChangeFilterChecks(int change) {
  // The enum arrives as an int and is cast back here; the whole view is repainted.
  ChangeChecks(checks_, CheckChange(change));
  InvalidateRect(filter_->Handle(), nullptr, TRUE);
}

// Row i shows picture i: the program file's small shell icon, or the
// default program icon when the shell has none for it.
void KestrinView::LoadFilterIcons() {
  // 16-by-16 icons, with room for one more than the entry count and growth by 4. If creation
  // fails, the previous list stays in use.
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, allowed_.Count() + 1, 4);
  if (icons == nullptr) return;
  HICON fallback = static_cast<HICON>(
      LoadImageA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION), IMAGE_ICON, 16, 16, LR_SHARED));
  for (const auto& entry : allowed_) {
    // Location and Match are joined with nothing between them.
    const std::string path = std::string(entry->Location) + std::string(entry->Match);
    SHFILEINFOA info{};
    if (SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) != 0 &&
        info.hIcon != nullptr) {
      // Index -1 appends the icon. The shell's icon is destroyed once the list holds its own copy.
      ImageList_ReplaceIcon(icons, -1, info.hIcon);
      DestroyIcon(info.hIcon);
    } else {
      // The fallback is loaded as shared and is not destroyed here.
      ImageList_ReplaceIcon(icons, -1, fallback);
    }
  }
  filter_->SetImages(icons);
  // The old list is destroyed only after the view has been given the new one.
  if (icons_ != nullptr) ImageList_Destroy(icons_);
  icons_ = icons;
}

void KestrinView::SetSwitches(bool active, bool autoBlock) {
  active_->SetChecked(active);
  automatic_->SetChecked(autoBlock);
  // Captions are recoloured for the new check states.
  ColourSwitches();
}

void KestrinView::SetProcessCount(int count) {
  // Skips unchanged counts; processCount_ also feeds ApplyTexts.
  if (count == processCount_) return;
  processCount_ = count;
  ControlById(kProcessCounterId)->SetText(ProcessCounterText(texts_, count));
}

void KestrinView::EventMenu(int x, int y) {
  // Each pair holds a command id and a Kestrin text id; {0, 0} marks a separator.
  PopupMenu(list_, {{kCompactId, 1052}, {kDetailedId, 1053}, {0, 0}, {kClearId, 1054}, {kExportId, 1055},
                    {0, 0}, {kAllowedId, 1056}, {0, 0}, {kSettingsId, 1044}, {0, 0}, {kOpenScannerId, 1045}},
            x, y);
}

void KestrinView::FilterMenu(int x, int y) {
  PopupMenu(filter_->Handle(), {{kSelectAllId, 1047}, {kDeselectAllId, 1048}, {kInvertId, 1049}, {0, 0},
                                {kRemoveId, 1050}, {0, 0}, {kEventLogId, 1051}, {0, 0}, {kSettingsId, 1044},
                                {0, 0}, {kOpenScannerId, 1045}},
            x, y);
}

// x and y are both -1 when the menu was opened from the keyboard. This window is the menu's owner,
// so the chosen id comes back through the OnCommand handlers set in Create.
void KestrinView::PopupMenu(HWND anchor, std::initializer_list<std::pair<int, int>> items, int x, int y) {
  OwnerDrawnMenu menu;
  for (const auto& [id, text] : items) {
    if (id == 0)
      menu.AddSeparator();
    else
      menu.Add(id, texts_.Get(TextSection::Kestrin, text));
  }
  if (x == -1 && y == -1) {  // from the keyboard: at the list's corner
    RECT r{};
    GetWindowRect(anchor, &r);
    x = r.left + 8;
    y = r.top + 8;
  }
  menu.Popup(hwnd_, x, y);
}

void KestrinView::DrawEvent(const DRAWITEMSTRUCT& item) {
  // The listbox item index is the events_ row; -1 and rows past the end draw nothing.
  const int row = int(item.itemID);
  if (row < 0 || row >= events_.Count()) return;
  const Tkestrinevent& event = events_.Items(row);
  const ColorSet& c = Colors();
  const RECT& r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  // The row's layout depends on its rectangle and on whether the event is expanded.
  const EventRowLayout layout = LayoutEventRow(r.left, r.top, r.right, r.bottom - r.top, event.expanded);
  // Selected rows use tile 0 and the others tile 1. Clipping keeps the 64-pixel tiles placed at
  // layout.tileLefts inside the row, and any height below the tiles is filled with the list
  // colour.
  if (HBITMAP tile = rowTiles_[selected ? 0 : 1]) {
    // The skin's tile, 64 pixels wide, stretched to the row's tile height.
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(source, tile);
    BITMAP info{};
    GetObjectA(tile, sizeof info, &info);
    const int saved = SaveDC(item.hDC);
    IntersectClipRect(item.hDC, r.left, r.top, r.right, r.bottom);
    for (int left : layout.tileLefts)
      StretchBlt(item.hDC, left, r.top, 64, layout.tileHeight, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    RestoreDC(item.hDC, saved);
    SelectObject(source, old);
    DeleteDC(source);
    if (layout.tileHeight < r.bottom - r.top) {
      RECT rest{r.left, r.top + layout.tileHeight, r.right, r.bottom};
      HBRUSH back = CreateSolidBrush(Rgb(c[ColorOf(MonitorElement::EventList)]));
      FillRect(item.hDC, &rest, back);
      DeleteObject(back);
    }
  } else {
    HBRUSH back = CreateSolidBrush(Rgb(c[selected ? SkinColor::ListItemselected : SkinColor::KestrinEventback]));
    FillRect(item.hDC, &r, back);
    DeleteObject(back);
  }
  // A 16-pixel square in the event kind's colour marks the row.
  RECT mark{layout.icon.x, layout.icon.y, layout.icon.x + 16, layout.icon.y + 16};
  HBRUSH kind = CreateSolidBrush(KindColor(event.kind));
  FillRect(item.hDC, &mark, kind);
  DeleteObject(kind);
  SetBkMode(item.hDC, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(item.hDC, SharedFonts().bold);
  // Over the skin's tiles the text takes the regular font colour.
  SetTextColor(item.hDC, Rgb(c[rowTiles_[selected ? 0 : 1] != nullptr ? SkinColor::Fontregular
                               : selected                          ? SkinColor::ListItemselectedFont
                                                                   : SkinColor::ListItemFont]));
  TextOutA(item.hDC, layout.title.x, layout.title.y, event.title.c_str(), int(event.title.size()));
  SelectObject(item.hDC, SharedFonts().normal);
  // Slot i shows event line i when there is one, otherwise the detail text. With 2 lines and 3
  // slots, the third slot shows the detail. Text starts 20 pixels right of the slot.
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const std::string& text = i < event.lines.size() ? event.lines[i] : event.detail;
    TextOutA(item.hDC, layout.lines[i].x + 20, layout.lines[i].y, text.c_str(), int(text.size()));
  }
  SelectObject(item.hDC, oldFont);
  // A line between rows.
  RECT line{r.left, r.bottom - 1, r.right, r.bottom};
  HBRUSH frame = CreateSolidBrush(Rgb(c[SkinColor::FrameOutline]));
  FillRect(item.hDC, &line, frame);
  DeleteObject(frame);
}

void KestrinView::PaintBackground(HDC dc, const RECT& client) {
  // The base class paints first; the header, status bar and bottom bar are painted over it.
  Window::PaintBackground(dc, client);
  const ColorSet& c = Colors();
  const RECT header{0, 0, client.right, kHeaderHeight};
  // The header's shade runs from left to right: a band per few pixels.
  const COLORREF from = Rgb(c[SkinColor::Headerbottom]), to = Rgb(c[SkinColor::Headerback]);
  for (int x = 0; x < header.right; x += 4) {
    // t runs from 0 toward 255 across the width; at width 400 the band at x = 200 has t = 127,
    // close to halfway between the two colours. The check avoids a division by zero.
    const int t = header.right > 0 ? x * 255 / header.right : 0;
    const auto mix = [t](int a, int b) { return a + (b - a) * t / 255; };
    HBRUSH brush = CreateSolidBrush(RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                                        mix(GetBValue(from), GetBValue(to))));
    RECT band{x, 0, std::min(x + 4, int(header.right)), kHeaderHeight};
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
  // The status bar shade appears only on the events page; the bottom bar runs from layout_.bar.top
  // to the bottom of the client area.
  if (page_ == MonitorPage::Events)
    FillShade(dc, RECT{0, layout_.status.top, client.right, layout_.status.bottom},
              Rgb(c[SkinColor::KestrinStatusbar2]), Rgb(c[SkinColor::KestrinStatusbar1]));
  FillShade(dc, RECT{0, layout_.bar.top, client.right, client.bottom},
            Rgb(c[ColorOf(MonitorElement::BottomShadeStart)]), Rgb(c[ColorOf(MonitorElement::BottomShadeEnd)]));
}

LRESULT KestrinView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORLISTBOX:
      if (reinterpret_cast<HWND>(lParam) == list_) {
        // The brush is made once, on first use, kept afterwards and freed by the destructor.
        if (listBack_ == nullptr) listBack_ = CreateSolidBrush(Rgb(Colors()[ColorOf(MonitorElement::EventList)]));
        return reinterpret_cast<LRESULT>(listBack_);
      }
      break;
    case WM_CONTEXTMENU:
      // wParam is the window that was clicked, and it decides which menu opens.
      if (reinterpret_cast<HWND>(wParam) == list_) {
        EventMenu(ScreenX(lParam), ScreenY(lParam));
        return 0;
      }
      if (reinterpret_cast<HWND>(wParam) == filter_->Handle()) {
        FilterMenu(ScreenX(lParam), ScreenY(lParam));
        return 0;
      }
      break;
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_MENU) return OwnerDrawnMenu::Measure(item);
      if (item.CtlID != UINT(kListId)) break;
      // Item ids past the view's rows get the default height.
      item.itemHeight = UINT(int(item.itemID) < view_.Rows() ? view_.RowHeight(int(item.itemID)) : view_.DefaultHeight());
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_MENU) return OwnerDrawnMenu::Draw(item, Colors());
      // Skin buttons are handled before the list check; any other non-list control goes to the
      // base class.
      if (DrawSkinButton(item)) return TRUE;
      if (item.CtlID != UINT(kListId)) break;
      DrawEvent(item);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kListId) {
        // A double click toggles the selected row between compact and detailed.
        if (HIWORD(wParam) == LBN_DBLCLK) ToggleRow(int(SendMessageA(list_, LB_GETCURSEL, 0, 0)));
        return 0;
      }
      break;
    case WM_VKEYTOITEM:
      // Enter in the list toggles the selected row, and -2 tells the listbox the key is fully
      // handled; every other key returns -1, which leaves the listbox's default action.
      if (LOWORD(wParam) == VK_RETURN && reinterpret_cast<HWND>(lParam) == list_) {
        ToggleRow(int(SendMessageA(list_, LB_GETCURSEL, 0, 0)));
        return -2;
      }
      return -1;
    default: break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace orv::win
