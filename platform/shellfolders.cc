/*
 * Opens the current user's shell-folders key read-only without creating it, and turns its
 * "Cookies" value into a path: plain text as is, expandable text expanded, anything else empty.
 */
#include "platform/shellfolders.h"

namespace orv {

std::string CookiesFolder(Registry& registry, const System& system) {
  auto key = registry.OpenKey(RegRoot::CurrentUser, kShellFoldersKey, kKeyRead, false);
  uint32_t kind = 0;
  std::string data;
  if (!key || key->QueryValue("Cookies", kind, data) != kRegOk) return std::string();
  if (kind == kRegSz) return RegDataText(data);
  if (kind == kRegExpandSz) return system.ExpandEnvironment(RegDataText(data));
  return std::string();
}

}  // namespace orv
