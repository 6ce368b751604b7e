// The process watch window `Tpprocwin`: one row per top-level window with
// the process behind it, the modules of the focused process, the
// visible-windows filter, the examination of every listed file by its
// fingerprints (with the progress window), termination, sorting by a header
// click, marked rows in their warning colours, the programs' icons, and the
// two lists' context menus with their "Extensions" submenus, the exports and
// the manual. It shows a snapshot: nothing changes until the user refreshes.
// What its rows hold, how they sort and look, its texts and its reports are
// decided in ui/model/processwatch.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/texttable.h"
#include "ui/model/processwatch.h"
#include "ui/model/skin.h"
#include "ui/kit/window.h"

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
  // "Help...": the user manual.
  virtual void OpenManual() {}
  // True while the tweak "Suppress progessbar during list operations" is on.
  virtual bool ProgressSuppressed() { return false; }
  // The progress window of the examination: `parts` parts, none complete,
  // under `header`; a part passes with each step.
  virtual void OpenProgress(int parts, const std::string& header) {}
  virtual void StepProgress() {}
  virtual void CloseProgress() {}
  // A warning in the message window.
  virtual void ShowWarning(const std::string& text) {}
};

class Tpprocwin : public Window {
 public:
  enum : int {
    kHeaderId = 100, kHelpId, kFilterId, kRefreshId, kExamineId, kTerminateId,
    kProcessListId = 110, kModuleListId,
    // Menu commands of the process list's menu; the module list's: + kModuleMenuOffset.
    kExamineModulesCommand = 150, kRefreshCommand, kPropertiesCommand, kFolderCommand,
    kHtmlCommand, kTextCommand, kPrintCommand, kManualCommand,
    kModuleMenuOffset = 100,
    // The extensions' entries: + tag.
    kProcessExtensionId = 1000, kModuleExtensionId = 2000,
  };
  struct ExtensionEntry {
    std::string caption;
    int tag;
  };

  Tpprocwin(const ColorSet& colors, ProcessWatchActions& actions);
  ~Tpprocwin() override;

  // Creates the window, hidden, with the built-in texts; the lists fill at
  // the first showing.
  bool Create(HWND owner);
  // Every caption, hint and menu entry from `texts` (the column captions
  // stay); may be called again at any time.
  void ApplyTexts(const TextTable& texts);
  // ProcWatch/ShowIcons above 0: the process rows show their programs'
  // icons and the process list's header its picture. Set before showing.
  void SetShowIcons(bool shown) { showIcons_ = shown; }
  // The first showing turns the filter on, lists the windows and focuses
  // the first row; later ones show the lists as they were.
  void Show();
  void SetExtensions(const std::vector<ExtensionEntry>& entries);
  // Where the save dialogs' files go; empty: the dialog asks.
  void SetExportPath(std::string path) { exportPath_ = std::move(path); }

  // The commands, as the buttons, menus and header clicks run them.
  void ListWindows();
  void ListModules(int processRow);
  void ExamineAll();
  void ExamineModules();
  void TerminateFocused();
  void SortList(bool processList, int column);
  void Export(bool processList, WatchExport kind);

  const std::vector<ProcessRow>& Processes() const { return processes_; }
  const std::vector<ModuleRow>& Modules() const { return modules_; }
  int FocusedProcess() const;
  void FocusProcess(int row);
  ListView& ProcessList() { return *processList_; }
  ListView& ModuleList() { return *moduleList_; }
  Control& ControlAt(int id) { return *ControlById(id); }
  // The hint shown over a control.
  std::string HintOf(const Control& control) const { return hints_.TextOf(control.Handle()); }
  // The context menus, as a right click opens them.
  HMENU ProcessMenu() { return processMenu_->Handle(); }
  HMENU ModuleMenu() { return moduleMenu_->Handle(); }
  std::string MenuCaption(bool processList, int command) const;
  // The process list's pictures; null while icons are off.
  HIMAGELIST Icons() const { return icons_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void ShowTexts();
  void BuildMenus();
  void Layout();
  void FitLastColumns();
  void ExamineProcesses();
  // The programs' icons of the process rows, after the default program
  // icon (picture 0, also of rows whose program gives none).
  void LoadIcons();
  // The file of the focused row of a list: the process's executable read
  // afresh, or the module's path; empty when no row has the focus.
  std::string FocusedFile(bool processList) const;
  int MarkedRowsFirst(bool processList);
  void PopupMenu(bool processList, int x, int y);
  // F5 refreshes; Ctrl+T terminates; Ctrl+N and Ctrl+P walk the marked rows.
  void KeyDown(bool processList, WORD key);
  COLORREF RowColor(bool processList, int row, bool selected) const;

  ProcessWatchActions& actions_;
  WatchTexts texts_;
  std::vector<ProcessRow> processes_;
  std::vector<ModuleRow> modules_;
  int modulesOf_ = -1;  // the process row whose modules are listed
  WatchSort sort_;
  ListView* processList_ = nullptr;
  ListView* moduleList_ = nullptr;
  CheckBox* filter_ = nullptr;
  ToolTips hints_;
  std::vector<ExtensionEntry> extensions_;
  // The submenus go after the menus that hold them.
  std::unique_ptr<OwnerDrawnMenu> processExtensions_, moduleExtensions_;
  std::unique_ptr<OwnerDrawnMenu> processMenu_, moduleMenu_;
  HIMAGELIST icons_ = nullptr;
  bool showIcons_ = false;
  std::string exportPath_;
  bool soundPlayed_ = false;
  bool firstShow_ = true;
};

}  // namespace orv::win
