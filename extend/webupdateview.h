// What the web update window shows, decided without a window: its two pages
// with their titles and buttons, the Connect button that turns into Abort and
// Finish, the status label after a run, the labels of the main page, the
// help topics and the news link. The window shows these texts and forwards
// its clicks here.
#pragma once

#include <string>

#include "extend/webupdate.h"

namespace orv {

class WebUpdateView {
 public:
  enum class Page { kMain, kConfiguration };
  // What a click on the Connect button asks of the window.
  enum class ConnectAction {
    kRun,    // run RunWebUpdate (not silent), then RunEnded
    kClose,  // a run has started: disconnect the HTTP client and close
  };

  Page page() const { return page_; }
  bool busy() const { return busy_; }
  std::string Title() const;
  std::string ConfigureCaption() const;  // "Configure" on the main page, "Back" on the other
  std::string ConnectCaption() const;    // "Connect", "Abort" during a run, "Finish" after it
  const std::string& StatusLabel() const { return status_; }
  std::string HelpTopic() const;
  // "Installed Reference-file : " and the reference number; the core version.
  static std::string ReferenceLabel(const std::string& referenceNumber);
  static std::string CoreLabel();
  // The "Read more..." link shows once a news address is known.
  bool NewsLinkVisible() const { return !newsUrl_.empty(); }
  const std::string& NewsHeadline() const { return headline_; }
  // The address a click on the link opens; empty when it must not be opened
  // (anything but an http:// or https:// address).
  std::string NewsAddressToOpen() const;

  void ToggleConfiguration();
  ConnectAction Connect();
  // The run ended with `result`: the status label, the button, and for a
  // declined update the log's lines and the information box's.
  void RunEnded(int result, const WebUpdateRun& run, WebUpdateLog& log, StatusSink& infoBox,
                const std::string& dateTime);

 private:
  Page page_ = Page::kMain;
  bool busy_ = false;
  bool running_ = false;
  std::string status_ = "Ready.";
  std::string headline_;
  std::string newsUrl_;
};

}  // namespace orv
