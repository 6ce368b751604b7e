/*
 * Builds the web update dialog: a title, a main page (operation, status, progress bar, reference,
 * core and news with its link), a configuration page (proxy and other options) and three buttons,
 * all texts and page state coming from view_. Connect and RunSilent each drive one run through
 * actions_.Run, which is handed this window and the log. During a run ProcessEvents pumps messages
 * and returns true to stop once abort_ is set or the window is gone. A close request while running
 * only sets abort_ and closeAfterRun_, and Connect closes the window once the run returns. Close
 * passes the current fields to actions_.Closing before the window is destroyed.
 */
#include "ui/win32/webupdatewindow.h"

#include <algorithm>

namespace orv::win {
namespace {

// The window size, centred on the owner.
constexpr int kWidth = 480, kHeight = 350;

// Turns left, top, width and height into edges: At(20, 12, 440, 22) gives {20, 12, 460, 34}.
PixelRect At(int left, int top, int width, int height) { return PixelRect{left, top, left + width, top + height}; }

// A one-line edit field.
class TextField : public Control {
 public:
  // `limit` caps the typed characters through EM_LIMITTEXT: 255 for the proxy address, 5 for the
  // port.
  bool Create(Window& parent, int id, const std::string& text, const PixelRect& r, int limit) {
    if (!CreateChild(parent, id, "EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, text, r)) return false;
    SendMessageA(hwnd_, EM_LIMITTEXT, WPARAM(limit), 0);
    textKept_ = false;  // the user types: the text is read from the field
    return true;
  }
};

}  // namespace

Twebform::Twebform(const TextTable& texts, const ColorSet& colors, WebUpdateActions& actions,
                   const WebUpdateFields& fields, const std::string& referenceNumber, const std::string& dateTime)
    : actions_(actions), fields_(fields), referenceNumber_(referenceNumber), view_(texts), log_(dateTime) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Frameback]));
}

Twebform::~Twebform() { Destroy(); }

bool Twebform::Create(HWND owner) {
  if (!CreateWindowAt("WebUpdate", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME,
                      CentredOn(owner, kWidth, kHeight), owner))
    return false;
  CreateControls();
  ApplyTexts();
  return true;
}

void Twebform::CreateControls() {
  const Fonts& fonts = SharedFonts();
  const ColorSet& c = Colors();
  const COLORREF back = Rgb(c[SkinColor::Frameback]);
  const COLORREF text = Rgb(c[ColorOf(ScannerElement::Label)]);
  const COLORREF headline = Rgb(c[ColorOf(ScannerElement::SectionHeadline)]);
  const SIZE client = ClientSize();
  // Controls start 20 pixels in and end 20 pixels before the right edge.
  const int width = client.cx - 40;
  // A null page puts the label on neither page, so ApplyView never hides it; `notify` makes a
  // label report clicks as commands.
  auto label = [&](std::vector<Control*>* page, int id, const std::string& caption, const PixelRect& r,
                   HFONT font, COLORREF color, bool notify = false) -> Label& {
    auto& l = Add<Label>();
    l.Create(*this, id, caption, r, Label::Left, false, notify);
    l.SetFont(font);
    l.SetColors(color, back);
    if (page) page->push_back(&l);
    return l;
  };
  label(nullptr, kTitleId, "", At(20, 12, width, 22), fonts.header, headline);

  // Main page.
  label(&mainPage_, kOperationCaptionId, "", At(20, 50, width, 16), fonts.bold, headline);
  label(&mainPage_, kStatusId, "", At(20, 70, width, 16), fonts.normal, text);
  auto& bar = Add<ProgressBar>();
  bar.Create(*this, kProgressId, At(20, 92, width, 18));
  // The bar's range is taken from parts_ as it stands; ProgressBarStart sets it again for each
  // run.
  bar.SetRange(parts_);
  bar.SetColors(Rgb(c[SkinColor::FontMouseOver]), Rgb(c[SkinColor::Frame6]));
  mainPage_.push_back(&bar);
  label(&mainPage_, kReferenceId, "", At(20, 124, width, 16),
        fonts.normal, text);
  label(&mainPage_, kCoreId, "", At(20, 144, width, 16), fonts.normal, text);
  label(&mainPage_, kNewsCaptionId, "", At(20, 176, width, 16), fonts.bold, headline);
  label(&mainPage_, kHeadlineId, "", At(20, 196, width, 16), fonts.normal, text);
  label(&mainPage_, kNewsLinkId, "", At(20, 218, 120, 16), fonts.link,
        Rgb(c[ColorOf(ScannerElement::LinkLabel)]), true);
  OnCommand(kNewsLinkId, [this] {
    // An empty address opens nothing.
    const std::string address = view_.NewsAddressToOpen();
    if (!address.empty()) actions_.OpenAddress(address);
  });

  // Configuration page.
  label(&configurationPage_, kProxyCaptionId, "", At(20, 50, width, 16), fonts.bold, headline);
  auto check = [&](int id, const std::string& caption, int top, bool checked) {
    auto& box = Add<CheckBox>();
    box.Create(*this, id, caption, At(30, top, width - 10, 20));
    box.SetColors(text, back);
    box.SetChecked(checked);
    configurationPage_.push_back(&box);
  };
  check(kUseProxyId, "", 72, fields_.useProxy);
  label(&configurationPage_, kAddressCaptionId, "", At(30, 103, 60, 16), fonts.normal, text);
  auto& address = Add<TextField>();
  address.Create(*this, kAddressId, fields_.proxyAddr, At(96, 100, 220, 22), 255);
  configurationPage_.push_back(&address);
  label(&configurationPage_, kPortCaptionId, "", At(30, 131, 60, 16), fonts.normal, text);
  auto& port = Add<TextField>();
  port.Create(*this, kPortId, fields_.proxyPort, At(96, 128, 70, 22), 5);
  configurationPage_.push_back(&port);
  label(&configurationPage_, kMiscCaptionId, "", At(20, 166, width, 16), fonts.bold, headline);
  check(kBackupId, "", 188, fields_.backupReference);
  check(kSuppressId, "", 212, fields_.suppressDialogs);
  // Every configuration control gets the normal font, which also overrides the bold given to the
  // two section captions, so the next line restores theirs.
  for (Control* control : configurationPage_) control->SetFont(fonts.normal);
  for (int id : {kProxyCaptionId, kMiscCaptionId}) ControlById(id)->SetFont(fonts.bold);

  // The buttons.
  const int top = client.cy - 42;
  auto& help = Add<Button>();
  help.Create(*this, kHelpId, "?", At(20, top, 30, 26));
  auto& configure = Add<Button>();
  configure.Create(*this, kConfigureId, "", At(client.cx - 220, top, 96, 26));
  auto& connect = Add<Button>();
  connect.Create(*this, kConnectId, "", At(client.cx - 116, top, 96, 26), true);
  OnCommand(kHelpId, [this] { actions_.ShowHelp(view_.HelpTopic()); });
  OnCommand(kConfigureId, [this] {
    // Toggles between the pages, then ApplyView shows the new one.
    view_.ToggleConfiguration();
    ApplyView();
  });
  OnCommand(kConnectId, [this] { Connect(); });
}

void Twebform::ApplyView() {
  ControlById(kTitleId)->SetText(view_.Title());
  ControlById(kConfigureId)->SetText(view_.ConfigureCaption());
  ControlById(kConnectId)->SetText(view_.ConnectCaption());
  ControlById(kStatusId)->SetText(view_.StatusLabel());
  ControlById(kHeadlineId)->SetText(view_.NewsHeadline());
  // The link shows only on the main page and only when the view wants it; the loop below skips it
  // so the page switch cannot override this.
  ControlById(kNewsLinkId)->Show(view_.NewsLinkVisible() && view_.page() == WebUpdateView::Page::kMain);
  const bool main = view_.page() == WebUpdateView::Page::kMain;
  for (Control* control : mainPage_)
    if (control->Id() != kNewsLinkId) control->Show(main);
  for (Control* control : configurationPage_) control->Show(!main);
  // The whole window is repainted with its background erased after controls are shown or hidden.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Twebform::ApplyTexts() {
  // Pairs each control with a text number, looked up through view_.Caption.
  static const struct {
    int id, text;
  } kCaptions[] = {{kOperationCaptionId, 1196}, {kNewsCaptionId, 1199}, {kNewsLinkId, 1200},
                   {kProxyCaptionId, 1212},     {kUseProxyId, 1213},    {kAddressCaptionId, 1214},
                   {kPortCaptionId, 1215},      {kMiscCaptionId, 1216}, {kBackupId, 1217},
                   {kSuppressId, 1218}};
  for (const auto& caption : kCaptions) ControlById(caption.id)->SetText(view_.Caption(caption.text));
  ControlById(kReferenceId)->SetText(view_.ReferenceLabel(referenceNumber_));
  ControlById(kCoreId)->SetText(view_.CoreLabel());
  // ApplyView sets the texts that depend on the page and the run.
  ApplyView();
}

// Read from the controls rather than fields_, so the user's edits are what is returned.
WebUpdateFields Twebform::Fields() const {
  WebUpdateFields f;
  f.useProxy = static_cast<const CheckBox*>(ControlById(kUseProxyId))->Checked();
  f.proxyAddr = ControlById(kAddressId)->Text();
  f.proxyPort = ControlById(kPortId)->Text();
  f.backupReference = static_cast<const CheckBox*>(ControlById(kBackupId))->Checked();
  f.suppressDialogs = static_cast<const CheckBox*>(ControlById(kSuppressId))->Checked();
  return f;
}

// Percent of the parts done; the max avoids dividing by zero, and 3 of 8 parts gives 37 with
// integer division.
int Twebform::Progress() const { return position_ * 100 / std::max(1, parts_); }

int Twebform::RunOnce(bool silent) {
  // running_ makes a close request during Run abort instead of destroying the window; abort_ is
  // cleared for each run.
  running_ = true;
  abort_ = false;
  run_ = actions_.Run(silent, Fields(), *this, log_);
  running_ = false;
  return run_.result;
}

int Twebform::RunSilent() {
  // When the view does not ask for a run, nothing runs and kUpdateRan is returned.
  if (view_.Connect() != WebUpdateView::ConnectAction::kRun) return kUpdateRan;
  const int result = RunOnce(true);
  view_.RunEnded(result, run_, log_, actions_.InfoBox(), actions_.Now());
  return result;
}

void Twebform::Connect() {
  // The same button closes the window once the view says so.
  if (view_.Connect() == WebUpdateView::ConnectAction::kClose) {
    // During the run the client is cut off and the window goes once the run
    // has returned; after it the button closes the window.
    if (running_) {
      abort_ = true;
      closeAfterRun_ = true;
    } else {
      Close();
    }
    return;
  }
  // Shows the state the view took on in Connect before the run blocks.
  ApplyView();
  const int result = RunOnce(false);
  // The window can be destroyed during the run, so none of its controls are touched then.
  if (hwnd_ == nullptr) return;
  view_.RunEnded(result, run_, log_, actions_.InfoBox(), actions_.Now());
  // A declined update fills the bar.
  if (result == kUpdateDeclined) position_ = parts_;
  // After an install the reference number is fetched again for the label.
  if (run_.installed) referenceNumber_ = actions_.ReferenceNumber();
  ControlById(kReferenceId)->SetText(view_.ReferenceLabel(referenceNumber_));
  static_cast<ProgressBar*>(ControlById(kProgressId))->SetPosition(position_);
  ApplyView();
  if (closeAfterRun_) Close();
}

void Twebform::Close() {
  if (hwnd_ == nullptr) return;
  // Closing gets the fields first, since Fields reads them from the controls that DestroyWindow
  // removes.
  actions_.Closing(Fields());
  DestroyWindow(hwnd_);
}

bool Twebform::ProcessEvents() {
  win::ProcessEvents();
  // True tells the run to stop.
  return abort_ || hwnd_ == nullptr;
}

void Twebform::StatusLine(const std::string& text) {
  // Status updates arriving after the window is gone are dropped.
  if (hwnd_ != nullptr) ControlById(kStatusId)->SetText(text);
}

void Twebform::ProgressBarStart(int parts) {
  // At least one part, so 0 parts gives a range of 1.
  parts_ = std::max(1, parts), position_ = 0;
  if (hwnd_ == nullptr) return;
  auto* bar = static_cast<ProgressBar*>(ControlById(kProgressId));
  bar->SetRange(parts_);
  bar->SetPosition(0);
}

void Twebform::ProgressBarStep() {
  // Extra steps stay at the last part.
  position_ = std::min(parts_, position_ + 1);
  if (hwnd_ != nullptr) static_cast<ProgressBar*>(ControlById(kProgressId))->SetPosition(position_);
}

LRESULT Twebform::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    if (running_) {
      // As in Connect, a close during a run is deferred; returning 0 keeps default handling from
      // destroying the window.
      abort_ = closeAfterRun_ = true;
    } else {
      Close();
    }
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace orv::win
