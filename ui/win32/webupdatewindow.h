// The web update window `Twebform`: the main page with the current
// operation, the progress bar, the installed builds and the news, and the
// configuration page with the proxy settings and two options. The Connect
// button runs the update (through WebUpdateActions) and turns into Abort
// and Finish; what it shows comes from WebUpdateView.
#pragma once

#include <string>

#include "core/observer.h"
#include "core/status.h"
#include "core/texttable.h"
#include "extend/webupdate.h"
#include "extend/webupdateview.h"
#include "ui/model/skin.h"
#include "ui/kit/window.h"

namespace orv::win {

// The window's fields that outlive it: the proxy settings and its two check boxes.
struct WebUpdateFields {
  bool useProxy = false;
  std::string proxyAddr = "127.0.0.1";
  std::string proxyPort = "8080";
  bool backupReference = false;  // "Backup old reference file"
  bool suppressDialogs = false;  // "Suppress Information dialogs during update"
};

// What the window asks of the program around it.
class WebUpdateActions {
 public:
  virtual ~WebUpdateActions() = default;
  // One run with the window's fields; status and progress go to `observer`,
  // whose ProcessEvents answers the Abort button.
  virtual WebUpdateRun Run(bool silent, const WebUpdateFields& fields, ProgressObserver& observer,
                           WebUpdateLog& log) = 0;
  // The information box of the status page.
  virtual StatusSink& InfoBox() = 0;
  virtual std::string Now() = 0;
  // The reference number of the loaded reference file, after an installation.
  virtual std::string ReferenceNumber() { return std::string(); }
  virtual void ShowHelp(const std::string& topic) {}
  virtual void OpenAddress(const std::string& url) {}
  virtual void SendMonitorEvent(const std::string& text) {}
  // The window is closing with these fields.
  virtual void Closing(const WebUpdateFields& fields) {}
};

class Twebform : public Window, public ProgressObserver {
 public:
  enum : int {
    kTitleId = 100, kConnectId, kConfigureId, kHelpId,
    kOperationCaptionId = 110, kStatusId, kProgressId, kReferenceId, kCoreId, kNewsCaptionId, kHeadlineId,
    kNewsLinkId,
    kProxyCaptionId = 130, kUseProxyId, kAddressCaptionId, kAddressId, kPortCaptionId, kPortId, kMiscCaptionId,
    kBackupId, kSuppressId,
  };

  // `texts` must outlive the window.
  Twebform(const TextTable& texts, const ColorSet& colors, WebUpdateActions& actions,
           const WebUpdateFields& fields, const std::string& referenceNumber, const std::string& dateTime);
  ~Twebform() override;

  // Creates the window, hidden, centred on `owner`.
  bool Create(HWND owner);
  // The automatic check at start-up: one silent run of the hidden window.
  int RunSilent();
  // The fields as the controls show them.
  WebUpdateFields Fields() const;
  const WebUpdateView& View() const { return view_; }
  const WebUpdateLog& Log() const { return log_; }
  Control& ControlAt(int id) { return *ControlById(id); }
  int Progress() const;
  // The texts changed (a language file was loaded): every caption read again.
  void ApplyTexts();

  // ProgressObserver: the status label, the bar and the Abort button.
  bool ProcessEvents() override;
  void StatusLine(const std::string& text) override;
  void ProgressBarStart(int parts) override;
  void ProgressBarStep() override;
  void SendMonitorEvent(const std::string& text) override { actions_.SendMonitorEvent(text); }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void ApplyView();
  void Connect();
  void Close();
  int RunOnce(bool silent);

  WebUpdateActions& actions_;
  WebUpdateFields fields_;
  std::string referenceNumber_;
  WebUpdateView view_;
  WebUpdateLog log_;
  WebUpdateRun run_;
  bool abort_ = false;
  bool running_ = false;
  bool closeAfterRun_ = false;
  int parts_ = 100, position_ = 0;
  std::vector<Control*> mainPage_, configurationPage_;
};

}  // namespace orv::win
