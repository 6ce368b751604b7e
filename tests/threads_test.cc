// Locks, events and worker threads: the same tests natively and under Wine.
// Assertions are made on the test's own thread only.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orv {
namespace {

// Long enough for any thread to be scheduled on a loaded machine.
constexpr unsigned long kLong = 20000;
// How long a wait lasts that must not end.
constexpr unsigned long kShort = 100;

TEST(LockTest, KeepsAnotherThreadOutUntilReleased) {
  Lock lock;
  Event acquired;
  WorkerThread other;
  lock.Acquire();
  ASSERT_TRUE(other.Start([&](Event&) {
    LockScope hold(lock);
    acquired.Set();
  }));
  // A false result only shows that the other thread did not get the lock within kShort; kShort is
  // kept small so that this check does not slow the test down.
  EXPECT_FALSE(acquired.WaitFor(kShort)) << "the other thread got in while the lock was held";
  lock.Release();
  EXPECT_TRUE(acquired.WaitFor(kLong));
  // The worker's LockScope releases the lock when its body returns, and Join waits for that body,
  // so the LockScope below does not wait.
  other.Join();
  // Released by the other thread's scope: taken again at once.
  LockScope again(lock);
}

// Four workers each add 20000 under the lock. Because "counter = counter + 1" is a separate read
// and write, any increment made outside the lock could overwrite another thread's and leave the
// total under 80000.
TEST(LockTest, CountsOfThreadsUnderTheLockAddUp) {
  Lock lock;
  long counter = 0;
  constexpr int kThreads = 4, kRounds = 20000;
  WorkerThread threads[kThreads];
  for (WorkerThread& thread : threads) {
    ASSERT_TRUE(thread.Start([&](Event&) {
      for (int i = 0; i < kRounds; ++i) {
        LockScope hold(lock);
        counter = counter + 1;
      }
    }));
  }
  for (WorkerThread& thread : threads) thread.Join();
  // long{kThreads} makes the product a long, so 4 * 20000 is compared with the long counter
  // without mixing types.
  EXPECT_EQ(long{kThreads} * kRounds, counter);
}

// Both modes pass the same steps. A successful wait leaves a manual event set and clears an
// automatic one; Reset clears either kind.
TEST(EventTest, ManualAndAutomaticReset) {
  struct Case {
    Event::ResetMode reset;
    bool setAfterAWait;
  };
  const Case cases[] = {{Event::ResetMode::kManual, true}, {Event::ResetMode::kAutomatic, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reset == Event::ResetMode::kManual ? "manual" : "automatic");
    Event event(c.reset);
    // WaitFor(0) polls and returns at once, so it reads the event's state without blocking.
    EXPECT_FALSE(event.WaitFor(0)) << "constructed set";
    EXPECT_FALSE(event.WaitFor(kShort));
    event.Set();
    EXPECT_TRUE(event.WaitFor(0));
    // In manual mode the second poll still sees the event set; in automatic mode the first poll
    // has already taken it.
    EXPECT_EQ(c.setAfterAWait, event.WaitFor(0));
    event.Set();
    // The event was just set, so this untimed Wait returns at once and resets only an automatic
    // event.
    event.Wait();
    EXPECT_EQ(c.setAfterAWait, event.WaitFor(0));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.WaitFor(0));
  }
}

// The worker blocks on go until the test sets it. done tells the test that the worker has written
// seen.
TEST(EventTest, ReleasesAWaiterOnAnotherThread) {
  Event go(Event::ResetMode::kAutomatic), done;
  std::string seen;
  WorkerThread waiter;
  ASSERT_TRUE(waiter.Start([&](Event&) {
    go.Wait();
    seen = "released";
    done.Set();
  }));
  // done staying unset for kShort shows that the worker is still blocked in go.Wait().
  EXPECT_FALSE(done.WaitFor(kShort));
  go.Set();
  EXPECT_TRUE(done.WaitFor(kLong));
  waiter.Join();
  // seen is read only after Join, so the worker's write to it is complete.
  EXPECT_EQ("released", seen);
  EXPECT_FALSE(go.WaitFor(0)) << "the waiter's wait resets an automatic event";
}

// The body polls its stop event every millisecond, counting rounds, and negates the count once it
// leaves the loop. A count that is still positive after Join would mean the body had not finished.
TEST(WorkerThreadTest, StopRequestEndsTheBodyAndJoinWaitsForIt) {
  WorkerThread worker;
  EXPECT_FALSE(worker.Joinable());
  Event started;
  int rounds = 0;
  ASSERT_TRUE(worker.Start([&](Event& stop) {
    started.Set();
    while (!stop.WaitFor(1)) ++rounds;
    rounds = -rounds;
  }));
  EXPECT_TRUE(worker.Joinable());
  // Waiting for started makes RequestStop reach a body that is already in its loop.
  ASSERT_TRUE(started.WaitFor(kLong));
  EXPECT_FALSE(worker.StopRequested());
  worker.RequestStop();
  EXPECT_TRUE(worker.StopRequested());
  worker.Join();
  EXPECT_FALSE(worker.Joinable());
  EXPECT_LE(rounds, 0) << "Join returned before the body ended";
  worker.Join();  // nothing runs: harmless
}

// The first body blocks on release, so the second Start comes while a thread is running and must
// be refused. Its "+= 100" never runs, and runs ends at 2.
TEST(WorkerThreadTest, StartsOnceUntilJoinedThenAgainWithTheStopCleared) {
  WorkerThread worker;
  Event release;
  int runs = 0;
  ASSERT_TRUE(worker.Start([&](Event&) {
    release.Wait();
    ++runs;
  }));
  EXPECT_FALSE(worker.Start([&](Event&) { runs += 100; })) << "a second thread on a running object";
  release.Set();
  // The body never looks at stop; it ends because release was set. The stop request is set only so
  // that it can be checked for on the next Start.
  worker.RequestStop();
  worker.Join();
  // stopSeen starts true, so a second body that never ran would also fail the check below.
  bool stopSeen = true;
  ASSERT_TRUE(worker.Start([&](Event& stop) {
    stopSeen = stop.WaitFor(0);
    ++runs;
  }));
  worker.Join();
  EXPECT_FALSE(stopSeen) << "the earlier stop request was kept";
  EXPECT_EQ(2, runs);
}

// The body waits only for its stop event, so ended is true after the scope only if the destructor
// set stop and waited for the body.
TEST(WorkerThreadTest, DestructorStopsAndJoins) {
  bool ended = false;
  {
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([&](Event& stop) {
      stop.Wait();
      ended = true;
    }));
  }
  EXPECT_TRUE(ended);
}

#ifdef _WIN32
// The stop event's Handle is waited on next to another event's handle. Index 0 is stop, so
// WAIT_OBJECT_0 ends the loop and any other return counts as one piece of work.
TEST(WorkerThreadTest, StopEventJoinsAWaitForSeveralHandles) {
  Event work(Event::ResetMode::kAutomatic);
  int works = 0;
  bool stopped = false;
  WorkerThread worker;
  Event done(Event::ResetMode::kAutomatic);
  ASSERT_TRUE(worker.Start([&](Event& stop) {
    HANDLE handles[] = {stop.Handle(), work.Handle()};
    for (;;) {
      // With bWaitAll FALSE the call returns as soon as one handle is signalled. If both are
      // signalled, the lowest index, stop, is the one reported.
      DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      if (which == WAIT_OBJECT_0) break;
      ++works;
      done.Set();
    }
    stopped = true;
  }));
  work.Set();
  // Waiting for done before RequestStop makes sure the work wake-up was handled first, so works is
  // exactly 1.
  ASSERT_TRUE(done.WaitFor(kLong));
  worker.RequestStop();
  worker.Join();
  EXPECT_EQ(1, works);
  EXPECT_TRUE(stopped);
}
#endif

}  // namespace
}  // namespace orv
