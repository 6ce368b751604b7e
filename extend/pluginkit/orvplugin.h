/* The plug-in kit: what a library in the scanner's "Plugins" folder exports,
 * and the object record handed to extensions. C, so that a plug-in can be
 * written in any language that makes a Windows DLL.
 *
 * A library exports, by these plain names and with the stdcall convention:
 *   int32_t _gettype(void)                      0 plug-in, 1 or 2 extension
 *   int32_t _getname(char* buffer, int32_t size)      display name
 *   int32_t _getmenuname(char* buffer, int32_t size)  menu caption (extensions)
 *   int32_t _getvendor(char* buffer, int32_t size)    vendor
 *   int32_t _getcomment(char* buffer, int32_t size)   description
 *   int32_t _execute(const char* path, const OrvPluginObject* object)
 * The text exports write a zero-terminated 8-bit text of at most size - 1
 * characters (size is 4096) and return the number of characters written.
 * A plug-in's _execute gets an empty path and no object; an extension's the
 * object's folder followed by its file name, and the object. The library is
 * loaded for each call and unloaded after it: keep no state between calls.
 * Nothing may be thrown or raised out of an export.
 */
#ifndef ORV_PLUGIN_KIT_H
#define ORV_PLUGIN_KIT_H

#include <stdint.h>

#ifdef _WIN32
#define ORV_PLUGIN_CALL __stdcall
#define ORV_PLUGIN_EXPORT __declspec(dllexport)
#else
#define ORV_PLUGIN_CALL
#define ORV_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The object an extension works on: one record of the scanner's result list
 * (or a file made from the process watch window's selection). `size` is
 * sizeof(OrvPluginObject) of the scanner that filled it: later scanners may
 * append fields, so read a field only when `size` reaches past it. The texts
 * are zero-terminated and live for the call only. */
typedef struct OrvPluginObject {
  uint32_t size;
  int32_t objType;    /* 0 key, 1 value, 2 data, 3 file, 4 folder, 5 process ... */
  int32_t category;
  int32_t family;
  int32_t rootKey;
  const char* location;
  const char* valueName;
  int32_t dataType;
  const char* match;
  const char* expected;
  int32_t flag;
  const char* comment;
  int32_t risk;
} OrvPluginObject;

#define ORV_PLUGIN_KIND_PLUGIN 0
#define ORV_PLUGIN_KIND_EXTENSION 1
#define ORV_PLUGIN_TEXT_SIZE 4096

typedef int32_t(ORV_PLUGIN_CALL* OrvGetTypeFunction)(void);
typedef int32_t(ORV_PLUGIN_CALL* OrvGetTextFunction)(char* buffer, int32_t size);
typedef int32_t(ORV_PLUGIN_CALL* OrvExecuteFunction)(const char* path, const OrvPluginObject* object);

#ifdef __cplusplus
}
#endif

#endif
