// The monitor's worker threads: the registry and process guard and the
// cookie folder watcher. Both only wait; every piece of work goes to the
// user-interface thread through GuardWork::Invoke, which waits for it.
//
// Every guard has one life-cycle: Start, RequestStop, Finished. A guard is
// never destroyed while its thread may still wait on the user-interface
// thread: StopAndDrain ends it while running the work it hands over, and a
// guard whose work runs further up the user-interface thread's stack (an
// open alarm) is kept until that work has returned.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "monitor/registryguard.h"
#include "monitor/settings.h"
#include "platform/threads.h"

namespace orv::win {

// What the guards ask of the monitor.
class GuardWork {
 public:
  virtual ~GuardWork() = default;
  // Runs `work` on the user-interface thread and waits for it.
  virtual void Invoke(const std::function<void()>& work) = 0;
  virtual void CheckGuardedKey(int index) = 0;
  // Looks at the running programs (RecheckProcesses: all of them again).
  // True when another look at the same processes would do nothing.
  virtual bool RefreshProcesses(const std::function<bool()>& stop) = 0;
  virtual void RecheckProcesses(const std::function<bool()>& stop) = 0;
  virtual void CompareCookieFolder() = 0;
};

class Guard {
 public:
  Guard() = default;
  virtual ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  [[nodiscard]] bool Start();
  void RequestStop() { thread_.RequestStop(); }
  bool Finished() const { return finished_; }
  // Waits for the thread; only once Finished, or when nothing runs.
  void Join() { thread_.Join(); }

 protected:
  virtual void Run(Event& stop) = 0;

 private:
  std::atomic<bool> finished_{false};
  WorkerThread thread_;
};

// Asks the guard to stop and waits for its end, running the work it hands to
// this thread meanwhile. Must not be called while work of this guard runs
// further up this thread's stack: the guard could never end.
void StopAndDrain(Guard& guard);

// Waits on the guarded keys' change notifications and its stop event at
// once; a signalled key is asked again first and then checked, so that a
// value written back while it is being undone signals once more. Process
// checks come at the guard mode's pace; the thread lists the processes
// itself and hands the check over only when they changed or the last check
// left something to look at again.
class GuardThread : public Guard {
 public:
  GuardThread(GuardWork& work, int threshold, GuardPriority priority, bool processChecks)
      : work_(work), pacer_(threshold, GetTickCount()), priority_(priority), processChecks_(processChecks) {}
  ~GuardThread() override;

 protected:
  void Run(Event& stop) override;

 private:
  GuardWork& work_;
  GuardPacer pacer_;
  GuardPriority priority_;
  bool processChecks_;
};

// Waits for a change of the cookie folder (names, write times, attributes,
// sizes), then hands the comparison of its listings over.
class CookieWatcher : public Guard {
 public:
  CookieWatcher(GuardWork& work, std::string folder) : work_(work), folder_(std::move(folder)) {}
  ~CookieWatcher() override;

 protected:
  void Run(Event& stop) override;

 private:
  GuardWork& work_;
  std::string folder_;
};

}  // namespace orv::win
