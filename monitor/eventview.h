// What the event log page shows, decided without a window: one row per
// event, collapsed to one line or expanded to seven, the default height of
// new rows, the counter text and where a row's pieces are drawn.
#pragma once

#include <string>
#include <vector>

#include "core/texttable.h"
#include "monitor/events.h"

namespace orv {

class EventLogView {
 public:
  explicit EventLogView(tkestrineventlist& events) : events_(events) {}

  // After AddEvent: the new row; its event is collapsed, its height the
  // default height.
  void EventAdded() { heights_.push_back(defaultHeight_); }
  void Cleared() { heights_.clear(); }
  int Rows() const { return static_cast<int>(heights_.size()); }
  int RowHeight(int row) const { return heights_.at(static_cast<size_t>(row)); }
  int DefaultHeight() const { return defaultHeight_; }

  // Double-click or Enter: collapses an expanded row, expands another.
  void Toggle(int row);
  // "Compact event-log" and "Detailled event-log": every row, and new ones.
  void CompactAll();
  void DetailAll();

  // The status bar's counter: the number of rows, a space, text 1008.
  std::string CounterText(const TextTable& texts) const;

 private:
  void SetAll(int height, bool expanded);
  tkestrineventlist& events_;
  std::vector<int> heights_;
  int defaultHeight_ = kCollapsedRowHeight;
};

// Where a row's pieces go, relative to the row's rectangle.
struct EventRowLayout {
  struct Point {
    int x, y;
  };
  std::vector<int> tileLefts;  // the background tiles, 64 pixels apart
  int tileHeight = 0;
  Point icon;
  Point title;
  std::vector<Point> lines;  // the five lines and the detail, expanded rows only
};
EventRowLayout LayoutEventRow(int left, int top, int right, int height, bool expanded);

}  // namespace orv
