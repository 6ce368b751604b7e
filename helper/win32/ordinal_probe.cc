// Calls every export of orvhelper.dll through the ordinal import library.
// Built on every Windows target so that the build checks, for each one, that
// the import table names orvhelper's functions by ordinal only (the i686
// symbols carry stdcall decoration; the x86_64 ones do not).
#include "helper/orvhelper.h"

int main() {
  char buffer[16];
  const OrvPathList none = {0, nullptr};
  const OrvObjectHead head = {0, 0};
  int result = OrvIsOsNt();
  result += OrvGetPCat(buffer, sizeof buffer) + OrvGetNSCat(buffer, sizeof buffer);
  result += OrvGetFileDetails("", buffer, sizeof buffer) + OrvGetRoot(buffer, sizeof buffer);
  result += OrvMoveTreeEx(&none);
  result += OrvResolveEnvVar("", buffer, sizeof buffer) + OrvResolveName("", buffer, sizeof buffer);
  result += OrvFileExistsEx("") + OrvObTest(&head);
  return result == 0 ? 0 : 1;
}
