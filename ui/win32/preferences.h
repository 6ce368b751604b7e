// The preferences window `Tprefform`: a column of page buttons on the left,
// one page at a time on the right, "Proceed" at the bottom. It shows the
// values PreferencesModel fills from the settings (ui/model/preferences.h)
// and hands them back on "Proceed"; what that means for the settings file,
// the registry and the monitor is the program's (PrefActions). Created once,
// hidden, and shown modally again for every opening: closing it by its title
// bar stores nothing and the controls stay as they were left.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/texttable.h"
#include "ui/model/preferences.h"
#include "ui/model/skin.h"
#include "ui/kit/window.h"

namespace orv::win {

// The folder picker and the file-open dialog of the browse buttons; empty
// when the user cancelled.
std::string PickFolderDialog(HWND owner, const std::string& title);
// `filter` as "Description|pattern".
std::string PickFileDialog(HWND owner, const std::string& title, const std::string& filter);

// What the window asks of the program around it.
class PrefActions {
 public:
  virtual ~PrefActions() = default;
  // "Proceed": every control's value and the language item chosen.
  virtual void Apply(const PrefValues& values, const std::string& languageItem) = 0;
  // The slider moved to guard level `level`.
  virtual void GuardLevelChanged(int level) {}
  // A browse button's path was picked (the field shows it already).
  virtual void LogFolderPicked(const std::string& folder) {}
  virtual void KeyvistaPicked(const std::string& path) {}
  virtual void ReferencePicked(const std::string& path) {}
  // The drive and folder selection on the custom scan's paths.
  virtual void SelectFolders(HWND owner, std::vector<std::string>& folders) {}
  virtual void ShowHelp(const std::string& topic) {}
  // The dialogs of the browse buttons; tests answer without them.
  virtual std::string PickFolder(HWND owner, const std::string& title) {
    return PickFolderDialog(owner, title);
  }
  virtual std::string PickFile(HWND owner, const std::string& title, const std::string& filter) {
    return PickFileDialog(owner, title, filter);
  }
};

class Tprefform : public Window {
 public:
  constexpr static int kClientWidth = 535, kClientHeight = 432;
  // Control ids.
  enum : int {
    kPageButtonId = 100,  // + page index
    kTitleId = 120, kHelpId, kSaveHintId, kProceedId,
    kHeadingId = 200,  // + running number
    kCheckId = 300,    // + index in kPrefChecks
    kGeneralCustomizeId = 400, kStartupCustomizeId, kFoldersLinkId, kFoldersButtonId,
    kLanguageListId = 410, kLogFolderId, kLogBrowseId, kRefFileId, kRefBrowseId, kKeyvistaId,
    kKeyvistaBrowseId, kSkipKbId, kKbLabelId,
    kSliderId = 420, kLevelLabelId,  // + level 0 … 2
    kTweakTreeId = 430,
    kStartupChoiceId = 440,  // + choice 0 … 2
  };

  Tprefform(const TextTable& texts, const ColorSet& colors, PrefActions& actions);
  ~Tprefform() override;

  // Creates the window, hidden, owned by `owner` (the main window).
  bool Create(HWND owner);

  // `FillPreferences`: every control from `settings`; the language list
  // from `languages` with `currentLanguage` selected, their pictures from
  // `languageFolder`; page 0 selected.
  void FillPreferences(const Settings& settings, const std::vector<std::string>& languages,
                       size_t currentLanguage, const std::string& languageFolder);
  // `SelectPreferencePage`: a value that is no page leaves the page as it is.
  void SelectPreferencePage(int index);
  PrefPage PageShown() const { return page_; }
  // Shows the window modally on its owner until it is closed or "Proceed"
  // is pressed.
  void ShowModal();
  // Copies the tweak captions of the text table into the rows.
  void RefreshTweakTexts();
  // The texts changed (a language file was loaded): page buttons, title,
  // headings, check boxes, links, labels and the tweak rows read again.
  void ApplyTexts();
  // The values the controls hold now.
  PrefValues Values() const;
  std::string LanguageItem() const;

  // For the program's tests.
  Control& ControlAt(int id) { return *ControlById(id); }
  TreeView& TweakTree() { return *tweakTree_; }
  HTREEITEM TweakItem(int entry) const { return tweakItems_[size_t(entry)]; }
  // The caption colour a check box shows now.
  SkinColor CaptionColor(int checkIndex) const;
  int BoldLevel() const { return boldLevel_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  void CreateControls();
  Label& MakeLabel(PrefPage page, int id, const std::string& text, const PixelRect& r, HFONT font,
                   SkinColor color, bool notify = false);
  void Place(PrefPage page, Control& control);
  void BuildTweakTree();
  void RecolourCheck(int index);
  void ShowLevel(int position);
  void Proceed();
  LRESULT TweakNotify(NMHDR& header);
  void DrawLanguageItem(const DRAWITEMSTRUCT& item);

  const TextTable& texts_;
  PrefActions& actions_;
  HWND owner_ = nullptr;
  PrefPage page_ = PrefPage::General;
  std::array<std::vector<Control*>, kPrefPageCount> pages_;
  std::vector<CheckBox*> checks_;
  std::vector<int> headingTexts_;  // the text of heading kHeadingId + n
  std::array<Button*, kPrefPageCount> pageButtons_{};
  std::array<RadioButton*, kStartupChoices> startup_{};
  std::array<Label*, 3> levels_{};
  Label* title_ = nullptr;
  TreeView* tweakTree_ = nullptr;
  TrackBar* slider_ = nullptr;
  Control* languages_ = nullptr;
  Control *logFolder_ = nullptr, *refFile_ = nullptr, *keyvista_ = nullptr, *skipKb_ = nullptr;
  Label* kbLabel_ = nullptr;
  std::array<HTREEITEM, kTweakRows> tweakItems_{};
  std::vector<TweakRow> tweakRows_;
  std::vector<std::string> languageItems_;
  std::string languageFolder_;
  std::array<bool, kTweakFlagCount> storedMarks_{};  // entry 40 and the headings
  std::vector<std::string> scanPaths_;
  std::string proxyAddr_, proxyPort_;
  int boldLevel_ = 0;
  HIMAGELIST headingPictures_ = nullptr;
  HIMAGELIST checkMarks_ = nullptr;  // the tweak tree's check marks (the tree keeps them)
  HBITMAP headerPicture_ = nullptr;
  ToolTips hints_;
};

}  // namespace orv::win
