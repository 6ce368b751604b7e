// The process-wide label of the step that is running ("readingreffile",
// "-memscan" ...). The exception log prints it after "Section : ".
#pragma once

#include <string>

namespace orv {

void SetSection(const std::string& label);
std::string CurrentSection();

}  // namespace orv
