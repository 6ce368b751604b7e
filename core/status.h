// Where loaders and the web update write the lines of the status page's
// initialisation details.
#pragma once

#include <string>

namespace orv {

enum class StatusStyle { Heading = 0, Title = 1, Normal = 2, Small = 3, Warning = 4 };

class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void WriteStatusLine(StatusStyle style, const std::string& text) = 0;
};

// Drops every line; for callers that have no status page.
class NullStatusSink : public StatusSink {
 public:
  void WriteStatusLine(StatusStyle, const std::string&) override {}
};

}  // namespace orv
