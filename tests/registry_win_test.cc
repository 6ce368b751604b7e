// The Win32 registry against the real system registry. Every test works below
// its own scratch key HKEY_CURRENT_USER\Software\OrvaneTest\<unique> and
// deletes it afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// Gives each test its own scratch path, built from the process id, the tick count and the test
// name, so that repeated or parallel runs don't share keys.
class RealRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = "Software\\OrvaneTest\\" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Stops the test if the path already exists, so a test never starts on leftover data.
    ASSERT_FALSE(MachineRegistry().KeyExists(RegRoot::CurrentUser, base));
  }
  // The result is ignored because a test may already have deleted the tree, or never created it.
  void TearDown() override { (void)MachineRegistry().DeleteKeyTree(RegRoot::CurrentUser, base); }

  // Exports the scratch subtree as text lines, reading through TExRegistry bound to
  // HKEY_CURRENT_USER with an empty machine name. A key that can't be opened yields an empty list.
  Lines Export(Registry& registry) {
    TExRegistry ex(registry, kKeyRead);
    ex.BindRootKey(RegRoot::CurrentUser, "");
    Lines lines;
    // The path is given with a leading backslash, relative to the bound root.
    if (ex.OpenKeyReadOnly("\\" + base)) ex.ExportKeyTree(lines);
    return lines;
  }

  std::string base;
};

TEST_F(RealRegistryTest, ExportAndImportMatchTheMemoryRegistry) {
  const std::string k = "[HKEY_CURRENT_USER\\" + base;
  // The system keeps values in the order they were written; Wine keeps them
  // sorted by name. The fixture writes them in sorted order so that both
  // registries enumerate alike.
  const std::string fixture =
      "REGEDIT4\r\n\r\n" + k + "]\r\n"
      "@=\"default\"\r\n"
      "\"bin23\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16\\\r\n"
      "  \r\n"
      "\"bin40\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
      "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\r\n"
      "\"C:\\\\dir\\\\file.dll\"=dword:0000000a\r\n"
      "\"Empty\"=hex:\r\n"
      "\"Exp\"=hex(2):25,53,59,53,54,45,4d,52,4f,4f,54,25,00\r\n"
      "\"Multi\"=hex(7):61,00,62,00,00\r\n"
      "\"Quote\"=\"say \\\"hi\\\" to C:\\\\temp\\\\\"\r\n" +
      k + "\\zeta]\r\n" + k + "\\Alpha\\Inner]\r\n\"x\"=\"1\"\r\n" + k + "\\beta]\r\n";

  // The same text goes into a memory registry and into the real one, so the two exports can be
  // compared line by line. bin40 is split over two lines with a trailing backslash, and bin23 ends
  // in a continuation followed by a blank line.
  MemoryRegistry memory;
  LoadRegistryText(memory, fixture);
  TExRegistry(MachineRegistry()).ImportRegText(fixture);

  const Lines expected = Export(memory);
  // Requiring more than 20 lines keeps two empty exports from passing as equal.
  ASSERT_GT(expected.size(), 20u);
  EXPECT_EQ(expected, Export(MachineRegistry()));

  // The kinds and bytes written to the real registry are those of the file.
  auto key = MachineRegistry().OpenKey(RegRoot::CurrentUser, base, kKeyRead, false);
  ASSERT_TRUE(key);
  uint32_t kind = 0;
  std::string data;
  ASSERT_EQ(kRegOk, key->QueryValue("Exp", kind, data));
  EXPECT_EQ(kRegExpandSz, kind);
  // The length 13 is the twelve characters of "%SYSTEMROOT%" plus the trailing zero byte, which
  // the hex(2) data includes.
  EXPECT_EQ(std::string("%SYSTEMROOT%", 13), data);
  ASSERT_EQ(kRegOk, key->QueryValue("bin40", kind, data));
  EXPECT_EQ(40u, data.size());
  // The fixture lists 40 bytes across the continuation line, ending in 27, so both halves were
  // joined.
  EXPECT_EQ('\x27', data.back());
  ASSERT_EQ(kRegOk, key->QueryValue("C:\\dir\\file.dll", kind, data));
  // The dword:0000000a text reads back as 10, and the escaped backslashes in the name become
  // single ones.
  EXPECT_EQ(10u, RegDataDword(data));
  ASSERT_EQ(kRegOk, key->QueryValue("Empty", kind, data));
  EXPECT_EQ(0u, data.size());

  // Deleting and importing the export gives the same tree again.
  ASSERT_EQ(kRegOk, MachineRegistry().DeleteKeyTree(RegRoot::CurrentUser, base));
  // The export lines plus the REGEDIT4 header form an importable file, and importing it must
  // reproduce the same export.
  std::string text = "REGEDIT4\r\n";
  for (const std::string& line : expected) text += line + "\r\n";
  TExRegistry(MachineRegistry()).ImportRegText(text);
  EXPECT_EQ(expected, Export(MachineRegistry()));
}

TEST_F(RealRegistryTest, DeletesAKeyTree) {
  Registry& registry = MachineRegistry();
  // Nested and sibling subkeys sit under "tree", and one "keep" key sits outside it, to show that
  // deletion stays inside the named tree.
  for (const char* path : {"\\tree\\a\\b\\c", "\\tree\\a\\d", "\\tree\\e", "\\keep"}) {
    auto key = registry.OpenKey(RegRoot::CurrentUser, base + path, kKeyAllAccess, true);
    ASSERT_TRUE(key) << path;
    ASSERT_EQ(kRegOk, key->SetValue("v", kRegSz, RegStringData(path)));
  }
  // The tree is deleted as "\\TREE" although it was created as "tree", so key names match
  // regardless of case.
  EXPECT_EQ(kRegOk, registry.DeleteKeyTree(RegRoot::CurrentUser, base + "\\TREE"));
  EXPECT_FALSE(registry.KeyExists(RegRoot::CurrentUser, base + "\\tree"));
  EXPECT_TRUE(registry.KeyExists(RegRoot::CurrentUser, base + "\\keep"));
  // A second delete of the now absent tree gives kRegNotFound, and deleting with an empty path,
  // the root itself, must fail.
  EXPECT_EQ(kRegNotFound, registry.DeleteKeyTree(RegRoot::CurrentUser, base + "\\tree"));
  EXPECT_NE(kRegOk, registry.DeleteKeyTree(RegRoot::CurrentUser, ""));
}

TEST_F(RealRegistryTest, ReadsLongNamesAndLargeValuesWhole) {
  auto key = MachineRegistry().OpenKey(RegRoot::CurrentUser, base, kKeyAllAccess, true);
  ASSERT_TRUE(key);
  // A 1000-character name and a 200000-byte value check that the walk returns both whole, not cut
  // short.
  const std::string longName(1000, 'n');
  std::string big(200000, '\0');
  // Each byte comes from its index times 7, so the data isn't uniform and a wrong or partial copy
  // would not compare equal.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_EQ(kRegOk, key->SetValue(longName, kRegBinary, big));
  ASSERT_EQ(kRegOk, key->SetValue("small", kRegBinary, "ab"));

  TExRegistry ex(MachineRegistry(), kKeyRead);
  ASSERT_TRUE(ex.OpenKey("\\" + base, false));
  std::vector<std::pair<std::string, std::string>> seen;
  ex.WalkKeyTree(true, [&](const RegWalkItem& i) {
    // The size the walk reports must match the bytes it delivers.
    EXPECT_EQ(i.dataSize, i.data.size());
    seen.emplace_back(i.valueName, i.data);
  });
  ASSERT_EQ(2u, seen.size());
  // The long name comes first; it was written first, and "n" also sorts before "small".
  EXPECT_EQ(longName, seen[0].first);
  EXPECT_EQ(big, seen[0].second);
  EXPECT_EQ("ab", seen[1].second);
}

TEST_F(RealRegistryTest, ConnectsToARegistryByMachineName) {
  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &length));
  TExRegistry ex(MachineRegistry(), kKeyRead);
  // Binding with the local computer's name goes through the machine-name path, and MachineName
  // reports that name back.
  ex.BindRootKey(RegRoot::LocalMachine, name);
  EXPECT_EQ(name, ex.MachineName());
  EXPECT_TRUE(ex.OpenKeyReadOnly("\\Software"));
  Lines lines;
  ex.ExportValue("none", lines);
  // Exporting a value that does not exist still puts the key's header line first.
  EXPECT_EQ("[HKEY_LOCAL_MACHINE\\Software]", lines[0]);

  try {
    // A host under the reserved .invalid domain cannot resolve, so the bind must throw
    // RegistryError. Its message must start with the host name and an opening parenthesis, and its
    // code must be nonzero.
    ex.BindRootKey(RegRoot::LocalMachine, "no-such-host.invalid");
    ADD_FAILURE() << "connected";
  } catch (const RegistryError& e) {
    const std::string message = e.what();
    EXPECT_EQ(0u, message.find("Unable to connect to the registry on no-such-host.invalid (")) << message;
    EXPECT_NE(0, e.code);
  }
  // After the failed bind, opening a key fails.
  EXPECT_FALSE(ex.OpenKeyReadOnly("\\Software"));
}

TEST_F(RealRegistryTest, SignalsChangesOnce) {
  Registry& registry = MachineRegistry();
  ASSERT_TRUE(registry.OpenKey(RegRoot::CurrentUser, base + "\\sub", kKeyAllAccess, true));
  auto watched = registry.OpenKey(RegRoot::CurrentUser, base, kKeyNotify, false);
  ASSERT_TRUE(watched);
  EXPECT_FALSE(watched->WaitForChange(0));  // nothing asked for yet

  // NotifyChange(true) also watches subkeys, so a value set in "sub" signals. With false, the
  // later change is made on the watched key itself.
  ASSERT_EQ(kRegOk, watched->NotifyChange(true));
  EXPECT_FALSE(watched->WaitForChange(0));
  ASSERT_EQ(kRegOk, registry.OpenKey(RegRoot::CurrentUser, base + "\\sub", kKeyAllAccess, false)
                        ->SetValue("v", kRegSz, RegStringData("1")));
  // 5000 ms leaves time for the notification to arrive.
  EXPECT_TRUE(watched->WaitForChange(5000));
  EXPECT_FALSE(watched->WaitForChange(0));  // used up until armed again

  ASSERT_EQ(kRegOk, watched->NotifyChange(false));
  ASSERT_EQ(kRegOk, registry.OpenKey(RegRoot::CurrentUser, base, kKeyAllAccess, false)
                        ->SetValue("w", kRegDword, RegDwordData(1)));
  EXPECT_TRUE(watched->WaitForChange(5000));
}

}  // namespace
}  // namespace orv
