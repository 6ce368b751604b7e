// The fault guard of calls into plug-in libraries, as a program of its own:
// it is built for i686 as well, where the thread's exception list (fs:[0])
// is what the dispatch of the next exception walks. A library raises an
// exception it does not handle, after linking a handler record of its own
// stack into the list, three times over: each time the guard must return with
// the exception's code and the list as it was before the call; on i686 a
// list left pointing into the abandoned stack would crash the next dispatch.
// fault_guard_test LIBRARY, with LIBRARY the test library of such queries
// (a path of the Linux tree, under Wine, is taken through its drive Z:).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "orvplugin.h"
#include "platform/library.h"

namespace {

int failures = 0;

// GCC takes the segment read in NtCurrentTeb for an access out of bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
NT_TIB* ThreadInformation() { return reinterpret_cast<NT_TIB*>(NtCurrentTeb()); }
#pragma GCC diagnostic pop

void Check(bool condition, const char* what, int round) {
  if (condition) return;
  std::printf("FAIL: %s (round %d)\n", what, round);
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fault_guard_test LIBRARY\n");
    return 2;
  }
  std::string path = argv[1];
  if (!path.empty() && path[0] == '/') {
    path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
  }
  std::unique_ptr<orv::LoadedLibrary> library = orv::MachineLibraryLoader().Load(path);
  if (!library) {
    std::printf("FAIL: %s does not load\n", path.c_str());
    return 1;
  }
  const auto getName = reinterpret_cast<OrvGetTextFunction>(library->Export("_getname"));
  const auto getType = reinterpret_cast<OrvGetTypeFunction>(library->Export("_gettype"));
  if (!getName || !getType) {
    std::printf("FAIL: the library lacks _getname or _gettype\n");
    return 1;
  }
  NT_TIB* tib = ThreadInformation();
  EXCEPTION_REGISTRATION_RECORD* const before = tib->ExceptionList;
  char buffer[64];
  for (int round = 1; round <= 3; ++round) {
    uint32_t code = 0;
    Check(orv::CallIntoLibrary([&] { (void)getName(buffer, sizeof buffer); }, code), "_getname not caught", round);
    Check(code == 0xE0524F58u, "_getname's exception code", round);
    Check(tib->ExceptionList == before, "the exception list after _getname", round);
    // A guard inside a guard: the inner one takes the fault, the outer call
    // returns as usual.
    bool inner = false;
    Check(!orv::CallIntoLibrary([&] { inner = orv::CallIntoLibrary([&] { (void)getType(); }, code); }, code),
          "the outer guard took the inner fault", round);
    Check(inner && code == 0xE0524F57u, "_gettype's exception code", round);
    Check(tib->ExceptionList == before, "the exception list after _gettype", round);
  }
  library.reset();
  if (failures) return 1;
  std::printf("fault guard: all cases passed\n");
  return 0;
}
