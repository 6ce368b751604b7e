// The monitor window's content driven with window messages.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/events.h"
#include "monitor/win32/monitorwindow.h"

namespace orv::win {
namespace {

class HelpActions : public MonitorActions {
 public:
  void SetActive(bool) override {}
  void SetAutoBlock(bool) override {}
  void ShowHelp(const std::string& topic) override { topics.push_back(topic); }
  std::vector<std::string> topics;
};

TEST(KestrinViewTest, HelpButtonAsksForThePageShown) {
  ASSERT_TRUE(InitControls());
  TextTable texts;
  ColorSet colors(TextProgram::Monitor);
  tkestrineventlist events;
  tbotlist allowed;
  HelpActions actions;
  Window frame;
  ASSERT_TRUE(frame.CreateWindowAt("Kestrin", WS_OVERLAPPEDWINDOW, 0, PixelRect{0, 0, 632, 324}, nullptr));
  KestrinView view(texts, colors, events, allowed, {"Unknown"}, actions);
  ASSERT_TRUE(view.Create(frame.Handle()));
  const auto pressHelp = [&] {
    HWND button = GetDlgItem(view.Handle(), KestrinView::kHelpId);
    ASSERT_NE(button, nullptr);
    SendMessageA(view.Handle(), WM_COMMAND, MAKEWPARAM(KestrinView::kHelpId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  };
  pressHelp();
  view.ShowPage(MonitorPage::Filter);
  pressHelp();
  view.ShowPage(MonitorPage::Events);
  pressHelp();
  EXPECT_EQ(actions.topics, (std::vector<std::string>{"KestrinLogView", "KestrinFilter", "KestrinLogView"}));
  DestroyWindow(frame.Handle());
}

}  // namespace
}  // namespace orv::win
