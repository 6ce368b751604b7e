// The messages between the programs as the receivers read them: the first
// four bytes are the identifier (little-endian), the rest the copy data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ipcmessage.h"

namespace {

// Aborts instead of asserting, so the check still holds in builds with NDEBUG defined.
void Check(bool condition) {
  if (!condition) std::abort();
}

bool HasCaret(const orv::ForwardedScan& s) {
  for (const std::string* field : {&s.path, &s.settingsFile, &s.referenceFile, &s.logFolder})
    if (field->find('^') != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs shorter than the identifier hold no message and are skipped.
  if (size < 4) return 0;
  uint32_t identifier = 0;
  // Reads the identifier little-endian: bytes 01 00 00 00 give 1, and bytes 00 01 00 00 give 256.
  for (int i = 0; i < 4; ++i) identifier |= uint32_t{data[i]} << (8 * i);
  const orv::IpcMessage message{identifier, orv::CopyDataText(data + 4, size - 4)};
  // Whatever CopyDataText keeps from the payload, no NUL byte may reach the message text.
  Check(message.text.find('\0') == std::string::npos);

  orv::ForwardedScan scan;
  if (orv::ReadForwardedScan(message, scan)) {
    Check(!HasCaret(scan));
    orv::ForwardedScan again;
    // Writing the parsed scan back into a message must parse again to the same four fields.
    Check(orv::ReadForwardedScan(orv::ForwardedScanMessage(scan), again));
    Check(again.path == scan.path && again.settingsFile == scan.settingsFile &&
          again.referenceFile == scan.referenceFile && again.logFolder == scan.logFolder);
  }
  orv::MonitorEvent event;
  if (orv::ReadMonitorEvent(message, event)) {
    // A parsed event's kind must lie in [0, kMonitorEventKinds), and it must carry exactly
    // kMonitorEventFields fields.
    Check(event.kind >= 0 && event.kind < orv::kMonitorEventKinds);
    Check(event.fields.size() == static_cast<size_t>(orv::kMonitorEventFields));
  }
  orv::MonitorCommand monitor;
  // A command that parsed must be written back under the identifier it was read from.
  if (orv::ReadMonitorCommand(message, monitor))
    Check(orv::MonitorCommandMessage(monitor).identifier == identifier);
  orv::ScannerCommand scanner;
  if (orv::ReadScannerCommand(message, scanner))
    Check(orv::ScannerCommandMessage(scanner).identifier == identifier);
  int32_t count = 0;
  if (orv::ReadAccessBlockCount(message, count)) {
    int32_t again = 0;
    // The count must survive being written and read again unchanged.
    Check(orv::ReadAccessBlockCount(orv::AccessBlockCountMessage(count), again) && again == count);
  }
  return 0;
}
