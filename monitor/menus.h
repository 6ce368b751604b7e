// What the monitor window's menus and its closing decide, without a window:
// the filter page's cells and check marks, the removal of checked allowed
// programs, clearing the event log, the export dialog's texts and whether
// the monitor may close. Questions go to a MessageSink (the message window).
#pragma once

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/tbot.h"
#include "core/texttable.h"

namespace orv {

// The filter page's columns: the program's icon, its file, vendor and comment.
enum FilterColumn : int { kFilterIcon = 0, kFilterFile, kFilterVendor, kFilterComment };

// A cell of an allowed program's row: location and file name (at most 128
// characters), the vendor name of its family ("Unknown" outside the vendor
// list; at most 128), the comment (at most 255). The icon column has no text.
std::string FilterCellText(const tbot& entry, const std::vector<std::string>& vendors, int column);

// "Select all processes", "Deselect all processes", "Inverse selection".
enum class CheckChange { All, None, Invert };
void ChangeChecks(std::vector<bool>& checks, CheckChange change);

// "Remove selected from list": the checked entries go, the others stay in
// their order. With `confirm` (the confirmation setting) the user is asked
// first: the count, a blank and text 1057. Nothing checked asks nothing.
// The number removed; 0 when nothing was checked or the user cancelled.
int RemoveCheckedAllowed(tbotlist& list, const std::vector<bool>& checked, bool confirm, MessageSink& messages,
                         const TextTable& texts);

// "Clear event-log": true when the log is to be cleared; with `confirm` only
// after OK to text 1058.
bool ConfirmClearEvents(bool confirm, MessageSink& messages, const TextTable& texts);

// A close request: granted at once while Windows ends the session or
// without `confirm`; otherwise only after OK to text 1062.
bool MayCloseMonitor(bool sessionEnding, bool confirm, MessageSink& messages, const TextTable& texts);

// "Export event-log": the save dialog's title (text 1055), its filter as the
// dialog takes it (pairs of zero-ended texts, then one more zero) and its
// default extension.
struct ExportDialogTexts {
  std::string title, filter, extension;
};
ExportDialogTexts EventLogExportDialog(const TextTable& texts);

}  // namespace orv
