/*
 * Loads, writes and picks the replaceable texts. ApplyLanguageFile walks the built-in default list
 * in order and uses ProgramReadsText to keep each program to its own entries. It reads each key
 * with the default as fallback, expands line breaks and cuts the text with CutToField.
 * LoadLanguageFile feeds it a parsed file or an empty one, and WriteLanguageFile turns CR LF back
 * into "<br>". LanguageList, CurrentLanguageIndex and ChosenLanguageFile map folder entries and
 * the stored path to list positions and back.
 */
#include "ui/model/language.h"

#include "base/text.h"

namespace orv {

const char kEnglishDefaultName[] = "(English Default)";

// General is the only section both programs read: the monitor takes ids up to 1005 and the scanner
// takes all of them. A value outside the switch falls through to false.
bool ProgramReadsText(TextProgram program, TextSection section, int id) {
  switch (section) {
    case TextSection::Core:
    case TextSection::InternalEvents:
    case TextSection::TweakOptions:
    case TextSection::Additional:
    case TextSection::ProcessWatch:
      return program == TextProgram::Scanner;
    case TextSection::General:
      return program == TextProgram::Scanner || id <= 1005;
    case TextSection::Kestrin:
    case TextSection::Cookies:
      return program == TextProgram::Monitor;
  }
  return false;
}

// Example with limit 3: "ab\r\ncd" is resized to "ab\r" and then loses the CR, giving "ab". The
// zero byte is handled first, so the limit counts only the characters before it.
std::string CutToField(std::string text, size_t limit) {
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  if (text.size() > limit) {
    text.resize(limit);
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  return text;
}

// The default text is the read fallback, so a key missing from this file sets the English text
// rather than keeping an earlier language's text.
void ApplyLanguageFile(const IniFile& file, TextProgram program, TextTable& texts) {
  for (size_t i = 0; i < kDefaultTextCount; ++i) {
    const DefaultText& d = kDefaultTexts[i];
    if (!ProgramReadsText(program, d.section, d.id)) continue;
    // Expansion runs before the cut, so the limit counts the two-byte CR LF, not the four
    // characters of "<br>".
    std::string text = ExpandLineBreaks(
        file.ReadString(TextSectionName(d.section), std::to_string(d.id), d.text));
    // The monitor keeps its texts whole; only the zero byte ends them.
    text = CutToField(std::move(text), program == TextProgram::Scanner
                                           ? kScannerTextLimit
                                           : std::string::npos);
    texts.Set(d.section, d.id, std::move(text));
  }
}

// ApplyLanguageFile runs even when nothing was read, so every text of `program` is set either way;
// the result only tells whether the file was there.
bool LoadLanguageFile(const FileSystem& fs, const std::string& path, TextProgram program,
                      TextTable& texts) {
  std::string bytes;
  bool read = !path.empty() && fs.ReadWholeFile(path, bytes);
  IniFile file;
  if (read) file.Parse(bytes);
  ApplyLanguageFile(file, program, texts);
  return read;
}

namespace {

// Only a CR LF pair becomes "<br>"; the ++i skips its LF. A lone CR or LF is copied as it is, so
// "a\r\nb\n" gives "a<br>b\n".
std::string CollapseLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<br>";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string WriteLanguageFile(const TextTable& texts) {
  IniFile file;
  std::vector<std::string> leftOut;
  for (size_t i = 0; i < kDefaultTextCount; ++i) {
    const DefaultText& d = kDefaultTexts[i];
    std::string value = CollapseLineBreaks(texts.Get(d.section, d.id));
    if (value != Trim(value)) {
      leftOut.push_back(std::string(TextSectionName(d.section)) + " " + std::to_string(d.id));
      continue;
    }
    file.WriteString(TextSectionName(d.section), std::to_string(d.id), value);
  }
  std::string head;
  if (!leftOut.empty()) {
    head = "; Left out, their defaults end in a blank:";
    for (const std::string& name : leftOut) head += " " + name + ";";
    // Drops the ";" after the last name, so the line ends "...: A 1; B 2".
    head.pop_back();
    head += "\r\n";
  }
  return head + file.Serialize();
}

// The built-in name is always entry 0, which CurrentLanguageIndex returns when nothing matches.
std::vector<std::string> LanguageList(const std::vector<FolderEntry>& folderEntries) {
  std::vector<std::string> list{kEnglishDefaultName};
  for (const FolderEntry& entry : folderEntries) {
    if (entry.IsFolder() || !EndsWithText(entry.name, ".ini")) continue;
    std::string name = entry.name;
    // Example: "German.ini" is listed as "German"; a file named just ".ini" fails the size test
    // and is listed whole.
    if (name.size() > 4 && LowerCase(name).find(".ini") != std::string::npos)
      name.resize(name.size() - 4);
    list.push_back(name);
  }
  return list;
}

size_t CurrentLanguageIndex(const std::vector<std::string>& list,
                            const std::string& languageFilePath) {
  // Only the file-name part of the stored path is compared; its folder plays no part.
  std::string name = NameOfPath(languageFilePath);
  if (EndsWithText(name, ".ini")) name.resize(name.size() - 4);
  for (size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i], name)) return i;
  return 0;
}

std::string ChosenLanguageFile(const FileSystem& fs, const std::string& languageFolder,
                               const std::string& item) {
  std::string path = languageFolder + item + ".ini";
  // Choosing "(English Default)" gives the same path whether or not that file exists, since the
  // fallback is built from the same name.
  if (fs.FileExists(path)) return path;
  return languageFolder + kEnglishDefaultName + ".ini";
}

}  // namespace orv
