// The process watch window `Tpprocwin`: one row per top-level window with
// the process behind it, the modules of the focused process, the
// visible-windows filter, the examination of every listed file by its
// fingerprints, termination, and the two lists' context menus with their
// "Extensions" submenus. It shows a snapshot: nothing changes until the
// user refreshes. What its rows hold is decided in ui/model/processwatch.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/model/processwatch.h"
#include "ui/model/skin.h"
#include "ui/win32/window.h"

namespace orv::win {

// What the window asks of the program around it.
class ProcessWatchActions {
 public:
  virtual ~ProcessWatchActions() = default;
  // True when the file is one of the reference objects identified by content.
  virtual bool IsKnownTarget(const std::string& path) = 0;
  // A question with OK and Cancel; true on OK.
  virtual bool Ask(const std::string& question) = 0;
  // The alert sound after an examination that marked a row, when its
  // setting is on and its file exists; true when it played.
  virtual bool PlayAlertSound() { return false; }
  // The "Extensions" entry with `tag` on the file at `path`.
  virtual void RunExtension(int tag, const std::string& path) {}
  virtual void ShowHelp(const std::string& topic) {}
  virtual void ShowProperties(const std::string& path) {}
  virtual void OpenFolder(const std::string& path) {}
};

class Tpprocwin : public Window {
 public:
  enum : int {
    kHeaderId = 100, kHelpId, kFilterId, kRefreshId, kExamineId, kTerminateId,
    kProcessListId = 110, kModuleListId,
    // Menu commands; the extensions' entries: + tag.
    kExamineModulesCommand = 150, kRefreshCommand, kPropertiesCommand, kFolderCommand,
    kProcessExtensionId = 1000, kModuleExtensionId = 2000,
  };
  struct ExtensionEntry {
    std::string caption;
    int tag;
  };

  Tpprocwin(const ColorSet& colors, ProcessWatchActions& actions);
  ~Tpprocwin() override;

  // Creates the window, hidden; the lists fill when it is shown.
  bool Create(HWND owner);
  void Show();
  void SetExtensions(const std::vector<ExtensionEntry>& entries);

  // The commands, as the buttons and menus run them.
  void ListWindows();
  void ListModules(int processRow);
  void ExamineAll();
  void ExamineModules();
  void TerminateFocused();

  const std::vector<ProcessRow>& Processes() const { return processes_; }
  const std::vector<ModuleRow>& Modules() const { return modules_; }
  int FocusedProcess() const;
  void FocusProcess(int row);
  ListView& ProcessList() { return *processList_; }
  ListView& ModuleList() { return *moduleList_; }
  Control& ControlAt(int id) { return *ControlById(id); }
  // The context menus, as a right click opens them (after the same enabling).
  HMENU ProcessMenu();
  HMENU ModuleMenu();

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void Layout();
  void FitLastColumns();
  // The file of the focused row of a list: the process's executable read
  // afresh, or the module's path; empty when no row has the focus.
  std::string FocusedFile(bool processList) const;
  int MarkedRowsFirst(bool processList);
  void PopupMenu(bool processList, int x, int y);
  // F5 refreshes; Ctrl+T terminates; Ctrl+N and Ctrl+P walk the marked rows.
  void KeyDown(bool processList, WORD key);

  ProcessWatchActions& actions_;
  std::vector<ProcessRow> processes_;
  std::vector<ModuleRow> modules_;
  ListView* processList_ = nullptr;
  ListView* moduleList_ = nullptr;
  CheckBox* filter_ = nullptr;
  std::unique_ptr<OwnerDrawnMenu> processMenu_, moduleMenu_;
  std::unique_ptr<OwnerDrawnMenu> processExtensions_, moduleExtensions_;
  bool soundPlayed_ = false;
  bool firstShow_ = true;
};

}  // namespace orv::win
