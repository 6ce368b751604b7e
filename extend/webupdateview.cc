#include "extend/webupdateview.h"

namespace orv {

std::string WebUpdateView::Title() const {
  return page_ == Page::kMain ? "Performing Webupdate..." : "Webupdate Configuration...";
}

std::string WebUpdateView::ConfigureCaption() const { return page_ == Page::kMain ? "Configure" : "Back"; }

std::string WebUpdateView::ConnectCaption() const {
  if (running_) return "Abort";
  return busy_ ? "Finish" : "Connect";
}

std::string WebUpdateView::HelpTopic() const {
  return page_ == Page::kMain ? "WebUpdateMain" : "WebUpdateSetup";
}

std::string WebUpdateView::ReferenceLabel(const std::string& referenceNumber) {
  return "Installed Reference-file : " + referenceNumber;
}

std::string WebUpdateView::CoreLabel() { return "Installed Core Application : 6.181"; }

std::string WebUpdateView::NewsAddressToOpen() const {
  return NewsAddressOpens(newsUrl_) ? newsUrl_ : std::string();
}

void WebUpdateView::ToggleConfiguration() {
  page_ = page_ == Page::kMain ? Page::kConfiguration : Page::kMain;
}

WebUpdateView::ConnectAction WebUpdateView::Connect() {
  if (busy_) return ConnectAction::kClose;
  busy_ = running_ = true;
  page_ = Page::kMain;
  status_ = "Connecting to Brennic server...";
  return ConnectAction::kRun;
}

void WebUpdateView::RunEnded(int result, const WebUpdateRun& run, WebUpdateLog& log, StatusSink& infoBox,
                             const std::string& dateTime) {
  running_ = false;
  headline_ = run.newsHeadline;
  newsUrl_ = run.newsUrl;
  if (result == kUpdateNotNeeded) {
    status_ = "No updates found...";
  } else if (result == kUpdateDeclined) {
    status_ = "Update aborted by user...";
    log.Add(std::string());
    log.Add("Update aborted by user...");
    log.Add("No updates installed.");
    infoBox.WriteStatusLine(StatusStyle::Normal, dateTime + " Update aborted by user...");
    infoBox.WriteStatusLine(StatusStyle::Normal, dateTime + " No updates installed.");
  } else {
    status_ = "Webupdate complete";
  }
}

}  // namespace orv
