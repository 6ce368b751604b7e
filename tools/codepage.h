// The system's texts are 8-bit strings in its code page, Windows-1252. A
// terminal on Linux expects UTF-8, so orvtool converts what it prints there.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Windows-1252 to UTF-8. ASCII stays as it is; the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD, so that no
// byte turns into a C1 control a terminal would act on.
std::string Cp1252ToUtf8(std::string_view text);

}  // namespace orv
