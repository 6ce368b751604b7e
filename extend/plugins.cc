/*
 * Queries and runs plug-in libraries, and builds the catalog that the windows show of them. Each
 * query goes through Ask: it loads the library on a thread of its own under a time limit and calls
 * one export inside CallIntoLibrary. AskKind and AskText wrap Ask with a section label, and the
 * public Query functions and LoadPlugins' lambdas all go through them. RunPlugin instead loads and
 * calls on the caller's thread and turns an unhandled library exception into PluginFault.
 * LoadPlugins fills PluginCatalog: menu tags are indices into `extensions`, which RunExtension
 * resolves later, and RunListedPlugin indexes `list`.
 */
#include "extend/plugins.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/text.h"
#include "core/steplabel.h"
#include "extend/pluginkit/orvplugin.h"
#include "platform/threads.h"

namespace orv {
namespace {

// Sets the section label for the call and back to "-" afterwards, also when
// the call raises.
class SectionScope {
 public:
  // The label goes back to "-", not to whatever it was before, so an inner scope ending also
  // clears an outer scope's label.
  explicit SectionScope(const std::string& label) { SetSection(label); }
  ~SectionScope() { SetSection("-"); }
};

// The caller checks the result for null before calling it, as RunPlugin does.
template <typename Function>
Function ExportOf(const LoadedLibrary& library, const char* name) {
  return reinterpret_cast<Function>(library.Export(name));
}

// What one query of a library gave.
struct Answer {
  bool ended = false;      // within the time limit
  bool answered = false;   // the library loaded, had the export and returned
  // Stays -1 unless `_gettype` was called and returned; the value is the library's own and is not
  // range-checked.
  int32_t kind = -1;
  // Empty unless a text query answered; AskText puts kBadEntrypoint here when it did not.
  std::string text;
};

// Loads the library on a thread of its own and calls `exportName` there,
// guarded: `_gettype` when `kind`, else a text query. A call still running
// after `milliseconds` is left to itself with the library it loaded; the
// thread owns everything it touches.
Answer Ask(LibraryLoader& loader, const std::string& path, const char* exportName, bool kind,
           unsigned long milliseconds) {
  // The thread holds the answer through a shared_ptr as well, so a thread still running after the
  // limit writes into memory it co-owns, never into a returned local.
  auto answer = std::make_shared<Answer>();
  // The lambda keeps a pointer to the loader and a copy of `path`, so the loader must outlive any
  // thread left running.
  LibraryLoader* machine = &loader;
  const bool ended = RunWithTimeLimit(
      [answer, machine, path, exportName, kind] {
        // `library` unloads when the lambda returns, on every path, after the export's call is
        // over.
        std::unique_ptr<LoadedLibrary> library = machine->Load(path);
        if (!library) return;
        void* entry = library->Export(exportName);
        if (!entry) return;
        uint32_t fault = 0;
        if (kind) {
          const auto getType = reinterpret_cast<OrvGetTypeFunction>(entry);
          int32_t value = -1;
          // CallIntoLibrary returns true when the call raised; the answer then stays unanswered,
          // like a missing export.
          if (CallIntoLibrary([&] { value = getType(); }, fault)) return;
          answer->kind = value;
        } else {
          const auto query = reinterpret_cast<OrvGetTextFunction>(entry);
          // Zero-filled, so a library that writes nothing leaves an empty text.
          std::string buffer(ORV_PLUGIN_TEXT_SIZE, '\0');
          if (CallIntoLibrary([&] { (void)query(&buffer[0], ORV_PLUGIN_TEXT_SIZE); }, fault)) return;
          // The text ends at its terminator, whatever count the library
          // returns; one that fills the whole buffer is cut before its last byte.
          buffer.resize(std::min(buffer.find('\0'), buffer.size() - 1));
          answer->text = std::move(buffer);
        }
        answer->answered = true;
      },
      milliseconds);
  // A timeout gives a default Answer (ended and answered false, kind -1, empty text), whatever the
  // thread writes later.
  if (!ended) return Answer{};
  // Copied out, so the caller shares nothing with the thread.
  Answer result = *answer;
  result.ended = true;
  return result;
}

// The label is the query's prefix followed by the full path, for example "-loadplugint_" + folder
// + "a.dll", and goes back to "-" when Ask returns.
Answer AskKind(LibraryLoader& loader, const std::string& path, unsigned long milliseconds) {
  SectionScope section("-loadplugint_" + path);
  return Ask(loader, path, "_gettype", true, milliseconds);
}

// The text queries: their export and section label.
struct TextQuery {
  const char* exportName;
  const char* label;
};
// AskText appends the full path to each label, so each of the four text queries names both the
// export and the library while it runs.
constexpr TextQuery kName{"_getname", "-loadpluginn_"};
constexpr TextQuery kMenuName{"_getmenuname", "-loadpluginmn_"};
constexpr TextQuery kVendor{"_getvendor", "-loadpluginc_"};
constexpr TextQuery kComment{"_getcomment", "-loadplugind_"};

Answer AskText(LibraryLoader& loader, const std::string& path, const TextQuery& query,
               unsigned long milliseconds) {
  SectionScope section(query.label + path);
  Answer answer = Ask(loader, path, query.exportName, false, milliseconds);
  // A timeout, a library that fails to load, a missing export and a call that raised all read as
  // kBadEntrypoint; only `ended` tells a timeout apart.
  if (!answer.answered) answer.text = kBadEntrypoint;
  return answer;
}

// Keeps the first `limit` chars. For example, a 300-char comment with limit 255 keeps 255, and a
// shorter text passes unchanged.
std::string Limited(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

// A timeout and a failure both give -1 here, because kind stays -1 in both cases.
int32_t QueryPluginKind(LibraryLoader& loader, const std::string& path) {
  return AskKind(loader, path, kPluginQueryTimeLimit).kind;
}

// The public queries always use kPluginQueryTimeLimit; only LoadPlugins reads
// PluginSettings::queryTimeLimit.
std::string QueryPluginName(LibraryLoader& loader, const std::string& path) {
  return AskText(loader, path, kName, kPluginQueryTimeLimit).text;
}
std::string QueryPluginMenuName(LibraryLoader& loader, const std::string& path) {
  return AskText(loader, path, kMenuName, kPluginQueryTimeLimit).text;
}
std::string QueryPluginVendor(LibraryLoader& loader, const std::string& path) {
  return AskText(loader, path, kVendor, kPluginQueryTimeLimit).text;
}
std::string QueryPluginComment(LibraryLoader& loader, const std::string& path) {
  return AskText(loader, path, kComment, kPluginQueryTimeLimit).text;
}

// Unlike the queries, loads and calls on the caller's thread with no time limit.
int32_t RunPlugin(LibraryLoader& loader, const std::string& path, const tbot* object) {
  // The label stays when the library raises: the exception log names it.
  SetSection("-loadplugin_" + path);
  std::unique_ptr<LoadedLibrary> library = loader.Load(path);
  const auto getType = library ? ExportOf<OrvGetTypeFunction>(*library, "_gettype") : nullptr;
  const auto execute = library ? ExportOf<OrvExecuteFunction>(*library, "_execute") : nullptr;
  // A missing library or a missing export unloads whatever loaded, resets the label and returns 0
  // without calling anything.
  if (!getType || !execute) {
    library.reset();
    SetSection("-");
    return 0;
  }
  int32_t result = 0;
  int32_t kind = -1;
  uint32_t fault = 0;
  // The kind is read from the library at each run, not from the catalog's mark.
  bool faulted = CallIntoLibrary([&] { kind = getType(); }, fault);
  if (faulted) {
    // Handled below, as a fault of _execute.
  } else if (kind == ORV_PLUGIN_KIND_PLUGIN) {
    // A plug-in gets an empty string, not null, and no record.
    faulted = CallIntoLibrary([&] { result = execute("", nullptr); }, fault);
  } else if ((kind == 1 || kind == 2) && object) {
    // The record as a plain structure: its texts are the object's own,
    // terminated copies, alive until the call returns.
    const std::string location(object->Location.view()), valueName(object->ValueName.view()),
        match(object->Match.view()), expected(object->Expected.view()), comment(object->Comment.view());
    // Value-initialized, so any field not set below is zero. `size` tells the library how much of
    // the record it may read, and the sample extension checks it before reading `match`.
    OrvPluginObject record{};
    record.size = sizeof record;
    record.objType = object->ObjType;
    record.category = object->Category;
    record.family = object->Family;
    record.rootKey = object->RootKey;
    record.location = location.c_str();
    record.valueName = valueName.c_str();
    record.dataType = object->DataType;
    record.match = match.c_str();
    record.expected = expected.c_str();
    record.flag = object->Flag;
    record.comment = comment.c_str();
    record.risk = object->Risk;
    // The path handed over is `location` followed by `match`: location "X\" and match "y.exe" give
    // "X\y.exe", the same join the sample extension compares against.
    const std::string objectPath = location + match;
    faulted = CallIntoLibrary([&] { result = execute(objectPath.c_str(), &record); }, fault);
  }
  // Unloaded on every path past this point, before any fault is thrown.
  library.reset();
  if (faulted) {
    char code[16];
    // The fault code as eight upper-case hex digits: 0x1F gives "0000001F". The buffer of 16 bytes
    // holds the digits and the terminator.
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(fault));
    throw PluginFault("Exception " + std::string(code) + " in " + path);
  }
  SetSection("-");
  return result;
}

// Runs three passes over the folder's .dll names. Kinds in folder order decide `extensions`, their
// names build `menu`, and a pass sorted by name builds `list`. Each pass skips a path once a query
// of it has timed out.
PluginCatalog LoadPlugins(const FileSystem& fs, LibraryLoader& loader, const std::string& pluginFolder,
                          const PluginSettings& settings, const std::function<void(const std::string&)>& splash) {
  PluginCatalog catalog;
  if (settings.skipPlugins) return catalog;
  std::vector<FolderEntry> entries;
  // An unreadable folder yields an empty catalog, the same as SkipPlugins.
  if (!fs.ListFolder(pluginFolder, entries)) return catalog;
  std::vector<std::string> files;
  for (const FolderEntry& entry : entries)
    if (!entry.IsFolder() && EndsWithText(entry.name, ".dll")) files.push_back(entry.name);

  // A library that leaves one query unanswered in time is asked nothing more.
  const unsigned long limit = settings.queryTimeLimit;
  // Each path enters `unanswered` at most once, from its first query that timed out, because every
  // later query of it is skipped.
  auto unanswered = [&](const std::string& path) {
    return std::find(catalog.unanswered.begin(), catalog.unanswered.end(), path) != catalog.unanswered.end();
  };
  // Returns whether the query ended in time. On a timeout it records the path and gives the splash
  // the file name, cut from the full path by pluginFolder's length.
  auto noteEnd = [&](const Answer& answer, const std::string& path) {
    if (answer.ended) return true;
    catalog.unanswered.push_back(path);
    if (splash) splash("Left out, no answer:" + path.substr(pluginFolder.size()));
    return false;
  };
  auto kindOf = [&](const std::string& path, bool& ended) {
    const Answer answer = AskKind(loader, path, limit);
    ended = noteEnd(answer, path);
    return answer.kind;
  };
  // On a timeout the text is kBadEntrypoint too, so callers test `ended` before the text.
  auto textOf = [&](const std::string& path, const TextQuery& query, bool& ended) {
    Answer answer = AskText(loader, path, query, limit);
    ended = noteEnd(answer, path);
    return answer.text;
  };

  // The extension list and the menus, in the order the folder lists them.
  for (const std::string& file : files) {
    bool ended = true;
    // `&&` calls kindOf before it reads `ended`. Any kind other than 0 that answered in time lands
    // in `extensions`, including -1 from a library without `_gettype`.
    if (kindOf(pluginFolder + file, ended) != ORV_PLUGIN_KIND_PLUGIN && ended)
      catalog.extensions.push_back(pluginFolder + file);
  }
  // An indexed loop, because `i` becomes the menu entry's tag.
  for (size_t i = 0; i < catalog.extensions.size(); ++i) {
    const std::string& path = catalog.extensions[i];
    bool ended = true;
    const std::string name = textOf(path, kName, ended);
    // A library without `_getname` gets no menu entry but keeps its place in `extensions`, so the
    // other tags still point at the right paths.
    if (!ended || name == kBadEntrypoint) continue;
    const std::string menuName = textOf(path, kMenuName, ended);
    if (!ended) continue;
    if (splash) splash("Loading extension:" + name + "...");
    ExtensionMenuEntry entry;
    // Without `_getmenuname` the caption is the name: name "Sample tool" with no menu name gives
    // the caption "Sample tool".
    entry.caption = menuName == kBadEntrypoint ? name : menuName;
    entry.tag = static_cast<int>(i);
    catalog.menu.push_back(entry);
  }

  // The plug-in list, sorted by file name.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string path = pluginFolder + file;
    if (unanswered(path)) continue;
    bool ended = true;
    PluginListEntry entry;
    // The three texts are asked in turn, and the first timeout skips the rest. Missing exports
    // give kBadEntrypoint texts, and the library is still listed.
    entry.name = Limited(textOf(path, kName, ended), 128);
    if (ended) entry.description = Limited(textOf(path, kComment, ended), 255);
    if (ended) entry.vendor = Limited(textOf(path, kVendor, ended), 128);
    entry.fileName = Limited(file, 128);
    if (!ended) continue;
    if (splash) splash("Loading plugin:" + entry.name + "...");
    // The kind is asked a second time because the first pass kept only the extension paths, not
    // the kinds.
    const int32_t kind = kindOf(path, ended);
    if (!ended) continue;
    // Any kind other than 0, -1 included, is marked as an extension and hidden under
    // NoShowExtensions; RunListedPlugin will not run it.
    if (kind != ORV_PLUGIN_KIND_PLUGIN) {
      entry.mark = kExtensionMark;
      entry.hidden = settings.noShowExtensions;
    } else {
      entry.mark = kPluginMark;
    }
    catalog.list.push_back(entry);
  }
  return catalog;
}

// Returns 0 for an index out of range, an entry that is not a plug-in, or a declined safe-mode
// question. A PluginFault from RunPlugin passes to the caller.
int32_t RunListedPlugin(const PluginCatalog& catalog, int index, LibraryLoader& loader,
                        const std::string& pluginFolder, bool safeMode, MessageSink& prompt) {
  if (index < 0 || static_cast<size_t>(index) >= catalog.list.size()) return 0;
  const PluginListEntry& entry = catalog.list[static_cast<size_t>(index)];
  if (entry.mark != kPluginMark) return 0;
  if (safeMode && !prompt.ShowMessage(MessageKind::Question, "\"" + entry.name + "\"<br>Execute this plug-in ?"))
    return 0;
  // The path is rebuilt from the folder and the stored file name, so `pluginFolder` must be the
  // one the catalog was built from.
  return RunPlugin(loader, pluginFolder + entry.fileName, nullptr);
}

// `tag` indexes `extensions`, not `menu`.
int32_t RunExtension(const PluginCatalog& catalog, int tag, LibraryLoader& loader, const tbot* selected) {
  if (!selected || tag < 0 || static_cast<size_t>(tag) >= catalog.extensions.size()) return 0;
  try {
    return RunPlugin(loader, catalog.extensions[static_cast<size_t>(tag)], selected);
  } catch (...) {
    SetSection("-");
    return 0;
  }
}

// Only the type, folder and name are set, and every other field keeps tbot's defaults. RunPlugin
// joins Location and Match into the path it hands over.
tbot FileObjectOf(const std::string& fullPath) {
  tbot record;
  record.ObjType = kFile;
  record.Location = FolderOfPath(fullPath);
  record.Match = NameOfPath(fullPath);
  return record;
}

}  // namespace orv
