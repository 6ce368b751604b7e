/*
 * Tests that MemoryRegistry behaves like the Windows registry. Sub-keys enumerate sorted without
 * regard to case, while values enumerate in the order they were first written. Remote connection
 * and change notification are refused. Deleting a tree removes every level and makes handles
 * opened below it fail. Very deep trees can be deleted and freed. Enumeration by index reflects
 * keys added or deleted between calls.
 */
#include "platform/memory_registry.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(MemoryRegistryTest, EnumeratesAsWindowsDoes) {
  MemoryRegistry registry;
  // "beta\below" opens the existing "Beta" key whatever its case, so Top ends with four sub-keys,
  // not five.
  for (const char* name : {"zeta", "Beta", "alpha", "B2", "beta\\below"})
    ASSERT_TRUE(registry.OpenKey(RegRoot::CurrentUser, std::string("Top\\") + name, kKeyAllAccess, true));
  auto top = registry.OpenKey(RegRoot::CurrentUser, "Top", kKeyAllAccess, false);
  // The empty name is the key's default value and is listed like any other.
  for (const char* name : {"z", "A", "m", ""}) EXPECT_EQ(kRegOk, top->SetValue(name, kRegSz, RegStringData(name)));
  // Writing an existing value (any letter case) keeps its place.
  EXPECT_EQ(kRegOk, top->SetValue("a", kRegDword, RegDwordData(1)));

  std::vector<std::string> keys, values;
  std::string name;
  for (uint32_t i = 0; top->EnumKey(i, name) == kRegOk; ++i) keys.push_back(name);
  uint32_t kind = 0;
  // A null data pointer asks for names only.
  for (uint32_t i = 0; top->EnumValue(i, name, kind, nullptr) == kRegOk; ++i) values.push_back(name);
  // Sub-keys sort without regard to case; a key keeps the case it was created with.
  EXPECT_EQ((std::vector<std::string>{"alpha", "B2", "Beta", "zeta"}), keys);
  EXPECT_EQ((std::vector<std::string>{"z", "A", "m", ""}), values);
  EXPECT_EQ(kRegNoMoreItems, top->EnumKey(4, name));
}

TEST(MemoryRegistryTest, NoNetworkAndNoWatching) {
  MemoryRegistry registry;
  long status = 0;
  // A remote connection returns null and sets status to kRegBadNetPath.
  EXPECT_EQ(nullptr, registry.ConnectRemote("\\\\host", RegRoot::LocalMachine, status));
  EXPECT_EQ(kRegBadNetPath, status);
  auto key = registry.OpenKey(RegRoot::CurrentUser, "K", kKeyRead | kKeyNotify, true);
  EXPECT_EQ(kRegNotSupported, key->NotifyChange(true));
  EXPECT_FALSE(key->WaitForChange(0));
}

TEST(MemoryRegistryTest, DeletesWholeTrees) {
  MemoryRegistry registry;
  ASSERT_TRUE(registry.OpenKey(RegRoot::Users, "A\\B\\C", kKeyAllAccess, true));
  ASSERT_TRUE(registry.OpenKey(RegRoot::Users, "A\\D", kKeyAllAccess, true));
  auto open = registry.OpenKey(RegRoot::Users, "A\\B", kKeyAllAccess, false);
  // The path is given in another case and still deletes A\B with its sub-key C. The handle opened
  // on A\B then fails to write, and a second delete reports kRegNotFound. An empty path is
  // refused.
  EXPECT_EQ(kRegOk, registry.DeleteKeyTree(RegRoot::Users, "a\\b"));
  EXPECT_FALSE(registry.KeyExists(RegRoot::Users, "A\\B\\C"));
  EXPECT_FALSE(registry.KeyExists(RegRoot::Users, "A\\B"));
  EXPECT_TRUE(registry.KeyExists(RegRoot::Users, "A\\D"));
  EXPECT_NE(kRegOk, open->SetValue("v", kRegSz, RegStringData("x")));
  EXPECT_EQ(kRegNotFound, registry.DeleteKeyTree(RegRoot::Users, "A\\B"));
  EXPECT_NE(kRegOk, registry.DeleteKeyTree(RegRoot::Users, ""));
}

TEST(MemoryRegistryTest, TreesFarDeeperThanTheStackAreFreedAndDeleted) {
  std::string path = "K";
  // The path is 200001 levels deep, so deletion and destruction must not recurse once per level.
  for (int i = 0; i < 200000; ++i) path += "\\k";
  {
    MemoryRegistry registry;
    ASSERT_TRUE(registry.OpenKey(RegRoot::Users, path, kKeyAllAccess, true));
    EXPECT_EQ(kRegOk, registry.DeleteKeyTree(RegRoot::Users, "K\\k"));
    // The deleted part can be created again under the surviving K.
    ASSERT_TRUE(registry.OpenKey(RegRoot::Users, path, kKeyAllAccess, true));
  }  // freed here
}

TEST(MemoryRegistryTest, EnumerationFollowsSubKeysAddedAndDeletedOnTheWay) {
  MemoryRegistry registry;
  for (const char* name : {"b", "d", "f"})
    ASSERT_TRUE(registry.OpenKey(RegRoot::Users, std::string("T\\") + name, kKeyAllAccess, true));
  auto top = registry.OpenKey(RegRoot::Users, "T", kKeyAllAccess, false);
  std::string name;
  // Indexes address the current sorted list b, d, f. After "a" is added, index 2 is d; after "a"
  // is deleted again, index 2 is f.
  ASSERT_EQ(kRegOk, top->EnumKey(1, name));
  EXPECT_EQ("d", name);
  ASSERT_TRUE(registry.OpenKey(RegRoot::Users, "T\\a", kKeyAllAccess, true));
  ASSERT_EQ(kRegOk, top->EnumKey(2, name));
  EXPECT_EQ("d", name);  // "a" came before it
  EXPECT_EQ(kRegOk, registry.DeleteKeyTree(RegRoot::Users, "T\\a"));
  ASSERT_EQ(kRegOk, top->EnumKey(2, name));
  EXPECT_EQ("f", name);
  ASSERT_EQ(kRegOk, top->EnumKey(0, name));
  EXPECT_EQ("b", name);
  // Values found by name after deletions in the middle.
  for (const char* v : {"x", "y", "z"}) EXPECT_EQ(kRegOk, top->SetValue(v, kRegSz, RegStringData(v)));
  // Value names match in any case, so "X" deletes "x"; "z" is still found, "y" moves to index 0,
  // and deleting "x" again reports kRegNotFound.
  EXPECT_EQ(kRegOk, top->DeleteValue("X"));
  uint32_t kind = 0;
  std::string data;
  ASSERT_EQ(kRegOk, top->QueryValue("z", kind, data));
  EXPECT_EQ(RegStringData("z"), data);
  ASSERT_EQ(kRegOk, top->EnumValue(0, name, kind, nullptr));
  EXPECT_EQ("y", name);
  EXPECT_EQ(kRegNotFound, top->DeleteValue("x"));
}

}  // namespace
}  // namespace orv
