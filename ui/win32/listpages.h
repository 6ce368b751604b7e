// The list pages of the main window: the result, ignore-list and quarantine
// views on their models (ui/model/objectviews.h), with check marks, sorting,
// hover hints, bold provider rows, the three context menus and the commands
// that need no engine: selection, details, report and bookmark exports,
// printing, "Jump to key..." and the shell's explorer and properties. The
// list operations (quarantine, ignore, remove, restore ...) are handed back
// to the program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/texttable.h"
#include "ui/model/objectviews.h"
#include "ui/model/skin.h"
#include "ui/model/wizard.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/smallwindows.h"
#include "ui/kit/window.h"

namespace orv::win {

class ListPages {
 public:
  struct Hooks {
    // A menu command that works on the lists themselves (quarantine, ignore,
    // remove from the ignore list, the quarantine page's commands).
    std::function<void(MainPage page, int command, int focused)> operation;
    std::function<void(MessageKind kind, const std::string& text)> message;
    std::function<void(const std::string& topic)> help;
    std::function<void()> manual;
    // The "Extensions" submenu of the result view's menu (kept by its owner);
    // null: the item is shown disabled.
    std::function<HMENU()> extensions;
    // The detail window's rows that read the machine (size, last activity,
    // description) for an object and its vendor; null: "-" and no
    // description.
    std::function<ObjectFacts(const tbot& object, const std::string& vendor)> objectFacts;
  };
  ListPages(const TextTable& texts, const ColorSet& colors, Hooks hooks);
  ~ListPages();

  // The window the menus, dialogs and the registry viewer's message belong to.
  void SetOwner(HWND owner) { owner_ = owner; }
  // Paths/KVpath: the external registry viewer.
  void SetViewerPath(std::string path) { viewerPath_ = std::move(path); }
  // Where the export dialogs' files go; empty: the save dialog asks.
  void SetExportPath(std::string path) { exportPath_ = std::move(path); }

  void BuildResults(const tbotlist& result, const std::vector<std::string>& families, bool markAll);
  void BuildIgnoreList(const tbotlist& ignore, const std::vector<std::string>& families);
  void FillQuarantine(std::vector<QuarantineRow> rows);
  // The texts changed (a language file was loaded): the views' type names
  // read again; the rows, their marks and order stay.
  void ApplyTexts();

  ObjectView* ObjectViewOf(MainPage page);
  const ObjectView& Results() const { return results_; }
  const ObjectView& IgnoreList() const { return ignore_; }
  const QuarantineView& Quarantine() const { return quarantine_; }

  // What the main window asks of a list page (CoreActions).
  size_t Count(MainPage page);
  std::string Cell(MainPage page, int row, int column);
  bool Checked(MainPage page, int row);
  void Toggle(MainPage page, int row);
  void Sort(MainPage page, int column);
  std::string Hint(MainPage page, int row);
  bool Bold(MainPage page, int row);
  int Image(MainPage page, int row);
  // The context menu, shown at a screen point; `selected` is the selected
  // row (the quarantine page's items need one).
  void Menu(MainPage page, int focused, int selected, int x, int y);
  // Builds the context menu without showing it, for the program's tests.
  std::unique_ptr<OwnerDrawnMenu> MakeMenu(MainPage page, int focused, int selected);
  // A command chosen from a context menu (ListMenuCommand).
  void Command(MainPage page, int command, int focused);
  // The object detail window of a row.
  void ShowDetails(MainPage page, int row);

  // The exports with the title they are given ("Orvane 6 Scanning Result, <date time>").
  void ExportReport(MainPage page, int command, const std::string& when);
  void ExportBookmarks(MainPage page, const std::string& when);

 private:
  std::string AskSavePath(const char* title, const char* filter, const char* extension);
  void JumpToKey(const ObjectRow& row);

  const TextTable& texts_;
  const ColorSet& colors_;
  Hooks hooks_;
  HWND owner_ = nullptr;
  std::string viewerPath_, exportPath_;
  ObjectView results_, ignore_;
  QuarantineView quarantine_;
  SortDirection resultSort_, sharedSort_;  // the ignore-list and quarantine views share one
  std::unique_ptr<DetailWindow> details_;
};

}  // namespace orv::win
