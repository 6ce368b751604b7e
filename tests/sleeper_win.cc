// A process for tests to find and terminate: it only waits.
#include <windows.h>

int main() {
  Sleep(60000);
  return 0;
}
