/*
 * A preferences window: a left column of page buttons decides which page's controls show inside a
 * framed right-hand panel, and "Proceed" gathers the state of every control into PrefValues and
 * hands it, with the chosen language name, to PrefActions before hiding the window. Create builds
 * the window, its pictures and the controls of every page at once, and records each page's
 * controls in pages_ so SelectPreferencePage can show one page and hide the rest. FillPreferences
 * comes after Create: it loads settings into the controls and rebuilds the tweak tree. ShowModal
 * then runs a modal loop that ends once the window is hidden, either by Proceed or by closing. The
 * folder and file pickers at the top serve the browse buttons through PrefActions.
 */
#include "ui/win32/preferences.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

#include "ui/model/language.h"
#include "ui/kit/smallwindows.h"

namespace orv::win {
namespace {

const char kWindowClass[] = "Tprefform";
const char kCaption[] = "Brennic Orvane 6.0";

// The right panel and the page area inside it.
constexpr int kPanelLeft = 168, kPanelTop = 80, kPanelWidth = 350, kPanelHeight = 332;
// The page area starts one pixel inside the panel and 34 pixels below its top, leaving the title
// row above it: kAreaTop = 80 + 34 = 114.
constexpr int kAreaLeft = kPanelLeft + 1, kAreaTop = kPanelTop + 34;
// kAreaTop + kAreaHeight = 375 is the lower edge the tweak tree fills down to; the save hint and
// "Proceed" sit below it.
constexpr int kAreaWidth = 347, kAreaHeight = 261;
// Page content: inside the area with a margin.
constexpr int kX = kAreaLeft + 8, kWidth = kAreaWidth - 16, kTop = kAreaTop + 4;
// kLine is the height each check-box row takes. kHeadingGap separates a heading from the rows
// above it, but is not added before a page's first heading.
constexpr int kLine = 18, kHeadingGap = 6;
// The left column.
constexpr int kButtonLeft = 16, kButtonWidth = 136, kButtonHeight = 28, kButtonStep = 36;
// Height of the header band that PaintBackground draws across the top of the window.
constexpr int kBandHeight = 70;
// The number of tweak heading pictures. Option rows also use it as their image index; that index
// is one past the last picture, so they show none.
constexpr int kTweakPictures = 6;

// Turns left/top/width/height into the PixelRect the controls take, whose right and bottom are
// exclusive: At(10, 20, 30, 40) gives {10, 20, 40, 60}.
PixelRect At(int left, int top, int width, int height) {
  return PixelRect{left, top, left + width, top + height};
}

// An edit field of at most `limit` characters (0: the system's limit).
class EditField : public Control {
 public:
  // EM_LIMITTEXT is sent only for a positive limit. The skip-size field passes 6; the path fields
  // pass 0 and keep the control's default limit.
  bool Create(Window& parent, int id, const std::string& text, const PixelRect& r, int limit) {
    if (!CreateChild(parent, id, "EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, text, r))
      return false;
    if (limit > 0) SendMessageA(hwnd_, EM_LIMITTEXT, WPARAM(limit), 0);
    return true;
  }
};

// The user types into the fields: their text is always the window's own.
std::string FieldText(const Control& field) {
  // Allocates one byte more than the measured length for the terminating zero GetWindowTextA
  // writes, then trims the string to the count it reports, so no trailing zero bytes remain.
  const int length = GetWindowTextLengthA(field.Handle());
  std::string text(size_t(length) + 1, '\0');
  text.resize(size_t(GetWindowTextA(field.Handle(), &text[0], length + 1)));
  return text;
}
void SetFieldText(Control& field, const std::string& text) { SetWindowTextA(field.Handle(), text.c_str()); }

// The owner-drawn list of languages.
class LanguageList : public Control {
 public:
  // The list keeps its strings (LBS_HASSTRINGS), but the parent draws each row through WM_DRAWITEM
  // at the fixed height WM_MEASUREITEM gives. LBS_NOINTEGRALHEIGHT keeps the given height exactly.
  bool Create(Window& parent, int id, const PixelRect& r) {
    return CreateChild(parent, id, "LISTBOX",
                       WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
                           LBS_NOINTEGRALHEIGHT,
                       WS_EX_CLIENTEDGE, "", r);
  }
  // Replaces every row; `selected` is an index into `items` in the same order.
  void Fill(const std::vector<std::string>& items, size_t selected) {
    SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) SendMessageA(hwnd_, LB_ADDSTRING, 0, LPARAM(item.c_str()));
    SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(selected), 0);
  }
  // LB_GETCURSEL gives -1 when nothing is selected, which LanguageItem turns into the default
  // name.
  int Selected() const { return int(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0)); }
};

// The six heading pictures of the tweak tree: small framed squares of our
// own in six colours.
HIMAGELIST MakeHeadingPictures() {
  // A 24-bit list without a mask, sized for the six pictures and never grown.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, kTweakPictures, 0);
  if (list == nullptr) return nullptr;
  static const COLORREF kColours[kTweakPictures] = {RGB(58, 110, 165), RGB(180, 70, 60),
                                                    RGB(70, 140, 80),  RGB(150, 110, 40),
                                                    RGB(110, 80, 160), RGB(90, 90, 90)};
  // One memory DC per colour draws into a bitmap compatible with the screen. The bitmap is
  // deselected before ImageList_Add copies it, so it can be deleted straight after.
  HDC screen = GetDC(nullptr);
  for (COLORREF colour : kColours) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Each picture is white over its whole 16x16 area, with a 10x10 coloured square inset 3
    // pixels.
    RECT all{0, 0, 16, 16}, inner{3, 3, 13, 13};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH fill = CreateSolidBrush(colour);
    FillRect(dc, &inner, fill);
    DeleteObject(fill);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
  return list;
}

}  // namespace

// Shows the shell's folder browser, limited to file-system folders. Returns the chosen path, or an
// empty string when the user cancels or the chosen item has no file-system path.
std::string PickFolderDialog(HWND owner, const std::string& title) {
  char path[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  if (chosen == nullptr) return std::string();
  // The path is read before the item list is freed; the list is freed with the shell allocator
  // whether or not it had a path.
  const bool named = SHGetPathFromIDListA(chosen, path) != FALSE;
  IMalloc* malloc = nullptr;
  if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc != nullptr) {
    malloc->Free(chosen);
    malloc->Release();
  }
  return named ? std::string(path) : std::string();
}

// Returns the chosen existing file, or an empty string on cancel or failure.
std::string PickFileDialog(HWND owner, const std::string& title, const std::string& filter) {
  // "Description|pattern" becomes the dialog's pairs of zero-ended texts.
  std::string pairs = filter;
  // "Text (*.txt)|*.txt" becomes "Text (*.txt)\0*.txt\0\0". The two appended zeros end the last
  // pattern and then the whole list.
  std::replace(pairs.begin(), pairs.end(), '|', '\0');
  pairs.append(2, '\0');
  char path[MAX_PATH] = "";
  OPENFILENAMEA open{};
  open.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // what every system accepts
  open.hwndOwner = owner;
  open.lpstrFilter = pairs.c_str();
  open.lpstrFile = path;
  open.nMaxFile = MAX_PATH;
  open.lpstrTitle = title.c_str();
  // OFN_NOCHANGEDIR puts the process's current directory back after the dialog, so relative paths
  // used elsewhere keep their meaning.
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  return GetOpenFileNameA(&open) ? std::string(path) : std::string();
}

// Keeps references to the text table and the actions, so both must outlive the window. The
// background comes from the skin's Windowback colour.
Tprefform::Tprefform(const TextTable& texts, const ColorSet& colors, PrefActions& actions)
    : texts_(texts), actions_(actions) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Windowback]));
}

// The window is destroyed first, so the tree no longer uses the heading pictures when they are
// freed.
Tprefform::~Tprefform() {
  Destroy();
  if (headingPictures_ != nullptr) ImageList_Destroy(headingPictures_);
  if (headerPicture_ != nullptr) DeleteObject(headerPicture_);
}

// The outer size comes from AdjustWindowRectEx, so the client area is exactly kClientWidth by
// kClientHeight; the window is centred on its owner and topmost. If window creation fails, nothing
// else is made and false is returned.
bool Tprefform::Create(HWND owner) {
  owner_ = owner;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_TOPMOST | WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT outer{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  if (!CreateWindowAt(kCaption, style, exStyle,
                      CentredOn(owner, outer.right - outer.left, outer.bottom - outer.top), owner,
                      kWindowClass))
    return false;
  headerPicture_ = LoadPicture(std::string(), "BCK1");
  // Must be built before CreateControls, which hands the picture list to the tweak tree.
  headingPictures_ = MakeHeadingPictures();
  hints_.Create(hwnd_);
  hints_.SetColors(Rgb(Colors()[ColorOf(ScannerElement::HintBackground)]),
                   Rgb(Colors()[ColorOf(ScannerElement::Label)]));
  CreateControls();
  SelectPreferencePage(0);
  return true;
}

// A label in the given font and colour on the panel's background. A clicking (`notify`) label also
// gets the hot colour shown under the mouse. It is placed on `page`.
Label& Tprefform::MakeLabel(PrefPage page, int id, const std::string& text, const PixelRect& r,
                            HFONT font, SkinColor color, bool notify) {
  auto& label = Add<Label>();
  label.Create(*this, id, text, r, Label::Left, false, notify);
  label.SetFont(font);
  label.SetColors(Rgb(Colors()[color]), Rgb(Colors()[SkinColor::Frameback]));
  if (notify)
    SetLinkColors(label, Rgb(Colors()[color]), Rgb(Colors()[ColorOf(ScannerElement::LinkLabelHot)]));
  Place(page, label);
  return label;
}

// Only controls placed here are switched by SelectPreferencePage. The page buttons, the title,
// help, the save hint and "Proceed" are never placed, so they show on every page.
void Tprefform::Place(PrefPage page, Control& control) { pages_[size_t(page)].push_back(&control); }

// Makes every control of every page in one pass. The `y` array keeps the next free row of each
// page, and each helper lambda advances only the row of its own page.
void Tprefform::CreateControls() {
  const Fonts& fonts = SharedFonts();
  const ColorSet& c = Colors();
  const COLORREF back = Rgb(c[SkinColor::Frameback]);
  auto core = [this](int number) -> const std::string& { return texts_.Get(TextSection::Core, number); };

  // The page buttons from the top; the seventh is never shown.
  for (int i = 0; i < kPrefPageCount; ++i) {
    const PrefPage page = PrefPage(i);
    auto& button = Add<SkinButton>();
    // A page whose button text is 0 gets a button with no caption.
    const int text = PageInfo(page).buttonText;
    button.Create(*this, kPageButtonId + i, text != 0 ? core(text) : std::string(), PixelRect{});
    button.SetFont(fonts.bold);
    // A page's position in kPageButtonOrder decides its row; a page absent from that list gets a
    // hidden button. Row r has its top at 80 + 36r, so row 2 sits at 152.
    const auto order = std::find(kPageButtonOrder.begin(), kPageButtonOrder.end(), page);
    if (order == kPageButtonOrder.end()) {
      button.Show(false);
    } else {
      const int row = int(order - kPageButtonOrder.begin());
      button.Move(At(kButtonLeft, kPanelTop + kButtonStep * row, kButtonWidth, kButtonHeight));
    }
    pageButtons_[size_t(i)] = &button;
    OnCommand(kPageButtonId + i, [this, i] { SelectPreferencePage(i); });
  }

  // The panel: title, help, save hint, "Proceed".
  title_ = &Add<Label>();
  // The title is 52 pixels narrower than the panel, leaving room for the help button at the
  // panel's right.
  title_->Create(*this, kTitleId, "", At(kPanelLeft + 8, kPanelTop + 6, kPanelWidth - 52, 26));
  title_->SetFont(fonts.large);
  title_->SetColors(Rgb(c[SkinColor::FontSectionHeadline]), back);
  auto& help = Add<PictureButton>();
  help.Create(*this, kHelpId, At(kPanelLeft + kPanelWidth - 33, kPanelTop + 4, 29, 29),
              SkinBitmap(ScannerPicture::HelpNormal), nullptr, SkinBitmap(ScannerPicture::HelpPressed));
  // The window is brought to the front again after the help call, in case the help display took
  // activation.
  OnCommand(kHelpId, [this] {
    actions_.ShowHelp(PageInfo(page_).helpTopic);
    SetForegroundWindow(hwnd_);
  });
  auto& hint = Add<Label>();
  hint.Create(*this, kSaveHintId, core(1152),
              At(kPanelLeft + 8, kAreaTop + kAreaHeight + 11, kPanelWidth - 148, 16));
  hint.SetColors(Rgb(c[SkinColor::Fontdark]), back);
  auto& proceed = Add<SkinButton>();
  proceed.Create(*this, kProceedId, core(1106),
                 At(kPanelLeft + kPanelWidth - 134, kAreaTop + kAreaHeight + 3, 128, 32));
  proceed.SetFont(fonts.bold);
  hints_.Add(proceed.Handle(), "Save configuration");
  OnCommand(kProceedId, [this] { Proceed(); });

  // Headings, running down a page.
  int headingNumber = 0;
  // Every page starts at kTop = 114 + 4 = 118.
  std::array<int, kPrefPageCount> y{};
  y.fill(kTop);
  auto heading = [&](PrefPage page, int text) {
    // The gap applies only once something is already on the page: the first heading lands at 118,
    // while a later heading comes 6 pixels below the last row.
    if (y[size_t(page)] != kTop) y[size_t(page)] += kHeadingGap;
    // headingTexts_[n] belongs to the label with id kHeadingId + n, which ApplyTexts relies on
    // when it re-reads captions.
    headingTexts_.push_back(text);
    MakeLabel(page, kHeadingId + headingNumber++, core(text), At(kX, y[size_t(page)], kWidth, 16),
              fonts.bold, SkinColor::FontSectionHeadline);
    y[size_t(page)] += 18;
  };
  // PrefCheckIndex picks the check's entry in kPrefChecks. The box goes on that entry's page, at
  // that page's row, with id kCheckId + index, and each click recolours it.
  auto check = [&](PrefTarget target, int flag, int width = kWidth) {
    const int index = PrefCheckIndex(target, flag);
    const PrefCheck& entry = kPrefChecks[size_t(index)];
    auto& box = Add<CheckBox>();
    box.Create(*this, kCheckId + index, texts_.Get(entry.caption),
               At(kX + 4, y[size_t(entry.page)], width, kLine));
    Place(entry.page, box);
    checks_[size_t(index)] = &box;
    OnCommand(kCheckId + index, [this, index] { RecolourCheck(index); });
    y[size_t(entry.page)] += kLine;
    return &box;
  };
  // Links are labels made with notify set, so their clicks reach OnCommand under their id.
  auto link = [&](PrefPage page, int id, int text, const PixelRect& r) {
    auto& label = MakeLabel(page, id, core(text), r, fonts.link, ColorOf(ScannerElement::LinkLabel), true);
    return &label;
  };
  // An edit field and a "..." button on one 24-pixel row. The new field is stored through `field`,
  // so the caller's member points at it.
  auto browse = [&](PrefPage page, int fieldId, int buttonId, Control*& field) {
    auto& edit = Add<EditField>();
    edit.Create(*this, fieldId, "", At(kX + 4, y[size_t(page)], kWidth - 36, 21), 0);
    Place(page, edit);
    field = &edit;
    auto& button = Add<Button>();
    button.Create(*this, buttonId, "...", At(kX + kWidth - 28, y[size_t(page)], 28, 21));
    Place(page, button);
    y[size_t(page)] += 24;
  };
  // Sized to the whole check table before the first check() call, since check() stores each box by
  // its index.
  checks_.assign(kPrefChecks.size(), nullptr);

  // Page 0: General.
  const PrefPage general = PrefPage::General;
  heading(general, 1153);
  // Heading() has already moved y[0] down, so the link sits at the right of the next row. The
  // check on that row is made 90 pixels narrower to leave room for it.
  link(general, kGeneralCustomizeId, 1032, At(kX + kWidth - 64, y[0] + 2, 60, 16));
  check(PrefTarget::ScannerAutostart, -1, kWidth - 90);
  check(PrefTarget::PrefFlag, kPrefAutoSaveLog);
  check(PrefTarget::PrefFlag, kPrefAutoQuarantine);
  check(PrefTarget::PrefFlag, kPrefSafeMode);
  OnCommand(kGeneralCustomizeId, [this] { SelectPreferencePage(int(PrefPage::Automation)); });
  heading(general, 1156);
  auto& languages = Add<LanguageList>();
  languages.Create(*this, kLanguageListId, At(kX + 4, y[0], kWidth - 4, 40));
  Place(general, languages);
  languages_ = &languages;
  y[0] += 42;
  heading(general, 1154);
  browse(general, kLogFolderId, kLogBrowseId, logFolder_);
  heading(general, 1155);
  browse(general, kRefFileId, kRefBrowseId, refFile_);
  OnCommand(kLogBrowseId, [this] {
    // A cancelled pick returns empty and changes nothing. Otherwise both the field and the program
    // learn the new folder.
    const std::string folder = actions_.PickFolder(hwnd_, "Select folder to store logfiles");
    if (folder.empty()) return;
    SetFieldText(*logFolder_, folder);
    actions_.LogFolderPicked(folder);
  });
  OnCommand(kRefBrowseId, [this] {
    const std::string file =
        actions_.PickFile(hwnd_, "Open Reference-file", "Orvane 6 Reference file (*.ref)|*.ref");
    if (file.empty()) return;
    SetFieldText(*refFile_, file);
    actions_.ReferencePicked(file);
  });

  // Page 1: Scanning.
  const PrefPage scanning = PrefPage::Scanning;
  heading(scanning, 1162);
  check(PrefTarget::PrefFlag, kPrefScanArchives);
  check(PrefTarget::PrefFlag, kPrefExecutablesOnly);
  // The row's top is kept before check() moves down, so the size field (at kX + 160) and its unit
  // label share a row with the 150-pixel skip box.
  const int sizeTop = y[1];
  check(PrefTarget::PrefFlag, kPrefSkipLargeFiles, 150);
  auto& size = Add<EditField>();
  size.Create(*this, kSkipKbId, "", At(kX + 160, sizeTop, 56, 19), 6);
  Place(scanning, size);
  skipKb_ = &size;
  kbLabel_ = &MakeLabel(scanning, kKbLabelId, "KB", At(kX + 222, sizeTop + 2, 30, 16), fonts.normal,
                        SkinColor::Fontregular);
  y[1] += 4;
  link(scanning, kFoldersLinkId, 1166, At(kX + 4, y[1] + 3, kWidth - 44, 16));
  auto& folders = Add<Button>();
  folders.Create(*this, kFoldersButtonId, "...", At(kX + kWidth - 28, y[1], 28, 21));
  Place(scanning, folders);
  y[1] += 24;
  // One handler serves both the link and the "..." button; it passes the scan paths kept in
  // scanPaths_.
  auto selectFolders = [this] { actions_.SelectFolders(hwnd_, scanPaths_); };
  OnCommand(kFoldersLinkId, selectFolders);
  OnCommand(kFoldersButtonId, selectFolders);
  heading(scanning, 1163);
  for (int flag : {kPrefScanProcesses, kPrefScanRegistry, kPrefDeepScanRegistry, kPrefScanFavorites,
                   kPrefScanHosts})
    check(PrefTarget::PrefFlag, flag);

  // Page 2: Advanced.
  const PrefPage advanced = PrefPage::Advanced;
  heading(advanced, 1172);
  check(PrefTarget::PrefFlag, kPrefRecycleBin);
  check(PrefTarget::ShellExtension, -1);
  heading(advanced, 1174);
  browse(advanced, kKeyvistaId, kKeyvistaBrowseId, keyvista_);
  OnCommand(kKeyvistaBrowseId, [this] {
    const std::string file =
        actions_.PickFile(hwnd_, "Open Keyvista", "Keyvista Executable (Keyvista.exe)|Keyvista.exe");
    if (file.empty()) return;
    SetFieldText(*keyvista_, file);
    actions_.KeyvistaPicked(file);
  });
  heading(advanced, 1173);
  for (int flag : {kPrefProcessDetails, kPrefFileDetails, kPrefEnvironmentInfo, kPrefObjectDetails})
    check(PrefTarget::PrefFlag, flag);

  // Page 3: Kestrin.
  const PrefPage kestrin = PrefPage::Kestrin;
  heading(kestrin, 1182);
  check(PrefTarget::MonitorAutostart, -1);
  check(PrefTarget::PrefFlag, kPrefMonitorOnTop);
  heading(kestrin, 1183);
  // Three equal columns for the level labels: with kWidth = 331, (331 - 8) / 3 = 107 pixels each.
  const int third = (kWidth - 8) / 3;
  const Label::Align aligns[3] = {Label::Left, Label::Centre, Label::Right};
  for (int level = 0; level < 3; ++level) {
    auto& label = Add<Label>();
    label.Create(*this, kLevelLabelId + level, core(1187 + level),
                 At(kX + 4 + third * level, y[3], third, 16), aligns[level]);
    label.SetColors(Rgb(c[SkinColor::Fontregular]), back);
    Place(kestrin, label);
    levels_[size_t(level)] = &label;
  }
  y[3] += 16;
  slider_ = &Add<TrackBar>();
  // The slider's range is 0 to 100, with a tick every 50, so ticks sit at 0, 50 and 100 under the
  // three labels.
  slider_->Create(*this, kSliderId, At(kX, y[3], kWidth, 28), 0, 100);
  SendMessageA(slider_->Handle(), TBM_SETTICFREQ, 50, 0);
  slider_->SetColors(Rgb(c[SkinColor::Fontregular]), back);
  slider_->SetThumbPicture(SkinBitmap(ScannerPicture::Slider));
  OnNotify(kSliderId, [this](NMHDR& header) { return slider_->CustomDraw(header); });
  Place(kestrin, *slider_);
  y[3] += 28;
  heading(kestrin, 1184);
  for (int flag : {kPrefLockStartup, kPrefBlockHijack, kPrefBlockProcesses, kPrefLockFileAssociations})
    check(PrefTarget::PrefFlag, flag);

  // Page 4: Tweak.
  const PrefPage tweak = PrefPage::Tweak;
  heading(tweak, 1290);
  tweakTree_ = &Add<TreeView>();
  // The tree fills the rest of the area down to 6 pixels above its bottom: after the heading, y[4]
  // is 136, so the height is 375 - 6 - 136 = 233.
  tweakTree_->Create(*this, kTweakTreeId, At(kX, y[4], kWidth, kAreaTop + kAreaHeight - 6 - y[4]), true);
  if (headingPictures_ != nullptr)
    SendMessageA(tweakTree_->Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(headingPictures_));
  // The check marks are the skin's: state 1 unchecked, 2 checked (0 shows none).
  checkMarks_ = MakeImageList({TreeCheckPicture(false), TreeCheckPicture(false), TreeCheckPicture(true)},
                              13, 13, false);
  if (checkMarks_ != nullptr)
    SendMessageA(tweakTree_->Handle(), TVM_SETIMAGELIST, TVSIL_STATE, LPARAM(checkMarks_));
  Place(tweak, *tweakTree_);
  hints_.Add(tweakTree_->Handle(), "Use this feature with care");
  OnNotify(kTweakTreeId, [this](NMHDR& header) { return TweakNotify(header); });

  // Page 5: Automation.
  const PrefPage automation = PrefPage::Automation;
  heading(automation, 1298);
  // The second choice is narrowed by 90 pixels for the link beside it.
  for (int choice = 0; choice < kStartupChoices; ++choice) {
    auto& radio = Add<RadioButton>();
    radio.Create(*this, kStartupChoiceId + choice, core(1295 + choice),
                 At(kX + 4, y[5], choice == 1 ? kWidth - 90 : kWidth - 4, kLine), choice == 0);
    radio.SetColors(Rgb(c[SkinColor::Fontregular]), back);
    Place(automation, radio);
    startup_[size_t(choice)] = &radio;
    if (choice == 1) link(automation, kStartupCustomizeId, 1032, At(kX + kWidth - 64, y[5] + 2, 60, 16));
    y[5] += kLine;
  }
  OnCommand(kStartupCustomizeId, [this] { SelectPreferencePage(int(PrefPage::Scanning)); });
  heading(automation, 1291);
  check(PrefTarget::AutoClean, -1);
  check(PrefTarget::AutoClose, -1);
  heading(automation, 1292);
  check(PrefTarget::MinimizeMonitor, -1);
  check(PrefTarget::AutoBlockMonitor, -1);

  // Page 6, never shown: the web update boxes carry their values.
  const PrefPage web = PrefPage::WebUpdate;
  heading(web, 1212);
  check(PrefTarget::UseProxy, -1);
  heading(web, 1216);
  check(PrefTarget::BackupBox, -1);
  check(PrefTarget::QuietUpdateBox, -1);

  // Every page starts hidden; Create then shows page 0 through SelectPreferencePage.
  for (int i = 0; i < kPrefPageCount; ++i)
    for (Control* control : pages_[size_t(i)]) control->Show(false);
}

// Converts the settings with the model's FillPreferences and writes each value into its control.
// Each check is recoloured, which also enables or disables the skip-size field. Scan paths and
// proxy values have no control here and are kept until Values returns them. It ends on page 0.
void Tprefform::FillPreferences(const Settings& settings, const std::vector<std::string>& languages,
                                size_t currentLanguage, const std::string& languageFolder) {
  const PrefValues v = orv::FillPreferences(settings);
  storedMarks_ = v.tweakMarks;
  BuildTweakTree();
  languageItems_ = languages;
  languageFolder_ = languageFolder;
  // languages_ is held as a plain Control pointer, so it is cast back to reach Fill.
  static_cast<LanguageList*>(languages_)->Fill(languages, currentLanguage);
  SetFieldText(*logFolder_, v.logFolder);
  SetFieldText(*refFile_, v.refFile);
  SetFieldText(*keyvista_, v.kvPath);
  SetFieldText(*skipKb_, v.skipKbText);
  for (size_t i = 0; i < checks_.size(); ++i) {
    checks_[i]->SetChecked(v.checks[i]);
    RecolourCheck(int(i));
  }
  // Only the radio whose index equals startupChoice is checked; a value outside 0 to 2 leaves none
  // checked.
  for (int choice = 0; choice < kStartupChoices; ++choice)
    startup_[size_t(choice)]->SetChecked(choice == v.startupChoice);
  slider_->SetPosition(v.sliderPosition);
  // The bold level label is set here directly, and the guard level is not reported, which happens
  // only on slider messages.
  ShowLevel(v.sliderPosition);
  scanPaths_ = v.scanPaths;
  proxyAddr_ = v.proxyAddr;
  proxyPort_ = v.proxyPort;
  SelectPreferencePage(0);
}

// Rebuilds the tree from the rows the model derives from the texts and the stored marks. A heading
// goes at the root, and each option goes under the latest heading. Each item handle is kept under
// its row's entry number.
void Tprefform::BuildTweakTree() {
  tweakTree_->Clear();
  tweakRows_ = BuildTweakRows(texts_, storedMarks_);
  HTREEITEM group = nullptr;
  for (const TweakRow& row : tweakRows_) {
    TVINSERTSTRUCTA insert{};
    // An option before any heading would get a null parent, which the tree control treats as the
    // root.
    insert.hParent = row.heading ? TVI_ROOT : group;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The caption is copied because pszText takes a writable pointer.
    std::string caption = row.caption;
    insert.item.pszText = &caption[0];
    // The entry number travels in lParam, so selection changes and custom draw can find the row.
    insert.item.lParam = row.entry;
    // Options show no picture: an index past the list draws nothing.
    insert.item.iImage = insert.item.iSelectedImage = row.heading ? row.image : kTweakPictures;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        SendMessageA(tweakTree_->Handle(), TVM_INSERTITEMA, 0, LPARAM(&insert)));
    tweakItems_[size_t(row.entry)] = item;
    if (row.heading) {
      group = item;
      // No tick box on a heading.
      TVITEMA tv{};
      tv.mask = TVIF_STATE;
      tv.hItem = item;
      tv.stateMask = TVIS_STATEIMAGEMASK;
      tv.state = INDEXTOSTATEIMAGEMASK(0);
      SendMessageA(tweakTree_->Handle(), TVM_SETITEMA, 0, LPARAM(&tv));
    } else {
      tweakTree_->SetItemChecked(item, row.checked);
    }
  }
}

// Re-reads each row's caption from the TweakOptions section at 100 + entry, cut to 128 characters,
// into both the row and its tree item.
void Tprefform::RefreshTweakTexts() {
  for (TweakRow& row : tweakRows_) {
    std::string caption = texts_.Get(TextSection::TweakOptions, 100 + row.entry).substr(0, 128);
    row.caption = caption;
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = tweakItems_[size_t(row.entry)];
    tv.pszText = &caption[0];
    SendMessageA(tweakTree_->Handle(), TVM_SETITEMA, 0, LPARAM(&tv));
  }
}

// Rewrites every text the window shows from the current table: page buttons, headings, check
// captions, the fixed captions below, the tweak rows and the title of the current page.
void Tprefform::ApplyTexts() {
  auto core = [this](int number) -> const std::string& { return texts_.Get(TextSection::Core, number); };
  for (int i = 0; i < kPrefPageCount; ++i) {
    const int text = PageInfo(PrefPage(i)).buttonText;
    pageButtons_[size_t(i)]->SetText(text != 0 ? core(text) : std::string());
  }
  for (size_t n = 0; n < headingTexts_.size(); ++n)
    ControlById(kHeadingId + int(n))->SetText(core(headingTexts_[n]));
  for (size_t i = 0; i < checks_.size(); ++i) checks_[i]->SetText(texts_.Get(kPrefChecks[i].caption));
  static const struct {
    int id, text;
  } kCaptions[] = {{kSaveHintId, 1152},         {kProceedId, 1106},         {kGeneralCustomizeId, 1032},
                   {kStartupCustomizeId, 1032}, {kFoldersLinkId, 1166},     {kLevelLabelId, 1187},
                   {kLevelLabelId + 1, 1188},   {kLevelLabelId + 2, 1189},  {kStartupChoiceId, 1295},
                   {kStartupChoiceId + 1, 1296}, {kStartupChoiceId + 2, 1297}};
  // The fixed captions, each found by its control id.
  for (const auto& caption : kCaptions) ControlById(caption.id)->SetText(core(caption.text));
  RefreshTweakTexts();
  // The title of the page shown.
  const int title = PageInfo(page_).titleText;
  title_->SetText(title != 0 ? core(title) : std::string());
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Handles the tweak tree's notifications: focus opens and closes groups, clicks and keys force a
// repaint, and custom draw colours each row.
LRESULT Tprefform::TweakNotify(NMHDR& header) {
  HWND tree = tweakTree_->Handle();
  switch (header.code) {
    case TVN_SELCHANGEDA: {
      // A group opens while its heading has the focus and closes after.
      auto& change = reinterpret_cast<NMTREEVIEWA&>(header);
      const auto isHeading = [](LPARAM entry) { return IsTweakHeading(int(entry)); };
      // Moving the focus from one heading to another collapses the old group and expands the new
      // one; option rows never expand or collapse anything.
      if (change.itemOld.hItem != nullptr && isHeading(change.itemOld.lParam))
        SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, LPARAM(change.itemOld.hItem));
      if (change.itemNew.hItem != nullptr && isHeading(change.itemNew.lParam))
        SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(change.itemNew.hItem));
      // The whole tree is repainted, because a row's colours depend on whether it is selected.
      InvalidateRect(tree, nullptr, TRUE);
      return 0;
    }
    case NM_CLICK:
    case TVN_KEYDOWN:
      // A tick changes the row's colour.
      InvalidateRect(tree, nullptr, TRUE);
      return 0;
    case NM_CUSTOMDRAW: {
      auto& draw = reinterpret_cast<NMTVCUSTOMDRAW&>(header);
      // Asks for a further notification for each item, which is where the colours are chosen.
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int entry = int(draw.nmcd.lItemlParam);
        if (entry < 0 || entry >= kTweakRows) return CDRF_DODEFAULT;
        // A copy of the row, so the live tick from the tree can go into it without changing
        // tweakRows_.
        TweakRow row = tweakRows_[size_t(entry)];
        HTREEITEM item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
        if (!row.heading) row.checked = tweakTree_->ItemChecked(item);
        const bool selected = (draw.nmcd.uItemState & CDIS_SELECTED) != 0;
        draw.clrText = Rgb(Colors()[TweakRowColor(row, selected)]);
        draw.clrTextBk = Rgb(Colors()[selected ? SkinColor::ListItemselected : SkinColor::Listback1]);
        return CDRF_DODEFAULT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

// The model function maps the index and the current page to a page. An index outside 0 to
// kPrefPageCount - 1 changes nothing. Otherwise only the chosen page's controls show and its
// button is drawn pushed.
void Tprefform::SelectPreferencePage(int index) {
  const PrefPage page = orv::SelectPreferencePage(index, page_);
  if (index < 0 || index >= kPrefPageCount) return;
  page_ = page;
  for (int i = 0; i < kPrefPageCount; ++i) {
    // The pressed button shows down, every other one up.
    SendMessageA(pageButtons_[size_t(i)]->Handle(), BM_SETSTATE, i == int(page) ? TRUE : FALSE, 0);
    for (Control* control : pages_[size_t(i)]) control->Show(i == int(page));
  }
  const int title = PageInfo(page).titleText;
  title_->SetText(title != 0 ? texts_.Get(TextSection::Core, title) : std::string());
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// The caption colour follows both the checked state and the enabled state of the box.
SkinColor Tprefform::CaptionColor(int index) const {
  return CheckCaptionColor(checks_[size_t(index)]->Checked(), checks_[size_t(index)]->Enabled());
}

void Tprefform::RecolourCheck(int index) {
  CheckBox& box = *checks_[size_t(index)];
  box.SetColors(Rgb(Colors()[CaptionColor(index)]), Rgb(Colors()[SkinColor::Frameback]));
  // The skip-large-files box also enables the size field. The unit label's colour is computed as
  // though enabled, so it follows only the checked state.
  if (index == PrefCheckIndex(PrefTarget::PrefFlag, kPrefSkipLargeFiles)) {
    // The size field and its unit follow the box.
    const SkinColor colour = CheckCaptionColor(box.Checked(), true);
    skipKb_->Enable(box.Checked());
    kbLabel_->SetColors(Rgb(Colors()[colour]), Rgb(Colors()[SkinColor::Frameback]));
  }
}

// BoldLevelLabel maps the slider position to a label index. The matching label is set in bold and
// the others in normal weight; an index outside 0 to 2 leaves all three normal.
void Tprefform::ShowLevel(int position) {
  boldLevel_ = BoldLevelLabel(position);
  for (int level = 0; level < 3; ++level)
    levels_[size_t(level)]->SetFont(level == boldLevel_ ? SharedFonts().bold : SharedFonts().normal);
}

PrefValues Tprefform::Values() const {
  PrefValues v;
  // Check values are pushed in check-table order, matching the indices of v.checks.
  for (CheckBox* box : checks_) v.checks.push_back(box->Checked());
  v.logFolder = FieldText(*logFolder_);
  v.refFile = FieldText(*refFile_);
  v.kvPath = FieldText(*keyvista_);
  v.skipKbText = FieldText(*skipKb_);
  // Only the first two radios are tested, so the third radio being checked, or none at all, both
  // give 2.
  v.startupChoice = 2;
  for (int choice = 0; choice < 2; ++choice)
    if (startup_[size_t(choice)]->Checked()) {
      v.startupChoice = choice;
      break;
    }
  v.sliderPosition = slider_->Position();
  // Starts from the stored marks, so entries without a tree row keep their stored value. Every
  // heading's entry is written as false.
  v.tweakMarks = storedMarks_;
  for (const TweakRow& row : tweakRows_)
    v.tweakMarks[size_t(row.entry)] = !row.heading && tweakTree_->ItemChecked(tweakItems_[size_t(row.entry)]);
  v.proxyAddr = proxyAddr_;
  v.proxyPort = proxyPort_;
  v.scanPaths = scanPaths_;
  return v;
}

// Returns the name at the selected row. With nothing selected (-1) or an index past
// languageItems_, it returns the English default name.
std::string Tprefform::LanguageItem() const {
  const int selected = static_cast<const LanguageList*>(languages_)->Selected();
  return selected >= 0 && size_t(selected) < languageItems_.size() ? languageItems_[size_t(selected)]
                                                                    : std::string(kEnglishDefaultName);
}

void Tprefform::Proceed() {
  actions_.Apply(Values(), LanguageItem());
  // Captions are re-read after Apply, since applying may load another language.
  RefreshTweakTexts();
  // Hiding the window ends the loop ShowModal runs.
  ShowWindow(hwnd_, SW_HIDE);
}

// The window is centred again on each call. RunModal keeps running until the window is destroyed
// or hidden.
void Tprefform::ShowModal() {
  CentreOn(owner_);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(pageButtons_[0]->Handle());
  RunModal(*this, owner_, [this] { return hwnd_ == nullptr || !IsWindowVisible(hwnd_); });
}

// Draws one language row: a background that depends on selection, then a 16x16 flag or a small
// square, then the name in the normal font, 22 pixels from the left.
void Tprefform::DrawLanguageItem(const DRAWITEMSTRUCT& item) {
  // An itemID of -1 comes for an empty list, where there is no row to draw.
  if (item.itemID == UINT(-1)) return;
  const ColorSet& c = Colors();
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  RECT r = item.rcItem;
  HBRUSH fill = CreateSolidBrush(Rgb(c[selected ? SkinColor::Frame5 : SkinColor::Frame2]));
  FillRect(item.hDC, &r, fill);
  DeleteObject(fill);
  const std::string text =
      item.itemID < languageItems_.size() ? languageItems_[item.itemID] : std::string();
  // The language's flag from the language folder, when there is one; else a
  // small framed square.
  HBITMAP flag = nullptr;
  // Row 0 never looks for a file. Any other row loads languageFolder_ + name + ".bmp";
  // languageFolder_ must end with a separator for that path to work.
  if (item.itemID > 0)
    flag = static_cast<HBITMAP>(LoadImageA(nullptr, (languageFolder_ + text + ".bmp").c_str(),
                                           IMAGE_BITMAP, 16, 16, LR_LOADFROMFILE));
  if (flag != nullptr) {
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(source, flag);
    // The flag's top-left pixel colour is drawn as transparent.
    TransparentBlt(item.hDC, r.left + 2, r.top + 2, 16, 16, source, 0, 0, 16, 16,
                   GetPixel(source, 0, 0));
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(flag);
  } else {
    RECT square{r.left + 4, r.top + 3, r.left + 16, r.top + 15};
    HBRUSH brush = CreateSolidBrush(Rgb(c[item.itemID == 0 ? SkinColor::FontSectionHeadline
                                                            : SkinColor::Fontdeactivated]));
    FillRect(item.hDC, &square, brush);
    DeleteObject(brush);
  }
  SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, Rgb(c[selected ? SkinColor::Fontdeactivated : SkinColor::Fontregular]));
  HGDIOBJ oldFont = SelectObject(item.hDC, SharedFonts().normal);
  RECT textRect{r.left + 22, r.top, r.right, r.bottom};
  DrawTextA(item.hDC, text.c_str(), int(text.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(item.hDC, oldFont);
}

LRESULT Tprefform::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_LISTBOX) {
        // Every owner-drawn list box asks for 18-pixel rows; the language list is the only one
        // made here.
        item.itemHeight = 18;
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_LISTBOX && int(item.CtlID) == kLanguageListId) {
        DrawLanguageItem(item);
        return TRUE;
      }
      break;
    }
    case WM_HSCROLL:
      // Slider messages are recognised by the handle in lParam. The guard level is reported on
      // every move, before "Proceed" is pressed.
      if (slider_ != nullptr && reinterpret_cast<HWND>(lParam) == slider_->Handle()) {
        // The guard level takes effect as the slider moves.
        const int position = slider_->Position();
        ShowLevel(position);
        actions_.GuardLevelChanged(GuardLevelOfSlider(position));
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // Each activation puts the keyboard focus on the first page button.
      if (LOWORD(wParam) != WA_INACTIVE && pageButtons_[0] != nullptr) {
        SetFocus(pageButtons_[0]->Handle());
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing stores nothing; the controls keep what they show.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    default:
      break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

// Paints the base background, then the header band, then the panel with one outline-coloured line
// just above the page area (at y 112) and one just below it (at y 376), then the panel's frame.
void Tprefform::PaintBackground(HDC dc, const RECT& client) {
  Window::PaintBackground(dc, client);
  const ColorSet& c = Colors();
  PaintHeaderBand(dc, client, kBandHeight, c, headerPicture_);
  auto fill = [dc](const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  const RECT panel{kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight};
  fill(panel, Rgb(c[SkinColor::Frameback]));
  fill(RECT{kPanelLeft, kAreaTop - 2, kPanelLeft + kPanelWidth, kAreaTop - 1},
       Rgb(c[SkinColor::FrameOutline]));
  fill(RECT{kPanelLeft, kAreaTop + kAreaHeight + 1, kPanelLeft + kPanelWidth, kAreaTop + kAreaHeight + 2},
       Rgb(c[SkinColor::FrameOutline]));
  HBRUSH outline = CreateSolidBrush(Rgb(c[SkinColor::FrameOutline]));
  FrameRect(dc, &panel, outline);
  DeleteObject(outline);
}

}  // namespace orv::win
