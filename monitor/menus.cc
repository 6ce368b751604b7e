/*
 * Works out what the monitor's menus and closing lead to, from plain data. Each question goes
 * through MessageSink, and its answer decides whether anything changes, so a cancelled question
 * leaves the list or the log as it was.
 */
#include "monitor/menus.h"

#include "monitor/processguard.h"
#include "monitor/texts.h"

namespace orv {

std::string FilterCellText(const tbot& entry, const std::vector<std::string>& vendors, int column) {
  switch (column) {
    // Location and file name are joined before cutting, so the 128-character limit applies to the
    // whole path.
    case kFilterFile: return (std::string(entry.Location) + std::string(entry.Match)).substr(0, 128);
    case kFilterVendor:
      // A negative or out-of-range family index gives the literal "Unknown" and never indexes the
      // vendor list.
      return entry.Family >= 0 && size_t(entry.Family) < vendors.size() ? vendors[size_t(entry.Family)].substr(0, 128)
                                                                        : std::string("Unknown");
    case kFilterComment: return std::string(entry.Comment).substr(0, 255);
    default: return std::string();
  }
}

void ChangeChecks(std::vector<bool>& checks, CheckChange change) {
  for (size_t i = 0; i < checks.size(); ++i)
    checks[i] = change == CheckChange::All ? true : change == CheckChange::None ? false : !checks[i];
}

int RemoveCheckedAllowed(tbotlist& list, const std::vector<bool>& checked, bool confirm, MessageSink& messages,
                         const TextTable& texts) {
  int count = 0;
  // Only flags with a matching list entry are counted: flags beyond the list are ignored, and
  // entries without a flag count as unchecked.
  for (int i = 0; i < list.Count() && size_t(i) < checked.size(); ++i) count += checked[size_t(i)] ? 1 : 0;
  if (count == 0) return 0;
  // A false answer cancels before anything is removed.
  if (confirm &&
      !messages.ShowMessage(MessageKind::Question, std::to_string(count) + " " + texts.Get(kTextRemoveSelectedQuestion)))
    return 0;
  RemoveChecked(list, checked);
  return count;
}

bool ConfirmClearEvents(bool confirm, MessageSink& messages, const TextTable& texts) {
  return !confirm || messages.ShowMessage(MessageKind::Question, texts.Get(kTextClearEventsQuestion));
}

bool MayCloseMonitor(bool sessionEnding, bool confirm, MessageSink& messages, const TextTable& texts) {
  if (sessionEnding || !confirm) return true;
  return messages.ShowMessage(MessageKind::Question, texts.Get(kTextTerminateQuestion));
}

ExportDialogTexts EventLogExportDialog(const TextTable& texts) {
  // The embedded zeros end the texts; sizeof includes the literal's own closing zero, so the
  // copied string ends in two zeros, as the dialog takes it.
  static const char kFilter[] = "Text document (*.txt)\0*.TXT\0";
  return ExportDialogTexts{texts.Get(kTextExportEvents), std::string(kFilter, sizeof kFilter), "txt"};
}

}  // namespace orv
