/*
 * Builds the texts of the alarm window for a guarded registry change and for a harmful program,
 * and places the window's parts. Both builders start from Common, which fills the captions every
 * alarm shares. Each then adds its own sentence, attempt line and five label-value rows.
 * LayOutAlarm stacks the fixed lines, then one row per measured label width, and pins the button
 * bar to the bottom.
 */
#include "monitor/alarm.h"

#include <algorithm>

#include "base/text.h"
#include "monitor/texts.h"

namespace orv {
namespace {

constexpr TextId kTextAlarmHeader{TextSection::Kestrin, 1015};    // "Kestrin Alarm Event"
constexpr TextId kTextAttemptAdd{TextSection::Kestrin, 1016};     // "(Attempt to add a registry value)"
constexpr TextId kTextAttemptDelete{TextSection::Kestrin, 1017};  // "(Attempt to delete a registry value)"
constexpr TextId kTextAttemptChange{TextSection::Kestrin, 1018};  // "(Attempt to change a registry value)"
constexpr TextId kTextFoundObject{TextSection::Kestrin, 1019};    // "(Object found in memory)"
constexpr TextId kTextWarning{TextSection::Kestrin, 1020};        // "Warning!"
constexpr TextId kTextChoose{TextSection::Kestrin, 1023};         // "Please choose how to proceed."
constexpr TextId kTextHarmfulSentence{TextSection::Kestrin, 1024};   // "Harmful process identified."
constexpr TextId kTextProtectedSentence{TextSection::Kestrin, 1025}; // "An attempt to alter a protected object ..."
constexpr TextId kTextBlock{TextSection::Kestrin, 1066};          // "Block"
constexpr TextId kTextAccept{TextSection::Kestrin, 1067};         // "Accept"

AlarmContent Common(const TextTable& texts, const std::string& time) {
  AlarmContent c;
  c.header = texts.Get(kTextAlarmHeader);
  c.warning = texts.Get(kTextWarning);
  c.prompt = texts.Get(kTextChoose);
  c.time = time;
  c.accept = texts.Get(kTextAccept);
  c.block = texts.Get(kTextBlock);
  return c;
}

}  // namespace

AlarmContent RegistryAlarm(const TextTable& texts, int keyIndex, const ChangeDescription& change,
                           const std::string& time) {
  static const TextId kAttempt[] = {kTextAttemptAdd, kTextAttemptDelete, kTextAttemptChange};
  const GuardedKey& key = MonitorGuardedKeys()[size_t(keyIndex)];
  const std::string section = SnapshotSection(key.root, key.path);
  AlarmContent c = Common(texts, time);
  c.sentence = texts.Get(kTextProtectedSentence);
  // The change kind picks the attempt text after clamping into 0..2: a kind of -1 gives the add
  // text, and any kind above 2 gives the change text.
  c.attempt = texts.Get(kAttempt[std::clamp(change.kind, 0, 2)]);
  // The root row shows the snapshot section up to its first backslash. When the section has none,
  // find gives npos and the whole section is shown.
  c.rows = {{texts.Get(kTextRootLabel), section.substr(0, section.find('\\'))},
            {texts.Get(kTextKeyLabel), key.path},
            {texts.Get(kTextValueLabel), change.valueName},
            {texts.Get(kTextDataLabel), change.oldData},
            {texts.Get(kTextNewDataLabel), change.newData}};
  return c;
}

AlarmContent ProcessAlarmContent(const TextTable& texts, const std::string& path, const tbot& signature,
                                 const std::vector<std::string>& vendors, const std::string& time) {
  AlarmContent c = Common(texts, time);
  c.sentence = texts.Get(kTextHarmfulSentence);
  c.attempt = texts.Get(kTextFoundObject);
  // A category outside 0..4, or a family with no vendor entry, leaves that row's value empty.
  const bool knownCategory = signature.Category >= 0 && signature.Category <= 4;
  const bool knownVendor = signature.Family >= 0 && size_t(signature.Family) < vendors.size();
  c.rows = {{texts.Get(kTextObjectLabel), NameOfPath(path)},
            {texts.Get(kTextPathLabel), FolderOfPath(path)},
            {texts.Get(kTextCategoryLabel), knownCategory ? CategoryName(signature.Category) : ""},
            {texts.Get(kTextVendorLabel), knownVendor ? vendors[size_t(signature.Family)] : ""},
            {texts.Get(kTextCommentLabel), std::string(signature.Comment)}};
  return c;
}

AlarmLayout LayOutAlarm(int width, int height, const std::vector<int>& labelWidths, bool iconShown) {
  width = std::max(width, kAlarmMinWidth);
  height = std::max(height, kAlarmMinHeight);
  constexpr int kHeader = 34, kLine = 18, kRow = 18, kBar = 44, kMargin = 14, kIcon = 32;
  AlarmLayout l;
  l.header = {0, 0, width, kHeader};
  // Minimum sizes were applied above. With the icon, text starts at 14 + 32 + 14 = 60, and at
  // width 350 the text width is 350 - 60 - 14 = 276.
  const int textLeft = kMargin + (iconShown ? kIcon + kMargin : 0);
  if (iconShown) l.icon = {kMargin, kHeader + 10, kIcon, kIcon};
  int y = kHeader + 8;
  const int textWidth = std::max(width - textLeft - kMargin, 0);
  l.warning = {textLeft, y, textWidth, kLine};
  l.sentence = {textLeft, y += kLine, textWidth, kLine};
  l.attempt = {textLeft, y += kLine, textWidth, kLine};
  // Lines go down 18 at a time from y = 42: warning at 42, sentence at 60, attempt at 78. The
  // prompt gets 4 extra and lands at 100, and rows then start 26 lower, at 126.
  l.prompt = {textLeft, y += kLine + 4, textWidth, kLine};
  y += kLine + 8;
  for (int labelWidth : labelWidths) {
    const int valueLeft = textLeft + labelWidth + kAlarmValueGap;
    l.labels.push_back({textLeft, y, labelWidth, kRow});
    l.values.push_back({valueLeft, y, std::max(width - valueLeft - kMargin, 0), kRow});
    y += kRow;
  }
  l.bar = {0, height - kBar, width, kBar};
  constexpr int kButtonWidth = 120, kButtonHeight = 26;
  // The buttons are centred in the bar. At height 160 the bar starts at 116 and buttonTop is 116 +
  // 9 = 125. Block sits 140 from the right edge and Accept 130 left of Block.
  const int buttonTop = height - kBar + (kBar - kButtonHeight) / 2;
  l.block = {width - 140, buttonTop, kButtonWidth, kButtonHeight};
  l.accept = {l.block.left - 130, buttonTop, kButtonWidth, kButtonHeight};
  // The time text runs from the left margin to two margins short of Accept. At width 350 Accept
  // starts at 80, so the width is 52.
  l.time = {kMargin, buttonTop + 5, std::max(l.accept.left - 2 * kMargin, 0), kLine};
  return l;
}

}  // namespace orv
