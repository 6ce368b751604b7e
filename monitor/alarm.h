// What the alarm window shows and where, decided without a window: the
// texts of a registry change's alarm and of a harmful program's alarm, and
// the places of the window's lines, rows and buttons at a given size.
#pragma once

#include <string>
#include <vector>

#include "core/tbot.h"
#include "core/texttable.h"
#include "monitor/registryguard.h"

namespace orv {

struct AlarmRow {
  std::string label;
  std::string value;
};

struct AlarmContent {
  std::string header;    // "Kestrin Alarm Event"
  std::string warning;   // "Warning!"
  std::string sentence;  // what was detected
  std::string attempt;   // the kind of attempt, in brackets
  std::string prompt;    // "Please choose how to proceed."
  std::vector<AlarmRow> rows;  // five
  std::string time;      // the alarm's time, long format
  std::string accept, block;   // the buttons' captions
};

// The alarm of a change of guarded key `keyIndex`.
AlarmContent RegistryAlarm(const TextTable& texts, int keyIndex, const ChangeDescription& change,
                           const std::string& time);
// The alarm of program `path`, recognised by `signature`; `vendors` names
// the signature's family.
AlarmContent ProcessAlarmContent(const TextTable& texts, const std::string& path, const tbot& signature,
                                 const std::vector<std::string>& vendors, const std::string& time);

struct AlarmBox {
  int left = 0, top = 0, width = 0, height = 0;
};

// Where the window's parts go in a client area of `width` x `height`;
// `labelWidths` are the rows' label texts measured in the window's font,
// `iconShown` leaves room for the program's icon beside the text.
struct AlarmLayout {
  AlarmBox header, warning, sentence, attempt, prompt, icon;
  std::vector<AlarmBox> labels, values;
  AlarmBox bar, time, accept, block;
};
constexpr int kAlarmMinWidth = 350, kAlarmMinHeight = 160;
constexpr int kAlarmValueGap = 12;  // a row's value begins this far right of its label's text
AlarmLayout LayOutAlarm(int width, int height, const std::vector<int>& labelWidths, bool iconShown);

}  // namespace orv
