/*
 * Round-trip tests for the messages passed between the scanner and the monitor. Each builder
 * (ForwardedScanMessage, MonitorEventMessage, the two command builders, AccessBlockCountMessage)
 * is paired with its reader. Each reader also gets malformed texts and wrong identifiers, and must
 * then return false and leave its output argument as it was. Texts start with '@' and end each
 * field with '^'. The last tests cover CopyDataText, which bounds the received bytes, and the two
 * sender checks, which accept a message only from the partner executable in the program's own
 * folder.
 */
#include "core/ipcmessage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv {
namespace {

TEST(IpcMessageTest, AForwardedScanReadsBackAsItWasSent) {
  // The cases include all-empty fields, the "_nil" placeholder and bytes outside printable ASCII,
  // which must all come back unchanged.
  const ForwardedScan cases[] = {
      {"C:\\Some Folder", "_nil", "_nil", "_nil"},
      {"C:\\", "C:\\a.ini", "D:\\ref list.ref", "E:\\logs\\"},
      {"", "", "", ""},
      {"C:\\caf\xe9\xff", " ", "\x01", "_nil"},
  };
  for (const ForwardedScan& c : cases) {
    const IpcMessage message = ForwardedScanMessage(c);
    EXPECT_EQ(kForwardedCommandLine, message.identifier);
    // Every field is followed by '^', the last one included; for example, the second case becomes
    // "@C:\^C:\a.ini^D:\ref list.ref^E:\logs\^".
    EXPECT_EQ("@" + c.path + "^" + c.settingsFile + "^" + c.referenceFile + "^" + c.logFolder + "^", message.text);
    // Prefilled with "x", so an empty expected field proves that the reader overwrote it.
    ForwardedScan back{"x", "x", "x", "x"};
    ASSERT_TRUE(ReadForwardedScan(message, back)) << message.text;
    EXPECT_EQ(c.path, back.path);
    EXPECT_EQ(c.settingsFile, back.settingsFile);
    EXPECT_EQ(c.referenceFile, back.referenceFile);
    EXPECT_EQ(c.logFolder, back.logFolder);
  }
}

// The receiver splits at most the fields it expects: missing ones are
// empty, further text is ignored; texts it does not accept change nothing.
TEST(IpcMessageTest, TheScannerReadsEveryTextOfAForwardedScanSafely) {
  // Only identifier 4777 is read; 4776 and 5096 show that neighbouring identifiers are refused.
  // "@@" keeps the second '@' as part of the path. A lone "@" is refused while "@^" is read, so at
  // least one character after the '@' is needed.
  const struct {
    uint32_t identifier;
    std::string text;
    bool read;
    ForwardedScan expected;
  } cases[] = {
      {4777, "@C:\\x", true, {"C:\\x", "", "", ""}},
      {4777, "@C:\\x^a.ini", true, {"C:\\x", "a.ini", "", ""}},
      {4777, "@a^b^c^d^e^f^g", true, {"a", "b", "c", "d"}},
      {4777, "@^^^", true, {"", "", "", ""}},
      {4777, "@^", true, {"", "", "", ""}},
      {4777, "@@", true, {"@", "", "", ""}},
      {4777, "@", false, {}},
      {4777, "", false, {}},
      {4777, "C:\\x^a^b^c^", false, {}},
      {4776, "@C:\\x^_nil^_nil^_nil^", false, {}},
      {5096, "@C:\\x^_nil^_nil^_nil^", false, {}},
  };
  for (const auto& c : cases) {
    // Prefilled so that a refused text can be seen to leave every field untouched.
    ForwardedScan scan{"unchanged", "unchanged", "unchanged", "unchanged"};
    EXPECT_EQ(c.read, ReadForwardedScan(IpcMessage{c.identifier, c.text}, scan)) << c.text;
    // For a refused text, the expected result is the prefill itself.
    const ForwardedScan& expected = c.read ? c.expected : ForwardedScan{"unchanged", "unchanged", "unchanged", "unchanged"};
    EXPECT_EQ(expected.path, scan.path) << c.text;
    EXPECT_EQ(expected.settingsFile, scan.settingsFile) << c.text;
    EXPECT_EQ(expected.referenceFile, scan.referenceFile) << c.text;
    EXPECT_EQ(expected.logFolder, scan.logFolder) << c.text;
  }
}

TEST(IpcMessageTest, EventsReachTheMonitorWithTheirKindAndAtMostSevenFields) {
  // FieldText joins the six fields as '@' plus each field followed by '^', as the next expectation
  // shows.
  const IpcMessage sent = MonitorEventMessage(FieldText({"Objects Total : 3", "", "", "", "", "Orvane event (x)"}));
  EXPECT_EQ(67u, sent.identifier);
  EXPECT_EQ("@Objects Total : 3^^^^^Orvane event (x)^", sent.text);
  MonitorEvent event;
  ASSERT_TRUE(ReadMonitorEvent(sent, event));
  // The kind is taken from the identifier: 64 gives 0, 67 gives 3 and 74 gives 10, while 63 and 75
  // are refused. Fields are padded to seven, so the six sent fields gain one empty one.
  EXPECT_EQ(3, event.kind);
  EXPECT_EQ((std::vector<std::string>{"Objects Total : 3", "", "", "", "", "Orvane event (x)", ""}), event.fields);

  // A text of fifteen characters is read; extra fields beyond the seventh are dropped, as
  // "@1^...^9^" shows. A missing '@' and the monitor command text under 4096 are refused.
  const struct {
    uint32_t identifier;
    std::string text;
    bool read;
    int kind;
    std::vector<std::string> fields;
  } cases[] = {
      {64, "@0123456789abcd", true, 0, {"0123456789abcd", "", "", "", "", "", ""}},
      {74, "@1^2^3^4^5^6^7^8^9^", true, 10, {"1", "2", "3", "4", "5", "6", "7"}},
      {67, "@0123456789abc", false, 0, {}},  // shorter than 15
      {67, "0123456789abcdef", false, 0, {}},
      {63, "@0123456789abcdef", false, 0, {}},
      {75, "@0123456789abcdef", false, 0, {}},
      {4096, kMonitorCommandText, false, 0, {}},
  };
  for (const auto& c : cases) {
    // Kind 99 and the single "unchanged" field reveal any write made on a refused message.
    MonitorEvent read{99, {"unchanged"}};
    EXPECT_EQ(c.read, ReadMonitorEvent(IpcMessage{c.identifier, c.text}, read)) << c.identifier << " " << c.text;
    EXPECT_EQ(c.read ? c.kind : 99, read.kind) << c.text;
    EXPECT_EQ(c.read ? c.fields : std::vector<std::string>{"unchanged"}, read.fields) << c.text;
  }
}

TEST(IpcMessageTest, CommandsCarryOnlyTheirIdentifier) {
  // Monitor commands 0 to 5 travel as identifiers 4096 to 4101. The text is the same fixed string
  // for every command, so only the identifier carries the command.
  for (uint32_t n = 0; n <= 5; ++n) {
    const IpcMessage sent = MonitorCommandMessage(static_cast<MonitorCommand>(n));
    EXPECT_EQ(4096u + n, sent.identifier);
    EXPECT_EQ("@_bringtofront^_relay(128)^_forcereinit", sent.text);
    MonitorCommand read = MonitorCommand::kShow;
    ASSERT_TRUE(ReadMonitorCommand(sent, read));
    EXPECT_EQ(n, static_cast<uint32_t>(read));
  }
  // Scanner commands 0 to 2 travel as identifiers 5096 to 5098, again with one fixed text.
  for (uint32_t n = 0; n <= 2; ++n) {
    const IpcMessage sent = ScannerCommandMessage(static_cast<ScannerCommand>(n));
    EXPECT_EQ(5096u + n, sent.identifier);
    EXPECT_EQ("@_wuagkxlwndxw^_moqma(46)^_30629", sent.text);
    ScannerCommand read = ScannerCommand::kOpen;
    ASSERT_TRUE(ReadScannerCommand(sent, read));
    EXPECT_EQ(n, static_cast<uint32_t>(read));
  }
  MonitorCommand monitor = MonitorCommand::kReload;
  // The monitor reader refuses identifiers just outside 4096 to 4101 and texts that are too short,
  // and keeps kReload through all three refusals.
  EXPECT_FALSE(ReadMonitorCommand(IpcMessage{4102, kMonitorCommandText}, monitor));
  EXPECT_FALSE(ReadMonitorCommand(IpcMessage{4095, kMonitorCommandText}, monitor));
  EXPECT_FALSE(ReadMonitorCommand(IpcMessage{4096, "@_bringtofront"}, monitor));  // 14 characters
  EXPECT_EQ(MonitorCommand::kReload, monitor);
  ScannerCommand scanner = ScannerCommand::kOpenMonitorSettings;
  EXPECT_FALSE(ReadScannerCommand(IpcMessage{5099, kScannerCommandText}, scanner));
  // The scanner reader needs less text: "@" is refused but "@x" is read. Identifier 5098 then
  // yields command 2, kMonitorStateChanged.
  EXPECT_FALSE(ReadScannerCommand(IpcMessage{5096, "@"}, scanner));
  EXPECT_TRUE(ReadScannerCommand(IpcMessage{5098, "@x"}, scanner));
  EXPECT_EQ(ScannerCommand::kMonitorStateChanged, scanner);
}

TEST(IpcMessageTest, TheAccessBlockCountIsTakenOnlyWhenItIsA32BitNumber) {
  // The text must be '@' followed by an optional sign and decimal digits only, with a value within
  // int32. For example, 2147483647 is read, 2147483648 is refused, and a leading blank or a
  // trailing letter is refused.
  const struct {
    std::string text;
    bool read;
    int32_t count;
  } cases[] = {
      {"@12", true, 12},
      {"@0", true, 0},
      {"@+7", true, 7},
      {"@-5", true, -5},
      {"@2147483647", true, 2147483647},
      {"@-2147483648", true, -2147483647 - 1},
      {"@2147483648", false, 0},
      {"@-2147483649", false, 0},
      {"@99999999999999999999999999", false, 0},
      {"@", false, 0},
      {"@-", false, 0},
      {"@12x", false, 0},
      {"@ 12", false, 0},
      {"12", false, 0},
  };
  for (const auto& c : cases) {
    // 42 marks the output as untouched whenever a text is refused.
    int32_t count = 42;
    EXPECT_EQ(c.read, ReadAccessBlockCount(IpcMessage{kAccessBlockCount, c.text}, count)) << c.text;
    EXPECT_EQ(c.read ? c.count : 42, count) << c.text;
  }
  int32_t count = 0;
  // The builder round-trips the lowest int32, which is written as -2147483647 - 1 to stay a valid
  // literal.
  ASSERT_TRUE(ReadAccessBlockCount(AccessBlockCountMessage(-2147483647 - 1), count));
  EXPECT_EQ(-2147483647 - 1, count);
  // The same text under the forwarded-command-line identifier is not a count.
  EXPECT_FALSE(ReadAccessBlockCount(IpcMessage{kForwardedCommandLine, "@12"}, count));
}

// The copy data is read up to its first zero byte and never past its size.
TEST(IpcMessageTest, TheCopyDataTextEndsAtItsZeroOrItsSize) {
  // The zero byte sits at index 3. With size 6 the text stops there as "@a^"; with size 2 it stops
  // at the size as "@a". A null pointer gives empty text whatever the size.
  const char data[] = {'@', 'a', '^', '\0', 'b', '^'};
  EXPECT_EQ("@a^", CopyDataText(data, sizeof data));
  EXPECT_EQ("@a", CopyDataText(data, 2));
  EXPECT_EQ("", CopyDataText(data, 0));
  EXPECT_EQ("", CopyDataText(nullptr, 10));
}

// Commands reach each program only from its partner in its own folder.
TEST(IpcMessageTest, EachProgramTrustsOnlyItsPartnerInItsOwnFolder) {
  // The sender's file name and folder are compared without regard to case, and the folder may end
  // with or without a backslash. A sub-folder, another name, an extra suffix, an empty sender or
  // an empty folder are all refused.
  const struct {
    std::string sender;
    std::string folder;
    bool trusted;
  } monitorCases[] = {
      {"C:\\Program Files\\Orvane\\Orvane.exe", "C:\\Program Files\\Orvane\\", true},
      {"c:\\program files\\orvane\\ORVANE.EXE", "C:\\Program Files\\Orvane", true},
      {"C:\\Program Files\\Orvane\\Kestrin.exe", "C:\\Program Files\\Orvane\\", false},
      {"C:\\Temp\\Orvane.exe", "C:\\Program Files\\Orvane\\", false},
      {"C:\\Program Files\\Orvane\\Sub\\Orvane.exe", "C:\\Program Files\\Orvane\\", false},
      {"C:\\Program Files\\Orvane\\Orvane.exe.bak", "C:\\Program Files\\Orvane\\", false},
      {"", "C:\\Program Files\\Orvane\\", false},
      {"C:\\Orvane.exe", "", false},
  };
  for (const auto& c : monitorCases)
    EXPECT_EQ(c.trusted, MonitorTrustsSender(c.sender, c.folder)) << c.sender << " " << c.folder;

  const std::string folder = "C:\\Orv\\";
  // For each of these identifiers, the scanner accepts only the monitor executable (name in any
  // case) from its own folder, never itself or a copy elsewhere.
  for (uint32_t id : {5000u, 5096u, 5097u, 5098u}) {
    EXPECT_TRUE(ScannerTrustsSender(id, "C:\\Orv\\kestrin.exe", folder)) << id;
    EXPECT_FALSE(ScannerTrustsSender(id, "C:\\Orv\\Orvane.exe", folder)) << id;
    EXPECT_FALSE(ScannerTrustsSender(id, "C:\\Else\\Kestrin.exe", folder)) << id;
    EXPECT_FALSE(ScannerTrustsSender(id, "", folder)) << id;
  }
  // The forwarded command line is accepted even when no sender path is known.
  EXPECT_TRUE(ScannerTrustsSender(kForwardedCommandLine, "", folder));
}

}  // namespace
}  // namespace orv
