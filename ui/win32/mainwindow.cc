/*
 * TORVCore is the scanner's main window. It creates the left-column buttons, menu pictures,
 * header, hint line and four wizard buttons, and makes each page's controls on first need through
 * EnsurePage, recording them in pages_ so that ApplyView shows only the current page's.
 * WizardModel decides the page and button states. A button press goes to the model, and RunStep
 * carries out the returned WizardStep, passing engine work to CoreActions and list work to
 * ListPageActions. The engine reports back through ScanStarted, ScanEnded, RemovalEnded and the
 * figure and progress setters, and each of these ends by applying the view again.
 */
#include "ui/win32/mainwindow.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/model/pluginpage.h"
#include "core/ipcmessage.h"
#include "systemtools/systemtools.h"

namespace orv::win {
namespace {

// Rows of the status page's statistics grid. Rows StatisticsRows returns beyond this count are not
// shown, and missing rows are blanked.
constexpr int kStatisticsRows = 6;
// Rows of the scanning page's summary: rows 0 to 3 sit in the left column and rows 4 to 8 in the
// right one.
constexpr int kFigureRows = 9;
constexpr int kAllPages = -1;  // a control that stays on every page
// The preferences page index passed when the customize link on the scan-mode page is clicked.
constexpr int kCustomScanSettingsPage = 1;  // the preferences page of the custom scan

const char kVersionText[] = "Orvane 6 build 6.181";
// The timer of the blinking result picture (the program's own timers count from 1).
constexpr UINT_PTR kResultBlinkTimer = 0x52B1;

// Negative sizes are clamped to zero, so the rectangle is never inverted: At(10, 5, -3, 20) gives
// {10, 5, 10, 25}.
PixelRect At(int left, int top, int width, int height) {
  return PixelRect{left, top, left + std::max(0, width), top + std::max(0, height)};
}

// A brush is created for each call and deleted after use, so no GDI object outlives the call.
void Fill(HDC dc, const PixelRect& r, COLORREF color) {
  RECT rect = ToRect(r);
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Frame(HDC dc, const PixelRect& r, COLORREF color) {
  RECT rect = ToRect(r);
  HBRUSH brush = CreateSolidBrush(color);
  FrameRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The pictures of the object kinds (ResultImageKind): a tile per kind with
// its initial, registry kinds in one colour, files and folders in another.
HIMAGELIST MakeTypePictures() {
  struct Kind {
    char letter;
    COLORREF color;
  };
  // The eight entries are added in order, so each picture's index in the list equals the imageKind
  // that ListPages::Image passes through (0 to 7).
  static const Kind kKinds[] = {{'K', RGB(70, 110, 170)}, {'V', RGB(70, 110, 170)}, {'D', RGB(70, 110, 170)},
                                {'F', RGB(60, 140, 80)},  {'O', RGB(60, 140, 80)},  {'P', RGB(170, 90, 50)},
                                {'L', RGB(150, 60, 140)}, {'H', RGB(120, 120, 40)}};
  // Each 16x16 bitmap is first filled with magenta. ImageList_AddMasked makes that colour
  // transparent, leaving a one-pixel clear border around the 14x14 tile.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 8, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (const Kind& kind : kKinds) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 16};
    HBRUSH mask = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, mask);
    DeleteObject(mask);
    RECT tile{1, 1, 15, 15};
    HBRUSH fill = CreateSolidBrush(kind.color);
    FillRect(dc, &tile, fill);
    DeleteObject(fill);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // The bold font is selected only for the letter and restored before the bitmap is deselected,
    // so the memory DC is left as it was created.
    HGDIOBJ oldFont = SelectObject(dc, SharedFonts().bold);
    DrawTextA(dc, &kind.letter, 1, &tile, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    ImageList_AddMasked(images, bitmap, RGB(255, 0, 255));
    // ImageList_AddMasked copies the picture into the list, so each bitmap is deleted straight
    // after it is added.
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return images;
}

}  // namespace

TORVCore::TORVCore(const TextTable& texts, const ScannerSkin& skin, CoreActions& actions,
                   ListPageActions& lists)
    : texts_(texts), skin_(skin), actions_(actions), listActions_(lists), wizard_(texts) {
  // Colours and background are set on the window object before any window exists, so the first
  // paint already uses the skin.
  SetColors(skin.colors);
  SetBackground(Rgb(skin.colors[ColorOf(ScannerElement::WindowBackground)]));
  // The main window comes first: the windows after it draw the same skin's pictures.
  UseSkinPictures(skin.pictures);
  // The pages lie on the skin's background picture; the controls on them show it too.
  SetBackPicture(Rgb(skin.colors[SkinColor::Frameback]),
                 skin.pictures.pageBackground.empty() ? nullptr : SkinBitmap(ScannerPicture::PageBackground));
}

TORVCore::~TORVCore() {
  // The window and its controls are destroyed before the bitmaps and image lists handed to them
  // are deleted.
  Destroy();
  for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
  if (headerPicture_ != nullptr) DeleteObject(headerPicture_);
  if (typePictures_ != nullptr) ImageList_Destroy(typePictures_);
}

bool TORVCore::Create(int width, int height) {
  // The window is centred on the primary screen and clamped at 0. A 1024-pixel-wide window on an
  // 800-pixel screen gets left 0 rather than -112.
  const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  if (!CreateWindowAt("Orvane 6", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                      At(left, top, width, height), nullptr, "TORVCORE"))
    return false;
  // The first Relayout records positions with Place, so the controls CreateControls makes next are
  // created in place.
  Relayout();
  CreateControls();
  hints_.Create(hwnd_);
  hints_.SetColors(Rgb(skin_.colors[ColorOf(ScannerElement::HintBackground)]),
                   Rgb(skin_.colors[ColorOf(ScannerElement::Label)]));
  for (int i = 0; i < kMainButtonCount; ++i)
    hints_.Add(mainButtons_[size_t(i)]->Handle(), MainButtonTexts(MainButton(i), texts_).hint);
  for (int i = 0; i < kMenuPictureCount; ++i)
    hints_.Add(pictures_[size_t(i)]->Handle(), MenuPictureTexts(MenuPicture(i), texts_).hint);
  // Laid out again now that the controls exist, so the list columns and hint line can be fitted.
  Relayout();
  RefreshStatusPage();
  ApplyView();
  return true;
}

void TORVCore::EnsurePage(MainPage page) {
  const size_t index = size_t(page);
  // made_ is set before the page is built. Creation code that reaches EnsurePage again for the
  // same page returns at once instead of recursing: CreateScanningPage → ShowFigures → ControlAt
  // does this.
  if (made_[index]) return;
  made_[index] = true;
  switch (page) {
    case MainPage::Status: CreateStatusPage(); break;
    case MainPage::ScanMode: CreateScanModePage(); break;
    case MainPage::Scanning: CreateScanningPage(); break;
    case MainPage::Details: CreateDetailsPage(); break;
    // Every other page (results, plug-ins, ignore list, quarantine) is a single list.
    default: CreateList(page); break;
  }
  // A page made while another shows stays hidden until it is shown.
  const bool shown = page == wizard_.View().page;
  for (Control* control : pages_[index].controls) control->Show(shown);
  // The page is laid out here only once Relayout has recorded a non-negative client width; before
  // that, Relayout places it itself.
  if (laidOut_.cx >= 0) LayoutPage(page);
}

// Control ids are grouped in ranges per page. Asking for one makes its page first, so setters can
// run before the page was ever shown. An id outside every range, such as a header or button id,
// must already have been created.
Control& TORVCore::ControlAt(int id) {
  // The id's range tells the page that holds the control.
  if (id >= kInitHeadingId && id < kCustomChoiceId) EnsurePage(MainPage::Status);
  else if (id >= kCustomChoiceId && id < kScanStatusId) EnsurePage(MainPage::ScanMode);
  else if (id >= kScanStatusId && id < kPageListId) EnsurePage(MainPage::Scanning);
  else if (id >= kPageListId && id < kPageListId + kMainPageCount) EnsurePage(MainPage(id - kPageListId));
  else if (id == kDetailsTextId) EnsurePage(MainPage::Details);
  // ControlById is dereferenced without a check, so the id must name a control that exists by now.
  return *ControlById(id);
}

ListView& TORVCore::PageList(MainPage page) {
  EnsurePage(page);
  return *lists_[size_t(page)];
}

RichEdit& TORVCore::DetailsText() {
  EnsurePage(MainPage::Details);
  return *details_;
}

Label& TORVCore::MakeLabel(int page, int id, const std::string& text, HFONT font, SkinColor color,
                           COLORREF back, bool notify, bool wrap) {
  // Labels made with kAllPages stay out of every page list, so ApplyView never hides them.
  auto& label = Add<Label>();
  label.Create(*this, id, text, PixelRect{}, Label::Left, wrap, notify);
  label.SetFont(font);
  label.SetColors(Rgb(skin_.colors[color]), back);
  // Links turn to the mouse-over colour under the cursor.
  if (notify)
    SetLinkColors(label, Rgb(skin_.colors[color]),
                  Rgb(skin_.colors[ColorOf(ScannerElement::LinkLabelHot)]));
  if (page != kAllPages) pages_[size_t(page)].controls.push_back(&label);
  return label;
}

void TORVCore::CreateControls() {
  const Fonts& fonts = SharedFonts();
  const ColorSet& c = skin_.colors;
  const SkinColor label = ColorOf(ScannerElement::Label);

  // Menu pictures and main buttons.
  static const char* const kPictureNames[kMenuPictureCount][3] = {
      {"BT11", "BT12", "BT13"}, {"BT21", "BT22", "BT23"}, {"BT31", "BT32", "BT33"},
      {"BT41", "BT42", "BT43"}, {"BT51", "BT52", "BT53"}};
  for (int i = 0; i < kMenuPictureCount; ++i) {
    HBITMAP states[3];
    for (int s = 0; s < 3; ++s) {
      states[s] = LoadPicture(skin_.pictures.menuButton[size_t(i)][size_t(s)], kPictureNames[i][s]);
      // Only bitmaps that loaded are recorded for deletion in the destructor; a null state is
      // still passed to the button.
      if (states[s] != nullptr) bitmaps_.push_back(states[s]);
    }
    pictures_[size_t(i)] = &Add<PictureButton>();
    pictures_[size_t(i)]->Create(*this, kMenuPictureId + i, PixelRect{}, states[0], states[1],
                                 states[2]);
    const int index = i;
    // The index is captured by value, so each picture's handler keeps its own position in the menu
    // row.
    OnCommand(kMenuPictureId + i, [this, index] {
      switch (index) {
        case kOpenMonitorPicture: actions_.OpenMonitor(); break;
        case kSettingsPicture: actions_.OpenSettings(); break;
        case kQuarantinePicture: ShowPage(MainPage::Quarantine); break;
        case kWebUpdatePicture: actions_.OpenWebUpdate(); break;
        // Any picture not named above, the last in the row, opens the about box with the skin's
        // banner.
        default: actions_.ShowAbout(hwnd_, texts_, skin_.colors, skin_.pictures.headerBanner);
      }
    });
  }
  headerPicture_ = LoadPicture(skin_.pictures.headerPicture, "BCK1");
  for (int i = 0; i < kMainButtonCount; ++i) {
    auto& button = Add<SkinButton>();
    button.Create(*this, kMainButtonId + i, MainButtonTexts(MainButton(i), texts_).caption, PixelRect{});
    // A glyph is set only for buttons whose MainButtonGlyph is not negative.
    if (MainButtonGlyph(i) >= 0) button.SetGlyph(SkinBitmap(GlyphPicture(MainButtonGlyph(i))));
    mainButtons_[size_t(i)] = &button;
    mainButtons_[size_t(i)]->SetFont(fonts.bold);
    const int index = i;
    OnCommand(kMainButtonId + i, [this, index] {
      switch (index) {
        case kStatusButton: ShowPage(MainPage::Status); break;
        case kScanButton: ShowPage(MainPage::ScanMode); break;
        case kMonitorButton: actions_.OpenMonitor(); break;
        case kPluginsButton: ShowPage(MainPage::Plugins); break;
        case kProcessWatchButton: actions_.OpenProcessWatch(); break;
        default: actions_.OpenManual();
      }
    });
  }

  // The panel's header and bottom bar.
  header_ = &MakeLabel(kAllPages, kHeaderId, "", fonts.header, ColorOf(ScannerElement::HeaderTitle),
                       Rgb(c[SkinColor::Headerback]));
  auto& help = Add<PictureButton>();
  help.Create(*this, kHelpButtonId, PixelRect{}, SkinBitmap(ScannerPicture::HelpNormal), nullptr,
              SkinBitmap(ScannerPicture::HelpPressed));
  help_ = &help;
  // The topic is read from the view at the moment of the press, so it follows the page shown then.
  OnCommand(kHelpButtonId, [this] { actions_.ShowHelp(wizard_.View().helpTopic); });
  hint_ = &MakeLabel(kAllPages, kHintLineId, "", fonts.normal, label, Rgb(c[SkinColor::Framebottom]));
  version_ = &Add<Label>();
  version_->Create(*this, kVersionId, kVersionText, PixelRect{}, Label::Right);
  version_->SetFont(fonts.normal);
  version_->SetColors(Rgb(c[SkinColor::Fontdark]), Rgb(c[SkinColor::Windowback]));
  wizardThird_ = &Add<SkinButton>();
  static_cast<SkinButton*>(wizardThird_)->Create(*this, kWizardThirdId, "", PixelRect{});
  wizardSecond_ = &Add<SkinButton>();
  static_cast<SkinButton*>(wizardSecond_)->Create(*this, kWizardSecondId, "", PixelRect{});
  wizardMain_ = &Add<SkinButton>();
  static_cast<SkinButton*>(wizardMain_)->Create(*this, kWizardMainId, "", PixelRect{});
  wizardBack_ = &Add<SkinButton>();
  static_cast<SkinButton*>(wizardBack_)->Create(*this, kWizardBackId, "", PixelRect{});
  OnCommand(kWizardMainId, [this] {
    // The in-depth box is remembered before the model decides. A scan it refuses still keeps the
    // user's choice for the next showing of the page.
    if (wizard_.View().page == MainPage::ScanMode) state_.lastDeepScan = inDepth_->Checked();
    RunStep(wizard_.PressMain(Choice(), state_.prerequisites));
  });
  OnCommand(kWizardSecondId, [this] { RunStep(wizard_.PressSecond()); });
  OnCommand(kWizardThirdId, [this] { RunStep(wizard_.PressThird()); });
  OnCommand(kWizardBackId, [this] { RunStep(wizard_.PressBack()); });

  // Each list-menu command id is registered once. It reaches the list actions only while a list
  // page shows, with the row focused at that moment.
  for (int command = kMenuFirst; command <= kMenuLast; ++command)
    OnCommand(command, [this, command] {
      const MainPage shown = wizard_.View().page;
      if (IsListPage(shown)) listActions_.ListCommand(shown, command, FocusedRow(shown));
    });
  // The status page shows first, and the details page takes the loading
  // sequence's lines as they come; every other page is made when it is
  // first shown or asked for, so that the window comes up quickly.
  EnsurePage(MainPage::Status);
  EnsurePage(MainPage::Details);
}

void TORVCore::CreateStatusPage() {
  const Fonts& fonts = SharedFonts();
  const COLORREF page = Rgb(skin_.colors[SkinColor::Frameback]);
  const SkinColor link = ColorOf(ScannerElement::LinkLabel);
  const SkinColor label = ColorOf(ScannerElement::Label);
  const SkinColor headline = ColorOf(ScannerElement::SectionHeadline);
  const int status = int(MainPage::Status);
  // The status page's fixed captions; ApplyTexts sets them again after a language change.
  MakeLabel(status, kInitHeadingId, texts_.Get(TextSection::Core, 1000), fonts.bold, headline, page);
  MakeLabel(status, kStatusHeadingId, "", fonts.header, label, page);
  MakeLabel(status, kStatusTextId, "", fonts.normal, label, page, false, true);
  MakeLabel(status, kReferenceLineId, "", fonts.normal, label, page);
  MakeLabel(status, kDetailsLinkId, texts_.Get(TextSection::Core, 1004), fonts.link, link, page, true);
  MakeLabel(status, kUpdateLinkId, texts_.Get(TextSection::Core, 1013), fonts.link, link, page, true);
  MakeLabel(status, kStatisticsHeadingId, texts_.Get(TextSection::Core, 1001), fonts.bold, headline,
            page);
  for (int row = 0; row < kStatisticsRows; ++row) {
    // Each statistics row is a label and a bold value; RefreshStatusPage fills both.
    MakeLabel(status, kStatisticsLabelId + row, "", fonts.normal, label, page);
    MakeLabel(status, kStatisticsValueId + row, "", fonts.bold, SkinColor::Fontdark, page);
  }
  MakeLabel(status, kIgnoreLinkId, texts_.Get(TextSection::Core, 1011), fonts.link, link, page, true);
  MakeLabel(status, kQuarantineLinkId, texts_.Get(TextSection::Core, 1012), fonts.link, link, page,
            true);
  // The reset link's caption is fixed and is not in ApplyTexts' caption table, so it stays the
  // same in every language.
  MakeLabel(status, kResetLinkId, "Reset", fonts.link, link, page, true);
  OnCommand(kDetailsLinkId, [this] { OnLink(StatusLink::Details); });
  OnCommand(kUpdateLinkId, [this] { OnLink(StatusLink::CheckForUpdates); });
  OnCommand(kIgnoreLinkId, [this] { OnLink(StatusLink::OpenIgnoreList); });
  OnCommand(kQuarantineLinkId, [this] { OnLink(StatusLink::OpenQuarantine); });
  OnCommand(kResetLinkId, [this] { OnLink(StatusLink::Reset); });

}

void TORVCore::CreateScanModePage() {
  const Fonts& fonts = SharedFonts();
  const ColorSet& c = skin_.colors;
  const COLORREF choice = Rgb(c[SkinColor::Frame1]);
  const SkinColor link = ColorOf(ScannerElement::LinkLabel);
  const SkinColor label = ColorOf(ScannerElement::Label);
  const int mode = int(MainPage::ScanMode);
  auto choiceButton = [&](int id, int text, bool first) {
    auto& radio = Add<RadioButton>();
    // Each radio button is added to the scan-mode page's control list, so ApplyView hides it with
    // the page.
    radio.Create(*this, id, texts_.Get(TextSection::Core, text), PixelRect{}, first);
    radio.SetColors(Rgb(c[label]), choice);
    pages_[size_t(mode)].controls.push_back(&radio);
    return &radio;
  };
  custom_ = choiceButton(kCustomChoiceId, 1031, true);
  MakeLabel(mode, kCustomizeLinkId, texts_.Get(TextSection::Core, 1032), fonts.link, link, choice, true);
  selected_ = choiceButton(kSelectedChoiceId, 1033, false);
  MakeLabel(mode, kSelectLinkId, texts_.Get(TextSection::Core, 1034), fonts.link, link, choice, true);
  smart_ = choiceButton(kSmartChoiceId, 1035, false);
  inDepth_ = &Add<CheckBox>();
  inDepth_->Create(*this, kInDepthId, texts_.Get(TextSection::Core, 1036), PixelRect{});
  pages_[size_t(mode)].controls.push_back(inDepth_);
  OnCommand(kCustomizeLinkId, [this] { actions_.OpenSettingsPage(kCustomScanSettingsPage); });
  OnCommand(kSelectLinkId, [this] { actions_.SelectFolders(); });
  // The box's caption colour follows its checked state as soon as it is clicked.
  OnCommand(kInDepthId, [this] {
    inDepth_->SetColors(Rgb(skin_.colors[InDepthCaptionColor(inDepth_->Checked())]),
                        Rgb(skin_.colors[SkinColor::Frame1]));
  });

  // EnsurePage has already set made_ for this page, so RefreshScanChoice does check the
  // preselected choice here.
  RefreshScanChoice();
}

void TORVCore::CreateScanningPage() {
  const Fonts& fonts = SharedFonts();
  const ColorSet& c = skin_.colors;
  const COLORREF page = Rgb(c[SkinColor::Frameback]);
  const COLORREF summary = Rgb(c[SkinColor::Frame6]);
  const SkinColor label = ColorOf(ScannerElement::Label);
  const SkinColor headline = ColorOf(ScannerElement::SectionHeadline);
  const int scanning = int(MainPage::Scanning);
  MakeLabel(scanning, kScanStatusId, "", fonts.bold, headline, page);
  MakeLabel(scanning, kOperationId, texts_.Get(TextSection::Core, 1042), fonts.normal, label, page);
  progress_ = &Add<ProgressBar>();
  progress_->Create(*this, kProgressId, PixelRect{});
  progress_->SetColors(Rgb(c[SkinColor::FontMouseOver]), Rgb(c[SkinColor::Frame6]));
  // The progress bar joins the page now, but SetScanProgress takes it out again whenever no total
  // is known.
  pages_[size_t(scanning)].controls.push_back(progress_);
  MakeLabel(scanning, kScannedId, "", fonts.normal, label, page);
  MakeLabel(scanning, kSummaryHeadingId, texts_.Get(TextSection::Core, 1044), fonts.bold, headline,
            summary);
  for (int row = 0; row < kFigureRows; ++row) {
    MakeLabel(scanning, kFigureLabelId + row, "", fonts.normal, kFigureNormal, summary);
    MakeLabel(scanning, kFigureValueId + row, "", fonts.bold, kFigureNormal, summary);
  }
  // The labels start from figures_ as they stand, so figures set before the page existed show at
  // once.
  ShowFigures();
}

void TORVCore::CreateDetailsPage() {
  details_ = &Add<RichEdit>();
  details_->Create(*this, kDetailsTextId, PixelRect{});
  pages_[size_t(MainPage::Details)].controls.push_back(details_);
}

void TORVCore::CreateList(MainPage listPage) {
  auto& list = Add<ListView>();
  list.Create(*this, kPageListId + int(listPage), PixelRect{},
              [this, listPage](int row, int column) { return listActions_.CellText(listPage, row, column); });
  lists_[size_t(listPage)] = &list;
  pages_[size_t(listPage)].controls.push_back(&list);
  const auto text = [this](int id) { return texts_.Get(TextSection::Core, id); };
  if (listPage == MainPage::Plugins) {
    for (const PluginColumn& column : PluginPageColumns()) list.AddColumn(column.caption, column.width);
    // No check boxes: a row is run, not chosen; a double click runs it as
    // the "Run Plugin" button does.
    ListView::Handlers handlers;
    // A row's mark is its picture's index: a plug-in's (12) and an
    // extension's (25) differ.
    if (pluginPictures_ == nullptr) {
      std::vector<ScannerPicture> marks;
      // Marks 0 to 25 become image indices 0 to 25, so the value a row's image handler returns
      // picks that picture directly.
      for (int mark = 0; mark <= 25; ++mark) marks.push_back(PluginRowPicture(mark));
      pluginPictures_ = MakeImageList(marks, 16, 16, true);
    }
    list.SetImages(pluginPictures_);
    handlers.image = [this](int row) { return listActions_.RowImage(MainPage::Plugins, row); };
    handlers.open = [this](int) {
      // A double click runs a plug-in only while a row is selected.
      if (SelectedRow(MainPage::Plugins) >= 0) actions_.Perform(WizardCommand::RunPlugin);
    };
    list.SetHandlers(std::move(handlers));
    return;
  }
  if (listPage == MainPage::Quarantine) {
    list.AddColumn(text(1133), 150);
    list.AddColumn(text(1134), 100);
    list.AddColumn(text(1135), 150);
    list.AddColumn(text(1136), 102);
  } else {
    // Widths of the six shared columns, whose captions come from text ids 1126 to 1131.
    static const int kWidths[] = {40, 80, 80, 80, 165, 57};
    for (int column = 0; column < 6; ++column) list.AddColumn(text(1126 + column), kWidths[column]);
    // The ignore-list view adds a seventh fixed-caption column for the date an entry was added.
    if (listPage == MainPage::IgnoreList) list.AddColumn("Date Added", 80);
  }
  ListView::Handlers handlers;
  // The quarantine view gets no check boxes, bold rows or type pictures; its rows are archives,
  // not objects.
  if (listPage != MainPage::Quarantine) {
    handlers.checked = [this, listPage](int row) { return listActions_.RowChecked(listPage, row); };
    handlers.toggle = [this, listPage](int row) { listActions_.ToggleRow(listPage, row); };
    handlers.bold = [this, listPage](int row) { return listActions_.RowBold(listPage, row); };
  }
  if (listPage != MainPage::Quarantine) {
    handlers.image = [this, listPage](int row) { return listActions_.RowImage(listPage, row); };
    // The type image list is made once and shared by the result and ignore-list views.
    if (typePictures_ == nullptr) typePictures_ = MakeTypePictures();
    list.SetImages(typePictures_);
  }
  handlers.sort = [this, listPage](int column) { listActions_.SortList(listPage, column); };
  handlers.open = [this, listPage](int row) { listActions_.OpenRow(listPage, row); };
  handlers.hint = [this, listPage](int row) { return listActions_.RowHint(listPage, row); };
  list.SetHandlers(std::move(handlers));
}

// The object column takes the width the other columns leave.
void TORVCore::FitObjectColumn() {
  // The location column gets the client width minus the other columns and the vertical scrollbar,
  // but never less than 165. Example: client 600, other columns 337, scrollbar 17 give 246.
  for (MainPage page : {MainPage::Results, MainPage::IgnoreList}) {
    // A list that was not made yet is skipped; its width is fitted when its page is laid out.
    if (lists_[size_t(page)] == nullptr) continue;
    ListView& list = *lists_[size_t(page)];
    RECT client{};
    GetClientRect(list.Handle(), &client);
    int others = 0;
    for (int column = 0; column < list.ColumnCount(); ++column)
      if (column != kColumnLocation)
        others += int(SendMessageA(list.Handle(), LVM_GETCOLUMNWIDTH, WPARAM(column), 0));
    const int rest = client.right - others - GetSystemMetrics(SM_CXVSCROLL);
    list.SetColumnWidth(kColumnLocation, std::max(165, rest));
  }
}

void TORVCore::Relayout() {
  const SIZE client = ClientSize();
  // laidOut_ records the size used, so WM_SIZE can skip messages that repeat it.
  laidOut_ = client;
  layout_ = LayoutMainWindow(client.cx, client.cy);
  const MainLayout& l = layout_;
  // Controls not made yet (every one, when the window is being created; the
  // pages not shown yet later) are created where this puts them.
  for (int i = 0; i < kMenuPictureCount; ++i) Place(kMenuPictureId + i, l.menuPictures[size_t(i)]);
  for (int i = 0; i < kMainButtonCount; ++i) Place(kMainButtonId + i, l.mainButtons[size_t(i)]);
  // The header text stops 8 pixels short of the help button, so the two never overlap.
  Place(kHeaderId, PixelRect{l.header.left + 10, l.header.top + 6, l.helpButton.left - 8, l.header.bottom - 4});
  Place(kHelpButtonId, l.helpButton);
  Place(kWizardMainId, l.mainWizardButton);
  Place(kWizardSecondId, l.secondButton);
  Place(kWizardThirdId, l.thirdButton);
  Place(kWizardBackId, l.backButton);
  Place(kVersionId, l.versionLabel);
  // Every page is laid out, including pages not made yet, so their controls are created where they
  // belong.
  for (int page = 0; page < kMainPageCount; ++page) LayoutPage(MainPage(page));
  const WizardView& v = wizard_.View();
  // The hint line's width depends on how many wizard buttons are visible: the third and second
  // count one each, and main or back together count one.
  Place(kHintLineId, HintLineFor(l, int(v.third.visible) + int(v.second.visible) + int(v.main.visible || v.back.visible)));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TORVCore::LayoutPage(MainPage page) {
  switch (page) {
    case MainPage::Status: LayoutStatusPage(); break;
    case MainPage::ScanMode: LayoutScanModePage(); break;
    case MainPage::Scanning: LayoutScanningPage(); break;
    default: LayoutListPage(page); break;
  }
}

void TORVCore::LayoutStatusPage() {
  const PixelRect& a = layout_.pageArea;
  auto move = [this](int id, const PixelRect& r) { Place(id, r); };
  // Status page: initialization status on the left, usage statistics on the right.
  const int x0 = a.left + 16, y0 = a.top + 12;
  // Example: a page area 600 wide gives leftWidth (600 - 48) * 2 / 5 = 220, and the right column
  // starts 236 pixels after x0.
  const int leftWidth = std::max(150, (a.Width() - 48) * 2 / 5);
  const int x1 = x0 + leftWidth + 16;
  const int rightWidth = std::max(100, a.right - 16 - x1);
  move(kInitHeadingId, At(x0, y0, leftWidth, 16));
  move(kStatusHeadingId, At(x0, y0 + 24, leftWidth - 40, 20));  // the warning sign at its right
  move(kStatusTextId, At(x0, y0 + 48, leftWidth, 30));
  move(kReferenceLineId, At(x0, y0 + 82, leftWidth, 16));
  move(kDetailsLinkId, At(x0, y0 + 106, leftWidth, 16));
  move(kUpdateLinkId, At(x0, y0 + 126, leftWidth, 16));
  move(kStatisticsHeadingId, At(x1, y0, rightWidth, 16));
  // The counts with a link beside them keep a short value; the other rows'
  // values (the last scan's date) take the rest of the line.
  const int labelWidth = std::min(136, rightWidth / 2);
  const int countWidth = 44;
  const int linkLeft = x1 + labelWidth + countWidth;
  for (int row = 0; row < kStatisticsRows; ++row) {
    const int top = y0 + 24 + 20 * row;
    // Rows 3 and 4 carry the ignore-list and quarantine links beside a short count; the other
    // rows' values run to the right edge.
    const bool linked = row == 3 || row == 4;
    move(kStatisticsLabelId + row, At(x1, top, labelWidth - 4, 16));
    move(kStatisticsValueId + row,
         At(x1 + labelWidth, top, linked ? countWidth - 4 : a.right - 8 - x1 - labelWidth, 16));
  }
  move(kIgnoreLinkId, At(linkLeft, y0 + 24 + 20 * 3, a.right - 8 - linkLeft, 16));
  move(kQuarantineLinkId, At(linkLeft, y0 + 24 + 20 * 4, a.right - 8 - linkLeft, 16));
  move(kResetLinkId, At(x1, y0 + 24 + 20 * kStatisticsRows + 6, 80, 16));
}

void TORVCore::LayoutScanModePage() {
  auto move = [this](int id, const PixelRect& r) { Place(id, r); };
  // The choice panel, centred.
  const PixelRect& p = layout_.choicePanel;
  // The customize and select links take the last 110 pixels of the choice panel, beside their
  // radio buttons.
  const int linkX = p.right - 110;
  move(kCustomChoiceId, At(p.left + 20, p.top + 24, linkX - p.left - 28, 20));
  move(kCustomizeLinkId, At(linkX, p.top + 26, 90, 16));
  move(kSelectedChoiceId, At(p.left + 20, p.top + 64, linkX - p.left - 28, 20));
  move(kSelectLinkId, At(linkX, p.top + 66, 90, 16));
  move(kSmartChoiceId, At(p.left + 20, p.top + 104, p.Width() - 40, 20));
  move(kInDepthId, At(p.left + 20, p.top + 164, p.Width() - 40, 20));
}

void TORVCore::LayoutScanningPage() {
  const MainLayout& l = layout_;
  const PixelRect& a = l.pageArea;
  auto move = [this](int id, const PixelRect& r) { Place(id, r); };
  move(kScanStatusId, At(a.left + 20, a.top + 8, a.Width() - 40, 16));
  move(kOperationId, At(a.left + 20, a.top + 26, a.Width() - 40, 16));
  Place(kProgressId, l.progressBar);
  move(kScannedId, At(a.left + 20, a.top + 62, a.Width() - 40, 16));
  const PixelRect& s = l.summaryBox;
  move(kSummaryHeadingId, At(s.left + 10, s.top + 6, s.Width() - 20, 16));
  // The overall figures take the narrower left column, the kinds identified
  // (longer labels) the wider right one.
  const int leftColumn = (s.Width() - 20) * 9 / 20;
  const int rightColumn = s.Width() - 20 - leftColumn;
  const int valueWidth = 40;
  for (int row = 0; row < kFigureRows; ++row) {
    const bool left = row < 4;
    const int line = left ? row : row - 4;
    const int x = s.left + 10 + (left ? 0 : leftColumn);
    const int width = left ? leftColumn : rightColumn;
    const int top = s.top + 28 + 20 * line;
    move(kFigureLabelId + row, At(x, top, width - valueWidth - 12, 16));
    move(kFigureValueId + row, At(x + width - valueWidth - 8, top, valueWidth, 16));
  }
}

void TORVCore::LayoutListPage(MainPage page) {
  const PixelRect& a = layout_.pageArea;
  const PixelRect inner{a.left + 8, a.top + 8, a.right - 8, a.bottom - 8};
  // LayoutPage sends every page other than the first three here, so the details page is handled
  // first.
  if (page == MainPage::Details) {
    Place(kDetailsTextId, inner);
    return;
  }
  // Placed before the null check, so a list made later is created inside this rectangle.
  Place(kPageListId + int(page), inner);
  if (lists_[size_t(page)] == nullptr) return;
  // The plug-ins page's last column takes the spare width.
  if (page == MainPage::Plugins)
    SendMessageA(lists_[size_t(page)]->Handle(), LVM_SETCOLUMNWIDTH, WPARAM(PluginPageColumns().size() - 1),
                 LVSCW_AUTOSIZE_USEHEADER);
  // Both object lists are fitted whenever any list page is laid out.
  FitObjectColumn();
}

void TORVCore::ApplyView() {
  const WizardView& v = wizard_.View();
  // The page's controls are made before the view is applied, so the show loop below finds them.
  EnsurePage(v.page);
  header_->SetText(v.header);
  hint_->SetText(v.hint);
  auto show = [this](Button* button, const ButtonView& view) {
    button->SetText(view.caption);
    // While a list operation runs, every wizard button is disabled, whatever the model says.
    button->Enable(view.enabled && !listBusy_);
    button->Show(view.visible);
  };
  show(wizardMain_, v.main);
  show(wizardSecond_, v.second);
  show(wizardThird_, v.third);
  show(wizardBack_, v.back);
  // Here the count is the highest visible slot: the third button gives 3 even when the second is
  // hidden.
  hint_->Move(HintLineFor(layout_, v.third.visible ? 3 : v.second.visible ? 2
                                                       : (v.main.visible || v.back.visible) ? 1
                                                                                          : 0));
  for (Button* button : mainButtons_) button->Enable(v.mainButtonsEnabled && !listBusy_);
  for (PictureButton* picture : pictures_) picture->Enable(v.mainButtonsEnabled && !listBusy_);
  // Each page's controls are shown only when their page is current, which hides every other page.
  for (int i = 0; i < kMainPageCount; ++i)
    for (Control* control : pages_[size_t(i)].controls) control->Show(i == int(v.page));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TORVCore::RefreshStatusPage() {
  const bool failed = state_.statusForm == StatusForm::ReferenceFailed;
  const StatusDisplay display = MakeStatusDisplay(state_.statusForm, texts_, state_.referenceNumber);
  // ControlAt makes the status page when needed, so this works before the page is shown.
  auto& heading = static_cast<Label&>(ControlAt(kStatusHeadingId));
  heading.SetText(display.heading);
  heading.SetColors(Rgb(skin_.colors[display.headingColor]), Rgb(skin_.colors[SkinColor::Frameback]));
  ControlAt(kStatusTextId).SetText(display.text);
  ControlAt(kReferenceLineId).SetText(ReferenceLine(failed, texts_, state_.referenceNumber));
  const std::vector<StatisticsRow> rows = StatisticsRows(state_.statistics, texts_);
  for (int row = 0; row < kStatisticsRows; ++row) {
    // Rows missing from StatisticsRows are blanked, so leftover text from a longer earlier list
    // does not stay.
    const bool present = size_t(row) < rows.size();
    ControlAt(kStatisticsLabelId + row).SetText(present ? rows[size_t(row)].label : "");
    ControlAt(kStatisticsValueId + row).SetText(present ? rows[size_t(row)].value : "");
  }
  // The scan choice follows state_.lastScanMode, which can change with the state.
  RefreshScanChoice();
}

void TORVCore::RefreshScanChoice() {
  // custom_, selected_ and smart_ exist only once the scan-mode page is made.
  if (!made_[size_t(MainPage::ScanMode)]) return;
  switch (PreselectedScanChoice(state_.lastScanMode)) {
    // Exactly one of the three radio buttons is checked for each choice.
    case ScanChoice::Custom: custom_->SetChecked(true), selected_->SetChecked(false),
                             smart_->SetChecked(false); break;
    case ScanChoice::SelectedPaths: custom_->SetChecked(false), selected_->SetChecked(true),
                                    smart_->SetChecked(false); break;
    case ScanChoice::Smart: custom_->SetChecked(false), selected_->SetChecked(false),
                            smart_->SetChecked(true); break;
  }
}

void TORVCore::SetState(const CoreState& state) {
  // Only a flip between Ready and not Ready repaints the whole window, since PaintBackground draws
  // the status warning sign.
  const bool signChanges = (state.statusForm == StatusForm::Ready) != (state_.statusForm == StatusForm::Ready);
  state_ = state;
  RefreshStatusPage();
  if (signChanges && hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TORVCore::EnableListButtons(bool enabled) {
  // Setting the same state again changes nothing and does not apply the view.
  if (listBusy_ == !enabled) return;
  listBusy_ = !enabled;
  ApplyView();
}

bool TORVCore::ShowPage(MainPage page) {
  // Refused while a list operation runs or when the model refuses; in both cases nothing changes.
  if (listBusy_ || !wizard_.ShowPage(page)) return false;
  EnsurePage(page);
  if (page == MainPage::ScanMode) {
    // The choice and the in-depth box are set again each time the page shows.
    RefreshStatusPage();
    // The in-depth box and its colour are restored from lastDeepScan each time the page shows.
    inDepth_->SetChecked(state_.lastDeepScan);
    inDepth_->SetColors(Rgb(skin_.colors[InDepthCaptionColor(state_.lastDeepScan)]),
                        Rgb(skin_.colors[SkinColor::Frame1]));
  }
  // The list is filled before ApplyView so the hint line shows the new count.
  if (IsListPage(page)) FillList();
  ApplyView();
  return true;
}

void TORVCore::FillList() {
  const MainPage page = wizard_.View().page;
  // Pages without a list (status, scan mode, scanning, details) keep a null entry and return
  // below.
  if (IsListPage(page)) EnsurePage(page);
  ListView* list = lists_[size_t(page)];
  if (list == nullptr) return;
  listActions_.BuildList(page);
  const size_t count = listActions_.ListCount(page);
  // The list control only gets the row count; rows fetch their text through the cell callback.
  list->SetRowCount(int(count));
  // The model needs the count for its hint line.
  wizard_.SetListCount(count);
}

ScanChoice TORVCore::Choice() const {
  // Before the scan-mode page was ever shown its choice is the preselected one.
  if (custom_ == nullptr) return PreselectedScanChoice(state_.lastScanMode);
  if (custom_->Checked()) return ScanChoice::Custom;
  if (selected_->Checked()) return ScanChoice::SelectedPaths;
  return ScanChoice::Smart;
}

void TORVCore::RunStep(const WizardStep& step) {
  switch (step.command) {
    case WizardCommand::None: break;
    case WizardCommand::ShowMessage:
      // The view is applied before the modal message, and the step returns without refreshing the
      // status page.
      ApplyView();
      actions_.Ask(hwnd_, MessageKind::Warning, texts_.Get(TextSection::Core, step.text), texts_,
                   skin_.colors);
      return;
    case WizardCommand::StartScan:
      // The result picture, figures, status line and progress are cleared before the view is
      // applied and the scan is handed to the engine.
      SetResultPicture(ResultPictureState{});
      figures_ = ScanFigures();
      SetFigures(figures_);
      SetScanStatus("");
      SetScanProgress(0, 0);
      ApplyView();
      actions_.StartScan(step.scanMode);
      return;
    case WizardCommand::AbortScan:
      // The view is applied before the abort is passed on, so the model's state after the press
      // shows first.
      ApplyView();
      actions_.AbortScan();
      return;
    case WizardCommand::FillPageList:
      FillList();
      break;
    default:
      actions_.Perform(step.command);
      break;
  }
  // Steps that fall through may have changed the statistics, so the status page is refreshed when
  // it shows.
  if (wizard_.View().page == MainPage::Status) RefreshStatusPage();
  ApplyView();
}

void TORVCore::OnLink(StatusLink link) {
  // The ignore-list entry count lets ClickStatusLink choose what the ignore-list link does.
  const LinkStep step = ClickStatusLink(link, size_t(state_.statistics.ignoreListEntries));
  switch (step.command) {
    case LinkCommand::ShowDetailsPage: ShowPage(MainPage::Details); break;
    case LinkCommand::OpenWebUpdate: actions_.OpenWebUpdate(); break;
    case LinkCommand::ShowIgnoreListPage: ShowPage(MainPage::IgnoreList); break;
    case LinkCommand::ShowQuarantinePage: ShowPage(MainPage::Quarantine); break;
    case LinkCommand::ShowInformation:
      actions_.Ask(hwnd_, MessageKind::Information, texts_.Get(TextSection::Core, step.text),
                   texts_, skin_.colors);
      break;
    case LinkCommand::AskReset:
      if (actions_.Ask(hwnd_, MessageKind::Question, texts_.Get(TextSection::Core, step.text),
                       texts_, skin_.colors) == MessageResult::Ok) {
        // The statistics are reset only after the question is answered with Ok; the monitor is
        // then told with a command that depends on keepSessionEventLog.
        ResetUsageStatistics(state_.statistics);
        actions_.StatisticsReset(ResetMonitorCommand(state_.keepSessionEventLog));
        ShowPage(MainPage::Status);
        RefreshStatusPage();
      }
      break;
  }
}

void TORVCore::SetResultPicture(const ResultPictureState& state) {
  result_ = state;
  // resultOn_ is set true, so a blinking picture always starts in its visible phase.
  resultOn_ = true;
  // Without a window only the state is kept; PaintBackground uses it once the window exists.
  if (hwnd_ == nullptr) return;
  if (state.blinks) SetTimer(hwnd_, kResultBlinkTimer, kResultBlinkMs, nullptr);
  else KillTimer(hwnd_, kResultBlinkTimer);
  // Only the picture's rectangle is repainted, not the whole window.
  const RECT r = ToRect(ResultPictureRect());
  InvalidateRect(hwnd_, &r, TRUE);
}

PixelRect TORVCore::ResultPictureRect() const {
  // Centred below the summary box.
  const PixelRect& box = layout_.summaryBox;
  // A 32x32 picture 12 pixels below the summary box: a box from 100 to 520 gives left 294.
  const int left = (box.left + box.right) / 2 - 16;
  return PixelRect{left, box.bottom + 12, left + 32, box.bottom + 44};
}

void TORVCore::SetScanStatus(const std::string& status) { ControlAt(kScanStatusId).SetText(status); }

void TORVCore::SetOperation(const std::string& operation) {
  // The raw operation is kept so ApplyTexts can build the line again with the new caption.
  operation_ = operation;
  const std::string& caption = texts_.Get(TextSection::Core, 1042);
  // An empty operation shows the caption alone; otherwise it shows "caption: operation".
  ControlAt(kOperationId).SetText(operation.empty() ? caption : caption + ": " + operation);
}

void TORVCore::SetScanProgress(int position, int total) {
  EnsurePage(MainPage::Scanning);
  // The bar shows only while a total is known and the scanning page is current.
  progress_->Show(total > 0 && wizard_.View().page == MainPage::Scanning);
  if (total > 0) {
    progress_->SetRange(total);
    progress_->SetPosition(position);
  }
  // The bar belongs to the page only while a section knows its total.
  auto& controls = pages_[size_t(MainPage::Scanning)].controls;
  // The bar is removed and added back only when total > 0. It appears in the page list at most
  // once, and ApplyView leaves it hidden while no total is known.
  controls.erase(std::remove(controls.begin(), controls.end(), progress_), controls.end());
  if (total > 0) controls.push_back(progress_);
}

void TORVCore::SetFigures(const ScanFigures& figures) {
  figures_ = figures;
  EnsurePage(MainPage::Scanning);
  ShowFigures();
}

void TORVCore::ShowFigures() {
  const ScanFigures& figures = figures_;
  ControlAt(kScannedId).SetText(texts_.Get(TextSection::Core, 1043) + " " + ScannedFigure(figures));
  const std::vector<FigureRow> rows = SummaryRows(figures, texts_);
  const COLORREF back = Rgb(skin_.colors[SkinColor::Frame6]);
  for (int row = 0; row < kFigureRows; ++row) {
    const bool present = size_t(row) < rows.size();
    // Rows missing from SummaryRows show blank in the normal colour.
    const FigureRow empty{"", "", false};
    const FigureRow& r = present ? rows[size_t(row)] : empty;
    // Highlighted figures get their own colour, and each row's label and value share that colour.
    const COLORREF color = Rgb(skin_.colors[r.highlighted ? kFigureHighlight : kFigureNormal]);
    auto& label = ControlAt(kFigureLabelId + row);
    auto& value = ControlAt(kFigureValueId + row);
    label.SetText(r.label);
    value.SetText(r.value);
    label.SetColors(color, back);
    value.SetColors(color, back);
  }
}

void TORVCore::ScanEnded(bool stoppedByUser, size_t resultCount) {
  // The model is told first, so the ApplyView at the end shows its state after the scan.
  wizard_.ScanEnded(stoppedByUser, resultCount);
  SetResultPicture(ResultPictureAfterScan(resultCount));
  // The stopped-by-user status text is written only when the user stopped the scan.
  if (stoppedByUser) SetScanStatus(texts_.Get(TextSection::Core, 1083));
  SetScanProgress(0, 0);
  ApplyView();
}

void TORVCore::ScanStarted() {
  // Resets the scanning page the same way as a StartScan step, but the model learns of the scan
  // here rather than from a button press.
  wizard_.ScanStarted();
  SetResultPicture(ResultPictureState{});
  figures_ = ScanFigures();
  SetFigures(figures_);
  SetScanStatus("");
  SetScanProgress(0, 0);
  ApplyView();
}

void TORVCore::ShowResults(size_t resultCount) {
  wizard_.ShowResults(resultCount);
  // The model switches to the result page first, so FillList fills the result list.
  FillList();
  ApplyView();
}

void TORVCore::ResetToStatusPage() {
  wizard_.ResetToStatusPage();
  // The status page stops the blinking; the picture stays for the scanning page.
  if (result_.blinks) SetResultPicture(ResultPictureState{result_.picture, false});
  RefreshStatusPage();
  ApplyView();
}

void TORVCore::RefreshList() {
  // Only a list page that is showing is refilled; a hidden list is filled when its page shows.
  if (IsListPage(wizard_.View().page)) {
    FillList();
    ApplyView();
  }
}

int TORVCore::SelectedRow(MainPage page) const {
  const ListView* list = lists_[size_t(page)];
  if (list == nullptr) return -1;
  // Starting from -1, LVM_GETNEXTITEM gives the first selected row, or -1 when none is selected.
  return int(SendMessageA(list->Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

int TORVCore::FocusedRow(MainPage page) const {
  const ListView* list = lists_[size_t(page)];
  return list == nullptr ? -1 : list->FocusedRow();
}

bool TORVCore::RemovalEnded(bool success, const RunState& run, bool doAutoClose) {
  const bool close = wizard_.RemovalEnded(success, run, doAutoClose);
  // Like RunStep, the status page is refreshed when the removal leaves it showing.
  if (wizard_.View().page == MainPage::Status) RefreshStatusPage();
  ApplyView();
  return close;
}

void TORVCore::SetExtensions(const std::vector<ExtensionEntry>& entries) {
  extensionEntries_ = entries;
  // The menu is built again from scratch. An entry's command id is kExtensionCommandId plus its
  // tag, so two entries with the same tag share one id.
  extensions_ = std::make_unique<OwnerDrawnMenu>();
  for (const ExtensionEntry& entry : entries) {
    extensions_->Add(kExtensionCommandId + entry.tag, entry.caption);
    const int tag = entry.tag;
    OnCommand(kExtensionCommandId + tag, [this, tag] { ChooseExtension(tag); });
  }
}

HMENU TORVCore::ExtensionsMenu() {
  // The first request makes an empty menu, so a handle is always returned.
  if (!extensions_) SetExtensions({});
  // Entries are enabled only while a result row is selected, checked again each time the menu is
  // asked for.
  const UINT state = SelectedRow(MainPage::Results) >= 0 ? MF_ENABLED : MF_GRAYED;
  for (const ExtensionEntry& entry : extensionEntries_)
    EnableMenuItem(extensions_->Handle(), UINT(kExtensionCommandId + entry.tag), MF_BYCOMMAND | state);
  return extensions_->Handle();
}

void TORVCore::ChooseExtension(int tag) {
  // An extension runs on the selected result row, not the focused one, and does nothing without a
  // selection.
  const int row = SelectedRow(MainPage::Results);
  if (row >= 0) listActions_.RunExtension(tag, row);
}

void TORVCore::WriteStatusLine(int style, const std::string& text) {
  const StatusLineFormat format = FormatStatusLine(style, text);
  const COLORREF color = format.skinColored ? Rgb(skin_.colors[format.color]) : RGB(0, 0, 0);
  // details_ exists from Create onward, because CreateControls makes the details page at once.
  details_->AppendLine(format.text, color, format.bold, format.points);
}

void TORVCore::ApplyTexts() {
  // The fixed captions of the status, scan-mode and scanning pages.
  static const struct {
    // The fixed captions and their text ids; the reset link's fixed caption is not among them.
    int id, text;
  } kCaptions[] = {{kInitHeadingId, 1000},    {kStatisticsHeadingId, 1001}, {kDetailsLinkId, 1004},
                   {kIgnoreLinkId, 1011},     {kQuarantineLinkId, 1012},    {kUpdateLinkId, 1013},
                   {kCustomChoiceId, 1031},   {kCustomizeLinkId, 1032},     {kSelectedChoiceId, 1033},
                   {kSelectLinkId, 1034},     {kSmartChoiceId, 1035},       {kInDepthId, 1036},
                   {kSummaryHeadingId, 1044}};
  // ControlById finds nothing for pages not made yet; those take the new texts when they are made.
  for (const auto& caption : kCaptions)
    if (Control* control = ControlById(caption.id)) control->SetText(texts_.Get(TextSection::Core, caption.text));
  for (int i = 0; i < kMainButtonCount; ++i) {
    const ControlTexts t = MainButtonTexts(MainButton(i), texts_);
    mainButtons_[size_t(i)]->SetText(t.caption);
    hints_.SetText(mainButtons_[size_t(i)]->Handle(), t.hint);
  }
  for (int i = 0; i < kMenuPictureCount; ++i)
    hints_.SetText(pictures_[size_t(i)]->Handle(), MenuPictureTexts(MenuPicture(i), texts_).hint);
  // The column headers of the result, ignore-list and quarantine views.
  for (MainPage page : {MainPage::Results, MainPage::IgnoreList})
    if (ListView* list = lists_[size_t(page)])
      for (int column = 0; column < 6; ++column)
        list->SetColumnCaption(column, texts_.Get(TextSection::Core, 1126 + column));
  // The quarantine view's four column captions come from text ids 1133 to 1136.
  if (ListView* list = lists_[size_t(MainPage::Quarantine)])
    for (int column = 0; column < 4; ++column)
      list->SetColumnCaption(column, texts_.Get(TextSection::Core, 1133 + column));
  // Rows ask their texts again as they paint.
  for (ListView* list : lists_)
    if (list != nullptr) InvalidateRect(list->Handle(), nullptr, TRUE);
  // A page not made yet takes the new texts when it is made.
  if (made_[size_t(MainPage::Scanning)]) {
    // The scanning page's operation line and figures are built again from their stored values in
    // the new language.
    SetOperation(operation_);
    SetFigures(figures_);
  }
  RefreshStatusPage();
  // The model reads its captions again before ApplyView copies them to the buttons.
  wizard_.Retranslate();
  ApplyView();
}

bool TORVCore::PreTranslate(const MSG& msg) {
  // F1 on the window or any of its children opens the manual, and the key is consumed.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && hwnd_ != nullptr &&
      (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) {
    actions_.OpenManual();
    return true;
  }
  return false;
}

LRESULT TORVCore::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kResultBlinkTimer) {
    // Each blink tick flips the phase and repaints only the picture.
    resultOn_ = !resultOn_;
    const RECT r = ToRect(ResultPictureRect());
    InvalidateRect(hwnd_, &r, TRUE);
    return 0;
  }
  // These messages are offered to the actions first. One they do not handle falls through to the
  // switch below.
  if (message == WM_TIMER || message == WM_COPYDATA || message == kScannerRestoreMessage || message >= WM_APP) {
    LRESULT result = 0;
    if (actions_.WindowMessage(message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case WM_SIZE: {
      // Showing the window sends a size it already has; the layout stays.
      const SIZE client = ClientSize();
      // A size before the wizard buttons exist is ignored, and so is a size equal to the one last
      // laid out.
      if (wizardMain_ != nullptr && (client.cx != laidOut_.cx || client.cy != laidOut_.cy)) Relayout();
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
      info.ptMinTrackSize.x = kMainMinWidth;
      info.ptMinTrackSize.y = kMainMinHeight;
      return 0;
    }
    case WM_SETCURSOR:
      // Controls pass the cursor's arrival up here: a menu picture under the
      // cursor shows its mouse-over picture.
      for (PictureButton* picture : pictures_)
        picture->SetHot(reinterpret_cast<HWND>(wParam) == picture->Handle());
      // The hourglass while a scan runs, except over the button that stops it.
      if (wizard_.View().busyCursor && reinterpret_cast<HWND>(wParam) != wizardMain_->Handle()) {
        // The hourglass is shown everywhere except over the main wizard button, which stays
        // clickable.
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_CONTEXTMENU: {
      const MainPage shown = wizard_.View().page;
      const ListView* list = lists_[size_t(shown)];
      if (list == nullptr || reinterpret_cast<HWND>(wParam) != list->Handle()) break;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // An lParam of -1 means a keyboard-opened menu, which is placed 8 pixels into the list.
      if (lParam == -1) {  // from the keyboard: at the list's top left corner
        at = POINT{8, 8};
        ClientToScreen(list->Handle(), &at);
      }
      listActions_.ListMenu(shown, FocusedRow(shown), at.x, at.y);
      return 0;
    }
    case WM_CLOSE:
      // A list operation runs to its end; the window stays until then.
      if (!listBusy_ && actions_.AllowClose()) DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      actions_.WindowClosing();
      // The message loop ends only when endProgramOnClose_ is set.
      if (endProgramOnClose_) PostQuitMessage(0);
      return 0;
    case WM_WINDOWPOSCHANGING:
      // The position is adjusted in place before the default processing sees it.
      SnapMove(*reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    default:
      break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

// A move that ends within 3 pixels of the work area's edges (or beyond them)
// is drawn onto them. Minimizing and maximizing place the window themselves.
void TORVCore::SnapMove(WINDOWPOS& pos) {
  // Nothing is snapped for a resize without a move, a minimized or maximized window, or when
  // snapping is turned off.
  if ((pos.flags & SWP_NOMOVE) != 0 || IsIconic(hwnd_) || IsZoomed(hwnd_) || !actions_.SnapToWorkArea()) return;
  RECT now{};
  GetWindowRect(hwnd_, &now);
  // With SWP_NOSIZE the size comes from the current window rectangle, because pos.cx and pos.cy
  // are not set then.
  const int32_t width = (pos.flags & SWP_NOSIZE) != 0 ? now.right - now.left : pos.cx;
  const int32_t height = (pos.flags & SWP_NOSIZE) != 0 ? now.bottom - now.top : pos.cy;
  RECT work{};
  ScreenRect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // If the work area cannot be read, the whole primary screen is used instead.
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) area = {work.left, work.top, work.right, work.bottom};
  int32_t x = pos.x, y = pos.y;
  orv::SnapToWorkArea(area, width, height, x, y);
  pos.x = x;
  pos.y = y;
}

void TORVCore::PaintBackground(HDC dc, const RECT& client) {
  Window::PaintBackground(dc, client);
  const ColorSet& c = skin_.colors;
  const MainLayout& l = layout_;
  // The band of the menu pictures along the top: the header picture at its
  // left, the banner across the rest, both cut to the band's height.
  const int band = kPanelTop - 8;
  PaintHeaderBand(dc, client, band, c, nullptr);
  auto bandPicture = [dc, band](HBITMAP picture, int left, int right) {
    if (picture == nullptr || right <= left) return;
    BITMAP info{};
    GetObjectA(picture, sizeof(info), &info);
    // Only as many picture rows as the band holds are copied, never more than the bitmap has.
    const int rows = std::min<int>(band, info.bmHeight);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    StretchBlt(dc, left, 0, right - left, rows, source, 0, 0, info.bmWidth, rows, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  };
  BITMAP headerInfo{};
  if (headerPicture_ != nullptr) GetObjectA(headerPicture_, sizeof(headerInfo), &headerInfo);
  // When there is no header picture its width stays 0, so the banner starts at the left edge.
  bandPicture(headerPicture_, 0, headerInfo.bmWidth);
  bandPicture(SkinBitmap(ScannerPicture::HeaderBanner), headerInfo.bmWidth, client.right);
  // The panel: header, page area (on the pages' background picture) and bottom bar, framed.
  Fill(dc, l.panel, Rgb(c[SkinColor::Frameback]));
  const RECT pageArea = ToRect(l.pageArea);
  // The page area shows the tiled page background set in the constructor.
  PaintTiled(dc, pageArea);
  RECT header = ToRect(l.header);
  FillShade(dc, header, Rgb(c[SkinColor::Headerback]), Rgb(c[SkinColor::Headerbottom]));
  Fill(dc, l.bottomBar, Rgb(c[SkinColor::Framebottom]));
  Fill(dc, PixelRect{l.bottomBar.left, l.bottomBar.top, l.bottomBar.right, l.bottomBar.top + 1},
       Rgb(c[SkinColor::FrameOutline]));
  Fill(dc, PixelRect{l.header.left, l.header.bottom - 1, l.header.right, l.header.bottom},
       Rgb(c[SkinColor::FrameOutline]));
  Frame(dc, l.panel, Rgb(c[SkinColor::FrameOutline]));
  const MainPage page = wizard_.View().page;
  if (page == MainPage::ScanMode) {
    Fill(dc, l.choicePanel, Rgb(c[SkinColor::Frame1]));
    Frame(dc, l.choicePanel, Rgb(c[SkinColor::FrameOutline]));
  } else if (page == MainPage::Scanning) {
    Fill(dc, l.summaryBox, Rgb(c[SkinColor::Frame6]));
    Frame(dc, l.summaryBox, Rgb(c[SkinColor::FrameOutline]));
    if (ResultPictureVisible()) {
      const PixelRect r = ResultPictureRect();
      // A scan that found objects shows the warning sign; any other result shows the nothing-found
      // picture.
      DrawSprite(dc, SkinBitmap(result_.picture == ResultPicture::ObjectsFound ? ScannerPicture::WarningSign
                                                                             : ScannerPicture::NothingFound),
                 r.left, r.top);
    }
  } else if (page == MainPage::Status) {
    // The arrows before the section headlines and the links of the left column.
    auto arrowAt = [this, dc](int id, ScannerPicture arrow) {
      RECT r{};
      // Arrow positions follow the controls: each control's screen rectangle is mapped to client
      // coordinates, and the arrow is drawn 14 pixels to its left.
      GetWindowRect(ControlById(id)->Handle(), &r);
      MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
      DrawSprite(dc, SkinBitmap(arrow), r.left - 14, r.top + 2);
    };
    for (int id : {kInitHeadingId, kStatisticsHeadingId}) arrowAt(id, ScannerPicture::ArrowDown);
    for (int id : {kDetailsLinkId, kUpdateLinkId, kResetLinkId}) arrowAt(id, ScannerPicture::ArrowRight);
    // A status that warns shows the warning sign at the right of the column.
    if (state_.statusForm != StatusForm::Ready) {
      RECT r{};
      GetWindowRect(ControlById(kStatusHeadingId)->Handle(), &r);
      MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
      DrawSprite(dc, SkinBitmap(ScannerPicture::WarningSign), r.right + 6, r.top - 6);
    }
  }
}

}  // namespace orv::win
