// A scan session over in-memory lists, with a host that records what it was shown.
#pragma once

#include <string>
#include <vector>

#include "scan/session.h"
#include "tests/support/recording_host.h"

namespace orv::test {

// The members are declared in dependency order, so the initializer list hands references only to
// members already built. The recorder is built after lists, log and texts, and the session after
// run and the recorder; reordering the fields would break this.
struct SessionFixture {
  SessionFixture()
      : recorder{lists, log, texts, texts.TypeNames(), {}, 0, nullptr, nullptr},
        session{run, lists, texts, host, log, recorder, {}} {
    // The family list is filled after construction.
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

// Builds a target with only these fields set; the optional strings default to empty and the data
// type to 0.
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
