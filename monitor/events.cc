/*
 * Builds the texts of the monitor's events and writes the event list out as a log. Each builder
 * fills an EventText of title, lines and detail. tkestrineventlist::Add stamps the title with a
 * time and keeps the event. EventLogText renders the list; ExportEventLog writes it where the user
 * chose, and SaveEventLogAtExit writes it under the time-stamped name from AutoSaveLogPath.
 */
#include "monitor/events.h"

#include <cstdio>

#include "base/text.h"
#include "monitor/texts.h"

namespace orv {

namespace {

const std::string kSeparator(47, '=');

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Two(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

}  // namespace

// Events are held through unique_ptr, so the returned reference stays valid as the vector grows.
// The title becomes the time, " - ", then the event's own title.
Tkestrinevent& tkestrineventlist::Add(int32_t kind, const EventText& text, const std::string& when) {
  auto event = std::make_unique<Tkestrinevent>();
  event->kind = kind;
  event->lines = text.lines;
  event->detail = text.detail;
  event->title = when + " - " + text.title;
  events_.push_back(std::move(event));
  return *events_.back();
}

EventText RegistryEvent(const TextTable& texts, const std::string& rootName, const std::string& keyPath,
                        const std::string& valueName, const std::string& oldData,
                        const std::string& newData, const std::string& groupText,
                        const std::string& decision) {
  EventText e;
  e.title = texts.Get(kTextRegistryModified);
  // Labels are joined to their values with no space between, unlike the cookie lines below.
  e.lines = {texts.Get(kTextRootLabel) + rootName, texts.Get(kTextKeyLabel) + keyPath,
             texts.Get(kTextValueLabel) + valueName, texts.Get(kTextDataLabel) + oldData,
             texts.Get(kTextNewDataLabel) + newData};
  e.detail = groupText + " " + decision;
  return e;
}

EventText ProcessEvent(const TextTable& texts, const std::string& fileName, const std::string& folder,
                       bool blocked) {
  EventText e;
  e.title = texts.Get(kTextHarmfulProcess);
  e.lines = {texts.Get(kTextObjectLabel) + fileName, texts.Get(kTextPathLabel) + folder,
             texts.Get(kTextCategoryLabel), texts.Get(kTextVendorLabel), texts.Get(kTextCommentLabel)};
  e.detail = texts.Get(kTextFoundInMemory) + " " + texts.Get(blocked ? kTextBlocked : kTextAccepted);
  return e;
}

EventText CookieEvent(const TextTable& texts, const std::string& name, uint64_t size) {
  EventText e;
  e.title = texts.Get(kTextCookieBlocked);
  // Only the first two lines are set, each with a space after its label, and the size ends in "
  // Bytes.". The detail stays empty.
  e.lines[0] = texts.Get(kTextCookieName) + " " + name;
  e.lines[1] = texts.Get(kTextCookieSize) + " " + std::to_string(size) + " Bytes.";
  return e;
}

EventText WebInstallEvent(const std::string& title, const std::string& process,
                          const std::string& signature, uint32_t style, uint32_t exStyle,
                          const std::string& className, const std::string& when) {
  EventText e;
  e.title = "Webinstallation blocked (" + title + ")";
  // The Handle figure adds style and extended style as 64-bit numbers, so two values of 0x80000000
  // give 4294967296 rather than wrapping to 0.
  e.lines = {"WebInstallation blocked event", "Parentprocess:" + process, Quoted(title),
             "Handle:" + signature + " (" + std::to_string(uint64_t(style) + exStyle) + ")",
             "Classname:" + className};
  e.detail = when + ": Webinstallation blocked: " + Quoted(title);
  return e;
}

EventText PopupEvent(const std::string& title, const std::string& process, uint32_t style,
                     const std::string& className, const std::string& when) {
  EventText e;
  e.title = "Popup blocked (" + title + ")";
  e.lines = {"Internet Explorer event", "Parentprocess:" + process, Quoted(title),
             "Handle:" + std::to_string(style), "Classname:" + className};
  e.detail = when + ": Popup blocked: " + Quoted(title);
  return e;
}

EventText ScannerEvent(const std::vector<std::string>& fields) {
  EventText e;
  auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  // Fields fill the lines in order; index 5 gives the title and index 6 the detail. A missing
  // field gives an empty text.
  for (int i = 0; i < kEventLines; ++i) e.lines[i] = field(size_t(i));
  e.title = field(5);
  e.detail = field(6);
  return e;
}

std::string EventLogText(const TextTable& texts, const tkestrineventlist& events,
                         const std::string& date) {
  std::string out;
  // Names of files and windows in the events may hold CR or LF: shown escaped.
  auto line = [&out](const std::string& s) { out += EscapeControls(s) + "\r\n"; };
  line(texts.Get(kTextLogExportedOn) + " " + date);
  line(texts.Get(kTextEventTotal) + std::to_string(events.Count()));
  // Every line ends in CR LF. After the header comes a separator of 47 equals signs, then for each
  // event: title, lines, a blank line, detail, a blank line and a separator.
  line(kSeparator);
  for (int i = 0; i < events.Count(); ++i) {
    const Tkestrinevent& e = events.Items(i);
    line(e.title);
    for (const std::string& l : e.lines) line(l);
    line("");
    line(e.detail);
    line("");
    line(kSeparator);
  }
  return out;
}

bool ExportEventLog(FileSystem& fs, const System& system, const TextTable& texts,
                    const tkestrineventlist& events, const std::string& path) {
  // The date goes in as the system's short date text unchanged, whereas the save at exit replaces
  // its dots and slashes with dashes.
  return fs.ReplaceFile(path, EventLogText(texts, events, system.ShortDateText(system.LocalNow())));
}

std::string AutoSaveLogPath(const FileSystem& fs, const std::string& logFolder,
                            const std::string& programFolder, const CivilTime& now) {
  std::string folder = programFolder;
  // The log folder is used only when it has at least 2 characters and exists; otherwise the
  // program folder is used. A backslash is added when missing.
  if (logFolder.size() >= 2 && fs.DirectoryExists(logFolder)) folder = logFolder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  // Day, month, hour, minute and second are padded to two digits, so day 5 gives "05"; the year is
  // written as it is.
  return folder + "Kestrin Event-log " + Two(now.day) + "-" + Two(now.month) + "-" +
         std::to_string(now.year) + " " + Two(now.hour) + "-" + Two(now.minute) + "-" +
         Two(now.second) + ".txt";
}

std::string DashedDate(const std::string& shortDate) {
  std::string out = shortDate;
  for (char& c : out)
    if (c == '.' || c == '/') c = '-';
  return out;
}

std::string SaveEventLogAtExit(FileSystem& fs, const System& system, const TextTable& texts,
                               const tkestrineventlist& events, const std::string& logFolder,
                               const std::string& programFolder) {
  // An empty list writes no file and returns an empty path, and so does a failed write.
  if (events.Empty()) return std::string();
  // The time is read once, so the file name and the header date come from the same moment.
  const CivilTime now = system.LocalNow();
  const std::string path = AutoSaveLogPath(fs, logFolder, programFolder, now);
  const std::string text = EventLogText(texts, events, DashedDate(system.ShortDateText(now)));
  return fs.ReplaceFile(path, text) ? path : std::string();
}

}  // namespace orv
