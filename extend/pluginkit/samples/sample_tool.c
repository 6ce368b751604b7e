/* A sample plug-in (kind 0), started from the plug-in list. It does no work:
 * it shows the exports a plug-in has and answers 7 when called as a plug-in
 * is (empty path, no object). Build it as a DLL exporting these names. */
#include <string.h>

#include "orvplugin.h"

static int32_t CopyText(const char* text, char* buffer, int32_t size) {
  int32_t length = (int32_t)strlen(text);
  if (size <= 0) return 0;
  if (length > size - 1) length = size - 1;
  memcpy(buffer, text, (size_t)length);
  buffer[length] = '\0';
  return length;
}

ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _gettype(void) { return ORV_PLUGIN_KIND_PLUGIN; }
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getname(char* buffer, int32_t size) {
  return CopyText("Sample tool", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getvendor(char* buffer, int32_t size) {
  return CopyText("Orvane plug-in kit", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getcomment(char* buffer, int32_t size) {
  return CopyText("A plug-in that works on its own; it answers 7.", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _execute(const char* path, const OrvPluginObject* object) {
  /* A plug-in gets an empty path and no object. */
  return (path && path[0] == '\0' && !object) ? 7 : -1;
}
