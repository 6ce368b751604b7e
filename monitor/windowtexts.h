// Every text the monitor window and its notification-area icon show, taken
// from the text table at once: at start and whenever the language file is
// read again, so that a new language reaches every caption, hint, column
// header and counter. Decided without a window.
#pragma once

#include <array>
#include <string>

#include "core/texttable.h"
#include "monitor/events.h"

namespace orv {

struct MonitorWindowTexts {
  std::string title;  // the page header: "Kestrin Event Log" or "Kestrin Process Filter"
  std::string activeCaption, automaticCaption;  // the bottom bar's check boxes
  std::string activeHint, automaticHint;
  std::string eventsCaption, filterCaption;  // the page buttons
  std::string eventsHint, filterHint;
  std::string eventListHint, filterViewHint;
  std::array<std::string, 4> columns;  // the filter view: Icon, File, Vendor, Comment
  std::string processCounter, eventCounter, eventCounterHint;
};

// `processCount` is -1 while no process list has been taken ("? " stands
// for the number); the counters keep their numbers across a new language.
MonitorWindowTexts MonitorTexts(const TextTable& texts, bool filterPage, int processCount, int eventCount);

// The status bar's process counter: the number (or "?"), a space, text 1007.
std::string ProcessCounterText(const TextTable& texts, int processCount);
// The event counter: the number of events logged and text 1008.
std::string EventCounterText(const TextTable& texts, int eventCount);

// The process counter's hint from the process guard's running-process text:
// one trailing line feed, then one trailing carriage return taken off, when
// the text has at least two characters.
std::string ProcessCounterHint(std::string runningText);

// The monitoring state as the tray menu's first item and the tray icon's
// hint show it: text 1043 "Monitoring active" or 1065 "Monitoring off",
// the hint with "Kestrin " before it. While the scanner holds a pause the
// hint says so instead (text 1074 "Monitoring paused by Orvane").
std::string MonitoringStateText(const TextTable& texts, bool active);
std::string TrayHint(const TextTable& texts, bool active, bool paused = false);
// The event a pause from the scanner adds: its title is text 1074.
EventText PausedEvent(const TextTable& texts);

}  // namespace orv
