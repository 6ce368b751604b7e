// The one recording stand-in for the scanner's window host in tests: it
// records what the engine shows (ProgressObserver) and what it asks
// (UserPrompt), and answers questions as the test says.
#pragma once

#include <string>
#include <vector>

#include "core/observer.h"
#include "core/prompt.h"
#include "remedy/quarantine.h"

namespace orv::test {

class RecordingHost : public ProgressObserver, public UserPrompt {
 public:
  // Pending events: counted; from the `stopAfterPumps`-th pump on, the user
  // asks to stop.
  bool ProcessEvents() override {
    ++pumps;
    return stopAfterPumps > 0 && pumps >= stopAfterPumps;
  }
  void StatusLine(const std::string& text) override { status.push_back(text); }
  void ProgressLine(const std::string& text) override { progress.push_back(text); }
  void Heading(const std::string& text) override { headings.push_back(text); }
  // The items long work came to, with the scanned figure when a scan's
  // counters came along (C:\a\ and 3 as "C:\a\ 3"), the bare item otherwise.
  void WorkingOn(const std::string& item, const ScanCounters* counters) override {
    workingOn.push_back(counters ? item + " " + std::to_string(counters->ScannedCount) : item);
  }
  void ProgressBarStart(int parts) override { bar.push_back("start " + std::to_string(parts)); }
  void ProgressBarStep() override {
    if (!bar.empty() && bar.back().rfind("step", 0) == 0)
      bar.back() = "step " + std::to_string(std::stoi(bar.back().substr(5)) + 1);
    else
      bar.push_back("step 1");
  }
  void ProgressBarHide() override { bar.push_back("hide"); }
  void ShowResultPage() override { calls.push_back("results"); }
  void ReturnToStatusPage() override { calls.push_back("status"); }
  void CloseProgram() override { calls.push_back("close"); }
  void EnableListButtons(bool enabled) override { buttons.push_back(enabled); }
  void ResultCounterLabel(const std::string& text) override { resultCounter = text; }
  void QuarantineListChanged(const ArchiveListing& listing) override { archivesListed = listing.entries.size(); }
  void QuarantineCounterLabel(const std::string& text) override { quarantineCounter = text; }
  void LogSaved(const std::string& path) override { savedLogs.push_back(path); }
  void SendMonitorEvent(const std::string& text) override { events.push_back(text); }

  // Questions are recorded and answered with `answer`; other messages are
  // recorded as informed and among the calls.
  bool ShowMessage(MessageKind kind, const std::string& text) override {
    if (kind == MessageKind::Question) {
      questions.push_back(text);
      return answer;
    }
    informed.push_back(text);
    calls.push_back("message " + text);
    return true;
  }
  std::string AskArchiveName() override {
    questions.push_back("archive name");
    return archiveName;
  }
  bool ConfirmList(const std::string& text, const std::vector<std::string>& items) override {
    questions.push_back(text);
    listed = items;
    return answer;
  }
  void ShowLog(const std::string& caption, const std::string& title,
               const std::vector<std::string>& lines) override {
    shown.push_back(caption + "|" + title);
    shownLines = lines;
  }

  // What was shown.
  std::vector<std::string> status, progress, headings, workingOn;
  // The progress bar's calls; steps in a row are counted in one entry.
  std::vector<std::string> bar;
  // Pages, messages and the end of the program, in order ("results",
  // "status", "close", "message <text>"); a test may add its own.
  std::vector<std::string> calls;
  std::vector<bool> buttons;
  std::string resultCounter, quarantineCounter;
  size_t archivesListed = 0;
  std::vector<std::string> savedLogs, events;
  int pumps = 0;
  int stopAfterPumps = 0;  // the user asks to stop on that many-th pump

  // What was asked, and the answers.
  std::vector<std::string> questions, informed, listed, shown, shownLines;
  bool answer = true;
  std::string archiveName = "chosen";
};

}  // namespace orv::test
