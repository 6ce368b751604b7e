// The messages between the programs: the scanner, the monitor and a second
// scanner instance talk only through copy-data messages sent to each other's
// main window, found by its window class. A message is an identifier and a
// text that begins with "@"; texts that carry fields end each field with
// "^". This module builds every such text and reads every one received, so
// both sides agree on one layout. Fields are sent as given: a field that
// holds "^" itself reads back as more than one field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The main windows' classes (FindWindowA compares them without regard to case).
constexpr const char* kScannerWindowClass = "TORVCore";
constexpr const char* kMonitorWindowClass = "TKSMon";
// How a second instance of each program looks for the first.
constexpr const char* kScannerClassOfSecondInstance = "TORVCORE";
constexpr const char* kMonitorClassOfSecondInstance = "TKSMON";

// Copy-data identifiers. Monitor events are kMonitorEventBase + kind.
constexpr uint32_t kMonitorEventBase = 64;
constexpr int kMonitorEventKinds = 11;  // kinds 0 to 10
constexpr int kScannerEventKind = 3;    // the scanner sends every event with this kind
constexpr int kMonitorEventFields = 7;  // the monitor takes at most this many fields
constexpr uint32_t kMonitorCommandBase = 4096;
constexpr uint32_t kForwardedCommandLine = 4777;
constexpr uint32_t kAccessBlockCount = 5000;
constexpr uint32_t kScannerCommandBase = 5096;
// A plain window message (no data) on which the scanner comes to the front.
constexpr uint32_t kScannerRestoreMessage = 1359;

// Commands to the monitor (identifier kMonitorCommandBase + command).
enum class MonitorCommand : uint32_t {
  kShow = 0,
  kPause = 1,
  kResume = 2,
  kReload = 3,
  kResetCounter = 4,
  kResetCounterAndEvents = 5,
};

// Commands from the monitor to the scanner (identifier kScannerCommandBase + command).
enum class ScannerCommand : uint32_t {
  kOpen = 0,                 // "Open Orvane"
  kOpenMonitorSettings = 1,  // "Kestrin Settings"
  kMonitorStateChanged = 2,  // the monitor started, or its window is going
};

// The texts of the commands without information: only the identifier counts.
constexpr const char* kMonitorCommandText = "@_bringtofront^_relay(128)^_forcereinit";
constexpr const char* kScannerCommandText = "@_wuagkxlwndxw^_moqma(46)^_30629";
// The shortest texts each side accepts.
constexpr size_t kScannerShortestText = 2;
constexpr size_t kMonitorShortestText = 15;

// One copy-data message: the identifier and the text without its
// terminating zero (the sender adds it; cbData is the text's length + 1).
struct IpcMessage {
  uint32_t identifier = 0;
  std::string text;
};

// The text a copy-data message carries: `size` bytes at `data` up to the
// first zero byte. Empty for a null pointer.
std::string CopyDataText(const void* data, size_t size);

// Every field followed by "^": the body of a field text without its "@".
std::string FieldText(const std::vector<std::string>& fields);
// The first `count` fields of a text that begins with "@": from the second
// character up to each "^"; missing fields are empty, further text is
// ignored. Empty fields for a text without the leading "@".
std::vector<std::string> SplitFields(std::string_view text, size_t count);

// Whether the scanner, or the monitor, reads a text at all: long enough and
// beginning with "@".
bool ScannerAccepts(std::string_view text);
bool MonitorAccepts(std::string_view text);

// --- To the monitor ---------------------------------------------------------

// The field of a scanner event that names what happened: "Orvane event "
// and the event's word ("(Started Scan)").
std::string ScannerEventWords(const std::string& word);

// An event for the monitor's event list: kind `kind`, the text "@" + `body`
// (FieldText of the event's fields).
IpcMessage MonitorEventMessage(const std::string& body, int kind = kScannerEventKind);
IpcMessage MonitorCommandMessage(MonitorCommand command);

// What the monitor reads. False when the message is not of that sort or its
// text is not accepted; the output is then unchanged.
struct MonitorEvent {
  int kind = 0;
  std::vector<std::string> fields;  // kMonitorEventFields, missing ones empty
};
bool ReadMonitorEvent(const IpcMessage& message, MonitorEvent& event);
bool ReadMonitorCommand(const IpcMessage& message, MonitorCommand& command);

// --- To the scanner ---------------------------------------------------------

// The path scan a second scanner instance hands to the running one; "_nil"
// for a switch that was not given.
struct ForwardedScan {
  std::string path;
  std::string settingsFile;
  std::string referenceFile;
  std::string logFolder;
};
IpcMessage ForwardedScanMessage(const ForwardedScan& scan);
IpcMessage ScannerCommandMessage(ScannerCommand command);
IpcMessage AccessBlockCountMessage(int32_t count);

// What the scanner reads. False when the message is not of that sort or its
// text is not accepted (or, for the count, is no 32-bit decimal number); the
// output is then unchanged.
bool ReadForwardedScan(const IpcMessage& message, ForwardedScan& scan);
bool ReadScannerCommand(const IpcMessage& message, ScannerCommand& command);
bool ReadAccessBlockCount(const IpcMessage& message, int32_t& count);

// --- The pause ---------------------------------------------------------------

// A pause (4097) that no resume follows ends by itself in the monitor after
// kPauseLimitMs; a scanner whose work takes longer sends it again every
// kPauseRenewMs, which starts that time again.
constexpr uint32_t kPauseLimitMs = 3 * 60 * 1000;
constexpr uint32_t kPauseRenewMs = 60 * 1000;
// Whether a scanner that holds a pause since `since` sends it again at `now`
// (milliseconds of a 32-bit tick count; its wrap is harmless).
inline bool PauseDueForRenewal(uint32_t since, uint32_t now) { return uint32_t(now - since) >= kPauseRenewMs; }

// --- Who may send ----------------------------------------------------------

// The program files of the two programs.
constexpr const char* kScannerProgramName = "Orvane.exe";
constexpr const char* kMonitorProgramName = "Kestrin.exe";

// Whether the monitor carries out a message from the process running
// `senderProgram` (the full path of its program file; empty when it could
// not be found): its commands (4096 to 4101) and events come only from
// Orvane.exe in the monitor's own program folder `ownFolder` (with or
// without its trailing backslash). Paths compare without regard to A-Z case.
bool MonitorTrustsSender(const std::string& senderProgram, const std::string& ownFolder);

// Whether the scanner carries out message `identifier` from the process
// running `senderProgram`: the monitor's messages (5000, 5096 to 5098) only
// from Kestrin.exe in the scanner's own program folder; the forwarded scan
// of a second instance (4777) from any sender.
bool ScannerTrustsSender(uint32_t identifier, const std::string& senderProgram,
                         const std::string& ownFolder);

}  // namespace orv
