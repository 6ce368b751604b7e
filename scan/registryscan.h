// The registry scan: every registry key, value and data target of the
// reference file looked up in the registry.
#pragma once

#include "platform/registry.h"
#include "scan/session.h"

namespace orv {

// The registry root of a record's root code: 0 classes root, 1 current user,
// 2 local machine, anything else users.
RegRoot RootOfCode(int32_t rootCode);

void RegistryScan(ScanSession& session, Registry& registry);

}  // namespace orv
