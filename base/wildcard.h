// Wildcard masks as file names are matched against them: "*" any run of
// characters, "?" exactly one, letters A to Z without regard to case.
#pragma once

#include <string_view>

namespace orv {

bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace orv
