// Where the monitor window's parts go at a client size, decided without a
// window: the header, the two pages, the status bar and the bottom bar with
// its switches and page buttons (the help button at width - 46, "Filter" at
// width - 140, "Events" 129 left of it).
#pragma once

namespace orv {

struct MonitorBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct MonitorLayout {
  MonitorBox header, title, help, page, list, status, processCounter, eventCounter, bar, active, automatic, events,
      filter;
};

// The page area is never smaller than 500 x 65.
MonitorLayout LayOutMonitor(int width, int height);

}  // namespace orv
