#include "ui/model/mainlayout.h"

#include <algorithm>
#include <cstdint>

namespace orv {
namespace {

PixelRect At(int left, int top, int width, int height) {
  return {left, top, left + std::max(0, width), top + std::max(0, height)};
}

// A rectangle of the given size centred in `outer` (left/top edges kept
// when it does not fit).
PixelRect Centred(const PixelRect& outer, int width, int height) {
  int left = outer.left + std::max(0, (outer.Width() - width) / 2);
  int top = outer.top + std::max(0, (outer.Height() - height) / 2);
  return At(left, top, width, height);
}

}  // namespace

MainLayout LayoutMainWindow(int width, int height) {
  // The panel is 190 pixels narrower and 102 pixels lower than the client
  // area and holds at least its header and bottom bar.
  width = std::max(width, 190);
  height = std::max(height, 102 + kHeaderHeight + kBottomBarHeight);
  MainLayout l;
  // The rightmost picture 64 pixels from the right edge, each other one 55
  // pixels left of its neighbour.
  for (int i = 0; i < 5; ++i)
    l.menuPictures[size_t(i)] =
        At(width - 64 - 55 * (4 - i), kMenuPictureTop, kMenuPictureSize, kMenuPictureSize);
  // Tops 91, 131 ... 291: the process-watch button at 251, help at 291.
  for (int i = 0; i < kMainButtonCount; ++i)
    l.mainButtons[size_t(i)] = At(kMainButtonLeft, 91 + 40 * i, kMainButtonWidth, kMainButtonHeight);

  l.panel = At(kPanelLeft, kPanelTop, width - 190, height - 102);
  l.header = At(l.panel.left, l.panel.top, l.panel.Width(), kHeaderHeight);
  l.helpButton = At(l.panel.right - kHelpButtonSize - 6, l.panel.top + 4, kHelpButtonSize,
                    kHelpButtonSize);
  l.bottomBar = At(l.panel.left, l.panel.bottom - kBottomBarHeight, l.panel.Width(),
                   kBottomBarHeight);
  l.pageArea = {l.panel.left, l.header.bottom, l.panel.right, l.bottomBar.top};

  // Wizard buttons from the bar's right end: the main one 140 pixels from
  // it, 130 pixels between buttons.
  const int buttonTop = l.bottomBar.top + (kBottomBarHeight - kWizardButtonHeight) / 2;
  l.mainWizardButton = At(l.bottomBar.right - 140, buttonTop, kWizardButtonWidth,
                          kWizardButtonHeight);
  l.secondButton = At(l.mainWizardButton.left - 130, buttonTop, kWizardButtonWidth,
                      kWizardButtonHeight);
  l.thirdButton = At(l.secondButton.left - 130, buttonTop, kWizardButtonWidth,
                     kWizardButtonHeight);
  l.backButton = l.mainWizardButton;
  l.hintLine = HintLineFor(l, 3);

  l.versionLabel = {width - 13 - kVersionLabelWidth, height - 22, width - 13,
                    height - 22 + kVersionLabelHeight};

  l.choicePanel = Centred(l.pageArea, kChoicePanelWidth, kChoicePanelHeight);
  // Scanning page: status line, progress line, progress bar and the scanned
  // count above the summary box.
  l.progressBar = {l.pageArea.left + 20, l.pageArea.top + 44,
                   std::max(l.pageArea.left + 20, l.pageArea.right - 20), l.pageArea.top + 58};
  const PixelRect below{l.pageArea.left, l.pageArea.top + 84, l.pageArea.right,
                   l.pageArea.top + 84 + kSummaryBoxHeight};
  l.summaryBox = Centred(below, kSummaryBoxWidth, kSummaryBoxHeight);
  return l;
}

PixelRect HintLineFor(const MainLayout& l, int buttonsShown) {
  int right = l.bottomBar.right - 10;
  if (buttonsShown >= 3) right = l.thirdButton.left - 10;
  else if (buttonsShown == 2) right = l.secondButton.left - 10;
  else if (buttonsShown == 1) right = l.mainWizardButton.left - 10;
  const int left = l.bottomBar.left + 10;
  return {left, l.bottomBar.top + 12, std::max(left, right), l.bottomBar.top + 28};
}

WindowBounds StartPlacement(bool remembered, const WindowBounds& stored, int screenWidth, int screenHeight) {
  WindowBounds b;
  if (remembered) {
    b = stored;
    b.width = std::max(b.width, kMainMinWidth);
    b.height = std::max(b.height, kMainMinHeight);
  } else {
    b.width = kMainMinWidth;
    b.height = kMainMinHeight;
    b.x = screenWidth / 2 - b.width / 2;
    b.y = screenHeight / 2 - b.height / 2;
  }
  // 64-bit sums: a stored position far out never wraps around.
  if (int64_t(b.x) + b.width > screenWidth) b.x = screenWidth - b.width;
  if (int64_t(b.y) + b.height > screenHeight) b.y = screenHeight - b.height;
  b.x = std::max(0, b.x);
  b.y = std::max(0, b.y);
  return b;
}

}  // namespace orv
