// The monitor window's content: the header with the page title, the event
// log page (an owner-drawn list of events, collapsed or expanded, over a
// status bar with the process and event counters), the filter page (the
// allowed process list) and the bottom bar with the two switches and the
// page buttons. It fills the client area of the monitor's main window,
// which forwards its size; what the user asks of the monitor goes to
// MonitorActions.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/objectlists.h"
#include "core/texttable.h"
#include "monitor/events.h"
#include "monitor/eventview.h"
#include "monitor/monitorlayout.h"
#include "ui/kit/window.h"

namespace orv::win {

class MonitorActions {
 public:
  virtual ~MonitorActions() = default;
  virtual void SetActive(bool active) = 0;
  virtual void SetAutoBlock(bool autoBlock) = 0;
  // The event list menu's "Clear event-log" and "Export event-log".
  virtual void ClearEvents() {}
  virtual void ExportEvents() {}
  // The filter menu's "Remove selected from list": `checked[i]` is the
  // check mark of allowed entry i. The list is the actions'; they refill
  // the page (FilterChanged) when it changed.
  virtual void RemoveAllowed(const std::vector<bool>& checked) {}
  // The menus' "Open Orvane" and "Kestrin Settings".
  virtual void OpenScanner(bool settings) {}
  // The help button: the topic of the page shown, from the language's
  // help-topic file.
  virtual void ShowHelp(const std::string& topic) {}
};

enum class MonitorPage { Events, Filter };

// The tray menu's commands and the menu itself: monitoring on or off
// (captioned by the current state), restore, the scanner's settings, the
// scanner, terminate.
enum : int { kTrayActive = 901, kTrayRestore, kTraySettings, kTrayOpenScanner, kTrayTerminate };
void FillTrayMenu(OwnerDrawnMenu& menu, const TextTable& texts, bool active);

class KestrinView : public Window {
 public:
  enum : int { kTitleId = 10, kHelpId, kListId, kProcessCounterId, kEventCounterId, kFilterListId,
               kActiveId, kAutomaticId, kEventsId, kFilterId,
               // The event list menu's commands (kSettingsId and kOpenScannerId
               // serve the filter menu too).
               kCompactId = 950, kDetailedId, kClearId, kAllowedId, kSettingsId, kOpenScannerId, kExportId,
               // The filter menu's commands.
               kSelectAllId = 960, kDeselectAllId, kInvertId, kRemoveId, kEventLogId };

  KestrinView(const TextTable& texts, const ColorSet& colors, tkestrineventlist& events,
              const tbotlist& allowed, const std::vector<std::string>& vendors, MonitorActions& actions);
  ~KestrinView() override;
  bool Create(HWND parent);
  void Resize(int width, int height);

  void ShowPage(MonitorPage page);
  MonitorPage Page() const { return page_; }
  // The event list grew by one (scrolled to it when asked), or was emptied.
  void EventAdded(bool scrollIntoView = false);
  void EventsCleared();
  void CompactAll();
  void DetailAll();
  void ToggleRow(int row);
  // The allowed process list changed: every row unchecked, the icons read
  // again.
  void FilterChanged();
  // The check marks of the filter page's rows, one per allowed entry.
  const std::vector<bool>& FilterChecks() const { return checks_; }
  void SetFilterCheck(int row, bool checked);
  ListView& FilterView() { return *filter_; }
  void SetSwitches(bool active, bool autoBlock);
  void SetProcessCount(int count);
  EventLogView& View() { return view_; }

  // Sets every caption, hint, column header and counter from the text
  // table again (after a language file was read); the counters keep their
  // numbers.
  void ApplyTexts();
  // The skin's pictures (an empty name keeps the built-in look): the event
  // rows' background tiles, the page buttons' and the help button's
  // pictures; and the skin's hint colour.
  void ApplySkin(const MonitorSkinPictures& pictures);
  // The process counter's hint: the running processes the guard lists.
  void SetProcessHint(const std::string& runningText);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  void ColourSwitches();
  void SetHint(HWND control, const std::string& text);
  bool DrawSkinButton(const DRAWITEMSTRUCT& item);
  void DrawEvent(const DRAWITEMSTRUCT& item);
  void EventMenu(int x, int y);
  void FilterMenu(int x, int y);
  // Opens a menu of ITEMS (command id and text number; id 0 a separator)
  // at (x, y), or at ANCHOR's corner when the keyboard asked for it.
  void PopupMenu(HWND anchor, std::initializer_list<std::pair<int, int>> items, int x, int y);
  void ChangeFilterChecks(int change);
  void LoadFilterIcons();

  const TextTable& texts_;
  tkestrineventlist& events_;
  const tbotlist& allowed_;
  const std::vector<std::string>& vendors_;
  MonitorActions& actions_;
  EventLogView view_;
  MonitorPage page_ = MonitorPage::Events;
  MonitorLayout layout_{};
  HWND list_ = nullptr;
  ListView* filter_ = nullptr;
  std::vector<bool> checks_;
  HIMAGELIST icons_ = nullptr;  // the programs' small icons, rebuilt with the page
  CheckBox* active_ = nullptr;
  CheckBox* automatic_ = nullptr;
  int processCount_ = -1;
  std::unique_ptr<ToolTips> hints_;
  std::string processHint_;
  HBITMAP rowTiles_[2] = {nullptr, nullptr};  // selected, normal
  HBITMAP pageButton_[3] = {nullptr, nullptr, nullptr};  // normal, mouse over, pressed
  HBITMAP helpButton_[2] = {nullptr, nullptr};           // normal, pressed
  HBRUSH listBack_ = nullptr;
};

}  // namespace orv::win
