// Locks, events and worker threads of our own. The Windows programs are built
// with the win32 thread flavour of MinGW, which keeps them free of run-time
// imports that XP lacks but has no std::mutex or std::thread; these classes
// stand in for them. On Windows they are a CRITICAL_SECTION, an event object
// and a thread from CreateThread; elsewhere the standard library's.
// None of them can be copied or moved: other threads hold their address.
#pragma once

#include <functional>
#include <memory>

namespace orv {

// A lock for short sections of code. A thread must not take it again while
// it holds it (recursion is undefined, as with std::mutex).
class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire();
  void Release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Holds a lock from its construction to the end of its scope.
class LockScope {
 public:
  explicit LockScope(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~LockScope() { lock_.Release(); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  Lock& lock_;
};

// An event a thread waits for. A manual-reset event stays set, releasing
// every waiter, until Reset; an automatic one releases one wait and is reset
// by it. Constructed not set.
class Event {
 public:
  enum class ResetMode { kManual, kAutomatic };
  explicit Event(ResetMode mode = ResetMode::kManual);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Waits until the event is set.
  void Wait();
  // Waits at most `milliseconds` (longer waits are cut to 0xFFFFFFFE); true
  // when the event was set in that time. A wait of 0 only looks, except that
  // an automatic event it finds set is reset, as by every wait that ends.
  bool WaitFor(unsigned long milliseconds);
#ifdef _WIN32
  // The event object's handle, for a wait on it together with other handles
  // (WaitForMultipleObjects). The event keeps ownership.
  void* Handle() const;
#endif

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A worker thread with a stop request. Constructed stopped; Start runs the
// body on a new thread, which ends when the body returns. The body is given
// the stop event, a manual-reset event that RequestStop sets: it looks at it
// between pieces of work or waits on it together with its own work. The
// destructor requests the stop and joins, so a thread never outlives its
// object. The body must not throw: an exception that leaves it ends the
// program, as one leaving a std::thread does.
class WorkerThread {
 public:
  using Body = std::function<void(Event& stop)>;

  WorkerThread();
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the thread. False when the system would not start one, or when
  // this object's thread was started and not yet joined; nothing runs then.
  [[nodiscard]] bool Start(Body body);
  // Asks the body to end; it does not wait. Harmless when nothing runs.
  void RequestStop();
  bool StopRequested() const;
  // Waits until the body has returned. Harmless when nothing runs. A thread
  // that was joined can be started again (the stop request is cleared then).
  void Join();
  // Started and not yet joined.
  bool Joinable() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Runs `work` on a thread of its own and waits at most `milliseconds` for it
// to end: true when it did. Work that has not ended by then is left running
// on its thread with the copy of `work` it was given, so whatever it touches
// must be held by that function object, never by the caller: for calls that
// may never return (a library that hangs, a server that drips). False without
// running anything when no thread could be started.
[[nodiscard]] bool RunWithTimeLimit(std::function<void()> work, unsigned long milliseconds);

}  // namespace orv
