// The alarm window `Tksevwin`: asks the user to block or accept a change of
// a guarded registry key or a recognised program. It stays above every
// other window and only its two buttons end it.
#pragma once

#include <functional>

#include "monitor/alarm.h"
#include "ui/kit/window.h"

namespace orv::win {

class Tksevwin : public Window {
 public:
  enum : int { kAcceptId = 1067, kBlockId = 1066, kHeaderId = 10, kWarningId, kSentenceId, kAttemptId, kPromptId,
               kTimeId, kLabelId = 20, kValueId = 30 };
  static constexpr const char* kClassName = "Tksevwin";

  Tksevwin(AlarmContent content, const ColorSet& colors, HICON icon = nullptr);
  // Shows it centred on the screen, without waiting.
  bool Open();
  bool Answered() const { return answered_; }
  AlarmAnswer Answer() const { return answer_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  void Place();
  void Finish(AlarmAnswer answer);

  AlarmContent content_;
  HICON icon_;
  std::vector<int> labelWidths_;
  AlarmLayout layout_;
  bool answered_ = false;
  AlarmAnswer answer_ = AlarmAnswer::Accept;
};

// Shows the alarm modally (the owner disabled meanwhile) and returns the
// answer: Block or Accept from its buttons, Unanswered when it ended
// otherwise (WM_QUIT, its owner destroyed, or `cancelled` true after a
// message; whoever cancels posts a message to wake the loop).
AlarmAnswer ShowAlarm(HWND owner, const AlarmContent& content, const ColorSet& colors, HICON icon = nullptr,
                      const std::function<bool()>& cancelled = nullptr);

}  // namespace orv::win
