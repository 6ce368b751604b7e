/* The calling interface of orvhelper.dll. Every function uses the stdcall
 * convention. Texts are zero-terminated 8-bit strings in the ANSI code page.
 * A text result is formed whole, then its first min(length, size - 1)
 * characters and a zero byte are written into the caller's buffer of `size`
 * bytes; the function returns that number of characters. A null buffer or a
 * size below 1 receives nothing. Nothing allocated on one side is freed on the
 * other, and no exception leaves the library.
 *
 * The library exports each function under its name and a fixed ordinal
 * (orvhelper.def); the C names below are the symbols callers link against.
 * The scanner binds ordinals 1, 2, 4, 6, 7, 8 and 9 by ordinal. */
#ifndef ORVHELPER_ORVHELPER_H
#define ORVHELPER_ORVHELPER_H

#include <stdint.h>

#if defined(_WIN32)
#define ORVHELPER_CALL __stdcall
#else
#define ORVHELPER_CALL
#endif

#if defined(_WIN32) && !defined(ORVHELPER_BUILDING)
#define ORVHELPER_API __declspec(dllimport)
#else
#define ORVHELPER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char OrvBool; /* 0 false, 1 true */

/* The list argument of _movetreeex: `count` full file paths. The library
 * only reads it. */
typedef struct OrvPathList {
  int32_t count;
  const char* const* paths;
} OrvPathList;

/* The leading fields of a scan object record, as _obtest reads them. */
typedef struct OrvObjectHead {
  int32_t ObjType;
  int32_t Category;
} OrvObjectHead;

/* 1 "_isosnt": true on the NT family. */
ORVHELPER_API OrvBool ORVHELPER_CALL OrvIsOsNt(void);
/* 2 "_getpcat": the current Winsock protocol catalog name; -1 on failure,
 * the buffer then untouched. */
ORVHELPER_API int32_t ORVHELPER_CALL OrvGetPCat(char* buffer, int32_t size);
/* 3 "_getnscat": the current Winsock name-space catalog name; as _getpcat. */
ORVHELPER_API int32_t ORVHELPER_CALL OrvGetNSCat(char* buffer, int32_t size);
/* 4 "_getfiledetails": the details text of a file; -1 on failure. */
ORVHELPER_API int32_t ORVHELPER_CALL OrvGetFileDetails(const char* path, char* buffer,
                                                       int32_t size);
/* 5 "_getroot": the Windows folder, "C:\Windows" when it cannot be read. */
ORVHELPER_API int32_t ORVHELPER_CALL OrvGetRoot(char* buffer, int32_t size);
/* 6 "_movetreeex": schedules the files for deletion at the next start. True
 * once the start-up rename file is written (95, 98, ME); false on the NT
 * family whatever the outcome. */
ORVHELPER_API OrvBool ORVHELPER_CALL OrvMoveTreeEx(const OrvPathList* paths);
/* 7 "_ResolveEnvVar": the value of an environment variable ("%name%" or
 * "name"); empty when it is not set. */
ORVHELPER_API int32_t ORVHELPER_CALL OrvResolveEnvVar(const char* name, char* buffer,
                                                      int32_t size);
/* 8 "_ResolveName": a path with its placeholders resolved, lower case,
 * backslashes only, a bare name placed in the system folder. */
ORVHELPER_API int32_t ORVHELPER_CALL OrvResolveName(const char* text, char* buffer, int32_t size);
/* 9 "_FileExistsEx": whether a file (not a folder) exists at the path. */
ORVHELPER_API OrvBool ORVHELPER_CALL OrvFileExistsEx(const char* text);
/* 99 "_obtest": the Category field of the record; -1 for a null record. */
ORVHELPER_API int32_t ORVHELPER_CALL OrvObTest(const OrvObjectHead* record);

#ifdef __cplusplus
}
#endif

#endif /* ORVHELPER_ORVHELPER_H */
