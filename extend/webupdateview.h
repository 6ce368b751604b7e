// What the web update window shows, decided without a window: its two pages
// with their titles and buttons, the Connect button that turns into Abort and
// Finish, the status label after a run, the labels of the main page, the
// help topics and the news link. The window shows these texts and forwards
// its clicks here.
#pragma once

#include <string>

#include "core/texttable.h"
#include "extend/webupdate.h"

namespace orv {

// Every text comes from the text table ("Orvane Core" 1194-1218), read when
// asked for: after a language file was loaded the window shows the new
// texts by asking again.
class WebUpdateView {
 public:
  // `texts` must outlive the view.
  explicit WebUpdateView(const TextTable& texts) : texts_(&texts) {}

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
  const std::string& StatusLabel() const;
  std::string HelpTopic() const;
  // "Installed Reference-file : " and the reference number; the core version.
  std::string ReferenceLabel(const std::string& referenceNumber) const;
  std::string CoreLabel() const;
  // The fixed captions of both pages, by their text number (1196 "Current
  // Operation", 1199 "News:", 1212 "Proxy Settings" ...).
  const std::string& Caption(int number) const;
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
  const TextTable* texts_;
  Page page_ = Page::kMain;
  bool busy_ = false;
  bool running_ = false;
  int status_ = 1098;  // "Ready."
  std::string headline_;
  std::string newsUrl_;
};

}  // namespace orv
