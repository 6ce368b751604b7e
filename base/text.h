// Byte-string helpers shared by every module. Texts are 8-bit strings in the
// system code page; case folding touches the letters A to Z only, so that a
// comparison never depends on the machine's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
// `text` with each control byte (below 0x20, and 0x7F) shown as "<hh>" in
// upper-case hex, so that a name holding CR or LF stays within its line of
// a log or report (file names cannot hold "<" or ">").
std::string EscapeControls(std::string_view text);

// Equal when the texts differ at most in the letter case of A to Z.
bool SameText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view s, std::string_view prefix);
bool EndsWithText(std::string_view s, std::string_view suffix);

// Blanks and control characters (bytes up to 0x20) removed at both ends.
std::string Trim(std::string_view s);

// The integer conversion used for decimal fields in our files: optional blanks,
// an optional sign and decimal digits that fit a signed 32-bit number. Anything
// else raises ConversionError with the offending text in its message.
int32_t StrToInt(std::string_view s);
// As StrToInt, but returns false and leaves `out` untouched instead of raising.
bool TryStrToInt(std::string_view s, int32_t& out);

// The lines of a text: CR LF, LF or CR end a line; a final line ending adds
// no empty line.
std::vector<std::string> SplitLines(const std::string& text);
// Lines joined, each ended by CR LF, as the programs write text files.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// The folder part of a Windows path, up to and including its last backslash
// or drive colon; empty when it has neither. And the name after it.
std::string FolderOfPath(std::string_view path);
std::string NameOfPath(std::string_view path);

// The program path of a command text (a registry value that starts a
// program): texts under two characters unchanged; otherwise double quotes
// turned into blanks, lower case, trimmed, and cut after the first ".reg",
// then after the first ".exe", then after the first ".dll".
std::string CleanCommandPath(std::string_view command);

// Listing escape for command-line output: backslash, tab, LF, CR, other bytes
// below 0x20 and the bytes 0xFE and 0xFF are written as escapes.
std::string EscapeForListing(std::string_view s);

}  // namespace orv
