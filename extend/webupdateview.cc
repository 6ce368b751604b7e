/*
 * Decides what the web update window shows from three pieces of state: the page, busy_ and
 * running_. Connect sets both flags, and RunEnded clears only running_, so the button moves from
 * Connect to Abort to Finish and never back. Each caption is looked up in the Core section of the
 * text table on every call, so a newly loaded language shows on the next query.
 */
#include "extend/webupdateview.h"

namespace orv {

const std::string& WebUpdateView::Caption(int number) const { return texts_->Get(TextSection::Core, number); }

std::string WebUpdateView::Title() const { return Caption(page_ == Page::kMain ? 1194 : 1195); }

std::string WebUpdateView::ConfigureCaption() const { return Caption(page_ == Page::kMain ? 1210 : 1211); }

std::string WebUpdateView::ConnectCaption() const {
  // running_ is checked first because both flags are set during a run; after RunEnded only busy_
  // is left, which gives the Finish caption.
  if (running_) return Caption(1208);
  return Caption(busy_ ? 1209 : 1207);
}

const std::string& WebUpdateView::StatusLabel() const { return Caption(status_); }

std::string WebUpdateView::HelpTopic() const {
  return page_ == Page::kMain ? "WebUpdateMain" : "WebUpdateSetup";
}

std::string WebUpdateView::ReferenceLabel(const std::string& referenceNumber) const {
  return Caption(1197) + " : " + referenceNumber;
}

std::string WebUpdateView::CoreLabel() const { return Caption(1198) + " : 6.181"; }

std::string WebUpdateView::NewsAddressToOpen() const {
  // The address is checked each time it is asked for, not when stored, so the link can be visible
  // while the address it opens is empty.
  return NewsAddressOpens(newsUrl_) ? newsUrl_ : std::string();
}

void WebUpdateView::ToggleConfiguration() {
  page_ = page_ == Page::kMain ? Page::kConfiguration : Page::kMain;
}

WebUpdateView::ConnectAction WebUpdateView::Connect() {
  // busy_ is never cleared, so any click after the first one, during or after the run, asks the
  // window to close; a view runs at most one update.
  if (busy_) return ConnectAction::kClose;
  busy_ = running_ = true;
  // Returns to the main page so the status label shows, whichever page was open at the click.
  page_ = Page::kMain;
  status_ = 1201;  // "Connecting to Brennic server..."
  return ConnectAction::kRun;
}

void WebUpdateView::RunEnded(int result, const WebUpdateRun& run, WebUpdateLog& log, StatusSink& infoBox,
                             const std::string& dateTime) {
  running_ = false;
  // The news is taken whatever the result, so the link can appear even when no update was needed.
  headline_ = run.newsHeadline;
  newsUrl_ = run.newsUrl;
  if (result == kUpdateNotNeeded) {
    status_ = 1203;  // "No updates found..."
  } else if (result == kUpdateDeclined) {
    status_ = 1206;  // "Update aborted by user..."
    const std::string& aborted = Caption(1206);
    const std::string& noneInstalled = texts_->Get(TextSection::InternalEvents, 115);  // "No updates installed."
    // The empty line sets these two texts apart from the run's own lines; the information box gets
    // the same texts, each behind dateTime and a space.
    log.Add(std::string());
    log.Add(aborted);
    log.Add(noneInstalled);
    infoBox.WriteStatusLine(StatusStyle::Normal, dateTime + " " + aborted);
    infoBox.WriteStatusLine(StatusStyle::Normal, dateTime + " " + noneInstalled);
  } else {
    // Any other result, kUpdateRan included, counts as complete, whether the install succeeded or
    // failed.
    status_ = 1205;  // "Webupdate complete"
  }
}

}  // namespace orv
