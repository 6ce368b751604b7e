// Folders the shell records for the current user in the registry.
#pragma once

#include <string>

#include "platform/registry.h"
#include "platform/system.h"

namespace orv {

constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The value "Cookies" of the current user's shell folders: plain text as it
// stands, expandable text with its environment strings expanded. Empty when
// the value is missing or not text.
std::string CookiesFolder(Registry& registry, const System& system);

}  // namespace orv
