/*
 * Tests the text that FileDetailsText builds for a path on the POSIX machine fixture, and also
 * FileTimeText and ReadAppVersion on their own. Files are written with the fixture's PutFile and
 * given times with utimensat on their native path. The returned text is then compared line by
 * line: each line is labelled to a fixed column and joined to the next by CRLF. The checks cover
 * when the size line appears, which version strings are read, which times are given for folders,
 * wildcard matches and missing paths, and when a time loses its clock part.
 */
#include "helper/filedetails.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/posix_machine.h"

namespace orv {
namespace {

// 100-ns ticks of a UTC date and time (1970 onwards), for fixtures.
FileTime Ticks(int64_t unixSeconds, int ms = 0) {
  // The seconds are scaled by 10^7 and the milliseconds by 10^4, both in FileTime's type, so
  // Ticks(t, 1) lies exactly 10000 ticks after Ticks(t).
  return static_cast<FileTime>(unixSeconds + 11644473600LL) * 10000000u +
         static_cast<FileTime>(ms) * 10000u;
}

class FileDetailsTest : public test::PosixMachine {
 protected:
  void SetUp() override {
    // The base fixture must be set up first, since making the folder goes through its drive
    // mapping.
    PosixMachine::SetUp();
    MakeFolder("C:\\Apps");
  }
  // Sets the access and modification times of a file on drive C.
  void SetTimes(const std::string& path, int64_t accessed, int64_t modified) {
    const timespec times[2] = {{static_cast<time_t>(accessed), 0},
                               {static_cast<time_t>(modified), 0}};
    // A failed ASSERT here only returns from this helper. The calling test goes on, so a failed
    // utimensat also shows up later as a mismatched time line.
    ASSERT_EQ(0, utimensat(AT_FDCWD, fs.NativePath(path).c_str(), times, 0));
  }
  // Goes through the fixture's system, so paths use the same drive mapping as PutFile.
  std::string Details(const std::string& path) { return FileDetailsText(system, path); }
};

TEST_F(FileDetailsTest, SizeLineFromOneKilobyte) {
  struct Row {
    size_t bytes;
    const char* line;
  };
  // Files under 1024 bytes get no size line, so their text starts with the created-on line. From
  // 1024 bytes on, the size is whole kilobytes rounded down: 2047 bytes give 1 KB and 1536000
  // bytes give 1500 KB.
  const Row rows[] = {{1023, nullptr}, {1024, "    FileSize           : 1 KB"},
                      {2047, "    FileSize           : 1 KB"},
                      {1024 * 1500, "    FileSize           : 1500 KB"}};
  for (const Row& row : rows) {
    // Each row rewrites the same file, so each row sees only its own size.
    PutFile("C:\\Apps\\f.bin", std::string(row.bytes, 'x'));
    const std::string text = Details("C:\\Apps\\f.bin");
    if (row.line == nullptr)
      EXPECT_EQ(0u, text.find("\r\n    Created on         : ")) << row.bytes;
    else
      EXPECT_EQ(0u, text.find(std::string(row.line) + "\r\n")) << row.bytes;
  }
}

TEST_F(FileDetailsTest, WholeTextOfAVersionedFile) {
  PutFile("C:\\Apps\\Tool.exe", std::string(3000, 'x'));
  // The file is accessed at the very start of a day and modified later that day. The tail
  // therefore shows the first time as a date only and the second with its clock time.
  SetTimes("C:\\Apps\\Tool.exe", 1079308800, 1079358330);  // midnight, then 13:45:30
  const std::string prefix = "\\StringFileInfo\\040904B0\\";
  system.SetVersionValues("C:\\Apps\\Tool.exe",
                          {{"\\VarFileInfo\\Translation", std::string("\x09\x04\xB0\x04", 4)},
                           {prefix + "FileVersion", std::string("2.0.1\0", 6)},
                           {prefix + "ProductVersion", std::string("2.0\0", 4)},
                           {prefix + "LegalCopyright", std::string("Ours\t2004\0", 10)},
                           {prefix + "CompanyName", std::string("Fixture Co\0", 11)},
                           {prefix + "FileDescription", std::string("A tool\0", 7)},
                           {prefix + "ProductName", std::string("Z\0", 2)},
                           // Another language's strings are not read.
                           {"\\StringFileInfo\\040704E4\\InternalName", std::string("x\0", 2)}});
  // The path is asked for in upper case while the file was written in mixed case, and the full
  // details are still expected.
  const std::string text = Details("C:\\APPS\\TOOL.EXE");
  const std::string head =
      "    FileSize           : 2 KB"
      "\r\n    FileVersion        : 2.0.1"
      "\r\n    ProductVersion     : 2.0"
      "\r\n    Copyright          : Ours "
      "\r\n    CompanyName        : Fixture Co"
      "\r\n    FileDescription    : A tool"
      "\r\n    Created on         : ";
  // SetTimes does not set the creation time, so only the text before and after its value is
  // compared.
  ASSERT_EQ(head, text.substr(0, head.size()));
  const std::string tail =
      "\r\n    Last accessed      : 2004-03-15"
      "\r\n    Last modified      : 2004-03-15 13:45:30";
  // Requires some text between head and tail, namely the created-on value.
  ASSERT_GT(text.size(), head.size() + tail.size());
  EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
}

TEST_F(FileDetailsTest, VersionWithoutTranslationGivesNoStrings) {
  PutFile("C:\\Apps\\a.dll", "x");
  system.SetVersionValues("C:\\Apps\\a.dll",
                          {{"\\StringFileInfo\\040904B0\\FileVersion", std::string("1.0\0", 4)}});
  // Strings are looked up only through the translation list. With no list given, the FileVersion
  // under a language key is never read and the field stays empty.
  const TAppVersion version = ReadAppVersion(system, "C:\\Apps\\a.dll");
  EXPECT_EQ("", version.FileVersion);
}

TEST_F(FileDetailsTest, TimesOnlyForTheEntryThePathNames) {
  PutFile("C:\\Apps\\LongName.txt", std::string(2048, 'x'));
  // A folder: times only.
  const std::string folder = Details("C:\\Apps");
  EXPECT_EQ(0u, folder.find("\r\n    Created on         : "));
  // There are three line feeds, one before each of the created, accessed and modified lines, since
  // the text begins with a CRLF.
  EXPECT_EQ(3u, static_cast<size_t>(std::count(folder.begin(), folder.end(), '\n')));
  // A wildcard finds the file under another name: size, but no times.
  EXPECT_EQ("    FileSize           : 2 KB", Details("C:\\Apps\\long*.txt"));
  // A wildcard path gets only the matched entry's size line, with no leading CRLF and no time
  // lines.
  EXPECT_EQ("    FileSize           : 2 KB", Details("C:\\Apps\\LongNam?.txt"));
  // Nothing there: nothing to say.
  EXPECT_EQ("", Details("C:\\Apps\\none.txt"));
  // An empty path gives empty text, the same as a missing file.
  EXPECT_EQ("", Details(""));
}

TEST(FileTimes, MidnightHasNoTimePart) {
  PosixFileSystem fs;
  PosixSystem system(fs);
  // With zero milliseconds at the start of a day, the text is a date alone. One millisecond later
  // the clock part appears as 00:00:00, because the millisecond is not shown. Adding 86399 seconds
  // gives the last second of the day.
  EXPECT_EQ("2004-03-15", FileTimeText(system, Ticks(1079308800)));
  EXPECT_EQ("2004-03-15 00:00:00", FileTimeText(system, Ticks(1079308800, 1)));
  EXPECT_EQ("2004-03-15 23:59:59", FileTimeText(system, Ticks(1079308800 + 86399)));
}

}  // namespace
}  // namespace orv
