/* A sample extension (kind 1), started from an "Extensions" menu with the
 * selected object. It reads the object record as the kit says (only fields
 * that `size` covers) and answers a number made of what it got:
 * length of the path * 100 + object type * 10 + 1 when the path is the
 * record's folder followed by its file name; -1 for anything else. */
#include <stddef.h>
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

ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _gettype(void) { return ORV_PLUGIN_KIND_EXTENSION; }
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getname(char* buffer, int32_t size) {
  return CopyText("Sample object inspector", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getmenuname(char* buffer, int32_t size) {
  return CopyText("Inspect with the sample", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getvendor(char* buffer, int32_t size) {
  return CopyText("Orvane plug-in kit", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _getcomment(char* buffer, int32_t size) {
  return CopyText("An extension that reads the selected object.", buffer, size);
}
ORV_PLUGIN_EXPORT int32_t ORV_PLUGIN_CALL _execute(const char* path, const OrvPluginObject* object) {
  size_t folder;
  if (!path || !object || object->size < offsetof(OrvPluginObject, match) + sizeof object->match) return -1;
  folder = strlen(object->location);
  if (strncmp(path, object->location, folder) != 0 || strcmp(path + folder, object->match) != 0) return -1;
  return (int32_t)strlen(path) * 100 + object->objType * 10 + 1;
}
