// The skin on the scanner's main window as a real window: a skin folder
// holding a few bitmaps changes exactly those pictures, its colours reach
// what they colour, and the window-state pictures (the scanning page's
// result picture, the plug-ins page's marks, the status page's outdated
// form) follow the window's state. Pictures are read back by painting into
// a memory bitmap.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "ui/win32/mainwindow.h"

namespace orv::win {
namespace {

constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kBlue = RGB(0, 0, 220);
constexpr COLORREF kPurple = RGB(200, 0, 200);

// A 24-bit bitmap file of one colour, framed in `frame` (the picture's
// background, which image lists leave out).
void WriteBitmap(const std::string& path, int width, int height, COLORREF color, COLORREF frame) {
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = DWORD(stride * height);
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  for (int y = 0; y < height; ++y) {
    std::string row(size_t(stride), '\0');
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const COLORREF c = edge ? frame : color;
      row[size_t(x * 3)] = char(GetBValue(c));
      row[size_t(x * 3 + 1)] = char(GetGValue(c));
      row[size_t(x * 3 + 2)] = char(GetRValue(c));
    }
    bytes += row;
  }
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

void WriteText(const std::string& path, const std::string& text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(h);
}

// A memory bitmap of the window's client size to paint into.
class Canvas {
 public:
  Canvas(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    ReleaseDC(nullptr, screen);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class SkinActions : public CoreActions, public ListPageActions {
 public:
  void StartScan(int) override {}
  void AbortScan() override {}
  size_t ListCount(MainPage page) override { return page == MainPage::Plugins ? 3 : 0; }
  std::string CellText(MainPage, int row, int) override { return "row " + std::to_string(row); }
  // A plug-in, an extension, a library whose kind could not be read.
  int RowImage(MainPage page, int row) override {
    if (page != MainPage::Plugins) return -1;
    return row == 0 ? 12 : 25;
  }
};

class SkinnedMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitControls());
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "orvskin" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Red window backgrounds, and only the pressed large button, one glyph
    // and the tweak tree's check mark from the skin.
    WriteText(folder_ + "red.ini", "[Colorset]\r\nWindowback=255\r\nFontMouseOver=16711680\r\n");
    WriteBitmap(folder_ + "defbtn3.bmp", 120, 28, kGreen, kGreen);
    WriteBitmap(folder_ + "glyph4.bmp", 16, 16, kBlue, RGB(255, 255, 255));
    WriteBitmap(folder_ + "checkbox1.bmp", 13, 13, kPurple, kPurple);
    skin_ = LoadScannerSkin(MachineFileSystem(), folder_ + "red.ini");
    core_ = std::make_unique<TORVCore>(texts_, skin_, actions_, actions_);
    ASSERT_TRUE(core_->Create(760, 540));
    ShowWindow(core_->Handle(), SW_SHOW);
    ProcessEvents();
  }
  void TearDown() override {
    core_.reset();
    UseSkinPictures(ScannerSkinPictures());
    for (const char* name : {"red.ini", "defbtn3.bmp", "glyph4.bmp", "checkbox1.bmp"}) DeleteFileA((folder_ + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  HWND At(int id) { return core_->ControlAt(id).Handle(); }

  // The colour of a large button's right part as the window paints it in `state`.
  COLORREF ButtonPaint(int id, UINT state) {
    RECT r{};
    GetClientRect(At(id), &r);
    Canvas canvas(r.right, r.bottom);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = UINT(id);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = At(id);
    item.hDC = canvas.Dc();
    item.rcItem = r;
    SendMessageA(core_->Handle(), WM_DRAWITEM, WPARAM(id), LPARAM(&item));
    return canvas.At(r.right - 12, r.bottom / 2);
  }

  std::string folder_;
  TextTable texts_;
  ScannerSkin skin_;
  SkinActions actions_;
  std::unique_ptr<TORVCore> core_;
};

TEST_F(SkinnedMainWindowTest, TheSkinChangesExactlyThePicturesItHolds) {
  // Windowback 255: the window's background is red.
  const SIZE client = core_->ClientSize();
  Canvas canvas(client.cx, client.cy);
  SendMessageA(core_->Handle(), WM_ERASEBKGND, WPARAM(canvas.Dc()), 0);
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(5, client.cy - 5));

  // The large buttons: pressed from the skin, normal and mouse over built in.
  const int status = TORVCore::kMainButtonId + kStatusButton;
  EXPECT_EQ(kGreen, ButtonPaint(status, ODS_SELECTED));
  const COLORREF normal = ButtonPaint(status, 0);
  EXPECT_NE(kGreen, normal);
  SendMessageA(core_->Handle(), WM_SETCURSOR, WPARAM(At(status)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  const auto& button = static_cast<const SkinButton&>(core_->ControlAt(status));
  EXPECT_TRUE(button.Hot());
  EXPECT_EQ(ScannerPicture::LargeButtonHot, button.PictureShown());
  const COLORREF hot = ButtonPaint(status, 0);
  EXPECT_NE(kGreen, hot);
  EXPECT_NE(normal, hot);  // the built-in mouse-over picture, not the normal one
  // The same in the wizard's buttons, whose captions are the button colour.
  EXPECT_EQ(kGreen, ButtonPaint(TORVCore::kWizardMainId, ODS_SELECTED));
  EXPECT_EQ(RGB(0, 0, 0), static_cast<const SkinButton&>(core_->ControlAt(TORVCore::kWizardMainId)).CaptionColor());

  // Only the glyph the skin holds is its own.
  EXPECT_NE(nullptr, SkinBitmap(ScannerPicture::Glyph3));
  Canvas glyphs(40, 20);
  DrawPicture(glyphs.Dc(), SkinBitmap(ScannerPicture::Glyph4), RECT{0, 0, 16, 16});
  DrawPicture(glyphs.Dc(), SkinBitmap(ScannerPicture::Glyph3), RECT{20, 0, 36, 16});
  EXPECT_EQ(kBlue, glyphs.At(8, 8));
  EXPECT_NE(kBlue, glyphs.At(28, 8));

  // Check boxes: the skin's checked picture, the built-in unchecked one.
  ASSERT_TRUE(core_->ShowPage(MainPage::ScanMode));
  HWND box = At(TORVCore::kInDepthId);
  RECT r{};
  GetClientRect(box, &r);
  auto boxPaint = [&] {
    Canvas painted(r.right, r.bottom);
    SendMessageA(box, WM_PRINTCLIENT, WPARAM(painted.Dc()), PRF_CLIENT);
    return painted.At(6, r.bottom / 2);
  };
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(kPurple, boxPaint());
  SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_NE(kPurple, boxPaint());
  EXPECT_EQ(ScannerPicture::CheckBoxDeactivated, Window::CheckPicture(false, false));
  EXPECT_EQ(ScannerPicture::CheckMark, Window::CheckPicture(true, false));
}

TEST_F(SkinnedMainWindowTest, LinksTakeTheMouseOverColour) {
  const auto& link = static_cast<const Label&>(core_->ControlAt(TORVCore::kDetailsLinkId));
  EXPECT_FALSE(core_->LinkHot(link));
  SendMessageA(core_->Handle(), WM_SETCURSOR, WPARAM(link.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_TRUE(core_->LinkHot(link));
  SendMessageA(core_->Handle(), WM_SETCURSOR, WPARAM(core_->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_FALSE(core_->LinkHot(link));
}

TEST_F(SkinnedMainWindowTest, ResultPictureFollowsTheScan) {
  ASSERT_TRUE(core_->ShowPage(MainPage::ScanMode));
  core_->ScanStarted();
  EXPECT_EQ(ResultPicture::Hidden, core_->ResultShown().picture);
  EXPECT_FALSE(core_->ResultPictureVisible());

  // Nothing found: the still picture.
  core_->ScanEnded(false, 0);
  EXPECT_EQ(ResultPicture::NothingFound, core_->ResultShown().picture);
  EXPECT_FALSE(core_->ResultShown().blinks);
  EXPECT_TRUE(core_->ResultPictureVisible());

  // Finds: the picture blinks until the status page stops it.
  core_->ScanStarted();
  EXPECT_FALSE(core_->ResultPictureVisible());
  core_->ScanEnded(false, 4);
  EXPECT_EQ(ResultPicture::ObjectsFound, core_->ResultShown().picture);
  EXPECT_TRUE(core_->ResultShown().blinks);
  auto waitFor = [this](bool visible) {
    const DWORD start = GetTickCount();
    while (core_->ResultPictureVisible() != visible && GetTickCount() - start < 10000) {
      ProcessEvents();
      Sleep(5);
    }
    return core_->ResultPictureVisible() == visible;
  };
  EXPECT_TRUE(waitFor(false));
  EXPECT_TRUE(waitFor(true));
  core_->ResetToStatusPage();
  EXPECT_FALSE(core_->ResultShown().blinks);
  EXPECT_TRUE(core_->ResultPictureVisible());
}

TEST_F(SkinnedMainWindowTest, PluginRowsShowTheirKindAndTheStatusItsOutdatedForm) {
  ASSERT_TRUE(core_->ShowPage(MainPage::Plugins));
  ListView& list = core_->PageList(MainPage::Plugins);
  ASSERT_EQ(3, list.RowCount());
  // The mark is the picture's index; the two pictures differ.
  EXPECT_EQ(12, list.RowImageShown(0));
  EXPECT_EQ(25, list.RowImageShown(1));
  HIMAGELIST pictures = ListView_GetImageList(list.Handle(), LVSIL_SMALL);
  ASSERT_NE(nullptr, pictures);
  ASSERT_EQ(26, ImageList_GetImageCount(pictures));
  Canvas drawn(40, 16);
  ImageList_Draw(pictures, 12, drawn.Dc(), 0, 0, ILD_NORMAL);
  ImageList_Draw(pictures, 25, drawn.Dc(), 20, 0, ILD_NORMAL);
  // The skin's glyph4 (blue) is the extension's picture; the plug-in's is built in.
  EXPECT_EQ(kBlue, drawn.At(28, 8));
  EXPECT_NE(kBlue, drawn.At(8, 8));
  EXPECT_NE(list.ColumnBack(0), list.ColumnBack(1));
  EXPECT_EQ(Rgb(skin_.colors[SkinColor::Listback2]), list.ColumnBack(1));

  ASSERT_TRUE(core_->ShowPage(MainPage::Status));
  CoreState state;
  state.referenceNumber = "4217";
  state.statusForm = StatusForm::Outdated;
  core_->SetState(state);
  auto text = [this](int id) { return core_->ControlAt(id).Text(); };
  EXPECT_EQ("Warning!", text(TORVCore::kStatusHeadingId));
  EXPECT_EQ("Your reference file is outdated!", text(TORVCore::kStatusTextId));
  EXPECT_EQ("Reference file 4217 loaded", text(TORVCore::kReferenceLineId));
}

}  // namespace
}  // namespace orv::win
