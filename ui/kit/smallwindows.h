// The scanner's small windows on the window layer: the message window, the
// hint window, the progress window and the about window. Each opens
// without blocking (Open), so tests and callers with a loop of their own
// can drive it; the Show... functions run them modally.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/texttable.h"
#include "ui/model/hintwindow.h"
#include "ui/model/smallwindows.h"
#include "ui/kit/window.h"

namespace orv::win {

// A picture from a skin file when `skinPath` names one, else the built-in
// bitmap resource `resource`; null when neither loads.
HBITMAP LoadPicture(const std::string& skinPath, const char* resource);

enum class MessageResult { Ok, Cancel };

class MessageWindow : public Window {
 public:
  enum : int { kOkId = 1, kCancelId = 2, kTextId = 10, kListId = 11, kQuestionId = 12, kIconId = 13 };

  // `program` gives the window its face: the scanner's, or the monitor's
  // `Tksmessage` (MessageFaceOf).
  MessageWindow(const TextTable& texts, const ColorSet& colors,
                TextProgram program = TextProgram::Scanner);
  // Every "<br>" of `text` (any letter case) becomes a line break. The list
  // question also shows `listText` and the question line, and is centred on
  // the screen; the others are centred on `owner` (on the screen after
  // CentreOnScreen(true)).
  bool Open(HWND owner, MessageKind kind, const std::string& text,
            const std::string& listText = std::string());
  void CentreOnScreen(bool onScreen) { onScreen_ = onScreen; }
  bool Answered() const { return answered_; }
  MessageResult Result() const { return result_; }

  Button& Ok() { return *ok_; }
  Button& Cancel() { return *cancel_; }
  Label& MessageText() { return *text_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Answer(MessageResult result);

  const TextTable& texts_;
  TextProgram program_;
  bool onScreen_ = false;
  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
  Label* text_ = nullptr;
  bool answered_ = false;
  MessageResult result_ = MessageResult::Cancel;
};

// Shows the message window modally; closing it by its title bar is Cancel.
MessageResult ShowMessageWindow(HWND owner, MessageKind kind, const std::string& text,
                                const TextTable& texts, const ColorSet& colors,
                                const std::string& listText = std::string());

// The monitor's message window `Tksmessage`, shown modally: centred on
// `owner`, or on the screen with `onScreen`; closing it by its title bar is
// Cancel.
MessageResult ShowMonitorMessage(HWND owner, MessageKind kind, const std::string& text,
                                 const TextTable& texts, const ColorSet& colors, bool onScreen = false);

// The hint window: created once, hidden, reused for every topic.
class HintWindow : public Window {
 public:
  enum : int { kTextId = 10 };
  enum : UINT_PTR { kCheckTimer = 1, kSlideTimer = 2 };

  HintWindow(const ColorSet& colors, int moveHints);
  bool Create();
  // Shows `text` (line breaks as CR LF) with its corner at the cursor
  // position given, kept inside the screen; restarts the check timer and
  // stops a closing movement. Gives the focus back to `refocus`.
  void ShowText(const std::string& text, int cursorX, int cursorY, HWND refocus);
  // Starts the closing movement (a click, or the cursor left the window).
  void StartClosing();
  bool Closing() const { return closing_; }
  Label& TextLabel() { return *text_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  Label* text_ = nullptr;
  int moveHints_;
  HintSlide slide_;
  bool closing_ = false;
};

// `ShowHelpTopic`: the topic of the help-topic file of `languageFilePath`
// in the hint window at the mouse cursor.
void ShowHelpTopic(HintWindow& hint, const FileSystem& fs, const std::string& languageFilePath,
                   const std::string& currentFolder, const std::string& topic, HWND refocus);

// The progress window of long list operations: borderless, 458 × 79,
// centred on the main window, a header and a segmented bar.
class ProgressWindow : public Window {
 public:
  enum : int { kHeaderId = 10, kBarId = 11 };
  constexpr static int kWidth = 458, kHeight = 79;

  explicit ProgressWindow(const ColorSet& colors);
  bool Create(HWND mainWindow);
  void SetTotal(int parts);
  void SetHeader(const std::string& text);
  // Shows it with no part completed.
  void Show();
  void Advance();
  int Completed() const { return completed_; }
  int Total() const { return total_; }
  Label& Header() { return *header_; }

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  Label* header_ = nullptr;
  ProgressBar* bar_ = nullptr;
  HWND main_ = nullptr;
  int total_ = 100;
  int completed_ = 0;
};

// The about window: 376 × 314, "About..", the header pictures, the product
// and build lines and "OK".
class AboutWindow : public Window {
 public:
  enum : int { kOkId = 1, kProductId = 10, kBuildId = 11, kNoteId = 12 };
  constexpr static int kWidth = 376, kHeight = 314;

  AboutWindow(const TextTable& texts, const ColorSet& colors, const std::string& skinBanner);
  ~AboutWindow() override;
  bool Open(HWND owner);
  bool Closed() const { return closed_; }
  Button& Ok() { return *ok_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  const TextTable& texts_;
  Button* ok_ = nullptr;
  HBITMAP banner_ = nullptr;
  bool closed_ = false;
};

// What the detail window shows of one object; the machine's look-ups (file
// size and date, names from the lists, "description.ini") are the caller's.
struct ObjectDetailValues {
  std::string vendor, category, objectType, size, lastActivity, comment;
  int objType = 0;
  std::string location, valueName, match;
  int risk = 0;
  ObjectDescription description;
};

// The object detail window: header, eight rows, the description, the
// information link, "Close" and "To Cliboard"; resizable down to 308 × 408.
class DetailWindow : public Window {
 public:
  enum : int {
    kCloseId = 1, kClipboardId = 3, kHelpId = 4, kHeaderId = 10, kDescriptionHeadingId = 11,
    kDescriptionId = 12, kLinkLabelId = 13, kLinkId = 14,
    kRowLabelId = 20,  // + row
    kRowValueId = 40,  // + row
  };
  constexpr static int kRows = 8;
  constexpr static int kMinWidth = 308, kMinHeight = 408;
  constexpr static const char* kClassName = "Tdetform";
  constexpr static int kLocationWidth = 315;

  using TopicHandler = std::function<void(const std::string& topic)>;
  using LinkHandler = std::function<void(const std::string& address)>;
  DetailWindow(const TextTable& texts, const ColorSet& colors, TopicHandler showHelp,
               LinkHandler openLink);
  bool Open(HWND owner, const ObjectDetailValues& values);
  bool Closed() const { return closed_; }
  // The rows and description as "To Cliboard" copies them.
  std::string ClipboardText() const;
  // Puts ClipboardText on the clipboard; false when the clipboard is busy.
  bool CopyToClipboard() const;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  void Relayout();

  const TextTable& texts_;
  TopicHandler showHelp_;
  LinkHandler openLink_;
  std::vector<DetailRow> rows_;
  std::string description_, link_;
  bool closed_ = false;
};

// The drive and folder selection window: every drive and its folders in a
// tree with tick boxes (folders are read when their parent opens), 356 × 324,
// centred on the main window. "Proceed" replaces the list with the ticked
// folders; closing it another way leaves the list as it was.
class FolderWindow : public Window {
 public:
  enum : int { kProceedId = 1, kHeaderId = 10, kTreeId = 11 };
  constexpr static int kWidth = 356, kHeight = 324;
  constexpr static const char* kClassName = "TSELFORM";

  FolderWindow(const TextTable& texts, const ColorSet& colors, std::vector<std::string>& folders);
  // Shows the tree with the list's folders ticked (their parents opened).
  bool Open(HWND owner);
  bool Closed() const { return closed_; }
  TreeView& Tree() { return *tree_; }
  // The item of `path` ("C:\", "C:\windows" ...), opening its parents;
  // null when the tree has no such folder.
  HTREEITEM Find(const std::string& path);
  std::string PathOf(HTREEITEM item) const;
  // Reads the folders under `item` the first time it opens.
  void LoadChildren(HTREEITEM item);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Proceed();
  void CollectTicked(HTREEITEM item, std::vector<std::string>& out) const;

  const TextTable& texts_;
  std::vector<std::string>& folders_;
  TreeView* tree_ = nullptr;
  std::vector<HTREEITEM> loaded_;
  bool closed_ = false;
};

// `text` shortened to `width` pixels as a path is: the middle replaced by
// an ellipsis, the file name kept.
std::string ShortenPath(const std::string& text, int width);

void ShowAboutWindow(HWND owner, const TextTable& texts, const ColorSet& colors,
                     const std::string& skinBanner = std::string());

// A vertical shade from `top` to `bottom` colour over `r`.
void FillShade(HDC dc, const RECT& r, COLORREF top, COLORREF bottom);

// The shaded band along the top of the scanner's large windows, `height`
// pixels of `client`, with `picture` (may be null) at its left and a rule
// in the outline colour below it.
void PaintHeaderBand(HDC dc, const RECT& client, int height, const ColorSet& colors, HBITMAP picture);

}  // namespace orv::win
