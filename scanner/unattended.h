// A run nobody watches: the observer shows nothing and the prompt gives every
// answer an unattended run gives. No question is ever answered with OK, so
// that such a run never takes a step that needs the user's consent: a
// question and a list question are answered with Cancel, the archive name
// is empty (the quarantine does not start); messages and the log window are
// dropped. The host remembers when the scanner asked to close and which logs
// it wrote.
#pragma once

#include <string>
#include <vector>

#include "core/observer.h"
#include "core/prompt.h"

namespace orv {

class UnattendedHost : public ProgressObserver, public UserPrompt {
 public:
  // ProgressObserver: nobody is there to ask for a stop.
  bool ProcessEvents() override { return false; }
  void CloseProgram() override { closeRequested_ = true; }
  void LogSaved(const std::string& path) override { savedLogs_.push_back(path); }

  // UserPrompt.
  bool ShowMessage(MessageKind kind, const std::string& text) override;
  std::string AskArchiveName() override;
  bool ConfirmList(const std::string& text, const std::vector<std::string>& items) override;
  void ShowLog(const std::string& caption, const std::string& title,
               const std::vector<std::string>& lines) override;

  bool CloseRequested() const { return closeRequested_; }
  const std::vector<std::string>& SavedLogs() const { return savedLogs_; }

 private:
  bool closeRequested_ = false;
  std::vector<std::string> savedLogs_;
};

}  // namespace orv
