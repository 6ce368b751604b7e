// Windows-1252, the code page the system's texts are in, against the
// Unicode forms that hives (UTF-16LE) and native file names (UTF-8) use.
// The five bytes the code page leaves undefined stand for the C1 code points
// of the same number, so every byte travels both ways.
#pragma once

#include <string>

namespace orv {

std::string Cp1252FromUtf16(const std::string& utf16);  // "?" for what the code page lacks
std::string Utf16FromCp1252(const std::string& text);
std::string Cp1252FromUtf8(const std::string& utf8);    // "?" for what the code page lacks
std::string Utf8FromCp1252(const std::string& text);

// `utf8` in the code page; false, `out` untouched, when it is not valid
// UTF-8 or holds a character the code page lacks.
bool ExactCp1252FromUtf8(const std::string& utf8, std::string& out);

}  // namespace orv
