// A program that imports GetTickCount64, a function Windows XP does not have,
// so that the test of the XP import check sees the check refuse it. It is
// built only for that test and never run.
#include <windows.h>

#include <cstdio>

// Declared here: the headers hide it from programs that target XP.
extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64(void);

int main() {
  std::printf("%llu\n", static_cast<unsigned long long>(GetTickCount64()));
  return 0;
}
