#include "monitor/win32/guards.h"

#include <vector>

#include "core/autostartsnapshot.h"
#include "platform/processes.h"

namespace orv::win {
namespace {

// The predefined root's handle, sign-extended as the system headers make it
// (HKEY_CURRENT_USER is 0xFFFFFFFF80000001 on 64-bit builds).
HKEY RootHandle(RegRoot root) {
  const LONG value = static_cast<LONG>(static_cast<uint32_t>(root));
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(value)));
}

constexpr DWORD kKeyFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET;

// One watched key: its handle, its notification event and its guarded index.
struct WatchedKey {
  HKEY key;
  HANDLE event;
  int index;
};

}  // namespace

Guard::~Guard() = default;

bool Guard::Start() {
  finished_ = false;
  return thread_.Start([this](Event& stop) {
    Run(stop);
    finished_ = true;
  });
}

void StopAndDrain(Guard& guard) {
  guard.RequestStop();
  while (!guard.Finished()) {
    // Messages sent to this thread (the guard's hand-overs) run inside
    // PeekMessage; posted ones stay queued for the loop.
    (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    MSG msg;
    (void)PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  guard.Join();
}

GuardThread::~GuardThread() {
  RequestStop();
  Join();
}

void GuardThread::Run(Event& stop) {
  switch (priority_) {
    case GuardPriority::Lowest: SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); break;
    case GuardPriority::Normal: SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL); break;
    case GuardPriority::TimeCritical: SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); break;
  }
  // Handle 0 is the stop event; then one per key that could be opened.
  std::vector<HANDLE> handles{static_cast<HANDLE>(stop.Handle())};
  std::vector<WatchedKey> watched;
  const std::vector<GuardedKey>& keys = MonitorGuardedKeys();
  for (int i = 0; i < int(keys.size()); ++i) {
    HKEY key = nullptr;
    const std::string path = std::string(keys[size_t(i)].path) + "\\";
    if (RegOpenKeyExA(RootHandle(keys[size_t(i)].root), path.c_str(), 0, KEY_NOTIFY, &key) != ERROR_SUCCESS)
      continue;  // a key that does not exist is never signalled
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr || RegNotifyChangeKeyValue(key, TRUE, kKeyFilter, event, TRUE) != ERROR_SUCCESS) {
      if (event) CloseHandle(event);
      RegCloseKey(key);
      continue;
    }
    watched.push_back(WatchedKey{key, event, i});
    handles.push_back(event);
  }
  // Changes made while the monitor was not running are found at once, and
  // the programs running now are looked at.
  work_.Invoke([this, &stop] {
    for (int i = 0; i < MonitorGuardedKeyCount() && !stop.WaitFor(0); ++i) work_.CheckGuardedKey(i);
    if (processChecks_ && !stop.WaitFor(0)) work_.RecheckProcesses([&stop] { return stop.WaitFor(0); });
  });
  // The processes at the last hand-over, and whether that check settled.
  std::vector<ProcessStamp> stamps, seen;
  bool settled = false;
  for (;;) {
    const DWORD wait = pacer_.WaitMilliseconds(GetTickCount(), processChecks_);
    const DWORD result = WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE,
                                                wait == GuardPacer::kWaitForever ? INFINITE : wait);
    if (result == WAIT_OBJECT_0 || stop.WaitFor(0)) break;
    if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) {
      const WatchedKey& w = watched[result - WAIT_OBJECT_0 - 1];
      // Asked again before the check: a value written back right after it
      // has been undone signals again and is undone again. The guard's own
      // undo signals too; the check after it finds nothing.
      (void)RegNotifyChangeKeyValue(w.key, TRUE, kKeyFilter, w.event, TRUE);
      const int index = w.index;
      work_.Invoke([this, index] { work_.CheckGuardedKey(index); });
    }
    if (pacer_.TakeDue(GetTickCount(), processChecks_)) {
      const bool listed = MachineProcesses().ProcessStamps(stamps);
      if (!listed || !settled || stamps != seen) {
        work_.Invoke([this, &stop, &settled] {
          settled = work_.RefreshProcesses([&stop] { return stop.WaitFor(0); });
        });
        seen.swap(stamps);
      }
    }
  }
  for (const WatchedKey& w : watched) {
    CloseHandle(w.event);
    RegCloseKey(w.key);
  }
}

CookieWatcher::~CookieWatcher() {
  RequestStop();
  Join();
}

void CookieWatcher::Run(Event& stop) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  // One notification for the five kinds of change.
  HANDLE change = FindFirstChangeNotificationA(
      folder_.c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_DIR_NAME |
          FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE);
  if (change == INVALID_HANDLE_VALUE) return;
  HANDLE handles[2] = {static_cast<HANDLE>(stop.Handle()), change};
  while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1 && !stop.WaitFor(0)) {
    // Asked again first, so that a change made during the comparison is seen.
    if (!FindNextChangeNotification(change)) break;
    work_.Invoke([this] { work_.CompareCookieFolder(); });
  }
  FindCloseChangeNotification(change);
}

}  // namespace orv::win
