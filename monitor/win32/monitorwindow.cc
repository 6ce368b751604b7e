#include "monitor/win32/monitorwindow.h"

#include <algorithm>

#include <shellapi.h>

#include "base/text.h"
#include "monitor/menus.h"
#include "ui/win32/smallwindows.h"

namespace orv::win {
namespace {

constexpr int kHeaderHeight = 32;
constexpr TextId kTextActive{TextSection::Kestrin, 1001};
constexpr TextId kTextAutomatic{TextSection::Kestrin, 1002};
constexpr TextId kTextEventsButton{TextSection::Kestrin, 1003};
constexpr TextId kTextFilterButton{TextSection::Kestrin, 1004};
constexpr TextId kTextEventLogTitle{TextSection::Kestrin, 1005};
constexpr TextId kTextFilterTitle{TextSection::Kestrin, 1006};
constexpr TextId kTextRunningProcesses{TextSection::Kestrin, 1007};
constexpr TextId kTextColumns[] = {{TextSection::Kestrin, 1011}, {TextSection::Kestrin, 1012},
                                   {TextSection::Kestrin, 1013}, {TextSection::Kestrin, 1014}};

// The signed screen position of WM_CONTEXTMENU (-1, -1 from the keyboard).
int ScreenX(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int ScreenY(LPARAM l) { return static_cast<short>(HIWORD(l)); }

// The event kinds' marks in the list: the built-in pictures are drawn.
COLORREF KindColor(int32_t kind) {
  static const COLORREF kColors[] = {RGB(200, 40, 40), RGB(40, 120, 200), RGB(220, 120, 0), RGB(40, 150, 60),
                                     RGB(130, 80, 170)};
  return kind >= 0 && kind < 5 ? kColors[kind] : RGB(120, 120, 120);
}

}  // namespace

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

static PixelRect Pixels(const MonitorBox& b) { return PixelRect{b.left, b.top, b.right, b.bottom}; }

KestrinView::KestrinView(const TextTable& texts, const ColorSet& colors, tkestrineventlist& events,
                         const tbotlist& allowed, const std::vector<std::string>& vendors, MonitorActions& actions)
    : texts_(texts), events_(events), allowed_(allowed), vendors_(vendors), actions_(actions), view_(events) {
  SetColors(colors);
}

bool KestrinView::Create(HWND parent) {
  RECT client{};
  GetClientRect(parent, &client);
  if (!CreateWindowAt("", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                      PixelRect{0, 0, client.right, client.bottom}, parent))
    return false;
  const ColorSet& c = Colors();
  SetBackground(Rgb(c[SkinColor::Windowback]));
  layout_ = LayOutMonitor(client.right, client.bottom);
  const Fonts& fonts = SharedFonts();
  Label& title = Add<Label>();
  title.Create(*this, kTitleId, texts_.Get(kTextEventLogTitle), Pixels(layout_.title));
  title.SetFont(fonts.large);
  SetControlColors(title.Handle(), Rgb(c[SkinColor::Headerfont]), Rgb(c[SkinColor::Headerback]));
  Add<Button>().Create(*this, kHelpId, "?", Pixels(layout_.help));

  list_ = CreateWindowExA(0, "LISTBOX", "",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT |
                              LBS_NOTIFY | LBS_WANTKEYBOARDINPUT,
                          layout_.list.left, layout_.list.top, layout_.list.right - layout_.list.left, layout_.list.bottom - layout_.list.top, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Instance(), nullptr);
  Label& processes = Add<Label>();
  processes.Create(*this, kProcessCounterId, "? " + texts_.Get(kTextRunningProcesses), Pixels(layout_.processCounter));
  SetControlColors(processes.Handle(), Rgb(c[SkinColor::Fontregular]), Rgb(c[SkinColor::KestrinStatusbar1]));
  Label& counter = Add<Label>();
  counter.Create(*this, kEventCounterId, view_.CounterText(texts_), Pixels(layout_.eventCounter), Label::Right);
  SetControlColors(counter.Handle(), Rgb(c[SkinColor::Fontregular]), Rgb(c[SkinColor::KestrinStatusbar1]));

  filter_ = &Add<ListView>();
  filter_->Create(*this, kFilterListId, Pixels(layout_.page), [this](int row, int column) {
    return row >= 0 && row < allowed_.Count() ? FilterCellText(*allowed_.Items(row), vendors_, column) : std::string();
  });
  const int widths[] = {47, 220, 150, 200};
  for (int i = 0; i < 4; ++i) filter_->AddColumn(texts_.Get(kTextColumns[i]), widths[i]);
  ListView::Handlers handlers;
  handlers.checked = [this](int row) { return row >= 0 && size_t(row) < checks_.size() && checks_[size_t(row)]; };
  handlers.toggle = [this](int row) {
    if (row >= 0 && size_t(row) < checks_.size()) checks_[size_t(row)] = !checks_[size_t(row)];
  };
  handlers.image = [this](int row) { return row >= 0 && row < allowed_.Count() ? row : -1; };
  // No row is bold; the handler draws a selected row in the skin's selection colours.
  handlers.bold = [](int) { return false; };
  filter_->SetHandlers(std::move(handlers));
  filter_->Show(false);

  active_ = &Add<CheckBox>();
  active_->Create(*this, kActiveId, texts_.Get(kTextActive), Pixels(layout_.active));
  automatic_ = &Add<CheckBox>();
  automatic_->Create(*this, kAutomaticId, texts_.Get(kTextAutomatic), Pixels(layout_.automatic));
  for (CheckBox* box : {active_, automatic_})
    SetControlColors(box->Handle(), Rgb(c[SkinColor::Fontregular]), Rgb(c[SkinColor::Framebottom]));
  Add<Button>().Create(*this, kEventsId, texts_.Get(kTextEventsButton), Pixels(layout_.events));
  Add<Button>().Create(*this, kFilterId, texts_.Get(kTextFilterButton), Pixels(layout_.filter));
  OnCommand(kActiveId, [this] { actions_.SetActive(active_->Checked()); });
  OnCommand(kAutomaticId, [this] { actions_.SetAutoBlock(automatic_->Checked()); });
  OnCommand(kEventsId, [this] { ShowPage(MonitorPage::Events); });
  OnCommand(kFilterId, [this] { ShowPage(MonitorPage::Filter); });
  OnCommand(kCompactId, [this] { CompactAll(); });
  OnCommand(kDetailedId, [this] { DetailAll(); });
  OnCommand(kClearId, [this] { actions_.ClearEvents(); });
  OnCommand(kAllowedId, [this] { ShowPage(MonitorPage::Filter); });
  OnCommand(kSettingsId, [this] { actions_.OpenScanner(true); });
  OnCommand(kHelpId, [this] { actions_.ShowHelp(page_ == MonitorPage::Events ? "KestrinLogView" : "KestrinFilter"); });
  OnCommand(kOpenScannerId, [this] { actions_.OpenScanner(false); });
  OnCommand(kExportId, [this] { actions_.ExportEvents(); });
  OnCommand(kSelectAllId, [this] { ChangeFilterChecks(int(CheckChange::All)); });
  OnCommand(kDeselectAllId, [this] { ChangeFilterChecks(int(CheckChange::None)); });
  OnCommand(kInvertId, [this] { ChangeFilterChecks(int(CheckChange::Invert)); });
  OnCommand(kRemoveId, [this] {
    const std::vector<bool> checked = checks_;  // the actions refill the page
    actions_.RemoveAllowed(checked);
  });
  OnCommand(kEventLogId, [this] { ShowPage(MonitorPage::Events); });
  FilterChanged();
  ShowPage(page_);
  return true;
}

void KestrinView::Resize(int width, int height) {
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
  move(kFilterListId, Pixels(layout_.page));
  move(kActiveId, Pixels(layout_.active));
  move(kAutomaticId, Pixels(layout_.automatic));
  move(kEventsId, Pixels(layout_.events));
  move(kFilterId, Pixels(layout_.filter));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void KestrinView::ShowPage(MonitorPage page) {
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
}

void KestrinView::EventAdded() {
  view_.EventAdded();
  const int row = view_.Rows() - 1;
  SendMessageA(list_, LB_ADDSTRING, 0, 0);
  SendMessageA(list_, LB_SETITEMHEIGHT, WPARAM(row), LPARAM(view_.RowHeight(row)));
  ControlById(kEventCounterId)->SetText(view_.CounterText(texts_));
}

void KestrinView::EventsCleared() {
  view_.Cleared();
  SendMessageA(list_, LB_RESETCONTENT, 0, 0);
  ControlById(kEventCounterId)->SetText(view_.CounterText(texts_));
}

void KestrinView::CompactAll() {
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
  if (row < 0 || row >= view_.Rows()) return;
  view_.Toggle(row);
  SendMessageA(list_, LB_SETITEMHEIGHT, WPARAM(row), LPARAM(view_.RowHeight(row)));
  InvalidateRect(list_, nullptr, TRUE);
}

KestrinView::~KestrinView() {
  if (icons_ != nullptr) ImageList_Destroy(icons_);
}

void KestrinView::FilterChanged() {
  checks_.assign(size_t(allowed_.Count()), false);
  LoadFilterIcons();
  filter_->SetRowCount(allowed_.Count());
}

void KestrinView::SetFilterCheck(int row, bool checked) {
  if (row < 0 || size_t(row) >= checks_.size()) return;
  checks_[size_t(row)] = checked;
  SendMessageA(filter_->Handle(), LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
}

void KestrinView::ChangeFilterChecks(int change) {
  ChangeChecks(checks_, CheckChange(change));
  InvalidateRect(filter_->Handle(), nullptr, TRUE);
}

// Row i shows picture i: the program file's small shell icon, or the
// default program icon when the shell has none for it.
void KestrinView::LoadFilterIcons() {
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, allowed_.Count() + 1, 4);
  if (icons == nullptr) return;
  HICON fallback = static_cast<HICON>(
      LoadImageA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION), IMAGE_ICON, 16, 16, LR_SHARED));
  for (const auto& entry : allowed_) {
    const std::string path = std::string(entry->Location) + std::string(entry->Match);
    SHFILEINFOA info{};
    if (SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) != 0 &&
        info.hIcon != nullptr) {
      ImageList_ReplaceIcon(icons, -1, info.hIcon);
      DestroyIcon(info.hIcon);
    } else {
      ImageList_ReplaceIcon(icons, -1, fallback);
    }
  }
  filter_->SetImages(icons);
  if (icons_ != nullptr) ImageList_Destroy(icons_);
  icons_ = icons;
}

void KestrinView::SetSwitches(bool active, bool autoBlock) {
  active_->SetChecked(active);
  automatic_->SetChecked(autoBlock);
}

void KestrinView::SetProcessCount(int count) {
  if (count == processCount_) return;
  processCount_ = count;
  ControlById(kProcessCounterId)->SetText(std::to_string(count) + " " + texts_.Get(kTextRunningProcesses));
}

void KestrinView::EventMenu(int x, int y) {
  OwnerDrawnMenu menu;
  menu.Add(kCompactId, texts_.Get(TextSection::Kestrin, 1052));
  menu.Add(kDetailedId, texts_.Get(TextSection::Kestrin, 1053));
  menu.AddSeparator();
  menu.Add(kClearId, texts_.Get(TextSection::Kestrin, 1054));
  menu.Add(kExportId, texts_.Get(TextSection::Kestrin, 1055));
  menu.AddSeparator();
  menu.Add(kAllowedId, texts_.Get(TextSection::Kestrin, 1056));
  menu.AddSeparator();
  menu.Add(kSettingsId, texts_.Get(TextSection::Kestrin, 1044));
  menu.AddSeparator();
  menu.Add(kOpenScannerId, texts_.Get(TextSection::Kestrin, 1045));
  if (x == -1 && y == -1) {  // from the keyboard: at the list's corner
    RECT r{};
    GetWindowRect(list_, &r);
    x = r.left + 8;
    y = r.top + 8;
  }
  menu.Popup(hwnd_, x, y);
}

void KestrinView::FilterMenu(int x, int y) {
  OwnerDrawnMenu menu;
  menu.Add(kSelectAllId, texts_.Get(TextSection::Kestrin, 1047));
  menu.Add(kDeselectAllId, texts_.Get(TextSection::Kestrin, 1048));
  menu.Add(kInvertId, texts_.Get(TextSection::Kestrin, 1049));
  menu.AddSeparator();
  menu.Add(kRemoveId, texts_.Get(TextSection::Kestrin, 1050));
  menu.AddSeparator();
  menu.Add(kEventLogId, texts_.Get(TextSection::Kestrin, 1051));
  menu.AddSeparator();
  menu.Add(kSettingsId, texts_.Get(TextSection::Kestrin, 1044));
  menu.AddSeparator();
  menu.Add(kOpenScannerId, texts_.Get(TextSection::Kestrin, 1045));
  if (x == -1 && y == -1) {  // from the keyboard: at the list's corner
    RECT r{};
    GetWindowRect(filter_->Handle(), &r);
    x = r.left + 8;
    y = r.top + 8;
  }
  menu.Popup(hwnd_, x, y);
}

void KestrinView::DrawEvent(const DRAWITEMSTRUCT& item) {
  const int row = int(item.itemID);
  if (row < 0 || row >= events_.Count()) return;
  const Tkestrinevent& event = events_.Items(row);
  const ColorSet& c = Colors();
  const RECT& r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HBRUSH back = CreateSolidBrush(Rgb(c[selected ? SkinColor::ListItemselected : SkinColor::KestrinEventback]));
  FillRect(item.hDC, &r, back);
  DeleteObject(back);
  const EventRowLayout layout = LayoutEventRow(r.left, r.top, r.right, r.bottom - r.top, event.expanded);
  RECT mark{layout.icon.x, layout.icon.y, layout.icon.x + 16, layout.icon.y + 16};
  HBRUSH kind = CreateSolidBrush(KindColor(event.kind));
  FillRect(item.hDC, &mark, kind);
  DeleteObject(kind);
  SetBkMode(item.hDC, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(item.hDC, SharedFonts().bold);
  SetTextColor(item.hDC, Rgb(c[selected ? SkinColor::ListItemselectedFont : SkinColor::ListItemFont]));
  TextOutA(item.hDC, layout.title.x, layout.title.y, event.title.c_str(), int(event.title.size()));
  SelectObject(item.hDC, SharedFonts().normal);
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
  Window::PaintBackground(dc, client);
  const ColorSet& c = Colors();
  const RECT header{0, 0, client.right, kHeaderHeight};
  // The header's shade runs from left to right: a band per few pixels.
  const COLORREF from = Rgb(c[SkinColor::Headerbottom]), to = Rgb(c[SkinColor::Headerback]);
  for (int x = 0; x < header.right; x += 4) {
    const int t = header.right > 0 ? x * 255 / header.right : 0;
    const auto mix = [t](int a, int b) { return a + (b - a) * t / 255; };
    HBRUSH brush = CreateSolidBrush(RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                                        mix(GetBValue(from), GetBValue(to))));
    RECT band{x, 0, std::min(x + 4, int(header.right)), kHeaderHeight};
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
  if (page_ == MonitorPage::Events)
    FillShade(dc, RECT{0, layout_.status.top, client.right, layout_.status.bottom},
              Rgb(c[SkinColor::KestrinStatusbar2]), Rgb(c[SkinColor::KestrinStatusbar1]));
  FillShade(dc, RECT{0, layout_.bar.top, client.right, client.bottom}, Rgb(c[SkinColor::Framebottom]),
            Rgb(c[SkinColor::Frameback]));
}

LRESULT KestrinView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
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
      item.itemHeight = UINT(int(item.itemID) < view_.Rows() ? view_.RowHeight(int(item.itemID)) : view_.DefaultHeight());
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_MENU) return OwnerDrawnMenu::Draw(item, Colors());
      if (item.CtlID != UINT(kListId)) break;
      DrawEvent(item);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kListId) {
        if (HIWORD(wParam) == LBN_DBLCLK) ToggleRow(int(SendMessageA(list_, LB_GETCURSEL, 0, 0)));
        return 0;
      }
      break;
    case WM_VKEYTOITEM:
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
