// Plug-in libraries in the "Plugins" folder: the queries of their kind and
// texts, running one, and what the windows show of them (the plug-in list
// and the "Extensions" menus). A library is loaded by its full path for one
// call and unloaded after it.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/tbot.h"
#include "platform/filesystem.h"
#include "platform/library.h"

namespace orv {

// The text of a query that could not be answered.
constexpr const char* kBadEntrypoint = "Bad Entrypoint";
// The marks of the plug-in list: a plug-in (kind 0), anything else.
constexpr int kPluginMark = 12;
constexpr int kExtensionMark = 25;
// The image of an "Extensions" menu entry.
constexpr int kExtensionImage = 12;

// How long a query of a library (`_gettype`, `_getname` ...) may take before
// the library counts as not answering, in milliseconds.
constexpr unsigned long kPluginQueryTimeLimit = 5000;

// A library raised an exception inside `_gettype` or `_execute` and did not
// handle it.
class PluginFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The queries run on a thread of their own, each library call guarded: a
// library that raises an exception it does not handle answers as one that
// lacks the export, and so does one that does not answer within
// kPluginQueryTimeLimit (its thread is left to it, and the library stays
// loaded).
// The kind (`_gettype`); -1 when the library cannot be loaded or lacks it.
int32_t QueryPluginKind(LibraryLoader& loader, const std::string& path);
// The texts; kBadEntrypoint when the library cannot be loaded or lacks the export.
std::string QueryPluginName(LibraryLoader& loader, const std::string& path);
std::string QueryPluginMenuName(LibraryLoader& loader, const std::string& path);
std::string QueryPluginVendor(LibraryLoader& loader, const std::string& path);
std::string QueryPluginComment(LibraryLoader& loader, const std::string& path);

// Runs the library: a plug-in (kind 0) with no object, an extension (1 or 2)
// with `object`'s path and record. Returns `_execute`'s result; 0 when
// nothing ran (no library, no `_gettype` or `_execute`, another kind, or an
// extension without an object). An exception the library raises and leaves
// unhandled raises PluginFault, with the section label still naming the
// library, after the library was unloaded.
int32_t RunPlugin(LibraryLoader& loader, const std::string& path, const tbot* object);

struct PluginListEntry {
  std::string name;         // up to 128 characters
  std::string fileName;     // up to 128
  std::string description;  // up to 255
  std::string vendor;       // up to 128
  int mark = kExtensionMark;
  bool hidden = false;      // an extension while NoShowExtensions is set
};

struct ExtensionMenuEntry {
  std::string caption;
  int tag = 0;  // index in PluginCatalog::extensions
  int image = kExtensionImage;
};

// What LoadPlugins builds: the extension list, the entries of each of the
// three "Extensions" menus (the main window's, the process list's and the
// module list's hold the same entries), and the plug-in list.
struct PluginCatalog {
  std::vector<std::string> extensions;  // full paths
  std::vector<ExtensionMenuEntry> menu;
  std::vector<PluginListEntry> list;
  // Libraries left out because a query did not answer in time (full paths):
  // they are in neither the menus nor the list, and are asked nothing more.
  std::vector<std::string> unanswered;
};

struct PluginSettings {
  bool skipPlugins = false;       // "SkipPlugins": neither plug-ins nor extensions
  bool noShowExtensions = false;  // "NoShowExtensions"
  unsigned long queryTimeLimit = kPluginQueryTimeLimit;  // milliseconds a query may take
};

// Builds the catalog from the "*.dll" files of `pluginFolder` (with its
// trailing backslash). `splash` gets "Loading extension:" ... and "Loading
// plugin:" ... texts while the splash window is shown, and "Left out, no
// answer:" and the file name of a library that did not answer; it may be
// empty.
PluginCatalog LoadPlugins(const FileSystem& fs, LibraryLoader& loader, const std::string& pluginFolder,
                          const PluginSettings& settings, const std::function<void(const std::string&)>& splash);

// A double click on entry `index` of the plug-in list: only plug-ins (mark
// 12) run; in safe mode after the user agreed. Errors reach the caller.
int32_t RunListedPlugin(const PluginCatalog& catalog, int index, LibraryLoader& loader,
                        const std::string& pluginFolder, bool safeMode, MessageSink& prompt);

// A click on the "Extensions" menu entry with tag `tag`, with the object
// selected (null: nothing selected, nothing runs). Errors are swallowed.
int32_t RunExtension(const PluginCatalog& catalog, int tag, LibraryLoader& loader, const tbot* selected);

// The temporary record of the process watch window's extension menus: a file
// whose folder path and file name are those of `fullPath`.
tbot FileObjectOf(const std::string& fullPath);

}  // namespace orv
