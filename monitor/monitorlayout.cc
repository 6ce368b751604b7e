/*
 * Computes every box of the monitor window from the client size alone. Later boxes are placed from
 * earlier ones: the status bar fills the gap between the list and the page's bottom, the counters
 * sit inside it, and the Events button is placed from the Filter button.
 */
#include "monitor/monitorlayout.h"

#include <algorithm>

namespace orv {

MonitorLayout LayOutMonitor(int width, int height) {
  constexpr int kHeaderHeight = 32, kBarHeight = 41, kStatusHeight = 20;
  // Example: a 300 x 100 client is laid out as 500 x 138, which is the header (32) plus the bottom
  // bar (41) plus 65 for the page.
  width = std::max(width, 500);
  height = std::max(height, kHeaderHeight + kBarHeight + 65);
  MonitorLayout l;
  l.header = {0, 0, width, kHeaderHeight};
  l.title = {10, 5, width - 60, kHeaderHeight - 4};
  l.help = {width - 46, 4, width - 46 + 24, 28};
  l.page = {0, kHeaderHeight, width, height - kBarHeight};
  l.list = {0, kHeaderHeight, width, height - kBarHeight - kStatusHeight};
  // The 20-pixel strip the list leaves free at the bottom of the page.
  l.status = {0, l.list.bottom, width, l.page.bottom};
  l.processCounter = {8, l.status.top + 3, width / 2, l.status.bottom - 2};
  l.eventCounter = {width / 2, l.status.top + 3, width - 8, l.status.bottom - 2};
  l.bar = {0, height - kBarHeight, width, height};
  l.active = {60, l.bar.top + 12, 160, l.bar.top + 30};
  l.automatic = {170, l.bar.top + 12, 290, l.bar.top + 30};
  l.filter = {width - 140, l.bar.top + 8, width - 140 + 120, l.bar.top + 33};
  // Placed 129 pixels left of Filter and given the same width and height.
  l.events = {l.filter.left - 129, l.filter.top, l.filter.left - 129 + 120, l.filter.bottom};
  return l;
}

}  // namespace orv
