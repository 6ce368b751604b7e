// The monitor window's texts from the text table: a language file read at
// start, read again on the scanner's reload command, the counters kept.
#include <utility>

#include <gtest/gtest.h>

#include "monitor/windowtexts.h"
#include "ui/model/language.h"

namespace orv {
namespace {

// Parses the text as an INI file and applies it for the monitor program on top of the given table;
// passing an already translated table models a reload.
TextTable WithLanguage(const std::string& file, TextTable texts = TextTable()) {
  IniFile ini;
  ini.Parse(file);
  ApplyLanguageFile(ini, TextProgram::Monitor, texts);
  return texts;
}

// Only some keys are present, so every other text must fall back to English; key 1068 carries a
// <BR> marker that the window text receives as a line break.
const char kGerman[] =
    "[Kestrin]\r\n1001=Aktiv\r\n1003=Ereignisse\r\n1005=Kestrin Ereignisprotokoll\r\n"
    "1006=Kestrin Prozessfilter\r\n1007=Laufende Prozesse\r\n1008=Ereignisse protokolliert\r\n"
    "1012=Datei\r\n1043=\xDC" "berwachung aktiv\r\n1068=Schaltet die \xDC" "berwachung<BR>ein oder aus\r\n";

TEST(MonitorWindowTextsTest, LanguageFileReachesEveryPartAndMissingKeysStayEnglish) {
  const TextTable german = WithLanguage(kGerman);
  // The flag picks the event-log title (false) or the filter title (true); a process count of -1
  // shows as "?" and the event count 0 shows as "0".
  const MonitorWindowTexts t = MonitorTexts(german, false, -1, 0);
  EXPECT_EQ("Kestrin Ereignisprotokoll", t.title);
  EXPECT_EQ("Aktiv", t.activeCaption);
  EXPECT_EQ("Automatic", t.automaticCaption);  // not in the file
  EXPECT_EQ("Ereignisse", t.eventsCaption);
  EXPECT_EQ("Kestrin Ereignisprotokoll", t.eventsHint);
  EXPECT_EQ("Kestrin Prozessfilter", t.filterHint);
  // The <BR> marker from the file becomes "\r\n" in the hint.
  EXPECT_EQ("Schaltet die \xDC" "berwachung\r\nein oder aus", t.activeHint);
  EXPECT_EQ("Switches Automatic blocking On or Off", t.automaticHint);
  EXPECT_EQ("Event-log. Doubleclick or Hit enter on an entry for details.", t.eventListHint);
  EXPECT_EQ("Process filter. Shows all recognized, but allowed processes.", t.filterViewHint);
  EXPECT_EQ("Total events during this session", t.eventCounterHint);
  // Only the second column has a key in the file; the other three column titles stay English.
  EXPECT_EQ((std::array<std::string, 4>{"Icon", "Datei", "Vendor", "Comment"}), t.columns);
  EXPECT_EQ("? Laufende Prozesse", t.processCounter);
  EXPECT_EQ("0 Ereignisse protokolliert", t.eventCounter);
  EXPECT_EQ("Kestrin Prozessfilter", MonitorTexts(german, true, -1, 0).title);
  EXPECT_EQ("Kestrin \xDC" "berwachung aktiv", TrayHint(german, true));
  EXPECT_EQ("Monitoring off", MonitoringStateText(german, false));
}

// Counts 23 and 4 are passed again after the reload, so the counter texts keep these numbers while
// their wording changes language.
TEST(MonitorWindowTextsTest, ReloadingAnotherLanguageReplacesEveryTextAndKeepsTheCounters) {
  const TextTable german = WithLanguage(kGerman);
  const MonitorWindowTexts before = MonitorTexts(german, false, 23, 4);
  EXPECT_EQ("23 Laufende Prozesse", before.processCounter);
  EXPECT_EQ("4 Ereignisse protokolliert", before.eventCounter);
  // The reload reads the English file, or none at all: no German text is left.
  for (const std::string& file : {std::string("[Kestrin]\r\n1001=Active\r\n"), std::string()}) {
    // Starting from the German table, both a file with only key 1001 and an empty file must bring
    // back every English text, so applying a language file resets any key it lacks rather than
    // leaving the earlier language in place.
    const TextTable english = WithLanguage(file, german);
    const MonitorWindowTexts after = MonitorTexts(english, false, 23, 4);
    EXPECT_EQ("Active", after.activeCaption);
    EXPECT_EQ("Events", after.eventsCaption);
    EXPECT_EQ("Kestrin Event Log", after.title);
    EXPECT_EQ("File", after.columns[1]);
    EXPECT_EQ("Switches Monitoring On or Off", after.activeHint);
    EXPECT_EQ("23 Running Processes", after.processCounter);
    EXPECT_EQ("4 Events logged", after.eventCounter);
    EXPECT_EQ("Kestrin Monitoring active", TrayHint(english, true));
  }
}

// Key 1043 feeds both the monitoring state text and the tray hint, which puts the product name and
// a space before it; every other text equals the untranslated defaults.
TEST(MonitorWindowTextsTest, OnlyTheMonitoringKeyChangesTrayCaptionAndHint) {
  const TextTable texts = WithLanguage("[Kestrin]\r\n1043=Wache an\r\n");
  EXPECT_EQ("Wache an", MonitoringStateText(texts, true));
  EXPECT_EQ("Kestrin Wache an", TrayHint(texts, true));
  const MonitorWindowTexts t = MonitorTexts(texts, false, -1, 0);
  const MonitorWindowTexts defaults = MonitorTexts(TextTable(), false, -1, 0);
  EXPECT_EQ(defaults.activeCaption, t.activeCaption);
  EXPECT_EQ(defaults.title, t.title);
  EXPECT_EQ(defaults.columns, t.columns);
  EXPECT_EQ(defaults.processCounter, t.processCounter);
}

TEST(MonitorWindowTextsTest, ProcessHintLosesOneTrailingLineEnd) {
  // Exactly one trailing CRLF, LF or CR is dropped, so "a.exe\r\n\r\n" keeps one CRLF; a lone "\n"
  // is too short and stays, and the empty string stays empty.
  const std::pair<std::string, std::string> cases[] = {
      {"a.exe\r\nb.exe\r\n", "a.exe\r\nb.exe"},
      {"a.exe\r\n\r\n", "a.exe\r\n"},
      {"a.exe\n", "a.exe"},
      {"a.exe\r", "a.exe"},
      {"\n", "\n"},  // shorter than two characters: kept
      {"", ""},
  };
  for (const auto& [text, hint] : cases) EXPECT_EQ(hint, ProcessCounterHint(text)) << text;
}

}  // namespace
}  // namespace orv
