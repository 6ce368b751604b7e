/*
 * Builds the colours and picture files of a skin for the scanner and the monitor program, and maps
 * the program's pictures and screen elements to them. The `kColors` table gives each colour its
 * key in the skin file's "Colorset" section and a default for each program. `ColorSet` starts from
 * those defaults, and `ReadColorSet` overwrites the colours whose keys hold a valid value. The two
 * `Load...Skin` functions first read the skin file, then resolve each picture's file name against
 * the skin file's folder. The remaining functions are plain lookups from picture, glyph, mark or
 * screen element to a picture path, resource name or colour.
 */
#include "ui/model/skin.h"

#include "base/text.h"

namespace orv {
namespace {

// One colour of the set: the key it is read under, and its default for the scanner and for the
// monitor program.
struct ColorRow {
  SkinColor color;
  const char* key;
  SkinRgb scanner, monitor;
};

// Row i must hold the colour whose enum value is i, because `SkinColorKey` indexes this array
// directly by the enum value.
const ColorRow kColors[] = {
    {SkinColor::Windowback, "Windowback", 16575188, 16575188},
    {SkinColor::Windowbottom, "Windowbottom", 16777215, 16777215},
    {SkinColor::Headerback, "Headerback", 16777215, 16777215},
    {SkinColor::Headerbottom, "Headerbottom", 16769478, 16769478},
    {SkinColor::Headerfont, "Headerfont", 0, 0},
    {SkinColor::Frameback, "frameback", 16775668, 16775668},
    {SkinColor::Frame1, "frame1", 16775926, 16775926},
    {SkinColor::Frame2, "frame2", 16775152, 16775152},
    {SkinColor::Frame3, "frame3", 16774122, 16774122},
    {SkinColor::Frame4, "frame4", 16772831, 16772831},
    {SkinColor::Frame5, "frame5", 16773089, 16773089},
    {SkinColor::Frame6, "frame6", 16777215, 16777215},
    {SkinColor::FrameOutline, "frameoutline1", 14005401, 14005401},
    {SkinColor::ListBorder, "frameoutline1", 13015413, 13015413},
    {SkinColor::Framebottom, "framebottom", 16575188, 16575188},
    {SkinColor::FontSectionHeadline, "FontSectionHeadline", 0, 0},
    {SkinColor::Fontregular, "Fontregular", 0, 0},
    {SkinColor::FontWarningState1, "FontWarningState1", 32768, 32768},
    {SkinColor::FontWarningState2, "FontWarningState2", 4950409, 4950409},
    {SkinColor::FontWarningState3, "FontWarningState3", 896, 896},
    {SkinColor::FontWarningState4, "FontWarningState4", 255, 255},
    {SkinColor::Fontdark, "Fontdark", 7622704, 7622704},
    {SkinColor::Fontdeactivated, "Fontdeactivated", 12224602, 12224602},
    {SkinColor::FontMouseOver, "FontMouseOver", 12487521, 12487521},
    {SkinColor::FontLink, "FontLink", 0, 0},
    {SkinColor::FontButton, "FontButton", 0, 0},
    {SkinColor::FontButtonDeactivated, "FontButtonDeactivated", 12224602, 12224602},
    {SkinColor::HintColor, "HintColor", 16777215, 16777215},
    {SkinColor::Listback1, "Listback1", 16774634, 16774634},
    {SkinColor::Listback2, "Listback2", 16775924, 16775924},
    {SkinColor::ListItemselected, "ListItemselected", 16768961, 16768961},
    {SkinColor::ListItemFont, "ListItemFont", 0, 0},
    {SkinColor::Listheader, "Listheader", 16770766, 16771026},
    {SkinColor::Listheaderfont, "Listheaderfont", 0, 0},
    {SkinColor::ListItemselectedFont, "ListItemselectedFont", 8082483, 8082483},
    {SkinColor::ListSelectionRectangle, "ListSelectionRectangle", 10382145, 10382145},
    {SkinColor::KestrinFrame, "KestrinFrame", 16766387, 16766387},
    {SkinColor::KestrinEventback, "KestrinEventback", 16775668, 16775668},
    {SkinColor::KestrinStatusbar1, "KestrinStatusbar1", 16771026, 16771026},
    {SkinColor::KestrinStatusbar2, "KestrinStatusbar2", 16775668, 16775668},
    {SkinColor::Kestrinoptionbar, "Kestrinoptionbar", 16575188, 16575188},
};
// Adding a `SkinColor` without adding a row here stops compilation. Only the count is checked, not
// the order.
static_assert(sizeof(kColors) / sizeof(kColors[0]) == kSkinColorCount);

// The skin file's section that holds every colour key.
const char kColorSection[] = "Colorset";

// The skin's folder with its trailing backslash, and whether `name` is there.
struct SkinFolder {
  // A reference, so a `SkinFolder` must not outlive the file system it was built with.
  const FileSystem& fs;
  std::string folder;
  // True only when the skin file was read; otherwise no picture is taken from the folder.
  bool active;
  std::string Picture(const std::string& name) const {
    // When the skin file was not read, every picture is empty, even if the bitmap files exist.
    if (!active) return std::string();
    std::string path = folder + name;
    // An empty string marks a picture the skin does not supply.
    return fs.FileExists(path) ? path : std::string();
  }
};

// Reads the colours; true when the skin file was read.
bool ReadSkinFile(const FileSystem& fs, const std::string& skinPath, TextProgram program,
                  ColorSet& colors) {
  std::string bytes;
  // On an empty path or an unreadable file this returns false and leaves `colors` as it was.
  if (skinPath.empty() || !fs.ReadWholeFile(skinPath, bytes)) return false;
  IniFile file;
  file.Parse(bytes);
  // `ReadColorSet` starts from the program's defaults, so any key missing from the file keeps its
  // default.
  colors = ReadColorSet(file, program);
  return true;
}

}  // namespace

// Indexes `kColors` by the enum value, which is why the table's order matters.
const char* SkinColorKey(SkinColor color) { return kColors[size_t(color)].key; }

ColorSet::ColorSet(TextProgram program) {
  // Fills every colour from the column of the given program.
  for (const ColorRow& row : kColors)
    values_[size_t(row.color)] = program == TextProgram::Scanner ? row.scanner : row.monitor;
}

ColorSet ReadColorSet(const IniFile& file, TextProgram program) {
  ColorSet colors(program);
  for (const ColorRow& row : kColors) {
    // A missing key yields -1 and is skipped. A value outside 0 to 0xFFFFFF is skipped as well:
    // 16777216 keeps the default, while 16777215 is taken.
    int32_t value = file.ReadInteger(kColorSection, row.key, -1);
    if (value >= 0 && value <= 0xFFFFFF) colors.Set(row.color, SkinRgb(value));
  }
  return colors;
}

ScannerSkin LoadScannerSkin(const FileSystem& fs, const std::string& skinPath) {
  ScannerSkin skin;
  // The skin counts as in use whenever a path is given, even if the file cannot be read; the
  // colours then keep whatever `skin.colors` held.
  skin.inUse = !skinPath.empty();
  // Braced initialisation runs left to right, so the folder is worked out and the colours are read
  // into `skin.colors` before `at` is used for any picture.
  const SkinFolder at{fs, FolderOfPath(skinPath),
                      ReadSkinFile(fs, skinPath, TextProgram::Scanner, skin.colors)};
  ScannerSkinPictures& p = skin.pictures;
  p.headerBanner = at.Picture("main.bmp");
  p.headerPicture = at.Picture("bck1.bmp");
  p.pageBackground = at.Picture("bck2.bmp");
  // Index 0, 1 and 2 hold the normal, hot and pressed state, as `SkinPicturePath` reads them.
  for (int i = 0; i < 3; ++i) p.largeButton[i] = at.Picture("defbtn" + std::to_string(i + 1) + ".bmp");
  // Five buttons with three states each, named from the button and state numbers counted from one;
  // for example b = 4 and i = 2 give "bt53.bmp".
  for (int b = 0; b < 5; ++b)
    for (int i = 0; i < 3; ++i)
      p.menuButton[b][i] = at.Picture("bt" + std::to_string(b + 1) + std::to_string(i + 1) + ".bmp");
  p.helpButton = {at.Picture("bt61.bmp"), at.Picture("bt62.bmp")};
  p.warningSign = at.Picture("sprite1.bmp");
  p.arrow = {at.Picture("arrow1.bmp"), at.Picture("arrow2.bmp")};
  // Slot i holds "glyph(i+1).bmp", for example slot 0 holds "glyph1.bmp".
  for (int i = 0; i < 6; ++i) p.glyph[size_t(i)] = at.Picture("glyph" + std::to_string(i + 1) + ".bmp");
  // The four slots are the checked box, the unchecked box, the deactivated box and the check mark,
  // in the order `SkinPicturePath` uses.
  for (int i = 0; i < 4; ++i) p.checkBox[i] = at.Picture("checkbox" + std::to_string(i + 1) + ".bmp");
  p.slider = at.Picture("slider.bmp");
  return skin;
}

MonitorSkin LoadMonitorSkin(const FileSystem& fs, const std::string& skinPath) {
  MonitorSkin skin;
  skin.inUse = !skinPath.empty();
  const SkinFolder at{fs, FolderOfPath(skinPath),
                      ReadSkinFile(fs, skinPath, TextProgram::Monitor, skin.colors)};
  MonitorSkinPictures& p = skin.pictures;
  p.selectedRow = at.Picture("ksgrad1.bmp");
  p.normalRow = at.Picture("ksgrad2.bmp");
  for (int i = 0; i < 3; ++i) p.pageButton[i] = at.Picture("defbtn" + std::to_string(i + 1) + ".bmp");
  p.helpButton = {at.Picture("bt61.bmp"), at.Picture("bt62.bmp")};
  // The monitor takes only the first three check box bitmaps; it has no check-mark picture.
  for (int i = 0; i < 3; ++i) p.checkBox[i] = at.Picture("checkbox" + std::to_string(i + 1) + ".bmp");
  p.alarmBackground = at.Picture("bck2.bmp");
  p.alarmWarningSign = at.Picture("sprite1.bmp");
  return skin;
}

// Picks a scanner picture's path from the loaded pictures. `NothingFound` and any value not
// handled by the switch give an empty string.
std::string SkinPicturePath(const ScannerSkinPictures& p, ScannerPicture picture) {
  using P = ScannerPicture;
  switch (picture) {
    case P::HeaderBanner: return p.headerBanner;
    case P::HeaderPicture: return p.headerPicture;
    case P::PageBackground: return p.pageBackground;
    case P::LargeButtonNormal: return p.largeButton[0];
    case P::LargeButtonHot: return p.largeButton[1];
    case P::LargeButtonPressed: return p.largeButton[2];
    case P::HelpNormal: return p.helpButton[0];
    case P::HelpPressed: return p.helpButton[1];
    case P::WarningSign: return p.warningSign;
    case P::ArrowRight: return p.arrow[0];
    case P::ArrowDown: return p.arrow[1];
    case P::Glyph1: case P::Glyph2: case P::Glyph3: case P::Glyph4: case P::Glyph5: case P::Glyph6:
      // This relies on Glyph1 to Glyph6 being consecutive enum values: Glyph3 gives slot 2.
      return p.glyph[size_t(picture) - size_t(P::Glyph1)];
    case P::CheckBoxChecked: return p.checkBox[0];
    case P::CheckBoxUnchecked: return p.checkBox[1];
    case P::CheckBoxDeactivated: return p.checkBox[2];
    case P::CheckMark: return p.checkBox[3];
    case P::Slider: return p.slider;
    case P::NothingFound: break;
  }
  return std::string();
}

const char* BuiltInPictureName(ScannerPicture picture) {
  // Listed in the enum's order, because the array is indexed by the picture's value.
  static const char* const kNames[kScannerPictureCount] = {
      "MAIN", "BCK1", "BCK2", "DEFBTN1", "DEFBTN2", "DEFBTN3", "BT61", "BT62", "SPRITE1", "ARROW1",
      "ARROW2", "GLYPH1", "GLYPH2", "GLYPH3", "GLYPH4", "GLYPH5", "GLYPH6", "CHECKBOX1", "CHECKBOX2",
      "CHECKBOX3", "CHECKBOX4", "SLIDER", "NOTHINGFOUND"};
  return kNames[size_t(picture)];
}

ScannerPicture GlyphPicture(int glyph) {
  // A glyph number outside 0 to 5 falls back to Glyph1. For example, 2 gives Glyph3, and both 7
  // and -1 give Glyph1.
  return ScannerPicture(size_t(ScannerPicture::Glyph1) + size_t(glyph < 0 || glyph > 5 ? 0 : glyph));
}

int MainButtonGlyph(int button) {
  // tick, magnifier, key, folder, arrow; help has none.
  static const int kGlyphs[] = {0, 5, 3, 2, 4, -1};
  // Button 0 gives glyph 0 and button 1 gives glyph 5. Button 5 and any button out of range give
  // -1, which must be checked before calling `GlyphPicture`, as that would turn -1 into Glyph1.
  return button >= 0 && button < 6 ? kGlyphs[button] : -1;
}

ScannerPicture PluginRowPicture(int mark) {
  // Mark 12 gives Glyph5; every other mark, 0 included, gives Glyph4.
  return mark == 12 ? ScannerPicture::Glyph5 : ScannerPicture::Glyph4;
}

ScannerPicture ListCheckPicture(bool checked) {
  return checked ? ScannerPicture::CheckBoxChecked : ScannerPicture::CheckBoxUnchecked;
}

ScannerPicture TreeCheckPicture(bool checked) {
  // Unlike the list, a checked tree item shows the bare check mark; unchecked items look the same
  // in both.
  return checked ? ScannerPicture::CheckMark : ScannerPicture::CheckBoxUnchecked;
}

SkinColor ColorOf(ScannerElement element) {
  using E = ScannerElement;
  using C = SkinColor;
  // Several elements share one colour, such as the header shape and the header shade's end. A
  // value not handled here falls back to the window background.
  switch (element) {
    case E::WindowBackground: return C::Windowback;
    case E::HeaderTitle: return C::Headerfont;
    case E::HeaderShadeStart: return C::Headerbottom;
    case E::HeaderShadeEnd: return C::Headerback;
    case E::HeaderShape: return C::Headerback;
    case E::Frame1Fill: return C::Frame1;
    case E::Frame2Fill: return C::Frame2;
    case E::Frame3Fill: return C::Frame3;
    case E::Frame4Fill: return C::Frame4;
    case E::Frame5Fill: return C::Frame5;
    case E::Frame6Fill: return C::Frame6;
    case E::FrameOutline: return C::FrameOutline;
    case E::BottomBar: return C::Framebottom;
    case E::SectionHeadline: return C::FontSectionHeadline;
    case E::Label: return C::Fontregular;
    case E::LinkLabel: return C::FontLink;
    case E::LinkLabelHot: return C::FontMouseOver;
    case E::InactiveLabel: return C::Fontdeactivated;
    case E::DarkLabel: return C::Fontdark;
    case E::ButtonCaption: return C::FontButton;
    case E::ButtonCaptionDisabled: return C::FontButtonDeactivated;
    case E::StatusGood: return C::FontWarningState1;
    case E::StatusNotice: return C::FontWarningState2;
    case E::StatusWarning: return C::FontWarningState3;
    case E::StatusAlarm: return C::FontWarningState4;
    case E::CheckedCaption: return C::Fontregular;
    case E::UncheckedCaption: return C::Fontdeactivated;
    case E::MenuBackground: return C::Frameback;
    case E::MenuText: return C::Fontregular;
    case E::MenuSelectedText: return C::Fontdark;
    case E::HintBackground: return C::HintColor;
    case E::HintShadeStart: return C::Windowbottom;
    case E::HintShadeEnd: return C::Windowback;
    case E::ListBackground: return C::Listback1;
    case E::ListOddColumn: return C::Listback1;
    case E::ListEvenColumn: return C::Listback2;
    case E::ListText: return C::ListItemFont;
    case E::ListSelection: return C::ListItemselected;
    case E::ListSelectionText: return C::ListItemselectedFont;
    case E::ListHeader: return C::Listheader;
    case E::ListHeaderText: return C::Listheaderfont;
    case E::ListBorder: return C::ListBorder;
    case E::ListHot: return C::FontMouseOver;
    case E::ListSelectionRectangle: return C::ListSelectionRectangle;
    case E::TextPanelFrame: return C::ListBorder;
    case E::ProgressBorder: return C::ListBorder;
  }
  return C::Windowback;
}

SkinColor ColorOf(MonitorElement element) {
  using E = MonitorElement;
  using C = SkinColor;
  switch (element) {
    // The monitor's window is painted in the monitor frame colour, which is also the fallback for
    // a value not handled here.
    case E::WindowBackground: return C::KestrinFrame;
    case E::HeaderTitle: return C::Headerfont;
    case E::HeaderShadeStart: return C::Headerbottom;
    case E::HeaderShadeEnd: return C::Headerback;
    case E::StatusShadeStart: return C::KestrinStatusbar2;
    case E::StatusShadeEnd: return C::KestrinStatusbar1;
    case E::EventList: return C::KestrinEventback;
    case E::BottomBar: return C::Kestrinoptionbar;
    case E::BottomShadeStart: return C::KestrinFrame;
    case E::BottomShadeEnd: return C::Kestrinoptionbar;
    case E::CheckBoxBackground: return C::Kestrinoptionbar;
    case E::CheckBoxCaption: return C::Fontregular;
    case E::Counter: return C::Fontregular;
    case E::CounterHot: return C::FontMouseOver;
    case E::FilterBackground: return C::Listback1;
    case E::FilterOddColumn: return C::Listback1;
    case E::FilterEvenColumn: return C::Listback2;
    case E::FilterHeader: return C::Listheader;
    case E::FilterHeaderText: return C::Listheaderfont;
    case E::FilterText: return C::ListItemFont;
    case E::FilterSelection: return C::ListItemselected;
    case E::FilterBorder: return C::ListBorder;
    case E::FilterSelectionRectangle: return C::ListSelectionRectangle;
    case E::HintBackground: return C::HintColor;
    case E::AlarmBackground: return C::Windowback;
    case E::AlarmHeaderTitle: return C::Headerfont;
    case E::AlarmBottomShadeStart: return C::Windowbottom;
    case E::AlarmBottomShadeEnd: return C::Windowback;
    case E::AlarmHeaderShadeStart: return C::Headerbottom;
    case E::AlarmHeaderShadeEnd: return C::Headerback;
    case E::AlarmHeaderShape: return C::Headerback;
    case E::AlarmButtonBar: return C::Framebottom;
    case E::AlarmInnerPanel: return C::Frame3;
    case E::AlarmWarningLine: return C::FontWarningState4;
    case E::AlarmValue: return C::Fontregular;
    case E::AlarmAttemptLine: return C::FontSectionHeadline;
    case E::AlarmRowLabel: return C::Fontdark;
    case E::AlarmButtonCaption: return C::FontButton;
    case E::AlarmButtonBarShadeStart: return C::Framebottom;
    case E::AlarmButtonBarShadeEnd: return C::Frameback;
    case E::MessageBackground: return C::Windowback;
    case E::MessageText: return C::Fontregular;
    case E::MessageButtonCaption: return C::FontButton;
    case E::HintShadeStart: return C::Windowbottom;
    case E::HintShadeEnd: return C::Windowback;
    case E::HintText: return C::Fontregular;
  }
  return C::KestrinFrame;
}

}  // namespace orv
