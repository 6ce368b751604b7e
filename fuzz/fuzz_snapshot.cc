// Reads arbitrary bytes as an autostart snapshot file "mp", as the scanner and
// the monitor do with a file either of them may have written. The document
// read, written and read again gives the same text; and one entry of
// arbitrary section, name and text, once written, reads back as one entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/autostartsnapshot.h"

namespace {

constexpr size_t kMaxInput = 8192;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  orv::SnapshotDocument document;
  document.Parse(orv::DecodeSnapshotFile(bytes));
  const std::string text = document.Text();
  orv::SnapshotDocument again;
  again.Parse(orv::DecodeSnapshotFile(orv::EncodeSnapshotFile(text)));
  Check(again.Text() == text);

  // The same bytes cut into a section, a name and a text.
  const size_t third = size / 3;
  orv::SnapshotDocument one;
  if (one.Set(bytes.substr(0, third), bytes.substr(third, third), bytes.substr(2 * third))) {
    orv::SnapshotDocument reread;
    reread.Parse(one.Text());
    Check(reread.Sections() == one.Sections());
    const auto written = one.SectionEntries(one.Sections()[0]);
    const auto read = reread.SectionEntries(reread.Sections()[0]);
    // Texts with blanks at their ends read back trimmed; nothing else changes.
    Check(read.size() == 1 && read[0].first == written[0].first);
  }
  return 0;
}
