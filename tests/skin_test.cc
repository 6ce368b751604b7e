/*
 * Checks how skin files become colours and pictures for the scanner and monitor windows.
 * ReadColorSet starts from the chosen program's built-in ColorSet and overrides a colour only for
 * a valid key in the Colorset section. LoadScannerSkin and LoadMonitorSkin add bitmap paths, each
 * set only when that bitmap exists next to the skin file; an empty path means the built-in
 * picture. Further cases cover which picture each element, row, check and button uses, and the
 * result picture after a scan.
 */
#include "ui/model/skin.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "tests/support/fakes.h"
#include "ui/model/scanningpage.h"

namespace orv {
namespace {

// Parses raw bytes as an INI file and reads its colours for the given program, which defaults to
// the scanner.
ColorSet Read(const std::string& bytes, TextProgram program = TextProgram::Scanner) {
  IniFile file;
  file.Parse(bytes);
  return ReadColorSet(file, program);
}

// Compares every colour index with a fresh built-in set and tags each failure with the key name
// and the given reason.
void ExpectAllDefaults(const ColorSet& colors, TextProgram program, const std::string& why) {
  const ColorSet defaults(program);
  for (size_t i = 0; i < kSkinColorCount; ++i)
    EXPECT_EQ(defaults[SkinColor(i)], colors[SkinColor(i)]) << why << " " << SkinColorKey(SkinColor(i));
}

TEST(SkinColorsTest, BuiltInColours) {
  struct Case {
    SkinColor color;
    SkinRgb scanner, monitor;
  };
  // Most built-in colours are the same for both programs; Listheader is one that differs.
  const Case cases[] = {
      {SkinColor::Windowback, 16575188, 16575188},
      {SkinColor::FrameOutline, 14005401, 14005401},
      {SkinColor::ListBorder, 13015413, 13015413},
      {SkinColor::FontWarningState3, 896, 896},
      {SkinColor::Listheader, 16770766, 16771026},
      {SkinColor::ListSelectionRectangle, 10382145, 10382145},
      {SkinColor::Kestrinoptionbar, 16575188, 16575188},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.scanner, ColorSet(TextProgram::Scanner)[c.color]) << SkinColorKey(c.color);
    EXPECT_EQ(c.monitor, ColorSet(TextProgram::Monitor)[c.color]) << SkinColorKey(c.color);
  }
}

TEST(SkinColorsTest, OneKeyChangesOneColour) {
  const ColorSet colors = Read("[Colorset]\r\nWindowback=255\r\n");
  // The Windowback key sets the colour that the scanner's window background uses.
  EXPECT_EQ(255u, colors[ColorOf(ScannerElement::WindowBackground)]);
  ColorSet expected(TextProgram::Scanner);
  expected.Set(SkinColor::Windowback, 255);
  // Every other colour must keep its built-in value.
  for (size_t i = 0; i < kSkinColorCount; ++i)
    EXPECT_EQ(expected[SkinColor(i)], colors[SkinColor(i)]) << SkinColorKey(SkinColor(i));
}

TEST(SkinColorsTest, FrameOutlineKeyGivesBothColoursWhenPresent) {
  // Section and key names match regardless of case, and FRAMEOUTLINE1 sets both FrameOutline and
  // ListBorder.
  const ColorSet colors = Read("[colorset]\r\nFRAMEOUTLINE1=123\r\nhintcolor=7\r\n",
                               TextProgram::Monitor);
  EXPECT_EQ(123u, colors[SkinColor::FrameOutline]);
  EXPECT_EQ(123u, colors[SkinColor::ListBorder]);
  EXPECT_EQ(7u, colors[ColorOf(MonitorElement::HintBackground)]);
}

TEST(SkinColorsTest, ValuesThatAreNotColoursKeepTheirDefaults) {
  std::string binary;
  // Builds 2048 bytes of non-text data from a fixed formula.
  for (int i = 0; i < 2048; ++i) binary += char((i * 37 + 11) & 0xFF);
  // Each of these inputs must leave all colours at their defaults: empty or binary data, a value
  // below 0 or above 16777215, text, an over-long number, a $ hex form, or a key in the wrong
  // section.
  const std::string cases[] = {
      "",
      binary,
      "[Colorset]\r\n" + binary,
      "[Colorset]\r\nWindowback=-1\r\n",
      "[Colorset]\r\nWindowback=16777216\r\n",
      "[Colorset]\r\nWindowback=99999999999999999999\r\n",
      "[Colorset]\r\nWindowback=red\r\n",
      "[Colorset]\r\nWindowback=" + std::string(100000, '1') + "\r\n",
      "[Colorset]\r\nWindowback=$FF\r\n",
      "[Other]\r\nWindowback=255\r\n",
  };
  for (const std::string& bytes : cases)
    ExpectAllDefaults(Read(bytes), TextProgram::Scanner, bytes.substr(0, 40));
  // Both ends of the accepted range, 0 and 16777215 (0xFFFFFF), are taken as they stand.
  EXPECT_EQ(0u, Read("[Colorset]\r\nWindowback=0\r\n")[SkinColor::Windowback]);
  EXPECT_EQ(0xFFFFFFu, Read("[Colorset]\r\nWindowback=16777215\r\n")[SkinColor::Windowback]);
}

TEST(SkinColorsTest, ElementsTakeTheColoursTheirKeysName) {
  // One key can colour several elements across both programs: FontMouseOver sets the link, list
  // and counter hover colours, and frame3 sets both a scanner fill and a monitor panel.
  const ColorSet colors = Read(
      "[Colorset]\r\nframe3=3\r\nFontMouseOver=5\r\nFontButtonDeactivated=6\r\n"
      "Fontdeactivated=7\r\nKestrinFrame=8\r\nKestrinStatusbar2=9\r\n",
      TextProgram::Monitor);
  struct Case {
    SkinColor color;
    SkinRgb expected;
  };
  const Case cases[] = {
      {ColorOf(ScannerElement::Frame3Fill), 3},        {ColorOf(ScannerElement::LinkLabelHot), 5},
      {ColorOf(ScannerElement::ListHot), 5},           {ColorOf(ScannerElement::ButtonCaptionDisabled), 6},
      {ColorOf(ScannerElement::UncheckedCaption), 7},  {ColorOf(MonitorElement::AlarmInnerPanel), 3},
      {ColorOf(MonitorElement::WindowBackground), 8},  {ColorOf(MonitorElement::BottomShadeStart), 8},
      {ColorOf(MonitorElement::StatusShadeStart), 9},  {ColorOf(MonitorElement::CounterHot), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, colors[c.color]) << SkinColorKey(c.color);
}

TEST(SkinPicturesTest, OnlyBitmapsThatExistReplaceBuiltInPictures) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\Orv\\Skins\\Sea\\sea.ini", "[Colorset]\r\nWindowback=255\r\n");
  // Only some numbered bitmaps are placed, so every slot without a file stays empty.
  for (const char* name : {"defbtn3.bmp", "glyph1.bmp", "glyph3.bmp", "glyph6.bmp", "bt22.bmp",
                           "checkbox2.bmp", "ksgrad1.bmp", "sprite1.bmp"})
    fs.Put(std::string("C:\\Orv\\Skins\\Sea\\") + name, "BM");
  const std::string dir = "C:\\Orv\\Skins\\Sea\\";

  const ScannerSkin scanner = LoadScannerSkin(fs, dir + "sea.ini");
  EXPECT_TRUE(scanner.inUse);
  EXPECT_EQ(255u, scanner.colors[SkinColor::Windowback]);
  const auto& p = scanner.pictures;
  // defbtn1 and defbtn2 are absent, so only the third large button comes from the skin.
  EXPECT_EQ("", p.largeButton[0]);
  EXPECT_EQ("", p.largeButton[1]);
  EXPECT_EQ(dir + "defbtn3.bmp", p.largeButton[2]);
  EXPECT_EQ((std::array<std::string, 6>{dir + "glyph1.bmp", "", dir + "glyph3.bmp", "", "",
                                        dir + "glyph6.bmp"}),
            p.glyph);
  // The file bt22.bmp fills menuButton[1][1], while its neighbour [1][0] has no file.
  EXPECT_EQ(dir + "bt22.bmp", p.menuButton[1][1]);
  EXPECT_EQ("", p.menuButton[1][0]);
  EXPECT_EQ(dir + "checkbox2.bmp", p.checkBox[1]);
  EXPECT_EQ(dir + "sprite1.bmp", p.warningSign);
  EXPECT_EQ("", p.headerBanner);

  // The monitor reads the same folder and shares defbtn3 and sprite1 with the scanner.
  const MonitorSkin monitor = LoadMonitorSkin(fs, dir + "sea.ini");
  EXPECT_EQ(dir + "ksgrad1.bmp", monitor.pictures.selectedRow);
  EXPECT_EQ("", monitor.pictures.normalRow);
  EXPECT_EQ(dir + "defbtn3.bmp", monitor.pictures.pageButton[2]);
  EXPECT_EQ(dir + "sprite1.bmp", monitor.pictures.alarmWarningSign);
}

// Which picture each element of the windows draws: the skin's bitmap where
// the skin folder holds it, the built-in resource otherwise.
TEST(SkinPicturesTest, EachPictureComesFromTheSkinOnlyWhenItsBitmapExists) {
  test::MemoryFileSystem fs;
  const std::string dir = "C:\\Orv\\Skins\\Sea\\";
  fs.Put(dir + "sea.ini", "[Colorset]\r\n");
  for (const char* name : {"defbtn3.bmp", "glyph4.bmp", "checkbox4.bmp", "slider.bmp", "bt62.bmp",
                           "arrow2.bmp", "bck2.bmp", "main.bmp"})
    fs.Put(dir + name, "BM");
  const ScannerSkinPictures p = LoadScannerSkin(fs, dir + "sea.ini").pictures;
  using P = ScannerPicture;
  struct Case {
    ScannerPicture picture;
    const char* skinFile;  // "" keeps the built-in picture
    const char* builtIn;
  };
  const Case cases[] = {
      {P::LargeButtonNormal, "", "DEFBTN1"},      {P::LargeButtonHot, "", "DEFBTN2"},
      {P::LargeButtonPressed, "defbtn3.bmp", "DEFBTN3"},
      {P::HelpNormal, "", "BT61"},                {P::HelpPressed, "bt62.bmp", "BT62"},
      {P::Glyph3, "", "GLYPH3"},                  {P::Glyph4, "glyph4.bmp", "GLYPH4"},
      {P::CheckBoxChecked, "", "CHECKBOX1"},      {P::CheckMark, "checkbox4.bmp", "CHECKBOX4"},
      {P::Slider, "slider.bmp", "SLIDER"},        {P::ArrowRight, "", "ARROW1"},
      {P::ArrowDown, "arrow2.bmp", "ARROW2"},     {P::PageBackground, "bck2.bmp", "BCK2"},
      {P::HeaderBanner, "main.bmp", "MAIN"},      {P::HeaderPicture, "", "BCK1"},
      {P::WarningSign, "", "SPRITE1"},            {P::NothingFound, "", "NOTHINGFOUND"},
  };
  for (const Case& c : cases) {
    // An empty skinFile means an empty path is expected, and the built-in resource is drawn
    // instead.
    const std::string expected = *c.skinFile != 0 ? dir + c.skinFile : std::string();
    EXPECT_EQ(expected, SkinPicturePath(p, c.picture)) << c.builtIn;
    EXPECT_STREQ(c.builtIn, BuiltInPictureName(c.picture));
  }
  // Without a skin every picture is the built-in one.
  const ScannerSkinPictures none = LoadScannerSkin(fs, "").pictures;
  for (size_t i = 0; i < kScannerPictureCount; ++i)
    EXPECT_EQ("", SkinPicturePath(none, ScannerPicture(i))) << BuiltInPictureName(ScannerPicture(i));
}

TEST(SkinPicturesTest, RowsAndButtonsTakeTheirPictures) {
  // The plug-ins page: a plug-in's mark 12 and everything else's 25 differ.
  EXPECT_EQ(ScannerPicture::Glyph5, PluginRowPicture(12));
  EXPECT_EQ(ScannerPicture::Glyph4, PluginRowPicture(25));
  // Any mark other than 12, including -1, takes Glyph4.
  EXPECT_EQ(ScannerPicture::Glyph4, PluginRowPicture(-1));
  // Lists tick with checkbox1, the tweak tree with its own mark checkbox4.
  EXPECT_EQ(ScannerPicture::CheckBoxChecked, ListCheckPicture(true));
  EXPECT_EQ(ScannerPicture::CheckBoxUnchecked, ListCheckPicture(false));
  EXPECT_EQ(ScannerPicture::CheckMark, TreeCheckPicture(true));
  EXPECT_EQ(ScannerPicture::CheckBoxUnchecked, TreeCheckPicture(false));
  // Every main button but help shows a glyph, each a different one.
  std::set<int> glyphs;
  // Buttons 0 to 4 take five different glyph indices within 0 to 5, while buttons 5 and 6 take -1
  // for no glyph.
  for (int button = 0; button < 5; ++button) {
    const int glyph = MainButtonGlyph(button);
    EXPECT_GE(glyph, 0) << button;
    EXPECT_LE(glyph, 5) << button;
    glyphs.insert(glyph);
  }
  EXPECT_EQ(5u, glyphs.size());
  EXPECT_EQ(-1, MainButtonGlyph(5));
  EXPECT_EQ(-1, MainButtonGlyph(6));
  // GlyphPicture maps index 0 to Glyph1 and index 5 to Glyph6.
  EXPECT_EQ(ScannerPicture::Glyph1, GlyphPicture(0));
  EXPECT_EQ(ScannerPicture::Glyph6, GlyphPicture(5));
}

TEST(ScanningPageTest, ResultPictureAfterAScan) {
  // With nothing found, a steady NothingFound picture shows; three found objects show ObjectsFound
  // blinking.
  const ResultPictureState none = ResultPictureAfterScan(0);
  EXPECT_EQ(ResultPicture::NothingFound, none.picture);
  EXPECT_FALSE(none.blinks);
  const ResultPictureState found = ResultPictureAfterScan(3);
  EXPECT_EQ(ResultPicture::ObjectsFound, found.picture);
  EXPECT_TRUE(found.blinks);
}

TEST(SkinPicturesTest, NoSkinOrAMissingFileLoadsNoBitmap) {
  test::MemoryFileSystem fs;
  fs.Put("C:\\Orv\\main.bmp", "BM");
  fs.Put("C:\\Orv\\defbtn1.bmp", "BM");
  struct Case {
    const char* path;
    bool inUse;
  };
  // An empty path leaves the skin unused, while a missing skin file still marks it in use. Neither
  // reads any colours or bitmaps, even with bitmaps lying in C:\Orv.
  const Case cases[] = {{"", false}, {"C:\\Orv\\gone.ini", true}};
  for (const Case& c : cases) {
    const ScannerSkin scanner = LoadScannerSkin(fs, c.path);
    EXPECT_EQ(c.inUse, scanner.inUse) << c.path;
    ExpectAllDefaults(scanner.colors, TextProgram::Scanner, c.path);
    EXPECT_EQ("", scanner.pictures.headerBanner) << c.path;
    EXPECT_EQ("", scanner.pictures.largeButton[0]) << c.path;
    const MonitorSkin monitor = LoadMonitorSkin(fs, c.path);
    ExpectAllDefaults(monitor.colors, TextProgram::Monitor, c.path);
    EXPECT_EQ("", monitor.pictures.pageButton[0]) << c.path;
  }
}

}  // namespace
}  // namespace orv
