// The registry scan: every registry key, value and data target of the
// reference file looked up in the registry.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"
#include "scan/session.h"

namespace orv {

// The registry root of a record's root code: 0 classes root, 1 current user,
// 2 local machine, anything else users.
RegRoot RootOfCode(int32_t rootCode);

// The names of a key's sub-keys in the registry's order; none for a null key.
std::vector<std::string> SubKeyNames(const RegistryKey* key);

void RegistryScan(ScanSession& session, Registry& registry);

}  // namespace orv
