// Skins: a colour set read from the "Colorset" section of an ini-layout skin
// file, and bitmap files beside it that replace built-in pictures. This file
// decides which colour and which picture each element of the windows takes;
// the windows only paint with them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "platform/filesystem.h"
#include "ui/model/language.h"

namespace orv {

// A colour as the skin file stores it: 0x00BBGGRR, red in the low byte.
using SkinRgb = uint32_t;

// The colours of the set. FrameOutline and ListBorder are the two colours
// both read from the key "frameoutline1"; the Kestrin... colours belong to
// the monitor.
enum class SkinColor {
  Windowback, Windowbottom, Headerback, Headerbottom, Headerfont, Frameback,
  Frame1, Frame2, Frame3, Frame4, Frame5, Frame6, FrameOutline, ListBorder, Framebottom,
  FontSectionHeadline, Fontregular, FontWarningState1, FontWarningState2, FontWarningState3,
  FontWarningState4, Fontdark, Fontdeactivated, FontMouseOver, FontLink, FontButton,
  FontButtonDeactivated, HintColor, Listback1, Listback2, ListItemselected, ListItemFont,
  Listheader, Listheaderfont, ListItemselectedFont, ListSelectionRectangle, KestrinFrame,
  KestrinEventback, KestrinStatusbar1, KestrinStatusbar2, Kestrinoptionbar,
};
constexpr size_t kSkinColorCount = size_t(SkinColor::Kestrinoptionbar) + 1;

// The key that holds the colour ("Windowback", "frameoutline1" ...).
const char* SkinColorKey(SkinColor color);

class ColorSet {
 public:
  explicit ColorSet(TextProgram program);  // the built-in colours
  SkinRgb operator[](SkinColor color) const { return values_[size_t(color)]; }
  void Set(SkinColor color, SkinRgb value) { values_[size_t(color)] = value; }

 private:
  std::array<SkinRgb, kSkinColorCount> values_;
};

// The colour set of `file`: each key's decimal value, or the built-in colour
// when the key is missing or its value is not a colour (not a whole number
// from 0 to 0xFFFFFF). Key names ignore letter case.
ColorSet ReadColorSet(const IniFile& file, TextProgram program);

// Pictures a skin can replace. Each holds the path of the skin's bitmap, or
// is empty when the built-in picture stays.
struct ScannerSkinPictures {
  std::string headerBanner;    // main.bmp
  std::string headerPicture;   // bck1.bmp
  std::string pageBackground;  // bck2.bmp
  std::array<std::string, 3> largeButton;  // defbtn1..3: normal, mouse over, pressed
  // bt11 ... bt53: [button 0..4][normal, mouse over, pressed]
  std::array<std::array<std::string, 3>, 5> menuButton;
  std::array<std::string, 2> helpButton;  // bt61, bt62: normal, pressed
  std::string warningSign;                // sprite1.bmp
  std::array<std::string, 2> arrow;       // arrow1, arrow2
  // glyph1..6: each one present takes its own place in the button image
  // list; a missing one leaves the built-in glyph there.
  std::array<std::string, 6> glyph;
  std::array<std::string, 4> checkBox;    // checkbox1..4
  std::string slider;                     // slider.bmp
};

// The scanner's pictures beyond the menu buttons, each either the skin's
// bitmap or a built-in picture.
enum class ScannerPicture {
  HeaderBanner, HeaderPicture, PageBackground,
  LargeButtonNormal, LargeButtonHot, LargeButtonPressed,
  HelpNormal, HelpPressed, WarningSign, ArrowRight, ArrowDown,
  Glyph1, Glyph2, Glyph3, Glyph4, Glyph5, Glyph6,
  CheckBoxChecked, CheckBoxUnchecked, CheckBoxDeactivated, CheckMark, Slider,
  // Built in only: the scanning page's picture after a scan without finds.
  NothingFound,
};
constexpr size_t kScannerPictureCount = size_t(ScannerPicture::NothingFound) + 1;

// The skin's bitmap for `picture`; empty when the built-in picture stays.
std::string SkinPicturePath(const ScannerSkinPictures& pictures, ScannerPicture picture);
// The resource name of the built-in picture ("DEFBTN1" ...).
const char* BuiltInPictureName(ScannerPicture picture);

// Glyph `glyph` (0 to 5) of the button image list.
ScannerPicture GlyphPicture(int glyph);
// The glyph a main button (MainButton order: status, scan, monitor,
// plug-ins, process watch, help) shows left of its caption; -1 for none.
int MainButtonGlyph(int button);
// The picture of a plug-ins page row by its mark: a plug-in (12) runs, so it
// shows the arrow; anything else (25: extensions, unreadable kinds) the key.
ScannerPicture PluginRowPicture(int mark);
// The check marks of the lists and of the tweak tree: unchecked, checked.
ScannerPicture ListCheckPicture(bool checked);
ScannerPicture TreeCheckPicture(bool checked);

struct MonitorSkinPictures {
  std::string selectedRow, normalRow;      // ksgrad1, ksgrad2
  std::array<std::string, 3> pageButton;   // defbtn1..3
  std::array<std::string, 2> helpButton;   // bt61, bt62
  std::array<std::string, 3> checkBox;     // checkbox1..3: checked, unchecked, deactivated
  std::string alarmBackground;             // bck2.bmp
  std::string alarmWarningSign;            // sprite1.bmp
};

struct ScannerSkin {
  bool inUse = false;  // a skin file is named
  ColorSet colors{TextProgram::Scanner};
  ScannerSkinPictures pictures;
};

struct MonitorSkin {
  bool inUse = false;
  ColorSet colors{TextProgram::Monitor};
  MonitorSkinPictures pictures;
};

// Reads the skin named by Paths/UseSkin. An empty name: no skin, built-in
// colours and pictures. A file that is missing or unreadable: built-in
// colours, no bitmap. Otherwise the file's colours and each bitmap that
// exists in the skin file's folder.
ScannerSkin LoadScannerSkin(const FileSystem& fs, const std::string& skinPath);
MonitorSkin LoadMonitorSkin(const FileSystem& fs, const std::string& skinPath);

// The painted parts of the scanner's windows, each taking one colour.
enum class ScannerElement {
  WindowBackground, HeaderTitle, HeaderShadeStart, HeaderShadeEnd, HeaderShape,
  Frame1Fill, Frame2Fill, Frame3Fill, Frame4Fill, Frame5Fill, Frame6Fill, FrameOutline,
  BottomBar, SectionHeadline, Label, LinkLabel, LinkLabelHot, InactiveLabel, DarkLabel,
  ButtonCaption, ButtonCaptionDisabled, StatusGood, StatusNotice, StatusWarning, StatusAlarm,
  CheckedCaption, UncheckedCaption, MenuBackground, MenuText, MenuSelectedText, HintBackground,
  HintShadeStart, HintShadeEnd, ListBackground, ListOddColumn, ListEvenColumn, ListText,
  ListSelection, ListSelectionText, ListHeader, ListHeaderText, ListBorder, ListHot,
  ListSelectionRectangle, TextPanelFrame, ProgressBorder,
};

// The painted parts of the monitor's windows.
enum class MonitorElement {
  WindowBackground, HeaderTitle, HeaderShadeStart, HeaderShadeEnd, StatusShadeStart,
  StatusShadeEnd, EventList, BottomBar, BottomShadeStart, BottomShadeEnd, CheckBoxBackground,
  CheckBoxCaption, Counter, CounterHot, FilterBackground, FilterOddColumn, FilterEvenColumn,
  FilterHeader, FilterHeaderText, FilterText, FilterSelection, FilterBorder,
  FilterSelectionRectangle, HintBackground,
  // The alarm window.
  AlarmBackground, AlarmHeaderTitle, AlarmBottomShadeStart, AlarmBottomShadeEnd,
  AlarmHeaderShadeStart, AlarmHeaderShadeEnd, AlarmHeaderShape, AlarmButtonBar, AlarmInnerPanel,
  AlarmWarningLine, AlarmValue, AlarmAttemptLine, AlarmRowLabel, AlarmButtonCaption,
  AlarmButtonBarShadeStart, AlarmButtonBarShadeEnd,
  // The message window and the hint window.
  MessageBackground, MessageText, MessageButtonCaption, HintShadeStart, HintShadeEnd, HintText,
};

// The colour the element takes from the set.
SkinColor ColorOf(ScannerElement element);
SkinColor ColorOf(MonitorElement element);

}  // namespace orv
