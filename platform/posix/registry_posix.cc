/*
 * Serves the machine registry from one static MemoryRegistry, created on first use.
 */
#include "platform/memory_registry.h"

namespace orv {

Registry& MachineRegistry() {
  static MemoryRegistry registry;
  return registry;
}

}  // namespace orv
