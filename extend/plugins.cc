#include "extend/plugins.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/text.h"
#include "core/steplabel.h"
#include "extend/pluginkit/orvplugin.h"

namespace orv {
namespace {

// Sets the section label for the call and back to "-" afterwards, also when
// the call raises.
class SectionScope {
 public:
  explicit SectionScope(const std::string& label) { SetSection(label); }
  ~SectionScope() { SetSection("-"); }
};

template <typename Function>
Function ExportOf(const LoadedLibrary& library, const char* name) {
  return reinterpret_cast<Function>(library.Export(name));
}

std::string QueryText(LibraryLoader& loader, const std::string& path, const char* exportName,
                      const char* label) {
  SectionScope section(label + path);
  std::unique_ptr<LoadedLibrary> library = loader.Load(path);
  if (!library) return kBadEntrypoint;
  const auto query = ExportOf<OrvGetTextFunction>(*library, exportName);
  if (!query) return kBadEntrypoint;
  std::string buffer(ORV_PLUGIN_TEXT_SIZE, '\0');
  (void)query(&buffer[0], ORV_PLUGIN_TEXT_SIZE);
  // The text ends at its terminator, whatever count the library returns;
  // one that fills the whole buffer is cut before its last byte.
  buffer.resize(std::min(buffer.find('\0'), buffer.size() - 1));
  return buffer;
}

std::string Limited(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

int32_t QueryPluginKind(LibraryLoader& loader, const std::string& path) {
  SectionScope section("-loadplugint_" + path);
  std::unique_ptr<LoadedLibrary> library = loader.Load(path);
  if (!library) return -1;
  const auto getType = ExportOf<OrvGetTypeFunction>(*library, "_gettype");
  return getType ? getType() : -1;
}

std::string QueryPluginName(LibraryLoader& loader, const std::string& path) {
  return QueryText(loader, path, "_getname", "-loadpluginn_");
}
std::string QueryPluginMenuName(LibraryLoader& loader, const std::string& path) {
  return QueryText(loader, path, "_getmenuname", "-loadpluginmn_");
}
std::string QueryPluginVendor(LibraryLoader& loader, const std::string& path) {
  return QueryText(loader, path, "_getvendor", "-loadpluginc_");
}
std::string QueryPluginComment(LibraryLoader& loader, const std::string& path) {
  return QueryText(loader, path, "_getcomment", "-loadplugind_");
}

int32_t RunPlugin(LibraryLoader& loader, const std::string& path, const tbot* object) {
  // The label stays when the library raises: the exception log names it.
  SetSection("-loadplugin_" + path);
  std::unique_ptr<LoadedLibrary> library = loader.Load(path);
  const auto getType = library ? ExportOf<OrvGetTypeFunction>(*library, "_gettype") : nullptr;
  const auto execute = library ? ExportOf<OrvExecuteFunction>(*library, "_execute") : nullptr;
  if (!getType || !execute) {
    library.reset();
    SetSection("-");
    return 0;
  }
  int32_t result = 0;
  const int32_t kind = getType();
  uint32_t fault = 0;
  bool faulted = false;
  if (kind == ORV_PLUGIN_KIND_PLUGIN) {
    faulted = CallIntoLibrary([&] { result = execute("", nullptr); }, fault);
  } else if ((kind == 1 || kind == 2) && object) {
    // The record as a plain structure: its texts are the object's own,
    // terminated copies, alive until the call returns.
    const std::string location(object->Location.view()), valueName(object->ValueName.view()),
        match(object->Match.view()), expected(object->Expected.view()), comment(object->Comment.view());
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
    const std::string objectPath = location + match;
    faulted = CallIntoLibrary([&] { result = execute(objectPath.c_str(), &record); }, fault);
  }
  library.reset();
  if (faulted) {
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(fault));
    throw PluginFault("Exception " + std::string(code) + " in " + path);
  }
  SetSection("-");
  return result;
}

PluginCatalog LoadPlugins(const FileSystem& fs, LibraryLoader& loader, const std::string& pluginFolder,
                          const PluginSettings& settings, const std::function<void(const std::string&)>& splash) {
  PluginCatalog catalog;
  if (settings.skipPlugins) return catalog;
  std::vector<FolderEntry> entries;
  if (!fs.ListFolder(pluginFolder, entries)) return catalog;
  std::vector<std::string> files;
  for (const FolderEntry& entry : entries)
    if (!entry.IsFolder() && EndsWithText(entry.name, ".dll")) files.push_back(entry.name);

  // The extension list and the menus, in the order the folder lists them.
  for (const std::string& file : files)
    if (QueryPluginKind(loader, pluginFolder + file) != ORV_PLUGIN_KIND_PLUGIN)
      catalog.extensions.push_back(pluginFolder + file);
  for (size_t i = 0; i < catalog.extensions.size(); ++i) {
    const std::string& path = catalog.extensions[i];
    const std::string name = QueryPluginName(loader, path);
    if (name == kBadEntrypoint) continue;
    const std::string menuName = QueryPluginMenuName(loader, path);
    if (splash) splash("Loading extension:" + name + "...");
    ExtensionMenuEntry entry;
    entry.caption = menuName == kBadEntrypoint ? name : menuName;
    entry.tag = static_cast<int>(i);
    catalog.menu.push_back(entry);
  }

  // The plug-in list, sorted by file name.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string path = pluginFolder + file;
    PluginListEntry entry;
    entry.name = Limited(QueryPluginName(loader, path), 128);
    entry.description = Limited(QueryPluginComment(loader, path), 255);
    entry.vendor = Limited(QueryPluginVendor(loader, path), 128);
    entry.fileName = Limited(file, 128);
    if (splash) splash("Loading plugin:" + entry.name + "...");
    if (QueryPluginKind(loader, path) != ORV_PLUGIN_KIND_PLUGIN) {
      entry.mark = kExtensionMark;
      entry.hidden = settings.noShowExtensions;
    } else {
      entry.mark = kPluginMark;
    }
    catalog.list.push_back(entry);
  }
  return catalog;
}

int32_t RunListedPlugin(const PluginCatalog& catalog, int index, LibraryLoader& loader,
                        const std::string& pluginFolder, bool safeMode, MessageSink& prompt) {
  if (index < 0 || static_cast<size_t>(index) >= catalog.list.size()) return 0;
  const PluginListEntry& entry = catalog.list[static_cast<size_t>(index)];
  if (entry.mark != kPluginMark) return 0;
  if (safeMode && !prompt.ShowMessage(MessageKind::Question, "\"" + entry.name + "\"<br>Execute this plug-in ?"))
    return 0;
  return RunPlugin(loader, pluginFolder + entry.fileName, nullptr);
}

int32_t RunExtension(const PluginCatalog& catalog, int tag, LibraryLoader& loader, const tbot* selected) {
  if (!selected || tag < 0 || static_cast<size_t>(tag) >= catalog.extensions.size()) return 0;
  try {
    return RunPlugin(loader, catalog.extensions[static_cast<size_t>(tag)], selected);
  } catch (...) {
    SetSection("-");
    return 0;
  }
}

tbot FileObjectOf(const std::string& fullPath) {
  tbot record;
  record.ObjType = kFile;
  record.Location = FolderOfPath(fullPath);
  record.Match = NameOfPath(fullPath);
  return record;
}

}  // namespace orv
