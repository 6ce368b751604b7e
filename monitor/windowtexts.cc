/*
 * Looks up every caption and hint by number in the Kestrin section of the text table, and builds
 * the counters and the tray hint from those texts and the numbers passed in. Nothing is kept
 * between calls, so a newly read language shows on the next call.
 */
#include "monitor/windowtexts.h"

#include "monitor/texts.h"

namespace orv {
namespace {

const std::string& Kestrin(const TextTable& texts, int number) { return texts.Get(TextSection::Kestrin, number); }

}  // namespace

MonitorWindowTexts MonitorTexts(const TextTable& texts, bool filterPage, int processCount, int eventCount) {
  MonitorWindowTexts t;
  // The header title and the page buttons' hints share texts 1005 and 1006: the filter page takes
  // 1006, the event page 1005.
  t.title = Kestrin(texts, filterPage ? 1006 : 1005);
  t.activeCaption = Kestrin(texts, 1001);
  t.automaticCaption = Kestrin(texts, 1002);
  t.activeHint = Kestrin(texts, 1068);
  t.automaticHint = Kestrin(texts, 1069);
  t.eventsCaption = Kestrin(texts, 1003);
  t.filterCaption = Kestrin(texts, 1004);
  t.eventsHint = Kestrin(texts, 1005);
  t.filterHint = Kestrin(texts, 1006);
  t.eventListHint = Kestrin(texts, 1070);
  t.filterViewHint = Kestrin(texts, 1071);
  // The four column headers are texts 1011 to 1014, in column order.
  for (int i = 0; i < 4; ++i) t.columns[size_t(i)] = Kestrin(texts, 1011 + i);
  t.processCounter = ProcessCounterText(texts, processCount);
  t.eventCounter = EventCounterText(texts, eventCount);
  t.eventCounterHint = Kestrin(texts, 1072);
  return t;
}

std::string ProcessCounterText(const TextTable& texts, int processCount) {
  // A count of -1 gives "? " before text 1007; a count of 12 gives "12 " before it.
  return (processCount < 0 ? std::string("?") : std::to_string(processCount)) + " " + Kestrin(texts, 1007);
}

std::string EventCounterText(const TextTable& texts, int eventCount) {
  return std::to_string(eventCount) + " " + Kestrin(texts, 1008);
}

std::string ProcessCounterHint(std::string text) {
  // A text of one character is returned as it stands, so a lone line feed survives; "ab\r\n"
  // becomes "ab".
  if (text.size() < 2) return text;
  if (text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

std::string MonitoringStateText(const TextTable& texts, bool active) {
  return Kestrin(texts, active ? 1043 : 1065);
}

std::string TrayHint(const TextTable& texts, bool active, bool paused) {
  // The pause text is shown only while monitoring is active; when paused with monitoring off, the
  // off text is shown.
  return "Kestrin " + (paused && active ? texts.Get(kTextPausedByScanner) : MonitoringStateText(texts, active));
}

EventText PausedEvent(const TextTable& texts) {
  EventText event;
  event.title = texts.Get(kTextPausedByScanner);
  return event;
}

}  // namespace orv
