// The names members are stored under, and the paths they are extracted to.
// A member name comes from outside: these rules decide where, if anywhere,
// it may be written.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The path below a target folder that member `name` is extracted to: its
// components joined by backslashes, "." and empty components dropped (a
// folder name's trailing separator is one). Slashes and backslashes both
// separate. False when the name is absolute, names a drive, climbs with "..",
// holds a character Windows does not allow in a file name (control characters,
// < > : " | ? *), a component of only dots and blanks other than ".", or a
// device name (CON, NUL, COM1 ...); `relative` is then unchanged.
bool SafeRelativeMemberPath(std::string_view name, std::string& relative);

// The full path a member stored with its full path ("C:/dir/file.exe") is
// restored to ("C:\dir\file.exe"). The name must begin with a drive letter, a
// colon and a separator; the rest follows the rules of SafeRelativeMemberPath.
// False otherwise; `path` is then unchanged.
bool FullMemberPath(std::string_view name, std::string& path);

// True when Windows takes a file name for a device whatever extension
// follows it: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 ("nul.txt",
// "LPT1.ref"), CONIN$, CONOUT$ and CLOCK$, blanks before the dot ignored.
bool IsDeviceName(std::string_view component);

// The member name a path is stored under: backslashes become slashes, as the
// standard zip tools store them.
std::string MemberNameForPath(std::string_view path);

}  // namespace orv
