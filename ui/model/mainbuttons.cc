/*
 * Maps the main window's controls and status links to table texts and actions, and keeps no state.
 * Caption and hint ids come from the Core section in parallel runs, and the process-watch caption
 * comes from its own section. A link click becomes a LinkStep that the caller carries out.
 */
#include "ui/model/mainbuttons.h"

namespace orv {

ControlTexts MainButtonTexts(MainButton button, const TextTable& texts) {
  auto core = [&texts](int id) { return texts.Get(TextSection::Core, id); };
  // Help and the count share the fallback after the switch, so any other button value shows the
  // Help texts.
  switch (button) {
    case kStatusButton: return {core(1116), core(1306)};
    case kScanButton: return {core(1117), core(1307)};
    case kMonitorButton: return {core(1118), core(1308)};
    case kPluginsButton: return {core(1119), core(1309)};
    case kProcessWatchButton: return {texts.Get(TextSection::ProcessWatch, 129), std::string()};
    case kHelpButton:
    case kMainButtonCount: break;
  }
  return {core(1120), core(1310)};
}

ControlTexts MenuPictureTexts(MenuPicture picture, const TextTable& texts) {
  // The hint id is 1301 plus the picture's position; a value outside the enum's range takes 1301.
  const int hint = 1301 + (picture >= kOpenMonitorPicture && picture < kMenuPictureCount ? picture : 0);
  return {std::string(), texts.Get(TextSection::Core, hint)};
}

LinkStep ClickStatusLink(StatusLink link, size_t ignoreListEntries) {
  switch (link) {
    case StatusLink::Details: return {LinkCommand::ShowDetailsPage};
    case StatusLink::CheckForUpdates: return {LinkCommand::OpenWebUpdate};
    case StatusLink::OpenIgnoreList:
      if (ignoreListEntries == 0) return {LinkCommand::ShowInformation, 1244};
      return {LinkCommand::ShowIgnoreListPage};
    case StatusLink::OpenQuarantine: return {LinkCommand::ShowQuarantinePage};
    case StatusLink::Reset: break;
  }
  return {LinkCommand::AskReset, 1235};
}

// Any false value sends 5.
int ResetMonitorCommand(bool keepSessionEventLog) { return keepSessionEventLog ? 4 : 5; }

SkinColor InDepthCaptionColor(bool checked) {
  return checked ? SkinColor::Fontregular : SkinColor::Fontdeactivated;
}

}  // namespace orv
