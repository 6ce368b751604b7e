/*
 * Builds and reads the text messages passed between the scanner and the monitor. A message is an
 * identifier plus a text that starts with "@" and carries fields, each ended by "^". FieldText and
 * SplitFields write and read that field list. The builders map an enum or kind to an identifier
 * offset from a base, and the Read functions check the identifier range and the text before
 * decoding. MonitorTrustsSender and ScannerTrustsSender decide, from the sending program's path,
 * whether a message is acted on.
 */
#include "core/ipcmessage.h"

#include <cstring>
#include <limits>

#include "base/text.h"

namespace orv {

std::string CopyDataText(const void* data, size_t size) {
  if (data == nullptr) return std::string();
  const char* bytes = static_cast<const char*>(data);
  // The text stops at the first zero byte within `size`, or takes all `size` bytes when there is
  // none.
  const void* zero = std::memchr(bytes, '\0', size);
  return std::string(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes : size);
}

std::string FieldText(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) {
    text += field;
    // Every field, the last included, is followed by "^": {"a","b"} gives "a^b^".
    text += '^';
  }
  return text;
}

std::vector<std::string> SplitFields(std::string_view text, size_t count) {
  std::vector<std::string> fields(count);
  if (text.empty() || text[0] != '@') return fields;
  size_t pos = 1;
  for (std::string& field : fields) {
    // Example: "@a^b^" with count 4 gives a and b, then an empty third field found at the text's
    // end, then an empty fourth once pos passes the size. Fields beyond count are dropped.
    if (pos > text.size()) break;
    size_t end = text.find('^', pos);
    if (end == std::string_view::npos) end = text.size();
    field.assign(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

bool ScannerAccepts(std::string_view text) { return text.size() >= kScannerShortestText && text[0] == '@'; }
bool MonitorAccepts(std::string_view text) { return text.size() >= kMonitorShortestText && text[0] == '@'; }

std::string ScannerEventWords(const std::string& word) { return "Orvane event " + word; }

IpcMessage MonitorEventMessage(const std::string& body, int kind) {
  return IpcMessage{kMonitorEventBase + static_cast<uint32_t>(kind), "@" + body};
}

IpcMessage MonitorCommandMessage(MonitorCommand command) {
  return IpcMessage{kMonitorCommandBase + static_cast<uint32_t>(command), kMonitorCommandText};
}

bool ReadMonitorEvent(const IpcMessage& message, MonitorEvent& event) {
  if (message.identifier < kMonitorEventBase ||
      message.identifier >= kMonitorEventBase + static_cast<uint32_t>(kMonitorEventKinds) ||
      !MonitorAccepts(message.text))
    return false;
  // The kind is the offset from the base, within [0, kMonitorEventKinds).
  event.kind = static_cast<int>(message.identifier - kMonitorEventBase);
  event.fields = SplitFields(message.text, kMonitorEventFields);
  return true;
}

bool ReadMonitorCommand(const IpcMessage& message, MonitorCommand& command) {
  const uint32_t last = static_cast<uint32_t>(MonitorCommand::kResetCounterAndEvents);
  // Identifiers from the base up to and including the one for kResetCounterAndEvents are accepted.
  if (message.identifier < kMonitorCommandBase || message.identifier > kMonitorCommandBase + last ||
      !MonitorAccepts(message.text))
    return false;
  command = static_cast<MonitorCommand>(message.identifier - kMonitorCommandBase);
  return true;
}

IpcMessage ForwardedScanMessage(const ForwardedScan& scan) {
  return IpcMessage{kForwardedCommandLine,
                    "@" + FieldText({scan.path, scan.settingsFile, scan.referenceFile, scan.logFolder})};
}

IpcMessage ScannerCommandMessage(ScannerCommand command) {
  return IpcMessage{kScannerCommandBase + static_cast<uint32_t>(command), kScannerCommandText};
}

IpcMessage AccessBlockCountMessage(int32_t count) {
  return IpcMessage{kAccessBlockCount, "@" + std::to_string(count)};
}

bool ReadForwardedScan(const IpcMessage& message, ForwardedScan& scan) {
  if (message.identifier != kForwardedCommandLine || !ScannerAccepts(message.text)) return false;
  std::vector<std::string> fields = SplitFields(message.text, 4);
  scan.path = std::move(fields[0]);
  scan.settingsFile = std::move(fields[1]);
  scan.referenceFile = std::move(fields[2]);
  scan.logFolder = std::move(fields[3]);
  return true;
}

bool ReadScannerCommand(const IpcMessage& message, ScannerCommand& command) {
  const uint32_t last = static_cast<uint32_t>(ScannerCommand::kMonitorStateChanged);
  if (message.identifier < kScannerCommandBase || message.identifier > kScannerCommandBase + last ||
      !ScannerAccepts(message.text))
    return false;
  command = static_cast<ScannerCommand>(message.identifier - kScannerCommandBase);
  return true;
}

bool ReadAccessBlockCount(const IpcMessage& message, int32_t& count) {
  if (message.identifier != kAccessBlockCount || !ScannerAccepts(message.text)) return false;
  const std::string_view digits = std::string_view(message.text).substr(1);
  size_t pos = 0;
  const bool negative = pos < digits.size() && digits[pos] == '-';
  // The sign is optional; "@+" and "@" hold no digits and are refused.
  if (pos < digits.size() && (digits[pos] == '-' || digits[pos] == '+')) ++pos;
  if (pos == digits.size()) return false;
  // The magnitude is collected in 64 bits and checked before each step, so no
  // text overflows it.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; pos < digits.size(); ++pos) {
    const char c = digits[pos];
    // A blank or any other non-digit makes the whole text fail; `count` is only written on
    // success.
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > limit) return false;
  }
  count = static_cast<int32_t>(negative ? -value : value);
  return true;
}

namespace {

// Whether `program` is the file `name` in `folder`.
bool IsProgramIn(const std::string& program, const char* name, const std::string& folder) {
  if (program.empty() || folder.empty()) return false;
  std::string dir = folder;
  // The folder may come with or without its trailing backslash; it is then compared with
  // FolderOfPath of the program.
  if (dir.back() != '\\') dir += '\\';
  return SameText(FolderOfPath(program), dir) && SameText(NameOfPath(program), name);
}

}  // namespace

bool MonitorTrustsSender(const std::string& senderProgram, const std::string& ownFolder) {
  return IsProgramIn(senderProgram, kScannerProgramName, ownFolder);
}

bool ScannerTrustsSender(uint32_t identifier, const std::string& senderProgram,
                         const std::string& ownFolder) {
  // A forwarded command line is accepted from any sender. Every other identifier is accepted only
  // from the monitor program in the scanner's own folder.
  if (identifier == kForwardedCommandLine) return true;
  return IsProgramIn(senderProgram, kMonitorProgramName, ownFolder);
}

}  // namespace orv
