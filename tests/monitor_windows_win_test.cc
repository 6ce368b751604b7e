// The monitor window's content driven with window messages.
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/events.h"
#include "monitor/win32/monitorwindow.h"

namespace orv::win {
namespace {

class HelpActions : public MonitorActions {
 public:
  void SetActive(bool) override {}
  void SetAutoBlock(bool) override {}
  void ShowHelp(const std::string& topic) override { topics.push_back(topic); }
  std::vector<std::string> topics;
};

TEST(KestrinViewTest, HelpButtonAsksForThePageShown) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  ColorSet colors(TextProgram::Monitor);
  tkestrineventlist events;
  tbotlist allowed;
  HelpActions actions;
  Window frame;
  ASSERT_TRUE(frame.CreateWindowAt("Kestrin", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 632, 324}, nullptr));
  KestrinView view(texts, colors, events, allowed, {"Unknown"}, actions);
  ASSERT_TRUE(view.Create(frame.Handle()));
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
  EXPECT_EQ(actions.topics, (std::vector<std::string>{"KestrinLogView", "KestrinFilter", "KestrinLogView"}));
  DestroyWindow(frame.Handle());
}

std::string ControlText(HWND view, int id) {
  char text[256] = "";
  GetWindowTextA(GetDlgItem(view, id), text, sizeof text);
  return text;
}

TEST(KestrinViewTest, NewTextsReachCaptionsColumnsAndCountersKeepTheirNumbers) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  ColorSet colors(TextProgram::Monitor);
  tkestrineventlist events;
  tbotlist allowed;
  HelpActions actions;
  Window frame;
  ASSERT_TRUE(frame.CreateWindowAt("Kestrin", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 632, 324}, nullptr));
  KestrinView view(texts, colors, events, allowed, {"Unknown"}, actions);
  ASSERT_TRUE(view.Create(frame.Handle()));
  events.Add(0, EventText{}, "now");
  view.EventAdded();
  view.SetProcessCount(7);
  view.ShowPage(MonitorPage::Filter);
  texts.Set(TextSection::Kestrin, 1001, "Aktiv");
  texts.Set(TextSection::Kestrin, 1006, "Prozessfilter");
  texts.Set(TextSection::Kestrin, 1007, "Prozesse");
  texts.Set(TextSection::Kestrin, 1008, "Ereignisse");
  texts.Set(TextSection::Kestrin, 1012, "Datei");
  view.ApplyTexts();
  const HWND h = view.Handle();
  EXPECT_EQ("Aktiv", ControlText(h, KestrinView::kActiveId));
  EXPECT_EQ("Automatic", ControlText(h, KestrinView::kAutomaticId));
  EXPECT_EQ("Prozessfilter", ControlText(h, KestrinView::kTitleId));  // the page shown
  EXPECT_EQ("7 Prozesse", ControlText(h, KestrinView::kProcessCounterId));
  EXPECT_EQ("1 Ereignisse", ControlText(h, KestrinView::kEventCounterId));
  char caption[64] = "";
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = caption;
  column.cchTextMax = sizeof caption;
  ASSERT_TRUE(SendMessageA(GetDlgItem(h, KestrinView::kFilterListId), LVM_GETCOLUMNA, 1, LPARAM(&column)));
  EXPECT_STREQ("Datei", caption);
  DestroyWindow(frame.Handle());
}

// A 64 x 24 bitmap file of one colour.
void WriteTile(const std::string& path, COLORREF color) {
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

TEST(KestrinViewTest, SkinTilesFillTheEventRows) {
  ASSERT_TRUE(InitControls());
  char folder[MAX_PATH] = "";
  GetTempPathA(sizeof folder, folder);
  const std::string selected = std::string(folder) + "ksgrad1_test.bmp", normal = std::string(folder) + "ksgrad2_test.bmp";
  WriteTile(selected, RGB(255, 0, 0));
  WriteTile(normal, RGB(0, 0, 255));
  TextTable texts;
  ColorSet colors(TextProgram::Monitor);
  tkestrineventlist events;
  tbotlist allowed;
  HelpActions actions;
  Window frame;
  ASSERT_TRUE(frame.CreateWindowAt("Kestrin", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 632, 324}, nullptr));
  KestrinView view(texts, colors, events, allowed, {"Unknown"}, actions);
  ASSERT_TRUE(view.Create(frame.Handle()));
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
  const COLORREF builtIn = drawRow(false);
  MonitorSkinPictures pictures;
  pictures.selectedRow = selected;
  pictures.normalRow = normal;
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

}  // namespace
}  // namespace orv::win
