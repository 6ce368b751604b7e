// Where the engine shows the program's message window: a text from the text
// table and, for questions, the user's answer. The window host shows it; an
// unattended host answers without waiting for anyone (see NullMessageSink).
#pragma once

#include <string>

namespace orv {

enum class MessageKind {
  Question,     // OK and Cancel
  Information,  // OK
  Warning,      // OK
  Error,        // OK; drawn as a warning
  ListQuestion, // OK and Cancel under a list of items (the window's own form)
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows `text` ("<br>" is a line break). True when the user chose OK.
  virtual bool ShowMessage(MessageKind kind, const std::string& text) = 0;
};

// Shows nothing. Questions are answered with Cancel, so that an unattended run
// never takes a step that would have needed the user's consent.
class NullMessageSink : public MessageSink {
 public:
  bool ShowMessage(MessageKind, const std::string&) override { return false; }
};

}  // namespace orv
