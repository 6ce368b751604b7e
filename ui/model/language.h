// Language files: an ini-layout file whose sections and numeric keys replace
// texts of the text table, and the list of language files the preferences
// window offers. Both programs read the same file; each reads only its own
// sections (the monitor "Kestrin", "Cookies" and "General" 1000-1005).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/texttable.h"
#include "platform/filesystem.h"

namespace orv {

enum class TextProgram { Scanner, Monitor };

// The scanner keeps its texts in fields of this many characters.
constexpr size_t kScannerTextLimit = 255;

// The name that stands for the built-in texts, first in the language list.
extern const char kEnglishDefaultName[];  // "(English Default)"

// Whether `program` reads this entry of the table from a language file.
bool ProgramReadsText(TextProgram program, TextSection section, int id);

// A text as a field of `limit` characters holds it: cut at the first zero
// byte (a window would stop there anyway), then at `limit` characters; a cut
// that would leave the CR of a line break alone drops that CR too.
std::string CutToField(std::string text, size_t limit);

// Sets every text that `program` reads from `file`: the key's value with the
// English default as fallback, "<br>" replaced by CR LF, cut to the scanner's
// field size for the scanner. Sections and keys the program does not know are
// ignored; texts of the other program are left as they are.
void ApplyLanguageFile(const IniFile& file, TextProgram program, TextTable& texts);

// Reads the language file at `path` and applies it. A file that is missing or
// cannot be read counts as empty: every text of `program` takes its default.
// Returns whether the file was read.
bool LoadLanguageFile(const FileSystem& fs, const std::string& path, TextProgram program,
                      TextTable& texts);

// The language file holding every text of the table for both programs, in
// table order, line breaks written as "<br>". A text with blanks at its ends
// would read back trimmed, so it is left out (its default stays in force) and
// named in a comment line at the top.
std::string WriteLanguageFile(const TextTable& texts);

// The language list of the preferences window from the entries of the
// language folder: "(English Default)" first, then every file (never a
// folder) whose name ends in ".ini", in listing order, named without its
// last four characters when its lower-case name contains ".ini" and is
// longer than four characters.
std::vector<std::string> LanguageList(const std::vector<FolderEntry>& folderEntries);

// The index in `list` of the current language file (its file name without
// ".ini", letter case ignored), or 0 ("(English Default)") when it is not there.
size_t CurrentLanguageIndex(const std::vector<std::string>& list,
                            const std::string& languageFilePath);

// The language file that choosing `item` gives: folder + item + ".ini" when
// that file exists, else folder + "(English Default).ini". `languageFolder`
// ends with its backslash.
std::string ChosenLanguageFile(const FileSystem& fs, const std::string& languageFolder,
                               const std::string& item);

}  // namespace orv
