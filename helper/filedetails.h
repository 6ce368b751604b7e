// The readable multi-line description of a file that the helper library
// gives: size in kilobytes, the strings of its version resource and its
// three file times.
#pragma once

#include <string>

#include "platform/system.h"

namespace orv {

// The eight version strings of a file, cleaned for display; empty when absent.
struct TAppVersion {
  std::string FileVersion;
  std::string ProductVersion;
  std::string LegalCopyright;
  std::string CompanyName;
  std::string FileDescription;
  std::string InternalName;
  std::string OriginalFilename;
  std::string ProductName;
};

// The language-and-code-page key ("040904B0") of a translation table: its
// bytes as upper-case hexadecimal digits in reverse byte order, digits 5 to 8
// then digits 1 to 4, which for a table of several entries names the last
// one. A table longer than 32 bytes gives no key (empty).
std::string TranslationKey(const std::string& table);

// A version string made fit for one line: a text longer than one character
// is cut right after its first character below 20 (decimal) or above 126,
// which becomes a space; a text of one character becomes empty.
std::string CleanVersionText(const std::string& text);

// The version strings of the file at `path`; all empty when it has no
// version resource.
TAppVersion ReadAppVersion(const System& system, const std::string& path);

// A file time as the user reads it: the short date, then a space and the
// long time unless the time is midnight exactly.
std::string FileTimeText(const System& system, FileTime time);

// The details text: a size line when the file has at least 1 KB, then one
// line for each version string present and, when the lookup finds the entry
// under the path's own last name, the three time lines. Every line after the
// size line starts with CR LF.
std::string FileDetailsText(const System& system, const std::string& path);

}  // namespace orv
