/* Test libraries of the plug-in interface, one per ORV_TEST_PLUGIN value:
 * 1 no _gettype (a name and _execute only), 2 an extension without
 * _getmenuname, 3 a plug-in and 4 an extension whose _execute raises a
 * structured exception it does not handle (Windows only), 5 one whose
 * _gettype never returns, 6 one whose _gettype and _getname raise (Windows
 * only); _getname first links a handler record of its own stack into the
 * thread's exception list, as a frame with a handler of its own does on
 * i686. */
#include <string.h>

#include "orvplugin.h"

static int32_t CopyText(const char* text, char* buffer, int32_t size) {
  int32_t length = (int32_t)strlen(text);
  if (length > size - 1) length = size - 1;
  memcpy(buffer, text, (size_t)length);
  buffer[length] = '\0';
  return length;
}

#if ORV_TEST_PLUGIN == 1
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getname(char* buffer, int32_t size) {
  return CopyText("Kindless", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _execute(const char* path, const OrvPluginObject* object) { return 99; }
#elif ORV_TEST_PLUGIN == 2
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _gettype(void) { return 2; }
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getname(char* buffer, int32_t size) {
  return CopyText("Menuless", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _execute(const char* path, const OrvPluginObject* object) {
  return object ? 5 : -1;
}
#elif ORV_TEST_PLUGIN == 3 || ORV_TEST_PLUGIN == 4
#include <windows.h>
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _gettype(void) { return ORV_TEST_PLUGIN == 3 ? 0 : 1; }
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getname(char* buffer, int32_t size) {
  return CopyText("Raising", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _execute(const char* path, const OrvPluginObject* object) {
  RaiseException(0xE0524F56, EXCEPTION_NONCONTINUABLE, 0, NULL);
  return 1;
}
#elif ORV_TEST_PLUGIN == 5
#ifdef _WIN32
#include <windows.h>
#define SLEEP_A_WHILE() Sleep(1000)
#else
#include <unistd.h>
#define SLEEP_A_WHILE() sleep(1)
#endif
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _gettype(void) {
  for (;;) SLEEP_A_WHILE();
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getname(char* buffer, int32_t size) {
  return CopyText("Hanging", buffer, size);
}
#elif ORV_TEST_PLUGIN == 6
#include <windows.h>
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _gettype(void) {
  RaiseException(0xE0524F57, EXCEPTION_NONCONTINUABLE, 0, NULL);
  return 0;
}
static EXCEPTION_DISPOSITION PassOn(struct _EXCEPTION_RECORD* record, void* frame, struct _CONTEXT* context,
                                    void* dispatcher) {
  return ExceptionContinueSearch;
}
/* GCC takes the segment read in NtCurrentTeb for an access out of bounds. */
#pragma GCC diagnostic ignored "-Warray-bounds"
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getname(char* buffer, int32_t size) {
  NT_TIB* tib = (NT_TIB*)NtCurrentTeb();
  EXCEPTION_REGISTRATION_RECORD record;
  record.Next = tib->ExceptionList;
  record.Handler = (PEXCEPTION_ROUTINE)PassOn;
  tib->ExceptionList = &record;
  RaiseException(0xE0524F58, EXCEPTION_NONCONTINUABLE, 0, NULL);
  tib->ExceptionList = record.Next;
  return CopyText("Faulting", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _execute(const char* path, const OrvPluginObject* object) { return 1; }
#endif
