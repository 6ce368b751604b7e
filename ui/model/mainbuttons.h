// The main window's left column of buttons, its menu pictures and the status
// page's links: their texts and what a click asks for.
#pragma once

#include <string>

#include "core/texttable.h"
#include "ui/model/mainlayout.h"
#include "ui/model/skin.h"

namespace orv {

struct ControlTexts {
  std::string caption;  // empty for a picture
  std::string hint;     // empty when the control has none
};

// The main buttons (MainButton order): "Status", "Scan now", "Kestrin",
// "Plug-ins", "ProcWatch" (from "ProcessWatch"), "Help", with their hints.
ControlTexts MainButtonTexts(MainButton button, const TextTable& texts);

// The five menu pictures, left to right: "Open Kestrin", "Settings",
// "Objects in Quarantine", "Open WebUpdate", "About Orvane 6".
enum MenuPicture { kOpenMonitorPicture, kSettingsPicture, kQuarantinePicture,
                   kWebUpdatePicture, kAboutPicture, kMenuPictureCount };
ControlTexts MenuPictureTexts(MenuPicture picture, const TextTable& texts);

// The links of the status page.
enum class StatusLink { Details, CheckForUpdates, OpenIgnoreList, OpenQuarantine, Reset };

enum class LinkCommand {
  ShowDetailsPage,
  OpenWebUpdate,
  ShowIgnoreListPage,
  ShowQuarantinePage,
  ShowInformation,  // the message window, information kind, `text`
  AskReset,         // the message window, question kind, `text`; on OK ResetStatistics
};

struct LinkStep {
  LinkCommand command;
  int text = 0;  // "Orvane Core"
};

// "Open ignore-list" with an empty ignore list informs with 1244 instead of
// showing the page; "Reset" asks 1235 first.
LinkStep ClickStatusLink(StatusLink link, size_t ignoreListEntries);

// The monitor command a confirmed reset sends: 4 keeps the monitor's session
// event log (the tweak "Dont clear session event log on resetting
// statistics"), 5 clears it.
int ResetMonitorCommand(bool keepSessionEventLog);

// The in-depth check box's caption: the normal text colour when checked,
// the disabled colour when not.
SkinColor InDepthCaptionColor(bool checked);

}  // namespace orv
