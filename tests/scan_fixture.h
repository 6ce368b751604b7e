// A scan session over in-memory lists, with a host that records what it was shown.
#pragma once

#include <string>
#include <vector>

#include "scan/session.h"

namespace orv::test {

class RecordingHost : public ScanHost {
 public:
  void StatusLine(const std::string& text) override { status.push_back(text); }
  void ProgressLine(const std::string& text) override { progress.push_back(text); }
  void ProcessEvents(RunState& run) override {
    ++pumps;
    if (stopAfterPumps > 0 && pumps >= stopAfterPumps) run.StopFlag = 99;
  }
  void ProgressBarStart(int parts) override { bar.push_back("start " + std::to_string(parts)); }
  void ProgressBarStep() override {
    if (!bar.empty() && bar.back().rfind("step", 0) == 0)
      bar.back() = "step " + std::to_string(std::stoi(bar.back().substr(5)) + 1);
    else
      bar.push_back("step 1");
  }
  void ProgressBarHide() override { bar.push_back("hide"); }
  std::vector<std::string> status, progress;
  // The progress bar's calls; steps in a row are counted in one entry.
  std::vector<std::string> bar;
  int pumps = 0;
  int stopAfterPumps = 0;  // sets the stop flag on that many-th pump
};

struct SessionFixture {
  SessionFixture()
      : recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr},
        session{run, lists, texts, host, log, recorder, {}} {
    lists.families = {"Family", "Unknown"};
  }
  RunState run;
  ObjectLists lists;
  TextTable texts;
  RecordingHost host;
  LogLines log;
  FindingRecorder recorder;
  ScanSession session;
};

inline tbot Target(int type, int root, const std::string& location, const std::string& valueName = "",
                   const std::string& match = "", const std::string& expected = "", int dataType = 0) {
  tbot t;
  t.ObjType = type;
  t.RootKey = root;
  t.Location = location;
  t.ValueName = valueName;
  t.Match = match;
  t.Expected = expected;
  t.DataType = dataType;
  return t;
}

}  // namespace orv::test
