/*
 * Tests TExRegistry, which exports a Registry's keys and values as REGEDIT4 text lines and imports
 * such text back. Each test loads a MemoryRegistry with LoadRegistryText and exports through a
 * TExRegistry bound to a root. It then re-imports the export into a fresh registry and compares
 * kinds and data, so export and import are checked against each other. The import checks cover the
 * header line, value syntax, escapes, key depth, and which failures raise and which are passed
 * over. WalkKeyTree's visiting order and a failed remote bind are checked last.
 */
#include "remedy/exregistry.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "platform/memory_registry.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// Binds the root with an empty machine name, which selects the local registry (see the last test),
// then opens the path read-only; the leading backslash makes the path absolute. Returns no lines
// when the key cannot be opened.
Lines TreeExport(Registry& registry, RegRoot root, const std::string& path) {
  TExRegistry ex(registry, kKeyRead);
  ex.BindRootKey(root, "");
  Lines lines;
  if (ex.OpenKeyReadOnly("\\" + path)) ex.ExportKeyTree(lines);
  return lines;
}

// Prepends the header that import requires and ends each line with CR LF, which turns exported
// lines into loadable file text.
std::string RegText(const Lines& lines) {
  std::string text = "REGEDIT4\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct Value {
  long status;
  uint32_t kind;
  std::string data;
};

// status starts as kRegNotFound. OpenKey overwrites it on failure and QueryValue on success, so a
// missing key and a missing value both report a status instead of throwing.
Value Read(Registry& registry, const std::string& path, const std::string& name,
           RegRoot root = RegRoot::CurrentUser) {
  Value v{kRegNotFound, 0, ""};
  auto key = registry.OpenKey(root, path, kKeyRead, false, &v.status);
  if (key) v.status = key->QueryValue(name, v.kind, v.data);
  return v;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// Byte i holds i truncated to a char, so 300 bytes wrap past 255.
std::string Counting(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += static_cast<char>(i);
  return out;
}

TEST(RootKeyNames, TableIsExactAndCaseSensitive) {
  EXPECT_EQ("HKEY_CLASSES_ROOT", RootKeyName(0x80000000u));
  EXPECT_EQ("HKEY_DYN_DATA", RootKeyName(0x80000006u));
  // Only the values 0x80000000 to 0x80000006 have names; anything else gives an empty string.
  EXPECT_EQ("", RootKeyName(0x80000007u));
  EXPECT_EQ("", RootKeyName(0));
  RegRoot root = RegRoot::DynData;
  EXPECT_TRUE(RootKeyFromName("HKEY_LOCAL_MACHINE", root));
  EXPECT_EQ(RegRoot::LocalMachine, root);
  // Matching is exact: no case folding, no abbreviation, no trimming, and an empty name fails.
  for (const char* name : {"hkey_local_machine", "HKLM", "HKEY_LOCAL_MACHINE ", ""})
    EXPECT_FALSE(RootKeyFromName(name, root)) << name;
}

const char kTreeFixture[] =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\T]\r\n"
    "@=\"default\"\r\n"
    "\"Num\"=dword:0000000a\r\n"
    "\"Empty\"=hex:\r\n"
    "\"Exp\"=hex(2):25,41,25,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\T\\Bare]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\T\\Sub]\r\n"
    "\"Str\"=\"a \\\"q\\\" and \\\\ back\"\r\n";

TEST(ExRegistryExport, TreeExportLayout) {
  MemoryRegistry registry;
  LoadRegistryText(registry, kTreeFixture);

  // Before exporting, confirms the fixture parsed: the dword text, the @ default value, the hex(2)
  // kind and the escaped string.
  const Value num = Read(registry, "Software\\T", "Num");
  EXPECT_EQ(kRegDword, num.kind);
  EXPECT_EQ(10u, RegDataDword(num.data));
  EXPECT_EQ(RegStringData("default"), Read(registry, "Software\\T", "").data);
  const Value empty = Read(registry, "Software\\T", "Empty");
  EXPECT_EQ(kRegOk, empty.status);
  EXPECT_EQ(kRegBinary, empty.kind);
  EXPECT_EQ("", empty.data);
  EXPECT_EQ(kRegExpandSz, Read(registry, "Software\\T", "Exp").kind);
  EXPECT_EQ(RegStringData("a \"q\" and \\ back"), Read(registry, "Software\\T\\Sub", "Str").data);

  // Each key block starts with a blank line and then its header, with values in stored order and
  // subkeys after their parent. The export ends with a blank line, and a key without values still
  // gets its header.
  const Lines expected = {
      "",
      "[HKEY_CURRENT_USER\\Software\\T]",
      "@=\"default\"",
      "\"Num\"=dword:0000000a",
      "\"Exp\"=hex(2):25,41,25,00",
      "",
      "[HKEY_CURRENT_USER\\Software\\T\\Bare]",
      "",
      "[HKEY_CURRENT_USER\\Software\\T\\Sub]",
      "\"Str\"=\"a \\\"q\\\" and \\\\ back\"",
      "",
  };
  const Lines exported = TreeExport(registry, RegRoot::CurrentUser, "Software\\T");
  EXPECT_EQ(expected, exported);

  // What the export wrote imports back to the same registry content.
  MemoryRegistry again;
  // The export re-imports into a registry that exports identically, and the hex(2) value keeps
  // both its bytes and its kind.
  LoadRegistryText(again, RegText(exported));
  EXPECT_EQ(exported, TreeExport(again, RegRoot::CurrentUser, "Software\\T"));
  EXPECT_EQ(Read(registry, "Software\\T", "Exp").data, Read(again, "Software\\T", "Exp").data);
  EXPECT_EQ(kRegExpandSz, Read(again, "Software\\T", "Exp").kind);
}

TEST(ExRegistryExport, ByteListsWrapAndComeBackWhole) {
  struct Case {
    size_t size;
    Lines lines;
  };
  // The first line is the 10-character prefix plus three characters per byte. With 40 bytes it
  // takes 23 pieces (79 characters) and breaks, and the rest goes on a line indented by two
  // blanks. With 23 bytes the last piece has no comma and reaches 78 characters. 22 bytes (75
  // characters) fit on one line.
  const Case cases[] = {
      {40,
       {"\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\",
        "  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27"}},
      // The last piece itself reaches the limit: a line of two blanks ends the group.
      {23,
       {"\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16\\",
        "  "}},
      {22, {"\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15"}},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    EXPECT_EQ(kRegOk, registry.OpenKey(RegRoot::LocalMachine, "K", kKeyAllAccess, true)
        ->SetValue("bin", kRegBinary, Counting(c.size)));
    // Every expected export is a blank line, the header, the byte lines and a closing blank line.
    Lines expected = {"", "[HKEY_LOCAL_MACHINE\\K]"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("");
    const Lines exported = TreeExport(registry, RegRoot::LocalMachine, "K");
    EXPECT_EQ(expected, exported) << c.size;

    MemoryRegistry again;
    LoadRegistryText(again, RegText(exported));
    const Value back = Read(again, "K", "bin", RegRoot::LocalMachine);
    EXPECT_EQ(kRegBinary, back.kind) << c.size;
    // The wrapped lines, the lone two-blank line included, read back to exactly the original
    // bytes.
    EXPECT_EQ(Counting(c.size), back.data) << c.size;
  }

  // Several continuation lines, each within the limit plus its backslash.
  MemoryRegistry registry;
  // A kind with no named form still comes back with its number after the round trip.
  EXPECT_EQ(kRegOk, registry.OpenKey(RegRoot::LocalMachine, "K", kKeyAllAccess, true)
      ->SetValue("v", 7, Counting(300)));
  const Lines exported = TreeExport(registry, RegRoot::LocalMachine, "K");
  ASSERT_GT(exported.size(), 6u);
  // Of the 300 bytes, the first line holds 23 and each continuation holds 25: 2 blanks + 75
  // characters + a backslash = 78. The remaining 277 bytes fill 11 full lines at indices 3 to 13,
  // and 2 bytes go on the last data line. The loop stops before that line and the closing blank.
  for (size_t i = 3; i + 2 < exported.size(); ++i) {
    EXPECT_EQ("  ", exported[i].substr(0, 2));
    EXPECT_EQ(78u, exported[i].size());
  }
  MemoryRegistry again;
  LoadRegistryText(again, RegText(exported));
  EXPECT_EQ(Counting(300), Read(again, "K", "v", RegRoot::LocalMachine).data);
  EXPECT_EQ(7u, Read(again, "K", "v", RegRoot::LocalMachine).kind);
}

TEST(ExRegistryExport, SingleValues) {
  MemoryRegistry registry;
  LoadRegistryText(registry,
                   "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\V]\n"
                   "@=\"def\"\n\"Num\"=dword:0000000a\n\"Exp\"=hex(2):41,00\n"
                   "\"Odd\"=hex(4):01,02\n\"C:\\\\dir\\\\\\\"q\\\".dll\"=\"x\"\n");
  struct Case {
    const char* name;
    uint32_t kind;
    const char* line;
  };
  // Each case exports alone as its key header, one value line and a blank line. The default value
  // is written as @, and a dword whose data is not four bytes becomes a hex list under its kind
  // number. Backslashes and quotes in a name are escaped. A missing value reports kind 0 and is
  // written with nothing after the equals sign.
  const Case cases[] = {
      {"", kRegSz, "@=\"def\""},
      {"Num", kRegDword, "\"Num\"=dword:0000000a"},
      {"Exp", kRegExpandSz, "\"Exp\"=hex(2):41,00"},
      // A number of another size keeps its bytes.
      {"Odd", kRegDword, "\"Odd\"=hex(4):01,02"},
      {"C:\\dir\\\"q\".dll", kRegSz, "\"C:\\\\dir\\\\\\\"q\\\".dll\"=\"x\""},
      {"Missing", 0, "\"Missing\"="},
  };
  TExRegistry ex(registry);
  ASSERT_TRUE(ex.OpenKey("\\Software\\V", false));
  Lines all;
  for (const Case& c : cases) {
    EXPECT_EQ(c.kind, ex.GetValueKind(c.name)) << c.name;
    Lines lines;
    ex.ExportValue(c.name, lines);
    EXPECT_EQ((Lines{"[HKEY_CURRENT_USER\\Software\\V]", c.line, ""}), lines) << c.name;
    all.insert(all.end(), lines.begin(), lines.end());
  }

  // Every value comes back under its own name with its own kind and data.
  MemoryRegistry again;
  // All groups are imported together; the missing value stays missing because a line ending at =
  // stores nothing.
  LoadRegistryText(again, RegText(all));
  for (const Case& c : cases) {
    const Value before = Read(registry, "Software\\V", c.name);
    const Value after = Read(again, "Software\\V", c.name);
    EXPECT_EQ(before.status, after.status) << c.name;
    EXPECT_EQ(before.kind, after.kind) << c.name;
    EXPECT_EQ(before.data, after.data) << c.name;
  }

  // After CloseKey there is no current key: kinds read as 0 and a tree export adds no lines.
  ex.CloseKey();
  EXPECT_EQ(0u, ex.GetValueKind("Num"));
  Lines none;
  ex.ExportKeyTree(none);
  EXPECT_TRUE(none.empty());
}

TEST(ExRegistryExport, LineBreaksNeverMakeLinesOfTheirOwn) {
  MemoryRegistry registry;
  auto key = registry.OpenKey(RegRoot::CurrentUser, "K", kKeyAllAccess, true);
  // The string holds CR LF followed by text shaped like a key header and a value line.
  const std::string injected = "x\r\n[HKEY_LOCAL_MACHINE\\Run]\r\n\"evil\"=\"1";
  EXPECT_EQ(kRegOk, key->SetValue("text", kRegSz, RegStringData(injected)));
  EXPECT_EQ(kRegOk, key->SetValue("bad\nname", kRegSz, RegStringData("1")));
  EXPECT_EQ(kRegOk, registry.OpenKey(RegRoot::CurrentUser, "K\\bad\nkey", kKeyAllAccess, true)
      ->SetValue("v", kRegSz, RegStringData("2")));

  // Neither the value nor the subkey whose name holds a line feed appears in the export.
  const Lines tree = TreeExport(registry, RegRoot::CurrentUser, "K");
  // The key's header and the two lines of one hex group: nothing of the
  // other key, nothing of the other value.
  ASSERT_EQ(5u, tree.size());
  EXPECT_EQ("[HKEY_CURRENT_USER\\K]", tree[1]);
  // A string containing line breaks is exported as a hex(1) byte list instead of quoted text, so
  // the line starts with the bytes of x, CR, LF and [.
  EXPECT_EQ(0u, tree[2].find("\"text\"=hex(1):78,0d,0a,5b,"));
  TExRegistry ex(registry);
  ASSERT_TRUE(ex.OpenKey("\\K", false));
  Lines single;
  ex.ExportValue("text", single);
  ex.ExportValue("bad\nname", single);
  EXPECT_EQ(0u, single[1].find("\"text\"=hex(1):78,0d,0a,5b,"));
  // For both exports, no line holds CR or LF. Re-importing restores the exact string as kRegSz and
  // creates neither the key named inside the string nor a value named bad.
  for (const Lines& lines : {tree, single}) {
    for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find_first_of("\r\n"));
    MemoryRegistry again;
    LoadRegistryText(again, RegText(lines));
    EXPECT_EQ(RegStringData(injected), Read(again, "K", "text").data);
    EXPECT_EQ(kRegSz, Read(again, "K", "text").kind);
    EXPECT_FALSE(again.KeyExists(RegRoot::LocalMachine, "Run"));
    EXPECT_EQ(kRegNotFound, Read(again, "K", "bad").status);
  }
}

TEST(ExRegistryImport, FirstLineMustBeRegedit4) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Blank lines, whitespace-only lines and ';' lines, indented or not, are skipped before the
  // header. The header must then be exactly REGEDIT4, including case and with no surrounding
  // blanks. CR, LF and CR LF all end lines.
  const Case cases[] = {
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n", true},
      {"\r\n; exported\r\n  ;indented\r\n \t \r\nREGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"", true},
      {"REGEDIT4\r[HKEY_CURRENT_USER\\A]\r\"v\"=\"1\"\r", true},
      {"regedit4\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n", false},
      {"REGEDIT4 \r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n", false},
      {" REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n", false},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n", false},
      {"; only a comment\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    if (c.accepted) {
      EXPECT_NO_THROW(LoadRegistryText(registry, c.text)) << c.text;
    } else {
      try {
        LoadRegistryText(registry, c.text);
        ADD_FAILURE() << "accepted: " << c.text;
      } catch (const RegistryError& e) {
        EXPECT_STREQ("Bad file format.  Missing REGEDIT4 in first line.", e.what());
      }
    }
    // A rejected file writes nothing, so key A exists only when the text was accepted.
    EXPECT_EQ(c.accepted, registry.KeyExists(RegRoot::CurrentUser, "A")) << c.text;
  }
}

TEST(ExRegistryImport, ValueLines) {
  struct Case {
    const char* line;
    const char* name;
    long status;
    uint32_t kind;
    std::string data;
  };
  // Blanks around = and : and the case of dword and hex are ignored, and a hex list may continue
  // across a backslash line break. hex(-1) and hex(4294967295) both give kind 0xFFFFFFFF. The last
  // six lines store nothing and do not throw: no data, no =, an unknown type, no colon, a - and an
  // unquoted name.
  const Case cases[] = {
      {"@=\"d\"", "", kRegOk, kRegSz, RegStringData("d")},
      {"\"n\"=dword:0000000a", "n", kRegOk, kRegDword, RegDwordData(10)},
      {"\"n\" = DWORD: ffffffff", "n", kRegOk, kRegDword, RegDwordData(0xFFFFFFFF)},
      {"\"b\"=hex:1,  02 ,fff,0", "b", kRegOk, kRegBinary, Bytes({1, 2, 0xff, 0})},
      {"\"b\"=Hex(7):61,00,00", "b", kRegOk, 7, Bytes({'a', 0, 0})},
      {"\"b\"=hex(2):41,\\\n  42,00", "b", kRegOk, kRegExpandSz, Bytes({'A', 'B', 0})},
      {"\"s\"=\"x\\\\y\\\"z\"", "s", kRegOk, kRegSz, RegStringData("x\\y\"z")},
      {"\"q\\\"\\\\\"=\"1\"", "q\"\\", kRegOk, kRegSz, RegStringData("1")},
      {"\"k\"=hex(-1):01", "k", kRegOk, 0xFFFFFFFFu, Bytes({1})},
      {"\"k\"=hex(4294967295):01", "k", kRegOk, 0xFFFFFFFFu, Bytes({1})},
      {"\"s\"=\"\"", "s", kRegOk, kRegSz, RegStringData("")},
      {"\"s\"=", "s", kRegNotFound, 0, ""},
      {"\"s\" \"x\"", "s", kRegNotFound, 0, ""},
      {"\"s\"=qword:01", "s", kRegNotFound, 0, ""},
      {"\"s\"=dword 0a", "s", kRegNotFound, 0, ""},
      {"\"s\"=-", "s", kRegNotFound, 0, ""},
      {"x=\"y\"", "x", kRegNotFound, 0, ""},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    LoadRegistryText(registry, std::string("REGEDIT4\n[HKEY_USERS\\K]\n") + c.line + "\n");
    const Value v = Read(registry, "K", c.name, RegRoot::Users);
    EXPECT_EQ(c.status, v.status) << c.line;
    EXPECT_EQ(c.kind, v.kind) << c.line;
    EXPECT_EQ(c.data, v.data) << c.line;
  }
}

TEST(ExRegistryImport, OnlyQuoteAndBackslashAreEscapes) {
  struct Case {
    const char* line;
    const char* name;
    std::string data;
  };
  const Case cases[] = {
      // Files that escape nothing: every other backslash is kept.
      {"\"C:\\WINDOWS\\system32\\foo.dll\"=dword:00000001", "C:\\WINDOWS\\system32\\foo.dll", RegDwordData(1)},
      {"\"p\"=\"C:\\Program Files\\x.exe\"", "p", RegStringData("C:\\Program Files\\x.exe")},
      {"\"p\"=\"a\\nb\\t\"", "p", RegStringData("a\\nb\\t")},
      // Escaped the export's way.
      {"\"C:\\\\dir\\\\a.dll\"=\"C:\\\\x \\\"y\\\"\"", "C:\\dir\\a.dll", RegStringData("C:\\x \"y\"")},
  };
  // A backslash is an escape only before another backslash or a quote; before any other character,
  // both characters are kept.
  for (const Case& c : cases) {
    MemoryRegistry registry;
    LoadRegistryText(registry, std::string("REGEDIT4\n[HKEY_USERS\\K]\n") + c.line + "\n");
    EXPECT_EQ(c.data, Read(registry, "K", c.name, RegRoot::Users).data) << c.line;
  }
}

TEST(ExRegistryImport, KeysDeeperThanTheRegistryAllowsEndTheImport) {
  // Builds a key line under HKEY_USERS with depth components, each named k.
  auto keyLine = [](size_t depth) {
    std::string line = "[HKEY_USERS";
    for (size_t i = 0; i < depth; ++i) line += "\\k";
    return line + "]\n";
  };
  MemoryRegistry registry;
  // A key exactly kMaxKeyDepth levels deep is accepted and its value written.
  LoadRegistryText(registry, "REGEDIT4\n" + keyLine(kMaxKeyDepth) + "\"v\"=\"1\"\n");
  std::string deepest = "k";
  for (size_t i = 1; i < kMaxKeyDepth; ++i) deepest += "\\k";
  EXPECT_EQ(kRegOk, Read(registry, deepest, "v", RegRoot::Users).status);
  try {
    LoadRegistryText(registry, "REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=\"1\"\n" + keyLine(20000) + "\"v\"=\"1\"\n");
    ADD_FAILURE() << "no error";
  } catch (const RegistryError& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("Line 4: "));
    EXPECT_NE(std::string::npos, std::string(e.what()).find("more than 512 levels deep"));
  }
  EXPECT_EQ(kRegOk, Read(registry, "A", "a", RegRoot::Users).status);  // before it stays
  // The failed load creates nothing deeper than the limit.
  EXPECT_FALSE(registry.KeyExists(RegRoot::Users, deepest + "\\k"));
}

TEST(ExRegistryImport, FailureRules) {
  // A number that cannot be read ends the import; what came before stays.
  for (const char* bad : {"\"n\"=dword:xyz", "\"n\"=dword:100000000", "\"n\"=hex(x):01"}) {
    MemoryRegistry registry;
    const std::string text =
        std::string("REGEDIT4\n[HKEY_USERS\\K]\n\"a\"=\"1\"\n") + bad + "\n\"z\"=\"2\"\n";
    // Unreadable dword text, a value beyond 32 bits and a non-numeric hex kind raise
    // ConversionError. The import stops there, so z after it is never written.
    EXPECT_THROW(LoadRegistryText(registry, text), ConversionError) << bad;
    EXPECT_EQ(kRegOk, Read(registry, "K", "a", RegRoot::Users).status) << bad;
    EXPECT_EQ(kRegNotFound, Read(registry, "K", "z", RegRoot::Users).status) << bad;
  }

  // Raw data that will not write is passed over; a string or number raises.
  MemoryRegistry registry;
  // Writes under Locked are refused. The hex value is skipped and the import goes on to Open,
  // while a failed string or dword write raises RegistryError carrying kRegAccessDenied.
  registry.DenyWrites(RegRoot::Users, "Locked");
  const std::string head = "REGEDIT4\n[HKEY_USERS\\Locked]\n\"h\"=hex:01\n[HKEY_USERS\\Open]\n";
  EXPECT_NO_THROW(LoadRegistryText(registry, head + "\"a\"=\"1\"\n"));
  EXPECT_EQ(kRegOk, Read(registry, "Open", "a", RegRoot::Users).status);
  for (const char* line : {"\"s\"=\"1\"", "\"d\"=dword:00000001"}) {
    try {
      LoadRegistryText(registry, std::string("REGEDIT4\n[HKEY_USERS\\Locked]\n") + line + "\n");
      ADD_FAILURE() << line;
    } catch (const RegistryError& e) {
      EXPECT_EQ(kRegAccessDenied, e.code) << line;
    }
  }

  test::MemoryFileSystem fs;
  TExRegistry ex(registry);
  // A file that cannot be read raises RegistryError; a readable CR LF file imports as its text
  // would.
  EXPECT_THROW(ex.ImportRegFile("C:\\missing.reg", fs), RegistryError);
  fs.Put("C:\\good.reg", "REGEDIT4\r\n[HKEY_USERS\\FromFile]\r\n\"v\"=dword:00000002\r\n");
  ex.ImportRegFile("C:\\good.reg", fs);
  EXPECT_EQ(RegDwordData(2), Read(registry, "FromFile", "v", RegRoot::Users).data);
}

TEST(ExRegistryImport, ValuesOfAnInvalidKeyLineGoNowhere) {
  const char* kBadKeyLines[] = {
      "[HKEY_NOWHERE\\Software\\X]", "[hkey_current_user\\Software\\X]", "[HKEY_CURRENT_USER\\]",
      "[HKEY_CURRENT_USER]",         "[HKEY_CURRENT_USER\\Software\\X",   "[-HKEY_CURRENT_USER\\Software\\X]",
  };
  for (const char* bad : kBadKeyLines) {
    MemoryRegistry registry;
    TExRegistry ex(registry);
    // The caller's open key does not receive values that come before any key line.
    ASSERT_TRUE(ex.OpenKey("\\Software\\Open", true));
    // After the invalid key line, a string, a hex value and a default value are all dropped until
    // the next valid key line, B. The rejected forms are an unknown root, a lower-case root, an
    // empty or missing subpath, a missing ] and a leading -.
    ex.ImportRegText(std::string("REGEDIT4\n\"early\"=\"1\"\n[HKEY_CURRENT_USER\\Software\\A]\n"
                                 "\"a\"=\"1\"\n") +
                     bad + "\n\"stray\"=\"2\"\n\"raw\"=hex:01\n@=\"3\"\n"
                           "[HKEY_CURRENT_USER\\Software\\B]\n\"b\"=\"4\"\n");
    const Lines a = TreeExport(registry, RegRoot::CurrentUser, "Software");
    // Software appears as the parent created for A and B. Open exists because OpenKey was called
    // with create true, but it holds no values.
    const Lines expected = {
        "", "[HKEY_CURRENT_USER\\Software]",
        "", "[HKEY_CURRENT_USER\\Software\\A]", "\"a\"=\"1\"",
        "", "[HKEY_CURRENT_USER\\Software\\B]", "\"b\"=\"4\"",
        "", "[HKEY_CURRENT_USER\\Software\\Open]",
        "",
    };
    EXPECT_EQ(expected, a) << bad;
    // Dropped values are not written at the root either.
    EXPECT_EQ(kRegNotFound, Read(registry, "", "stray").status) << bad;
  }
}

TEST(ExRegistryWalk, OrderSizesAndLargeValues) {
  MemoryRegistry registry;
  LoadRegistryText(registry,
                   "REGEDIT4\n[HKEY_CURRENT_USER\\W]\n\"z\"=\"1\"\n\"a\"=dword:00000002\n"
                   "[HKEY_CURRENT_USER\\W\\beta\\inner]\n[HKEY_CURRENT_USER\\W\\Alpha]\n\"v\"=hex:\n");
  // Values as large as the first buffer and larger still are read whole.
  auto key = registry.OpenKey(RegRoot::CurrentUser, "W\\beta", kKeyAllAccess, false);
  EXPECT_EQ(kRegOk, key->SetValue("big", kRegBinary, std::string(65536, 'x')));
  EXPECT_EQ(kRegOk, key->SetValue("bigger", kRegBinary, std::string(200000, 'y')));

  struct Seen {
    std::string path;
    bool hasValue;
    std::string name;
    uint32_t size;
    size_t dataSize;
    uint32_t kind;
    bool operator==(const Seen& o) const {
      return path == o.path && hasValue == o.hasValue && name == o.name && size == o.size &&
             dataSize == o.dataSize && kind == o.kind;
    }
  };
  // The walk runs both with and without fetching data: sizes are reported either way, data only
  // when fetch is true.
  for (bool fetch : {true, false}) {
    std::vector<Seen> seen;
    TExRegistry ex(registry, kKeyRead);
    ASSERT_TRUE(ex.OpenKey("\\W", false));
    ex.WalkKeyTree(fetch, [&](const RegWalkItem& i) {
      seen.push_back({i.keyPath, i.hasValue, i.valueName, i.dataSize, i.data.size(), i.kind});
    });
    const size_t d = fetch ? 1 : 0;
    // A key's values come in stored order (z before a), then its subkeys, each walked fully before
    // the next. Alpha precedes beta although beta was created first. A key with no values yields
    // one item with hasValue false. Paths omit the root name, and the string "1" measures two
    // bytes.
    const std::vector<Seen> expected = {
        {"W", true, "z", 2, 2 * d, kRegSz},
        {"W", true, "a", 4, 4 * d, kRegDword},
        {"W\\Alpha", true, "v", 0, 0, kRegBinary},
        {"W\\beta", true, "big", 65536, 65536 * d, kRegBinary},
        {"W\\beta", true, "bigger", 200000, 200000 * d, kRegBinary},
        {"W\\beta\\inner", false, "", 0, 0, 0},
    };
    EXPECT_EQ(expected, seen) << fetch;
  }
}

TEST(ExRegistryBind, RemoteFailureRaisesAndBindsNothing) {
  MemoryRegistry registry;
  LoadRegistryText(registry, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\X]\n\"v\"=\"1\"\n");
  TExRegistry ex(registry);
  try {
    // Binding to an unreachable remote machine raises, with the host name and a code in the
    // message.
    ex.BindRootKey(RegRoot::LocalMachine, "far-host");
    ADD_FAILURE() << "connected";
  } catch (const RegistryError& e) {
    EXPECT_STREQ("Unable to connect to the registry on far-host (53)", e.what());
  }
  // The failed bind still records the machine name, but no key can be opened afterwards.
  EXPECT_EQ("far-host", ex.MachineName());
  // No silent fall-back to the local registry.
  EXPECT_FALSE(ex.OpenKey("\\Software\\X", false));
  // Import also raises instead of writing to the local registry, whose value stays "1".
  EXPECT_THROW(ex.ImportRegText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\X]\n\"v\"=\"2\"\n"),
               RegistryError);
  EXPECT_EQ(RegStringData("1"), Read(registry, "Software\\X", "v", RegRoot::LocalMachine).data);

  // An empty machine name rebinds to the local registry; NamingRoot then returns the bound root's
  // numeric value.
  ex.BindRootKey(RegRoot::LocalMachine, "");
  EXPECT_TRUE(ex.OpenKey("\\Software\\X", false));
  EXPECT_EQ(kRegSz, ex.GetValueKind("v"));
  EXPECT_EQ(0x80000002u, ex.NamingRoot());
}

}  // namespace
}  // namespace orv
