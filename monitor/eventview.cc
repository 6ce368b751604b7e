/*
 * Keeps each event row's height beside the event list and reads a row's expanded state from that
 * height, while LayoutEventRow turns a row's rectangle into drawing positions. Toggle, CompactAll
 * and DetailAll change heights and the events' flags together, so row i of the view must be event
 * i of the list.
 */
#include "monitor/eventview.h"

#include <cmath>

#include "monitor/texts.h"
#include "monitor/windowtexts.h"

namespace orv {

void EventLogView::Toggle(int row) {
  Tkestrinevent& event = events_.Items(row);
  // A row counts as collapsed only at exactly the collapsed height, so a row at any other height
  // collapses on toggle; at() throws for a row outside the view.
  event.expanded = heights_.at(static_cast<size_t>(row)) == kCollapsedRowHeight;
  heights_[static_cast<size_t>(row)] = event.expanded ? event.expandedHeight : kCollapsedRowHeight;
}

void EventLogView::SetAll(int height, bool expanded) {
  // Kept so that rows added later by EventAdded get the same height.
  defaultHeight_ = height;
  for (size_t i = 0; i < heights_.size(); ++i) {
    heights_[i] = height;
    events_.Items(int(i)).expanded = expanded;
  }
}

void EventLogView::CompactAll() { SetAll(kCollapsedRowHeight, false); }
void EventLogView::DetailAll() { SetAll(kExpandedRowHeight, true); }

std::string EventLogView::CounterText(const TextTable& texts) const {
  return EventCounterText(texts, Rows());
}

EventRowLayout LayoutEventRow(int left, int top, int right, int height, bool expanded) {
  EventRowLayout layout;
  // Columns 0 up to the right edge divided by 64, rounded.
  const int columns = static_cast<int>(std::lround(right / 64.0));
  for (int i = 0; i <= columns; ++i) layout.tileLefts.push_back(64 * i);
  layout.tileHeight = expanded ? height : kCollapsedRowHeight;
  layout.icon = {left + 4, top + 4};
  layout.title = {left + 24, top + 4};
  // Six positions 14 pixels apart below the title: the five lines and the detail.
  if (expanded)
    for (int y : {19, 33, 47, 61, 75, 89}) layout.lines.push_back({left + 4, top + y});
  return layout;
}

}  // namespace orv
