/*
 * Tests ProtectedLocations on a simulated POSIX machine whose folders, files and registry profile
 * list are built in SetUp. The protection is made from MachineProtectionFolders and given the
 * program and log folders. ShortNames answers FindFirst for two short folder names with their long
 * names. GuardingOps answers which files the system guards. Together they let one target be
 * reached through short, mixed-case, relative, device, variable and network forms of its path. The
 * three tests cover paths, registry keys and values, and whole objects, which are judged by what
 * removing them would delete.
 */
#include "remedy/protection.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "base/text.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"
#include "tests/posix_machine.h"

namespace orv {
namespace {

// The POSIX machine, with short names for two folders as the system would
// give them and a file protection that guards one file.
class ShortNames : public PosixSystem {
 public:
  using PosixSystem::PosixSystem;
  // FindFirst is how a short name is expanded, so returning the long name here makes PROGRA~1 and
  // DOCUME~1 reach the same folders as their full names; the comparison goes through SameText and
  // every other path falls through to the plain machine.
  bool FindFirst(const std::string& path, FolderEntry& entry) const override {
    if (SameText(path, "C:\\PROGRA~1")) {
      entry.name = "Program Files";
      return true;
    }
    if (SameText(path, "C:\\DOCUME~1")) {
      entry.name = "Documents and Settings";
      return true;
    }
    return PosixSystem::FindFirst(path, entry);
  }
};

// Every remedy action here fails or returns an empty result, so only IsSystemProtectedFile can
// affect what the protection decides.
class GuardingOps : public RemedyOps {
 public:
  bool RemoveFolder(const std::string&) override { return false; }
  std::string ShortPathName(const std::string&) override { return {}; }
  bool RunHidden(const std::string&) override { return false; }
  bool CallUnregisterServer(const std::string&) override { return false; }
  bool DeinstallProvider(const ProviderId&) override { return false; }
  // The lookup upper-cases the path, so an entry only matches if it was inserted upper case, as
  // SetUp does; a path of any case then matches it.
  bool IsSystemProtectedFile(const std::string& path) override { return guarded.count(UpperCase(path)) != 0; }
  std::set<std::string> guarded;  // upper case
};

class ProtectionTest : public test::PosixMachine {
 protected:
  // The order matters: files, guarded names and the profile list must all exist before the
  // protection is built, because its construction is handed the registry and file system it reads
  // them from.
  void SetUp() override {
    PosixMachine::SetUp();
    MakeFolder("C:\\Documents and Settings\\Owner\\Desktop");
    MakeFolder("C:\\Documents and Settings\\Guest");
    MakeFolder("C:\\Program Files\\Orvane\\Quarantine");
    MakeFolder("C:\\Program Files\\Spyware");
    MakeFolder("C:\\WINDOWS\\Tools\\Sub");
    PutFile("C:\\Program Files\\Spyware\\spy.dll", "x");
    PutFile("C:\\WINDOWS\\Tools\\Sub\\guarded.dll", "x");
    PutFile("C:\\WINDOWS\\Tools\\free.dll", "x");
    // Registering this file is what keeps both it and its folder C:\WINDOWS\Tools protected, while
    // its sibling free.dll stays removable.
    ops.guarded.insert(UpperCase("C:\\WINDOWS\\Tools\\Sub\\guarded.dll"));
    // The profile list names one profile outside the profiles folder.
    LoadRegistryText(registry,
                     "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList]\n"
                     "\"ProfilesDirectory\"=\"C:\\\\Documents and Settings\"\n\n"
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-7]\n"
                     "\"ProfileImagePath\"=\"D:\\\\Users\\\\Roamer\"\n");
    // The program folder is given with a trailing backslash and the log folder without one; the
    // kept list expects files under both, so either form must work.
    protection = std::make_unique<ProtectedLocations>(
        MachineProtectionFolders(registry, names, fs, "C:\\Program Files\\Orvane\\", "D:\\OrvLogs"), names, fs, &ops);
  }

  // protection is declared last, so it is destroyed first and the ops pointer it was given stays
  // valid for its whole life.
  ShortNames names{fs};
  MemoryRegistry registry;
  GuardingOps ops;
  std::unique_ptr<ProtectedLocations> protection;
};

// Each path in kept must be protected and each in removable must not; the two lists pair close
// neighbours, for example the hosts file against hosts.bak and a guarded file against an unguarded
// one in the same folder.
TEST_F(ProtectionTest, SystemFoldersAndFilesAreProtectedInEveryFormOfTheirPath) {
  const char* kept[] = {
      "C:\\",
      "c:",
      "D:\\",
      "C:\\WINDOWS",
      "c:\\windows\\",
      "%windir%\\..\\WINDOWS",
      "C:/Windows/System32/drivers/etc",
      "C:\\WINDOWS\\system32\\drivers\\etc\\HOSTS",
      "C:\\WINDOWS\\system32\\drivers\\etc\\services",
      "C:\\WINDOWS\\system32\\drivers\\etc\\hosts::$DATA",
      "C:\\WINDOWS\\system32\\drivers\\etc.\\lmhosts.sam",
      "C:\\WINDOWS\\system32\\kernel32.dll",
      "C:\\WINDOWS\\system32\\dllcache\\ntdll.dll",
      "C:\\WINDOWS\\explorer.exe",
      "C:\\boot.ini",
      "C:\\PROGRA~1\\",
      "C:\\PROGRA~1\\Common Files",
      "\\\\?\\C:\\WINDOWS\\system32",
      "\\\\.\\C:",
      "\\\\localhost\\C$\\WINDOWS",
      "C:\\DOCUME~1\\Owner\\Desktop",
      "C:\\Documents and Settings\\Guest",             // a profile folder the list does not name
      "C:\\Documents and Settings\\Guest\\Start Menu",
      "D:\\Users\\Roamer\\Application Data",          // a listed profile elsewhere
      "D:\\Users",                                    // above a profile
      "C:\\Program Files\\Orvane",
      "C:\\Program Files\\Orvane\\Orvane.exe",        // our own files
      "C:\\Program Files\\Orvane\\Quarantine\\a.bckp",
      "D:\\OrvLogs\\Orvane-log 01-01-2026 00-00-00.txt",
      "C:\\WINDOWS\\Tools",                           // holds a file the system guards
      "C:\\WINDOWS\\Tools\\Sub\\guarded.dll",
  };
  // The path is streamed into the failure message so a failing form is named.
  for (const char* path : kept) EXPECT_TRUE(protection->ProtectsPath(path)) << path;
  // A file name the system uses for a start file is only protected in its own folder, so
  // svchost.exe directly under C:\WINDOWS is removable; a profile's own data below Application
  // Data is removable too.
  const char* removable[] = {
      "C:\\Program Files\\Spyware",
      "C:\\PROGRA~1\\Spyware\\spy.dll",
      "C:\\WINDOWS\\svchost.exe",                     // a start file's name outside its folder
      "C:\\WINDOWS\\system32\\drivers\\etc\\hosts.bak",
      "C:\\WINDOWS\\system32\\spyhook.dll",
      "C:\\WINDOWS\\Tools\\free.dll",
      "C:\\Documents and Settings\\Owner\\Desktop\\spy.lnk",
      "C:\\Documents and Settings\\Owner\\Application Data\\Spyware",
      "\\\\server\\share\\spy.exe",
  };
  for (const char* path : removable) EXPECT_FALSE(protection->ProtectsPath(path)) << path;
}

// Keys that shape the registry are protected under any root that shows them (HKCR and HKLM
// Software\Classes, HKU and HKCU), with stray separators, while the keys spyware adds beneath them
// are not.
TEST_F(ProtectionTest, StructuralKeysAreProtectedInEveryViewTheirEntriesAreNot) {
  struct Case {
    int32_t root;
    const char* key;
    bool protectedKey;
  };
  const Case cases[] = {
      {kLocalMachine, "", true},
      {kLocalMachine, "SOFTWARE", true},
      {kCurrentUser, "Software\\", true},
      {kCurrentUser, "Control Panel", true},
      {kLocalMachine, "Software\\Microsoft", true},
      {kLocalMachine, "Software\\Microsoft\\Windows", true},
      {kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", true},
      {kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
      {kLocalMachine, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true},
      {kLocalMachine, "Software\\Wow6432Node", true},
      {kCurrentUser, "Software\\Microsoft\\Internet Explorer\\Main", true},
      {kUsers, "S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
      {kUsers, ".DEFAULT", true},
      {kUsers, "S-1-5-21-7_Classes\\CLSID", true},
      {kClassesRoot, "CLSID", true},
      {kClassesRoot, "", true},
      {kClassesRoot, ".exe", true},
      {kClassesRoot, "exefile\\shell\\open\\command", true},
      {kLocalMachine, "Software\\Classes\\CLSID", true},
      {kLocalMachine, "Software\\Classes", true},
      {kLocalMachine, "SYSTEM\\CurrentControlSet\\Services", true},
      {kLocalMachine, "SYSTEM\\ControlSet001\\Services", true},
      {kLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\Protocol_Catalog9\\Catalog_Entries", true},
      {kLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5", true},
      {kLocalMachine, "SYSTEM\\\\CurrentControlSet\\\\Services\\\\WinSock2\\\\", true},
      // What spyware adds may go.
      {kLocalMachine, "Software\\Quillbar", false},
      {kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Spy", false},
      {kClassesRoot, "CLSID\\{6A1F0C3E-58B2-4D7A-9E11-3C0FD2A7B410}", false},
      {kClassesRoot, "Quillbar.Toolbar", false},
      {kLocalMachine, "Software\\Classes\\Quillbar.Toolbar", false},
      {kLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\spydrv", false},
      {kLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5\\Catalog_Entries\\000000000004",
       false},
  };
  // root and key are both printed so a failure names the exact case.
  for (const Case& c : cases) EXPECT_EQ(c.protectedKey, protection->ProtectsKey(c.root, c.key)) << c.root << " " << c.key;

  // Values are judged one by one: Userinit in Winlogon is protected but another value in the same
  // key is not, and the empty name stands for the key's default value.
  EXPECT_TRUE(protection->ProtectsValue(kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Userinit"));
  EXPECT_TRUE(protection->ProtectsValue(kClassesRoot, "exefile\\shell\\open\\command", ""));
  EXPECT_FALSE(protection->ProtectsValue(kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "DroveDial"));
  EXPECT_FALSE(protection->ProtectsValue(kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "SpyNotify"));
}

// Protects looks at what removing the object would delete, not at the key or folder named in it.
TEST_F(ProtectionTest, ObjectsAreJudgedByWhatTheirRemovalDeletes) {
  tbot folder;
  folder.ObjType = kFolder;
  folder.Location = "c:\\windows\\system32\\drivers\\etc";
  // A lower-case folder path still matches the protected etc folder.
  EXPECT_TRUE(protection->Protects(folder));
  tbot file;
  file.ObjType = kFile;
  // For a file the path is Location joined with Match, so the same folder is protected for hosts
  // and not for spy.sys.
  file.Location = "C:\\WINDOWS\\system32\\drivers\\etc\\";
  file.Match = "hosts";
  EXPECT_TRUE(protection->Protects(file));
  file.Match = "spy.sys";
  EXPECT_FALSE(protection->Protects(file));
  tbot data;  // data is rewritten, never deleted
  data.ObjType = kRegData;
  data.RootKey = kLocalMachine;
  data.Location = "SOFTWARE";
  EXPECT_FALSE(protection->Protects(data));
  // A stylesheet hijack is judged by the file named in Match, here a system DLL, not by the Styles
  // key it sits in.
  tbot css;
  css.ObjType = kCssHijack;
  css.RootKey = kCurrentUser;
  css.Location = "Software\\Microsoft\\Internet Explorer\\Styles";
  css.ValueName = "User Stylesheet";
  css.Match = "C:\\WINDOWS\\system32\\user32.dll";
  EXPECT_TRUE(protection->Protects(css));
  // ProtectedObjectText names the deciding path: Match for the stylesheet, and for registry data
  // the full root name joined with Location.
  EXPECT_EQ("C:\\WINDOWS\\system32\\user32.dll", ProtectedObjectText(css));
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\SOFTWARE", ProtectedObjectText(data));
}

}  // namespace
}  // namespace orv
