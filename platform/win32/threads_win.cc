/*
 * Implements Lock, Event, WorkerThread and RunWithTimeLimit on Win32, each class keeping its
 * handle in a heap State behind state_. Lock wraps a critical section, and Event wraps a manual-
 * or auto-reset event object. WorkerThread runs a body on its own thread and passes it a
 * manual-reset stop event to watch. Its destructor requests a stop and then joins, so a body that
 * never checks the event keeps destruction waiting. RunWithTimeLimit runs work on a detached
 * thread and waits a bounded time for a completion event.
 */
#include <windows.h>

#include <memory>
#include <new>

#include "platform/threads.h"

namespace orv {

struct Lock::State {
  CRITICAL_SECTION section;
};

Lock::Lock() : state_(new State) { InitializeCriticalSection(&state_->section); }

Lock::~Lock() { DeleteCriticalSection(&state_->section); }

void Lock::Acquire() { EnterCriticalSection(&state_->section); }

void Lock::Release() { LeaveCriticalSection(&state_->section); }

struct Event::State {
  HANDLE handle = nullptr;
};

Event::Event(Event::ResetMode mode) : state_(new State) {
  // The second argument chooses manual reset for kManual; the event starts unsignalled.
  state_->handle = CreateEventA(nullptr, mode == ResetMode::kManual, FALSE, nullptr);
  // Without its event the program cannot wait for anything.
  if (state_->handle == nullptr) throw std::bad_alloc();
}

Event::~Event() { CloseHandle(state_->handle); }

void Event::Set() { SetEvent(state_->handle); }

void Event::Reset() { ResetEvent(state_->handle); }

void Event::Wait() { WaitForSingleObject(state_->handle, INFINITE); }

bool Event::WaitFor(unsigned long milliseconds) {
  // INFINITE is a wait without end; a timed wait stays below it.
  if (milliseconds >= INFINITE) milliseconds = INFINITE - 1;
  return WaitForSingleObject(state_->handle, milliseconds) == WAIT_OBJECT_0;
}

void* Event::Handle() const { return state_->handle; }

struct WorkerThread::State {
  HANDLE thread = nullptr;
  Event stop{Event::ResetMode::kManual};
  Body body;

  // Runs on the new thread and passes the body the stop event, which it can poll or wait on.
  static DWORD WINAPI Run(LPVOID parameter) {
    State* state = static_cast<State*>(parameter);
    state->body(state->stop);
    return 0;
  }
};

WorkerThread::WorkerThread() : state_(new State) {}

WorkerThread::~WorkerThread() {
  RequestStop();
  Join();
}

bool WorkerThread::Start(Body body) {
  // Only one thread per object: Start fails until Join has cleared the previous one.
  if (state_->thread != nullptr) return false;
  // The stop event is manual-reset, so a stop left over from an earlier run would otherwise end
  // the new body at once.
  state_->stop.Reset();
  state_->body = std::move(body);
  state_->thread = CreateThread(nullptr, 0, &State::Run, state_.get(), 0, nullptr);
  if (state_->thread == nullptr) {
    state_->body = nullptr;
    return false;
  }
  return true;
}

void WorkerThread::RequestStop() { state_->stop.Set(); }

// A zero timeout polls without blocking, and the manual-reset event stays signalled once set.
bool WorkerThread::StopRequested() const { return state_->stop.WaitFor(0); }

void WorkerThread::Join() {
  if (state_->thread == nullptr) return;
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
  state_->thread = nullptr;
  // The body is released only after its thread has ended.
  state_->body = nullptr;
}

bool WorkerThread::Joinable() const { return state_->thread != nullptr; }

namespace {

struct TimedWork {
  std::function<void()> work;
  Event done{Event::ResetMode::kManual};
};

DWORD WINAPI TimedWorkThread(void* parameter) {
  // The thread holds its own shared_ptr copy, so TimedWork stays alive after the caller has given
  // up waiting.
  auto* work = static_cast<std::shared_ptr<TimedWork>*>(parameter);
  (*work)->work();
  (*work)->done.Set();
  delete work;
  return 0;
}

}  // namespace

bool RunWithTimeLimit(std::function<void()> work, unsigned long milliseconds) {
  auto shared = std::make_shared<TimedWork>();
  shared->work = std::move(work);
  auto* handed = new std::shared_ptr<TimedWork>(shared);
  HANDLE thread = CreateThread(nullptr, 0, TimedWorkThread, handed, 0, nullptr);
  if (!thread) {  // nothing runs: as if it had not ended
    delete handed;
    return false;
  }
  // Closing the handle does not stop the thread; it runs on detached.
  CloseHandle(thread);
  // False on timeout, though the work keeps running to its end.
  return shared->done.WaitFor(milliseconds);
}

}  // namespace orv
