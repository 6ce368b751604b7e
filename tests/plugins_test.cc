// Plug-in libraries loaded for real: the project's two samples and test
// libraries (no _gettype, no _getmenuname, a file that is no library),
// natively as shared objects and under Wine as DLLs.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "core/steplabel.h"
#include "extend/plugins.h"
#include "platform/filesystem.h"
#include "platform/library.h"
#include "support/recording_host.h"

namespace orv {
namespace {

// The folder the build puts the plug-ins in, as the programs name it.
std::string BuiltPlugins() {
  std::string folder = ORV_PLUGIN_BUILD_DIR "/";
#ifdef _WIN32
  folder = "Z:" + folder;  // Wine's drive for the whole Linux tree
  std::replace(folder.begin(), folder.end(), '/', '\\');
#endif
  return folder;
}

// Test programs may run side by side (one per test): each has its own folder.
std::string ProcessTag() {
#ifdef _WIN32
  return std::to_string(GetCurrentProcessId());
#else
  return std::to_string(getpid());
#endif
}

bool StillLoaded(const std::string& path) {
#ifdef _WIN32
  return GetModuleHandleA(path.c_str()) != nullptr;
#else
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
#endif
}

class PluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FileSystem& fs = MachineFileSystem();
    folder_ = new std::string(fs.TempFolder() + "orvplugintest" + ProcessTag());
    (void)fs.RemoveFolderTree(*folder_);
    ASSERT_TRUE(fs.CreateFolder(*folder_));
    *folder_ += fs.TempFolder().back();
    for (const char* name : {"orv_sample_tool.dll", "orv_sample_extension.dll", "orv_test_kindless.dll",
                             "orv_test_menuless.dll"})
      ASSERT_TRUE(fs.DuplicateFile(BuiltPlugins() + name, *folder_ + name)) << name;
    ASSERT_TRUE(fs.ReplaceFile(*folder_ + "notalib.dll", "This is no library."));
    ASSERT_TRUE(fs.ReplaceFile(*folder_ + "readme.txt", "Not a DLL name."));
  }
  static void TearDownTestSuite() {
    (void)MachineFileSystem().RemoveFolderTree(*folder_);
    delete folder_;
  }
  static std::string Path(const std::string& name) { return *folder_ + name; }
  LibraryLoader& loader = MachineLibraryLoader();
  static std::string* folder_;
};
std::string* PluginTest::folder_ = nullptr;

TEST_F(PluginTest, Queries) {
  struct Case {
    const char* file;
    int32_t kind;
    const char *name, *menuName, *vendor;
  } cases[] = {
      {"orv_sample_tool.dll", 0, "Sample tool", kBadEntrypoint, "Orvane plug-in kit"},
      {"orv_sample_extension.dll", 1, "Sample object inspector", "Inspect with the sample", "Orvane plug-in kit"},
      {"orv_test_kindless.dll", -1, "Kindless", kBadEntrypoint, kBadEntrypoint},
      {"orv_test_menuless.dll", 2, "Menuless", kBadEntrypoint, kBadEntrypoint},
      {"notalib.dll", -1, kBadEntrypoint, kBadEntrypoint, kBadEntrypoint},
      {"missing.dll", -1, kBadEntrypoint, kBadEntrypoint, kBadEntrypoint},
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.file);
    EXPECT_EQ(QueryPluginKind(loader, path), c.kind) << c.file;
    EXPECT_EQ(QueryPluginName(loader, path), c.name) << c.file;
    EXPECT_EQ(QueryPluginMenuName(loader, path), c.menuName) << c.file;
    EXPECT_EQ(QueryPluginVendor(loader, path), c.vendor) << c.file;
    EXPECT_EQ(CurrentSection(), "-");
    EXPECT_FALSE(StillLoaded(path)) << c.file;
  }
  // Only a full path is loaded: never a name looked up on the search path.
  EXPECT_EQ(QueryPluginKind(loader, "orv_sample_tool.dll"), -1);
}

TEST_F(PluginTest, CatalogListAndMenus) {
  std::vector<std::string> splash;
  const PluginCatalog catalog =
      LoadPlugins(MachineFileSystem(), loader, *folder_, PluginSettings{}, [&](const std::string& text) {
        splash.push_back(text);
      });
  // Every library whose kind is not 0, in folder order.
  std::vector<std::string> extensions = catalog.extensions;
  std::sort(extensions.begin(), extensions.end());
  EXPECT_EQ(extensions, (std::vector<std::string>{Path("notalib.dll"), Path("orv_sample_extension.dll"),
                                                  Path("orv_test_kindless.dll"), Path("orv_test_menuless.dll")}));
  // One menu entry per extension with a name; the menu name or else the name.
  std::vector<std::string> captions;
  for (const ExtensionMenuEntry& entry : catalog.menu) {
    captions.push_back(entry.caption);
    EXPECT_EQ(entry.image, 12);
    const std::string& path = catalog.extensions[static_cast<size_t>(entry.tag)];
    EXPECT_EQ(entry.caption == "Kindless", path == Path("orv_test_kindless.dll"));
    EXPECT_EQ(entry.caption == "Menuless", path == Path("orv_test_menuless.dll"));
  }
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Inspect with the sample", "Kindless", "Menuless"}));
  // The list: every DLL by file name, plug-ins marked 12, the rest 25.
  ASSERT_EQ(catalog.list.size(), 5u);
  const struct {
    const char *file, *name;
    int mark;
  } rows[] = {{"notalib.dll", kBadEntrypoint, 25},
              {"orv_sample_extension.dll", "Sample object inspector", 25},
              {"orv_sample_tool.dll", "Sample tool", 12},
              {"orv_test_kindless.dll", "Kindless", 25},
              {"orv_test_menuless.dll", "Menuless", 25}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(catalog.list[i].fileName, rows[i].file);
    EXPECT_EQ(catalog.list[i].name, rows[i].name);
    EXPECT_EQ(catalog.list[i].mark, rows[i].mark);
    EXPECT_FALSE(catalog.list[i].hidden);
  }
  EXPECT_EQ(catalog.list[0].vendor, kBadEntrypoint);
  EXPECT_EQ(catalog.list[0].description, kBadEntrypoint);
  EXPECT_EQ(catalog.list[2].description, "A plug-in that works on its own; it answers 7.");
  EXPECT_NE(std::find(splash.begin(), splash.end(), "Loading extension:Menuless..."), splash.end());
  EXPECT_NE(std::find(splash.begin(), splash.end(), "Loading plugin:Sample tool..."), splash.end());

  PluginSettings hide;
  hide.noShowExtensions = true;
  const PluginCatalog hidden = LoadPlugins(MachineFileSystem(), loader, *folder_, hide, nullptr);
  ASSERT_EQ(hidden.list.size(), 5u);
  for (const PluginListEntry& entry : hidden.list) EXPECT_EQ(entry.hidden, entry.mark == 25) << entry.fileName;
  EXPECT_EQ(hidden.menu.size(), 3u);

  PluginSettings skip;
  skip.skipPlugins = true;
  const PluginCatalog none = LoadPlugins(MachineFileSystem(), loader, *folder_, skip, nullptr);
  EXPECT_TRUE(none.extensions.empty() && none.menu.empty() && none.list.empty());
}

TEST_F(PluginTest, Runs) {
  const PluginCatalog catalog = LoadPlugins(MachineFileSystem(), loader, *folder_, PluginSettings{}, nullptr);
  test::RecordingHost host;
  // A double click runs plug-ins only; safe mode asks first.
  EXPECT_EQ(RunListedPlugin(catalog, 2, loader, *folder_, false, host), 7);
  host.answer = false;
  EXPECT_EQ(RunListedPlugin(catalog, 2, loader, *folder_, true, host), 0);
  EXPECT_EQ(host.questions, std::vector<std::string>{"\"Sample tool\"<br>Execute this plug-in ?"});
  host.answer = true;
  EXPECT_EQ(RunListedPlugin(catalog, 2, loader, *folder_, true, host), 7);
  EXPECT_EQ(RunListedPlugin(catalog, 1, loader, *folder_, true, host), 0);  // an extension
  EXPECT_EQ(host.questions.size(), 2u);

  // An extension gets the object's path and its record.
  tbot object = FileObjectOf("C:\\dir\\file.exe");
  EXPECT_EQ(object.ObjType, kFile);
  int tagOf[3] = {-1, -1, -1};  // sample, kindless, menuless
  for (size_t i = 0; i < catalog.extensions.size(); ++i) {
    if (catalog.extensions[i] == Path("orv_sample_extension.dll")) tagOf[0] = static_cast<int>(i);
    if (catalog.extensions[i] == Path("orv_test_kindless.dll")) tagOf[1] = static_cast<int>(i);
    if (catalog.extensions[i] == Path("orv_test_menuless.dll")) tagOf[2] = static_cast<int>(i);
  }
  EXPECT_EQ(RunExtension(catalog, tagOf[0], loader, &object), 15 * 100 + 3 * 10 + 1);
  EXPECT_EQ(RunExtension(catalog, tagOf[0], loader, nullptr), 0);  // nothing selected
  EXPECT_EQ(RunExtension(catalog, tagOf[1], loader, &object), 0);  // no _gettype: nothing runs
  EXPECT_EQ(RunExtension(catalog, tagOf[2], loader, &object), 5);
  EXPECT_EQ(RunPlugin(loader, Path("notalib.dll"), nullptr), 0);
  EXPECT_EQ(CurrentSection(), "-");
  EXPECT_FALSE(StillLoaded(Path("orv_sample_extension.dll")));
  EXPECT_FALSE(StillLoaded(Path("orv_sample_tool.dll")));
}

// A library whose _gettype never returns is left out after the time limit
// and named; the others are listed as always. Under Windows a library whose
// queries raise exceptions is listed as one that cannot be loaded.
TEST(PluginQueryTest, HangingAndFaultingLibrariesLeftOut) {
  FileSystem& fs = MachineFileSystem();
  std::string folder = fs.TempFolder() + "orvpluginhang" + ProcessTag();
  (void)fs.RemoveFolderTree(folder);
  ASSERT_TRUE(fs.CreateFolder(folder));
  folder += fs.TempFolder().back();
  std::vector<const char*> names = {"orv_sample_tool.dll", "orv_test_hanging.dll"};
#ifdef _WIN32
  names.push_back("orv_test_raising_queries.dll");
#endif
  for (const char* name : names) ASSERT_TRUE(fs.DuplicateFile(BuiltPlugins() + name, folder + name)) << name;
  PluginSettings settings;
  settings.queryTimeLimit = 300;
  std::vector<std::string> splash;
  const PluginCatalog catalog = LoadPlugins(fs, MachineLibraryLoader(), folder, settings,
                                            [&](const std::string& text) { splash.push_back(text); });
  EXPECT_EQ(catalog.unanswered, std::vector<std::string>{folder + "orv_test_hanging.dll"});
  EXPECT_NE(std::find(splash.begin(), splash.end(), "Left out, no answer:orv_test_hanging.dll"), splash.end());
  EXPECT_EQ(CurrentSection(), "-");
  std::vector<std::string> listed;
  for (const PluginListEntry& entry : catalog.list) listed.push_back(entry.fileName + "=" + entry.name);
#ifdef _WIN32
  EXPECT_EQ(listed, (std::vector<std::string>{"orv_sample_tool.dll=Sample tool",
                                              "orv_test_raising_queries.dll=Bad Entrypoint"}));
  EXPECT_EQ(catalog.extensions, std::vector<std::string>{folder + "orv_test_raising_queries.dll"});
  EXPECT_TRUE(catalog.menu.empty());
  EXPECT_FALSE(StillLoaded(folder + "orv_test_raising_queries.dll"));
#else
  EXPECT_EQ(listed, std::vector<std::string>{"orv_sample_tool.dll=Sample tool"});
  EXPECT_TRUE(catalog.extensions.empty());
#endif
  // Under Windows the library that hangs stays loaded on its thread, and its
  // file with it.
  (void)fs.RemoveFolderTree(folder);
}

#ifdef _WIN32
// An exception a library raises inside _execute and leaves unhandled: a menu
// run swallows it, a run from the plug-in list hands it on with the section
// label naming the library. Either way the library is unloaded and the
// program goes on.
TEST(PluginFaultTest, RaisingLibraries) {
  LibraryLoader& loader = MachineLibraryLoader();
  const std::string extension = BuiltPlugins() + "orv_test_raising_extension.dll";
  PluginCatalog menu;
  menu.extensions.push_back(extension);
  tbot object = FileObjectOf("C:\\dir\\file.exe");
  EXPECT_EQ(RunExtension(menu, 0, loader, &object), 0);
  EXPECT_EQ(CurrentSection(), "-");
  EXPECT_FALSE(StillLoaded(extension));

  PluginCatalog list;
  PluginListEntry entry;
  entry.name = "Raising";
  entry.fileName = "orv_test_raising_plugin.dll";
  entry.mark = kPluginMark;
  list.list.push_back(entry);
  test::RecordingHost host;
  EXPECT_THROW(RunListedPlugin(list, 0, loader, BuiltPlugins(), false, host), PluginFault);
  EXPECT_EQ(CurrentSection(), "-loadplugin_" + BuiltPlugins() + "orv_test_raising_plugin.dll");
  EXPECT_FALSE(StillLoaded(BuiltPlugins() + "orv_test_raising_plugin.dll"));
  // The guard is gone: the program's own handling is as it was.
  EXPECT_EQ(RunPlugin(loader, BuiltPlugins() + "orv_sample_tool.dll", nullptr), 7);
}
#endif

}  // namespace
}  // namespace orv
