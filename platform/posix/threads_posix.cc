/*
 * Builds the engine's threading primitives on the C++ standard library, each keeping its state
 * behind a pointer allocated at construction. Lock wraps a mutex, and Event rebuilds a
 * manual-reset or automatic event from a mutex, a condition variable and a flag. WorkerThread runs
 * one body on its own thread and passes it a manual stop Event to poll or wait on; its destructor
 * requests the stop and joins. RunWithTimeLimit runs work on a detached thread and waits a bounded
 * time for it to finish.
 */
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/threads.h"

namespace orv {

struct Lock::State {
  std::mutex mutex;
};

Lock::Lock() : state_(new State) {}

Lock::~Lock() = default;

void Lock::Acquire() { state_->mutex.lock(); }

void Lock::Release() { state_->mutex.unlock(); }

struct Event::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
  bool manual = true;
};

Event::Event(Event::ResetMode mode) : state_(new State) { state_->manual = mode == ResetMode::kManual; }

Event::~Event() = default;

// The flag is set under the mutex and waiters are woken after it is released. An automatic event
// set while nobody waits stays set until the next wait takes it.
void Event::Set() {
  {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->set = true;
  }
  // An automatic event releases one waiter only.
  if (state_->manual) {
    state_->changed.notify_all();
  } else {
    state_->changed.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> hold(state_->mutex);
  state_->set = false;
}

void Event::Wait() {
  std::unique_lock<std::mutex> hold(state_->mutex);
  state_->changed.wait(hold, [this] { return state_->set; });
  // An automatic event clears the flag this waiter consumed, so any other waiter keeps blocking.
  if (!state_->manual) state_->set = false;
}

bool Event::WaitFor(unsigned long milliseconds) {
  if (milliseconds > 0xFFFFFFFEul) milliseconds = 0xFFFFFFFEul;
  std::unique_lock<std::mutex> hold(state_->mutex);
  if (!state_->changed.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                [this] { return state_->set; })) {
    return false;
  }
  if (!state_->manual) state_->set = false;
  return true;
}

struct WorkerThread::State {
  std::thread thread;
  Event stop{Event::ResetMode::kManual};
  Body body;
};

WorkerThread::WorkerThread() : state_(new State) {}

WorkerThread::~WorkerThread() {
  RequestStop();
  Join();
}

bool WorkerThread::Start(Body body) {
  if (state_->thread.joinable()) return false;
  state_->stop.Reset();
  state_->body = std::move(body);
  // The thread holds the raw State pointer, so the destructor's RequestStop and Join must finish
  // before state_ is freed.
  State* state = state_.get();
  try {
    state_->thread = std::thread([state] { state->body(state->stop); });
  } catch (const std::system_error&) {
    state_->body = nullptr;
    return false;
  }
  return true;
}

void WorkerThread::RequestStop() { state_->stop.Set(); }

// A zero wait only polls. Because stop is a manual event, polling never clears the request.
bool WorkerThread::StopRequested() const { return state_->stop.WaitFor(0); }

void WorkerThread::Join() {
  if (!state_->thread.joinable()) return;
  state_->thread.join();
  state_->body = nullptr;
}

bool WorkerThread::Joinable() const { return state_->thread.joinable(); }

bool RunWithTimeLimit(std::function<void()> work, unsigned long milliseconds) {
  struct Shared {
    std::function<void()> work;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
  };
  // The shared state is owned jointly by the caller and the thread, so returning false on time-out
  // leaves the still-running work with valid state; the work itself is not stopped.
  auto shared = std::make_shared<Shared>();
  shared->work = std::move(work);
  try {
    std::thread([shared] {
      shared->work();
      std::lock_guard<std::mutex> hold(shared->lock);
      shared->done = true;
      shared->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock<std::mutex> hold(shared->lock);
  return shared->ended.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return shared->done; });
}

}  // namespace orv
