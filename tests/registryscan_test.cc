/*
 * Runs RegistryScan against an in-memory registry and checks which key, value and data targets it
 * reports. Each test fills the registry through Set and Key, loads targets into the fixture's
 * lists, runs one scan and reads the hits back through Found. Found flattens each hit to its type,
 * location, value name and comment. The counters and the trailing log lines are checked after the
 * scan, and the last test has the host stop the scan early.
 */
#include "scan/registryscan.h"

#include <gtest/gtest.h>

#include "platform/memory_registry.h"
#include "tests/scan_fixture.h"

namespace orv {
namespace {

using test::Target;

class RegistryScanTest : public ::testing::Test, public test::SessionFixture {
 protected:
  // Creates the key if needed, because the fourth argument of OpenKey is true. An ASSERT failing
  // inside this void helper ends only the helper, so the calling test runs on and fails later on
  // its own expectations.
  void Set(RegRoot root, const std::string& path, const std::string& name, uint32_t kind,
           const std::string& data) {
    auto key = registry.OpenKey(root, path, kKeyAllAccess, true);
    ASSERT_TRUE(key);
    ASSERT_EQ(kRegOk, key->SetValue(name, kind, data));
  }
  void Key(RegRoot root, const std::string& path) { ASSERT_TRUE(registry.OpenKey(root, path, kKeyAllAccess, true)); }
  // Each hit becomes "type location | name | comment". For example, a key target with no value
  // name and no comment gives "0 Software\\Bad |  | ".
  std::vector<std::string> Found() const {
    std::vector<std::string> out;
    for (const auto& t : lists.result)
      out.push_back(std::to_string(t->ObjType) + " " + t->Location + " | " + t->ValueName + " | " + t->Comment);
    return out;
  }
  MemoryRegistry registry;
};

// Root 2 targets are looked up under LocalMachine, so OnlyUser, which exists only under
// CurrentUser, is not reported. With "+w", "acmebar" matches any subkey of Toolbars whose name
// holds it in any case, such as "AcmeBAR one" and "xacmebar", but not "Other". With "+u", a key is
// reported only when it holds the named value, compared without regard to case, and the hit keeps
// the target's spelling "flag".
TEST_F(RegistryScanTest, KeyTargets) {
  Key(RegRoot::LocalMachine, "Software\\Bad");
  Key(RegRoot::CurrentUser, "Software\\OnlyUser");
  Key(RegRoot::LocalMachine, "Software\\Toolbars\\AcmeBAR one");
  Key(RegRoot::LocalMachine, "Software\\Toolbars\\xacmebar");
  Key(RegRoot::LocalMachine, "Software\\Toolbars\\Other");
  Set(RegRoot::LocalMachine, "Software\\Marked", "Flag", kRegSz, RegStringData("1"));
  Key(RegRoot::LocalMachine, "Software\\Unmarked");
  for (const tbot& t : {Target(0, 2, "Software\\Bad"), Target(0, 2, "Software\\OnlyUser"),
                        Target(0, 2, "Software\\Toolbars", "", "acmebar", "+w"),
                        Target(0, 2, "Software\\Missing", "", "a", "+w"),
                        Target(0, 2, "Software\\Marked", "flag", "", "+u"),
                        Target(0, 2, "Software\\Unmarked", "Flag", "", "+u")})
    lists.regkeys.AddCopy(t);
  RegistryScan(session, registry);
  const std::vector<std::string> expected = {
      "0 Software\\Bad |  | ",
      "0 Software\\Toolbars\\AcmeBAR one |  | ",
      "0 Software\\Toolbars\\xacmebar |  | ",
      "0 Software\\Marked | flag | ",
  };
  EXPECT_EQ(expected, Found());
  EXPECT_EQ(4, session.counters.KeysFound);
  // Missing keys, the "+w" targets and the unmarked "+u" key count as scanned.
  EXPECT_EQ(4, session.counters.ScannedCount);
  // The result block closes the log: the heading is fourth from the end and the two counts are
  // second from the end and last.
  EXPECT_EQ("Registry scan result :", log[log.size() - 4]);
  EXPECT_EQ("New objects : 4", log[log.size() - 2]);
  EXPECT_EQ("Objects found so far: 4", log.back());
}

TEST_F(RegistryScanTest, ValueTargets) {
  Set(RegRoot::CurrentUser, "Run", "BadTool", kRegSz, RegStringData("x"));
  Set(RegRoot::CurrentUser, "Run", "", kRegSz, RegStringData("default"));
  Set(RegRoot::CurrentUser, "Run", "ToolA-Helper", kRegSz, RegStringData("x"));
  Set(RegRoot::CurrentUser, "Run", "Other", kRegSz, RegStringData("x"));
  tbot commented = Target(1, 1, "Run", "BadTool");
  commented.Comment = "known";
  // "badtool" matches BadTool ignoring case and is reported with the target's spelling. An empty
  // name matches the default value. "+w" turns TOOLA into a case-blind part match, and "Missing"
  // names no value, so it is not reported.
  for (const tbot& t : {Target(1, 1, "Run", "badtool"), Target(1, 1, "Run", ""),
                        Target(1, 1, "Run", "TOOLA", "", "+w"), Target(1, 1, "Run", "Missing")})
    lists.regvalues.AddCopy(t);
  RegistryScan(session, registry);
  const std::vector<std::string> expected = {
      "1 Run | badtool | \"badtool\"",
      "1 Run |  | \"\"",
      "1 Run | ToolA-Helper | \"ToolA-Helper\"",
  };
  EXPECT_EQ(expected, Found());
  // For a "+w" match, the Match field receives the actual value name that was found.
  EXPECT_EQ("ToolA-Helper", lists.result.Items(2)->Match);
  EXPECT_EQ(3, session.counters.ValuesFound);
  EXPECT_EQ(4, session.counters.ScannedCount);
}

TEST_F(RegistryScanTest, DataTargets) {
  const std::string key = "Software\\Browser\\Main";
  Set(RegRoot::CurrentUser, key, "Start", kRegSz, RegStringData("http://Search.BAD.test/home"));
  Set(RegRoot::CurrentUser, key, "Home", kRegSz, RegStringData("About:Blank"));
  Set(RegRoot::CurrentUser, key, "Same", kRegSz, RegStringData("about:blank"));
  Set(RegRoot::CurrentUser, key, "Expand", kRegExpandSz, RegStringData("%x%"));
  Set(RegRoot::CurrentUser, key, "Count", kRegDword, RegDwordData(9999));
  Set(RegRoot::CurrentUser, key, "Zero", kRegDword, RegDwordData(0));
  Set(RegRoot::CurrentUser, key, "Blob", kRegBinary, "abc");
  struct Case {
    tbot target;
    bool found;
  };
  const Case cases[] = {
      {Target(2, 1, key, "Start", "search.bad", "", 0), true},
      {Target(2, 1, key, "Home", "", "about:blank", 0), true},   // differs from the healthy value in case
      {Target(2, 1, key, "Same", "", "about:blank", 0), false},  // equals it exactly
      {Target(2, 1, key, "Start", "search.bad", "", 1), false},  // kind differs
      {Target(2, 1, key, "Expand", "%X%", "", 1), true},
      {Target(2, 1, key, "Count", "many", "", 2), true},         // not a number: 9999
      {Target(2, 1, key, "Zero", "", "0", 2), false},
      {Target(2, 1, key, "Zero", "", "5", 2), true},
      {Target(2, 1, key, "Blob", "", "", 3), false},             // binary never matches
      {Target(2, 2, key, "Start", "search.bad", "", 0), false},  // other root
  };
  for (const Case& c : cases) {
    // Both lists are emptied for each case, so every scan sees exactly one data target and its
    // result count is 0 or 1.
    lists.result.Clear();
    lists.regdata.Clear();
    lists.regdata.AddCopy(c.target);
    RegistryScan(session, registry);
    EXPECT_EQ(c.found ? 1 : 0, lists.result.Count()) << c.target.ValueName << " " << c.target.Match;
  }
}

TEST_F(RegistryScanTest, StoppingDuringKeyTargetsSkipsTheRest) {
  Key(RegRoot::LocalMachine, "Software\\A");
  lists.regkeys.AddCopy(Target(0, 2, "Software\\A"));
  lists.regkeys.AddCopy(Target(0, 2, "Software\\A\\Never"));
  Set(RegRoot::LocalMachine, "Software\\A", "V", kRegSz, RegStringData("x"));
  lists.regvalues.AddCopy(Target(1, 2, "Software\\A", "V"));
  // The host stops the scan at its second pump. Only Software\\A gets reported, and the value
  // target V, which would otherwise match, is never reached.
  host.stopAfterPumps = 2;
  RegistryScan(session, registry);
  EXPECT_EQ(1, lists.result.Count());
  EXPECT_NE("Objects found so far: 1", log.back());  // no result block after a stop
}

}  // namespace
}  // namespace orv
