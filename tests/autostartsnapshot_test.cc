/*
 * Checks the autostart snapshot end to end: a registry text fixture is loaded into an in-memory
 * registry, built into a snapshot document and compared with the expected text; the document is
 * then saved to the file "mp" and read back. The saved bytes are checked against the cipher key.
 * Other tests cover the rule that a later start reads the file instead of the registry, how a
 * missing, locked or oddly ended file is handled, and how the document parses text as an ini
 * document.
 */
#include "core/autostartsnapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cipher.h"
#include "platform/memory_registry.h"
#include "remedy/exregistry.h"
#include "tests/support/fakes.h"

namespace orv {
namespace {

// Covers each case the builder must sort out: a string, an expandable string, a dword, a binary
// value, a multi-string left out, a default value, an empty key, a sub-key and an unguarded key,
// plus HKLM spelled in capitals.
const char kFixture[] =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
    "\"Tray\"=\"C:\\\\Program Files\\\\Tray\\\\tray.exe /min\"\r\n"
    "\"Path\"=hex(2):25,57,49,4e,44,49,52,25,5c,61,2e,65,78,65,00\r\n"
    "\"Count\"=dword:ffffffff\r\n"
    "\"Blob\"=hex:01,02\r\n"
    "\"Multi\"=hex(7):61,00,00\r\n"
    "@=\"default run\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce]\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\Run]\r\n"
    "\"Guard\"=\"guard.exe\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Sub]\r\n"
    "\"Deep\"=\"not recorded\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"
    "\"Start Page\"=\"http://home.test/\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.exe]\r\n"
    "@=\"exefile\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\regfile\\shell\\open\\command]\r\n"
    "@=\"regedit.exe \\\"%1\\\"\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"Not\"=\"recorded\"\r\n";

// Sections in the order of the key table, in its spelling; values in the
// registry's order; empty keys, sub-keys, other keys and other kinds left out.
const char kExpectedText[] =
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
    "Tray=C:\\Program Files\\Tray\\tray.exe /min\r\n"
    "Path=%WINDIR%\\a.exe\r\n"
    "Count=4294967295\r\n"
    "Blob=1\r\n"
    "=default run\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
    "Guard=guard.exe\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"
    "Start Page=http://home.test/\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.exe]\r\n"
    "=exefile\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\regfile\\shell\\open\\command]\r\n"
    "=regedit.exe \"%1\"\r\n"
    "\r\n";

// The folder ends with a backslash, so the snapshot file name is appended directly.
const char kFolder[] = "C:\\Orvane\\";
const char kMp[] = "C:\\Orvane\\mp";

// EXPECT rather than ASSERT, so a missing file yields empty bytes and the caller's comparison
// fails with the path shown.
std::string ReadFile(const test::MemoryFileSystem& fs, const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(fs.ReadWholeFile(path, bytes)) << path;
  return bytes;
}

TEST(AutostartSnapshotTest, TheTwentyKeysInOrder) {
  // Spot-checks entries 0, 7, 13 and 19 of the table; a new or moved entry breaks these indexes.
  ASSERT_EQ(20u, kGuardedKeyCount);
  EXPECT_EQ("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
            SnapshotSection(kGuardedKeys[0].root, kGuardedKeys[0].path));
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
            SnapshotSection(kGuardedKeys[7].root, kGuardedKeys[7].path));
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\SearchUrl",
            SnapshotSection(kGuardedKeys[13].root, kGuardedKeys[13].path));
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\regfile\\shell\\open\\command",
            SnapshotSection(kGuardedKeys[19].root, kGuardedKeys[19].path));
  EXPECT_EQ(GuardGroup::Browser, kGuardedKeys[8].group);
  EXPECT_EQ(GuardGroup::FileAssociations, kGuardedKeys[14].group);
  EXPECT_EQ("HKEY_USERS\\x", SnapshotSection(RegRoot::Users, "x"));
  EXPECT_EQ("HKEY_CLASSES_ROOT\\x", SnapshotSection(RegRoot::ClassesRoot, "x"));
}

TEST(AutostartSnapshotTest, FileLayoutFromARegistryFixture) {
  MemoryRegistry registry;
  LoadRegistryText(registry, kFixture);
  SnapshotDocument snapshot;
  BuildAutostartSnapshot(registry, snapshot);
  const std::string text = kExpectedText;
  EXPECT_EQ(text, snapshot.Text());

  test::MemoryFileSystem fs;
  ASSERT_TRUE(SaveAutostartSnapshot(fs, kFolder, snapshot));
  const std::string bytes = ReadFile(fs, kMp);
  // The text and seven zero bytes, each combined with the key from the first
  // byte on, then one plain zero byte.
  ASSERT_EQ(text.size() + 7 + 1, bytes.size());
  // Stops one byte short of the end, because the final zero byte is stored without the key.
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    const char plain = i < text.size() ? text[i] : '\0';
    ASSERT_EQ(char(plain ^ kCipherKey[i % kCipherKeyLength]), bytes[i]) << "byte " << i;
  }
  EXPECT_EQ('\0', bytes.back());
  EXPECT_EQ(text, DecodeSnapshotFile(bytes));
}

TEST(AutostartSnapshotTest, FirstStartCreatesTheFileALaterStartLoadsAndRewritesIt) {
  MemoryRegistry registry;
  LoadRegistryText(registry, kFixture);
  test::MemoryFileSystem fs;
  SnapshotDocument first;
  PrepareAutostartSnapshot(registry, fs, kFolder, first);
  // No file exists yet, so Prepare builds the snapshot from the registry and saves it.
  EXPECT_EQ(kExpectedText, DecodeSnapshotFile(ReadFile(fs, kMp)));

  // Later starts take the file, not the registry.
  LoadRegistryText(registry,
                   "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                   "Run]\n\"Later\"=\"later.exe\"\n");
  SnapshotDocument later;
  later.Set("Stale", "x", "y");
  // The "Later" value now in the registry and the stale "Stale" section must both be gone: the
  // document is replaced by the file's contents, and the file is written again unchanged.
  PrepareAutostartSnapshot(registry, fs, kFolder, later);
  EXPECT_EQ(kExpectedText, later.Text());
  EXPECT_EQ(kExpectedText, DecodeSnapshotFile(ReadFile(fs, kMp)));
}

TEST(AutostartSnapshotTest, FilesWrittenByTheMonitorLoadWhateverTheirLastByte) {
  const std::string text = "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]"
                           "\r\nA=a.exe\r\n\r\n";
  std::string good = EncodeSnapshotFile(text);
  std::string changed = good;
  changed.back() = '\x77';
  std::string missing = good.substr(0, good.size() - 1);
  std::string shortTail = good.substr(0, text.size() + 1);  // one enciphered zero left
  // Each layout must decode to the same text and be rewritten with seven enciphered zeros and a
  // plain final zero.
  for (const std::string* bytes : {&good, &changed, &missing, &shortTail}) {
    test::MemoryFileSystem fs;
    fs.Put(kMp, *bytes);
    SnapshotDocument snapshot;
    EXPECT_TRUE(LoadAutostartSnapshot(fs, kFolder, snapshot));
    EXPECT_EQ(text, snapshot.Text());
    EXPECT_EQ(good, ReadFile(fs, kMp)) << "rewritten in the scanner's layout";
  }
}

TEST(AutostartSnapshotTest, NoFileNoValuesAndUnreadableFiles) {
  test::MemoryFileSystem fs;
  SnapshotDocument snapshot;
  snapshot.Set("Kept", "a", "b");
  // No file means false and the document keeps its contents.
  EXPECT_FALSE(LoadAutostartSnapshot(fs, kFolder, snapshot));
  EXPECT_EQ("[Kept]\r\na=b\r\n\r\n", snapshot.Text());

  // An empty snapshot leaves no file behind.
  fs.Put(kMp, "old");
  MemoryRegistry empty;
  BuildAutostartSnapshot(empty, snapshot);
  EXPECT_TRUE(snapshot.Empty());
  // Saving an empty document deletes the old file and still counts as success.
  EXPECT_TRUE(SaveAutostartSnapshot(fs, kFolder, snapshot));
  EXPECT_FALSE(fs.FileExists(kMp));

  // A file that is there but cannot be read (the monitor holds it) is kept.
  struct Locked : test::MemoryFileSystem {
    bool ReadWholeFile(const std::string&, std::string&) const override { return false; }
  } locked;
  locked.Put(kMp, "monitor's bytes");
  snapshot.Set("Kept", "a", "b");
  // An unreadable file that exists still reports true, but leaves both the document and the file
  // untouched.
  EXPECT_TRUE(LoadAutostartSnapshot(locked, kFolder, snapshot));
  EXPECT_EQ("[Kept]\r\na=b\r\n\r\n", snapshot.Text());
  std::string bytes;
  EXPECT_TRUE(locked.test::MemoryFileSystem::ReadWholeFile(kMp, bytes));
  EXPECT_EQ("monitor's bytes", bytes);
}

TEST(AutostartSnapshotTest, RegistryTextsCannotAddLinesOrEntries) {
  MemoryRegistry registry;
  LoadRegistryText(registry,
                   "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                   "Run]\n\"Start\"=\"a.exe\"\n\"a=b\"=\"x\"\n\"[x]\"=\"x\"\n\";c\"=\"x\"\n");
  // A value whose text holds line breaks, as a program may write it.
  auto run = registry.OpenKey(RegRoot::CurrentUser,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Run", kKeyAllAccess, false);
  ASSERT_TRUE(run);
  EXPECT_EQ(kRegOk, run->SetValue("Sneaky", kRegSz,
                RegStringData("a.exe\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.exe]\r\nHidden=evil.exe")));
  SnapshotDocument snapshot;
  BuildAutostartSnapshot(registry, snapshot);
  const std::string text = snapshot.Text();
  // Line breaks in a value become blanks (the "\r\n\r\n" gives four), and the names "a=b", "[x]"
  // and ";c" are left out, so no value can open a new section or entry.
  EXPECT_EQ("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
            "Start=a.exe\r\n"
            "Sneaky=a.exe    [HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.exe]  Hidden=evil.exe\r\n"
            "\r\n",
            text);
  SnapshotDocument reread;
  // Parsing the built text again must give the same text and one section.
  reread.Parse(text);
  EXPECT_EQ(text, reread.Text());
  EXPECT_EQ(1u, reread.Sections().size());
}

TEST(AutostartSnapshotTest, TextIsReadAsAnIniDocument) {
  SnapshotDocument snapshot;
  snapshot.Parse(
      "ignored=before any section\n"
      "[ S ]\r\n"
      "  name = value with blanks  \r\n"
      "=default\r\n"
      "; comment=no\r\n"
      "no equals sign\r\n"
      "NAME=second is dropped\r\n"
      "[]\r\n"
      "orphan=after an empty section name\r\n"
      "[T]\r"
      "x==y\n"
      "[s]\n"
      "more=continues S\n"
      "[Empty]\n");
  // Lines before any section, comment lines and lines without '=' are skipped. Blanks around
  // names, values and section names are trimmed. A repeated name keeps its first value. Entries
  // after "[]" are dropped, and a lone "\r" ends a line. "[s]" continues "S" and keeps the first
  // spelling, while an empty section is still written.
  EXPECT_EQ("[S]\r\nname=value with blanks\r\n=default\r\nmore=continues S\r\n\r\n"
            "[T]\r\nx==y\r\n\r\n"
            "[Empty]\r\n\r\n",
            snapshot.Text());
  ASSERT_NE(nullptr, snapshot.Find("s", "NaMe"));
  EXPECT_EQ("value with blanks", *snapshot.Find("s", "NaMe"));
  // Only the first '=' splits a line, so "x==y" gives the value "=y".
  EXPECT_EQ("=y", *snapshot.Find("T", "x"));
  EXPECT_EQ(nullptr, snapshot.Find("T", "y"));

  EXPECT_TRUE(snapshot.Set("T", "x", "z"));
  // A name with '=' is refused, as when building from the registry.
  EXPECT_FALSE(snapshot.Set("T", "a=b", "z"));
  // Removes the default entry "=default" of S; section and entry names match without regard to
  // case.
  snapshot.Erase("s", "");
  EXPECT_EQ((SnapshotDocument::Entries{{"name", "value with blanks"}, {"more", "continues S"}}),
            snapshot.SectionEntries("S"));
  EXPECT_EQ("z", *snapshot.Find("T", "X"));
}

}  // namespace
}  // namespace orv
