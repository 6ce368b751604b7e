// Where the controls of the scanner's main window lie for a client size.
// Pure arithmetic: the window moves its controls to these rectangles on
// WM_SIZE. (Snapping a moved window to the work area is SnapToWorkArea in
// ui/systemtools.h.)
#pragma once

#include <array>

namespace orv {

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PixelRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The window's smallest outer size; its client area is then about 692 × 394
// pixels (XP's themed caption and borders), which every page fits.
constexpr int kMainMinWidth = 700;
constexpr int kMainMinHeight = 428;

// Fixed sizes of the main window's parts.
constexpr int kMenuPictureSize = 48;
constexpr int kMenuPictureTop = 8;
constexpr int kMainButtonLeft = 10;
constexpr int kMainButtonWidth = 160;
constexpr int kMainButtonHeight = 32;
constexpr int kPanelLeft = 180;
constexpr int kPanelTop = 64;
constexpr int kHeaderHeight = 28;
constexpr int kBottomBarHeight = 40;
constexpr int kWizardButtonWidth = 120;
constexpr int kWizardButtonHeight = 28;
constexpr int kHelpButtonSize = 20;
constexpr int kVersionLabelWidth = 150;
constexpr int kVersionLabelHeight = 16;
constexpr int kChoicePanelWidth = 460;
constexpr int kChoicePanelHeight = 220;
constexpr int kSummaryBoxWidth = 400;
constexpr int kSummaryBoxHeight = 136;

// The main buttons of the left column, top to bottom.
enum MainButton { kStatusButton, kScanButton, kMonitorButton, kPluginsButton,
                  kProcessWatchButton, kHelpButton, kMainButtonCount };

struct MainLayout {
  std::array<PixelRect, 5> menuPictures;         // left to right
  std::array<PixelRect, kMainButtonCount> mainButtons;
  PixelRect panel;                               // header, page area and bottom bar
  PixelRect header;
  PixelRect helpButton;                          // the page area's help button
  PixelRect pageArea;
  PixelRect bottomBar;
  PixelRect hintLine;                            // with all three buttons shown
  PixelRect mainWizardButton, secondButton, thirdButton;
  PixelRect backButton;                          // on the main button's place
  PixelRect versionLabel;
  // Within the page area, in client co-ordinates.
  PixelRect choicePanel;                         // scan-mode page, centred
  PixelRect summaryBox;                          // scanning page, centred
  PixelRect progressBar;                         // scanning page, the remaining width
};

// The layout for a client area of `width` × `height` pixels. A client area
// too small for the panel's fixed parts is laid out as if it were just large
// enough, so no rectangle gets a negative size.
MainLayout LayoutMainWindow(int width, int height);

// The hint line ends 10 pixels left of the leftmost wizard button shown
// (`buttonsShown` 0 to 3, counted from the main button), or 10 pixels
// before the bar's end when none is shown.
PixelRect HintLineFor(const MainLayout& layout, int buttonsShown);

// The main window's outer rectangle on the screen: where start-up puts it
// and what closing stores (WindowMetrics mainx, mainy, mainw, mainh).
struct WindowBounds {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowBounds& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// The main window's place at start-up on a screen of `screenWidth` ×
// `screenHeight`. With positions remembered, the stored bounds, the size
// raised to the minimum; otherwise the minimum size centred (half the
// screen minus half the window). Then kept on the screen: a window reaching
// past the right or bottom edge moves back until it ends there, and a
// negative left or top becomes 0 after that, so that a window larger than
// the screen keeps its caption and system menu on it.
WindowBounds StartPlacement(bool remembered, const WindowBounds& stored, int screenWidth, int screenHeight);

}  // namespace orv
