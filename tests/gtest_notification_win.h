// GoogleTest's thread-safe build has one class on std::mutex, Notification,
// and the win32 thread flavour of MinGW has no std::mutex. On Windows this
// header goes before everything else into GoogleTest and the files that use
// it, and gives GoogleTest that class on our own event.
#pragma once

#include "platform/threads.h"

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

// Lets threads wait until the controlling thread says they may start.
class Notification {
 public:
  void Notify() { event_.Set(); }
  void WaitForNotification() { event_.Wait(); }

 private:
  orv::Event event_;
};

}  // namespace internal
}  // namespace testing
