// Questions and messages to the user: the message window (an information, a
// warning or a question with OK and Cancel), the archive name of a
// quarantine, a question about a list of items, and the log window. The
// scanner's window host asks the user; the unattended runs answer as a run
// nobody watches does (scanner/unattended.h); tests record and answer. Every
// answer is the implementation's own choice: there are no defaults.
#pragma once

#include <string>
#include <vector>

#include "core/messages.h"

namespace orv {

class UserPrompt : public MessageSink {
 public:
  // ShowMessage (core/messages.h): the message window; true when the user
  // chose OK.
  // The file-name dialog of a quarantine: the name typed, empty when cancelled.
  virtual std::string AskArchiveName() = 0;
  // The message window as a list question: `text`, then `items` one per line,
  // then its question line. True on OK.
  virtual bool ConfirmList(const std::string& text, const std::vector<std::string>& items) = 0;
  // The log window, modal: its caption, title label and lines.
  virtual void ShowLog(const std::string& caption, const std::string& title,
                       const std::vector<std::string>& lines) = 0;
};

}  // namespace orv
