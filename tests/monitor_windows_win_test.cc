// The monitor window's content driven with window messages.
#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/events.h"
#include "monitor/win32/monitorwindow.h"
#include "ui/kit/smallwindows.h"

namespace orv::win {
namespace {

// Records what the view asks of its owner: help topics, export requests and the check states
// handed to RemoveAllowed; switching activity and auto-block is ignored.
class HelpActions : public MonitorActions {
 public:
  void SetActive(bool) override {}
  void SetAutoBlock(bool) override {}
  void ShowHelp(const std::string& topic) override { topics.push_back(topic); }
  void ExportEvents() override { ++exports; }
  void RemoveAllowed(const std::vector<bool>& checked) override { removals.push_back(checked); }
  std::vector<std::string> topics;
  int exports = 0;
  std::vector<std::vector<bool>> removals;
};

// Reads at most 511 characters plus the terminator.
std::string WindowText(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Sends the command with notification code 0 and no control handle, as a menu item does.
void Command(HWND window, int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// The monitor window's content in a frame of its design size, over the
// fixture's texts, colours, events and lists.
class KestrinViewTest : public ::testing::Test {
 protected:
  // Registers the common controls, opens a 632 x 324 frame and creates the view inside it over the
  // fixture's members; view_ is declared last, so it is destroyed before the members it refers to,
  // and each test destroys the frame itself.
  KestrinView& MakeView() {
    EXPECT_TRUE(InitControls());
    EXPECT_TRUE(frame.CreateWindowAt("Kestrin", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 632, 324}, nullptr));
    view_ = std::make_unique<KestrinView>(texts, colors, events, allowed, vendors, actions);
    EXPECT_TRUE(view_->Create(frame.Handle()));
    return *view_;
  }

  TextTable texts;
  ColorSet colors{TextProgram::Monitor};
  tkestrineventlist events;
  tbotlist allowed;
  std::vector<std::string> vendors{"Unknown"};
  HelpActions actions;
  Window frame;
  std::unique_ptr<KestrinView> view_;
};

TEST_F(KestrinViewTest, HelpButtonAsksForThePageShown) {
  KestrinView& view = MakeView();
  // The click is sent the way a button reports it, with BN_CLICKED and the button's handle, after
  // checking the button exists.
  const auto pressHelp = [&] {
    HWND button = GetDlgItem(view.Handle(), KestrinView::kHelpId);
    ASSERT_NE(button, nullptr);
    SendMessageA(view.Handle(), WM_COMMAND, MAKEWPARAM(KestrinView::kHelpId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  };
  pressHelp();
  view.ShowPage(MonitorPage::Filter);
  pressHelp();
  view.ShowPage(MonitorPage::Events);
  pressHelp();
  // The topic follows the page shown; before any ShowPage the event log's topic is asked for.
  EXPECT_EQ(actions.topics, (std::vector<std::string>{"KestrinLogView", "KestrinFilter", "KestrinLogView"}));
  DestroyWindow(frame.Handle());
}

std::string ControlText(HWND view, int id) {
  char text[256] = "";
  GetWindowTextA(GetDlgItem(view, id), text, sizeof text);
  return text;
}

TEST_F(KestrinViewTest, NewTextsReachCaptionsColumnsAndCountersKeepTheirNumbers) {
  KestrinView& view = MakeView();
  events.Add(0, EventText{}, "now");
  view.EventAdded();
  view.SetProcessCount(7);
  view.ShowPage(MonitorPage::Filter);
  // Texts in the Kestrin section are replaced after creation and reach the controls only through
  // ApplyTexts.
  texts.Set(TextSection::Kestrin, 1001, "Aktiv");
  texts.Set(TextSection::Kestrin, 1006, "Prozessfilter");
  texts.Set(TextSection::Kestrin, 1007, "Prozesse");
  texts.Set(TextSection::Kestrin, 1008, "Ereignisse");
  texts.Set(TextSection::Kestrin, 1012, "Datei");
  view.ApplyTexts();
  const HWND h = view.Handle();
  EXPECT_EQ("Aktiv", ControlText(h, KestrinView::kActiveId));
  // The automatic switch got no new text, so its built-in caption stays.
  EXPECT_EQ("Automatic", ControlText(h, KestrinView::kAutomaticId));
  EXPECT_EQ("Prozessfilter", ControlText(h, KestrinView::kTitleId));  // the page shown
  // Counters keep their number in front of the new word: 7 processes and 1 event.
  EXPECT_EQ("7 Prozesse", ControlText(h, KestrinView::kProcessCounterId));
  EXPECT_EQ("1 Ereignisse", ControlText(h, KestrinView::kEventCounterId));
  char caption[64] = "";
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = caption;
  column.cchTextMax = sizeof caption;
  // Column 1 of the filter list takes text 1012.
  ASSERT_TRUE(SendMessageA(GetDlgItem(h, KestrinView::kFilterListId), LVM_GETCOLUMNA, 1, LPARAM(&column)));
  EXPECT_STREQ("Datei", caption);
  DestroyWindow(frame.Handle());
}

// A 64 x 24 bitmap file of one colour.
void WriteTile(const std::string& path, COLORREF color) {
  // A 24-bit row of 64 pixels is 192 bytes, already a multiple of 4, so no row padding is needed;
  // each pixel is written blue, green, red.
  const int width = 64, height = 24, row = width * 3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + row * height;
  std::string pixels;
  for (int i = 0; i < width * height; ++i) {
    pixels += char(GetBValue(color));
    pixels += char(GetGValue(color));
    pixels += char(GetRValue(color));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out << pixels;
}

TEST_F(KestrinViewTest, SkinTilesFillTheEventRows) {
  char folder[MAX_PATH] = "";
  GetTempPathA(sizeof folder, folder);
  const std::string selected = std::string(folder) + "ksgrad1_test.bmp", normal = std::string(folder) + "ksgrad2_test.bmp";
  WriteTile(selected, RGB(255, 0, 0));
  WriteTile(normal, RGB(0, 0, 255));
  KestrinView& view = MakeView();
  events.Add(0, EventText{}, "now");
  view.EventAdded();
  // The row drawn into a bitmap of its own, as the list asks for it.
  const auto drawRow = [&](bool isSelected) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 24);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = KestrinView::kListId;
    item.itemID = 0;
    // The selected state decides which of the two tiles is drawn.
    item.itemState = isSelected ? ODS_SELECTED : 0;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 300, 24};
    SendMessageA(view.Handle(), WM_DRAWITEM, KestrinView::kListId, LPARAM(&item));
    const COLORREF pixel = GetPixel(dc, 200, 2);  // past the icon and the title
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixel;
  };
  // Drawn before any skin, this pixel keeps the built-in colour for the last check.
  const COLORREF builtIn = drawRow(false);
  MonitorSkinPictures pictures;
  pictures.selectedRow = selected;
  pictures.normalRow = normal;
  // With both tiles applied, a selected row shows the red tile and a normal one the blue tile.
  view.ApplySkin(pictures);
  EXPECT_EQ(RGB(255, 0, 0), drawRow(true));
  EXPECT_EQ(RGB(0, 0, 255), drawRow(false));
  // Without the skin's pictures the built-in colours stay.
  view.ApplySkin(MonitorSkinPictures{});
  EXPECT_EQ(builtIn, drawRow(false));
  DestroyWindow(frame.Handle());
  DeleteFileA(selected.c_str());
  DeleteFileA(normal.c_str());
}

TEST_F(KestrinViewTest, TheFilterPageShowsTheAllowedProgramsWithMarksAndIcons) {
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, MAX_PATH);
  // One allowed program lies in the Windows folder, the other in a folder that does not exist;
  // families 1 and 5 exercise the vendor lookup.
  for (const auto& [folder, name, family] : {std::tuple{std::string(windows) + "\\", "notepad.exe", 1},
                                              std::tuple{std::string("C:\\gone\\"), "nothing.exe", 5}}) {
    tbot* entry = allowed.New();
    entry->Location = folder;
    entry->Match = name;
    entry->Family = family;
    entry->Comment = "allowed";
  }
  // Family 1 names "Unknown" by index; family 5 lies past the two vendors and is also shown as
  // "Unknown".
  vendors = {"Sample Vendor", "Unknown"};
  KestrinView& view = MakeView();
  ListView& list = view.FilterView();
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.CellTextShown(0, 1), std::string(windows) + "\\notepad.exe");
  EXPECT_EQ(list.CellTextShown(0, 2), "Unknown");
  EXPECT_EQ(list.CellTextShown(1, 2), "Unknown");
  EXPECT_EQ(list.CellTextShown(1, 3), "allowed");
  // Each row has a picture: the file's own, or the default for a file that is gone.
  EXPECT_EQ(list.RowImageShown(0), 0);
  EXPECT_EQ(list.RowImageShown(1), 1);
  // The small image list holds one picture per row here.
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageA(list.Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 2);

  EXPECT_EQ(view.FilterChecks(), (std::vector<bool>{false, false}));
  // Select all checks every row; after unchecking row 0, invert flips both rows, giving true,
  // false.
  Command(view.Handle(), KestrinView::kSelectAllId);
  EXPECT_EQ(view.FilterChecks(), (std::vector<bool>{true, true}));
  EXPECT_EQ(ListView_GetCheckState(list.Handle(), 1), TRUE);
  view.SetFilterCheck(0, false);
  Command(view.Handle(), KestrinView::kInvertId);
  EXPECT_EQ(view.FilterChecks(), (std::vector<bool>{true, false}));
  // Remove hands the current check states to the owner in one call.
  Command(view.Handle(), KestrinView::kRemoveId);
  ASSERT_EQ(actions.removals.size(), 1u);
  EXPECT_EQ(actions.removals[0], (std::vector<bool>{true, false}));
  Command(view.Handle(), KestrinView::kDeselectAllId);
  EXPECT_EQ(view.FilterChecks(), (std::vector<bool>{false, false}));

  // Page switching from the menus; the event menu's export.
  view.ShowPage(MonitorPage::Filter);
  // The menu commands switch pages, and export is passed to the owner once.
  Command(view.Handle(), KestrinView::kEventLogId);
  EXPECT_EQ(view.Page(), MonitorPage::Events);
  Command(view.Handle(), KestrinView::kAllowedId);
  EXPECT_EQ(view.Page(), MonitorPage::Filter);
  Command(view.Handle(), KestrinView::kExportId);
  EXPECT_EQ(actions.exports, 1);

  // The list shrank: refilled unchecked.
  allowed.Clear();
  // FilterChanged refills the list from allowed, so an emptied list leaves no rows and no checks.
  view.FilterChanged();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_TRUE(view.FilterChecks().empty());
  DestroyWindow(frame.Handle());
}

TEST(KestrinMessageTest, AQuestionBreaksItsLinesAndAnErrorHasOneButton) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  texts.Set(TextSection::Kestrin, 1009, "Yes, go");
  ColorSet colors(TextProgram::Monitor);
  {
    // The question is centred on screen, and "<br>" in its text becomes a line break.
    MessageWindow question(texts, colors, TextProgram::Monitor);
    question.CentreOnScreen(true);
    ASSERT_TRUE(question.Open(nullptr, MessageKind::Question, "first<br>second"));
    // The window is found by its class name and carries the program's title; OK takes text 1009
    // and Cancel keeps its built-in caption.
    EXPECT_EQ(FindWindowA("Tksmessage", nullptr), question.Handle());
    EXPECT_EQ(WindowText(question.Handle()), "Kestrin");
    EXPECT_EQ(WindowText(question.MessageText().Handle()), "first\r\nsecond");
    EXPECT_TRUE(IsWindowVisible(question.Cancel().Handle()));
    EXPECT_EQ(WindowText(question.Ok().Handle()), "Yes, go");
    EXPECT_EQ(WindowText(question.Cancel().Handle()), "Cancel");
    // OK 144 pixels left of the centre, Cancel 16 right of it.
    const SIZE client = question.ClientSize();
    RECT ok{}, cancel{};
    GetWindowRect(question.Ok().Handle(), &ok);
    GetWindowRect(question.Cancel().Handle(), &cancel);
    // Screen rectangles are mapped to the message window's client coordinates before they are
    // compared with its client size.
    MapWindowPoints(nullptr, question.Handle(), reinterpret_cast<POINT*>(&ok), 2);
    MapWindowPoints(nullptr, question.Handle(), reinterpret_cast<POINT*>(&cancel), 2);
    EXPECT_EQ(ok.left, client.cx / 2 - 144);
    EXPECT_EQ(cancel.left, client.cx / 2 + 16);
    question.Ok().Click();
    EXPECT_EQ(question.Result(), MessageResult::Ok);
  }
  {
    MessageWindow error(texts, colors, TextProgram::Monitor);
    // An error hides Cancel and shows OK alone, its left edge 72 pixels left of the centre.
    ASSERT_TRUE(error.Open(nullptr, MessageKind::Error, "Error opening Kestrin reference-file."));
    EXPECT_FALSE(IsWindowVisible(error.Cancel().Handle()));
    RECT ok{};
    GetWindowRect(error.Ok().Handle(), &ok);
    MapWindowPoints(nullptr, error.Handle(), reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_EQ(ok.left, error.ClientSize().cx / 2 - 72);
    SendMessageA(error.Handle(), WM_CLOSE, 0, 0);  // the title bar: Cancel
    EXPECT_EQ(error.Result(), MessageResult::Cancel);
  }
}

}  // namespace
}  // namespace orv::win
