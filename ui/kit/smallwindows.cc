/*
 * Implements small popup windows: a message box, a sliding hint, a progress window, an about box,
 * an object detail window and a folder picker, along with the painting helpers they share. Each
 * window sets its colours in the constructor and builds its controls in Open or Create. Its
 * commands run OnCommand handlers that set a flag and destroy the window. The modal ones are
 * driven by Show functions that run RunModal until that flag (Answered or Closed) turns true, then
 * read the result from the object, which still exists. The folder picker writes its ticked folders
 * back into the caller's vector only when Proceed is chosen.
 */
#include "ui/kit/smallwindows.h"

#include <algorithm>

namespace orv::win {
namespace {

const char kProductTitle[] = "Orvane 6";

// The height `text` takes word-wrapped at `width` pixels in `font`.
int WrappedHeight(const std::string& text, int width, HFONT font) {
  // Measuring with DT_CALCRECT on the screen DC draws nothing. It grows the rectangle's bottom
  // from 0 to the height of the wrapped text at the fixed width.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return r.bottom - r.top;
}

// The outer rectangle of a window whose client area is `width` × `height`.
PixelRect OuterFor(int width, int height, DWORD style, DWORD exStyle) {
  RECT r{0, 0, width, height};
  // AdjustWindowRectEx adds the caption and frame for these styles, so the result is the client
  // size plus the non-client area, placed at the origin.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return PixelRect{0, 0, r.right - r.left, r.bottom - r.top};
}

}  // namespace

HBITMAP LoadPicture(const std::string& skinPath, const char* resource) {
  // The skin's file is tried first; an empty path or a failed load falls back to the named
  // resource. The caller owns the returned bitmap.
  if (!skinPath.empty()) {
    HANDLE file = LoadImageA(nullptr, skinPath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (file != nullptr) return static_cast<HBITMAP>(file);
  }
  return static_cast<HBITMAP>(LoadImageA(Instance(), resource, IMAGE_BITMAP, 0, 0, 0));
}

void FillShade(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  // Clamping the height to at least 1 keeps the division in `mix` from dividing by zero on an
  // empty rectangle.
  const int height = std::max<LONG>(1, r.bottom - r.top);
  // The shade is drawn in 2-pixel bands, each coloured as at its top row. For a height of 10 and a
  // channel going from 0 to 200, the bands get 0, 40, 80, 120 and 160, so the bottom colour itself
  // is never reached.
  for (int y = 0; y < height; y += 2) {
    auto mix = [&](int a, int b) { return a + (b - a) * y / height; };
    HBRUSH brush = CreateSolidBrush(RGB(mix(GetRValue(top), GetRValue(bottom)),
                                        mix(GetGValue(top), GetGValue(bottom)),
                                        mix(GetBValue(top), GetBValue(bottom))));
    // When the height is odd, the last band is cut at the rectangle's bottom.
    RECT band{r.left, r.top + y, r.right, std::min<LONG>(r.bottom, r.top + y + 2)};
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
}

void PaintHeaderBand(HDC dc, const RECT& client, int height, const ColorSet& colors, HBITMAP picture) {
  const RECT band{client.left, client.top, client.right, client.top + height};
  // The shade runs from the HeaderShadeEnd colour at the top to HeaderShadeStart at the bottom.
  FillShade(dc, band, Rgb(colors[ColorOf(ScannerElement::HeaderShadeEnd)]),
            Rgb(colors[ColorOf(ScannerElement::HeaderShadeStart)]));
  if (picture != nullptr) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    BITMAP info{};
    GetObjectA(picture, sizeof(info), &info);
    // The picture is copied unscaled at the DC's origin, with its height cut to the band.
    BitBlt(dc, 0, 0, info.bmWidth, std::min<int>(info.bmHeight, height), source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  // A one-pixel rule in the outline colour is drawn directly under the band.
  const RECT rule{client.left, band.bottom, client.right, band.bottom + 1};
  HBRUSH outline = CreateSolidBrush(Rgb(colors[SkinColor::FrameOutline]));
  FillRect(dc, &rule, outline);
  DeleteObject(outline);
}

// ---- Message window ----------------------------------------------------------

MessageWindow::MessageWindow(const TextTable& texts, const ColorSet& colors, TextProgram program)
    : texts_(texts), program_(program) {
  // The background always comes from the monitor's message colour, whichever program_ the window
  // serves.
  SetColors(colors);
  SetBackground(Rgb(colors[ColorOf(MonitorElement::MessageBackground)]));
}

bool MessageWindow::Open(HWND owner, MessageKind kind, const std::string& text,
                         const std::string& listText) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
  const HFONT font = SharedFonts().normal;
  const MessageFace face = MessageFaceOf(program_, kind, texts_);
  // The window is kMessageWidth wide outside; the frame takes its share.
  const int frame = OuterFor(kMessageWidth, 100, style, exStyle).Width() - kMessageWidth;
  // Worked through: if the frame took 6 pixels, the client would be kMessageWidth - 6, and the
  // outer size computed below comes back to exactly kMessageWidth.
  const int clientWidth = kMessageWidth - frame;
  const std::string message = ExpandLineBreaks(text);
  const std::string list = ExpandLineBreaks(listText);
  // The question text is always read, but only a list question shows it. For other kinds, the list
  // and question heights enter the layout as 0.
  const std::string question = texts_.Get(TextSection::Additional, 105);
  const bool listKind = kind == MessageKind::ListQuestion;
  const int listHeight = listKind ? WrappedHeight(list, kMessageTextWidth, font) : 0;
  const int questionHeight = listKind ? WrappedHeight(question, kMessageTextWidth, font) : 0;
  const MessageLayout layout = LayoutMessageWindow(kind, clientWidth, listHeight, questionHeight,
                                                   WrappedHeight(message, kMessageTextWidth, font));
  const PixelRect size = OuterFor(clientWidth, layout.clientHeight, style, exStyle);
  // List questions, and windows asked to centre on the screen, pass null to CentredOn instead of
  // `owner`.
  const PixelRect outer = CentredOn(listKind || onScreen_ ? nullptr : owner, size.Width(), size.Height());
  if (!CreateWindowAt(face.title, style, exStyle, outer, owner, face.className)) return false;

  const char* icon = face.picture == MessagePicture::Question      ? IDI_QUESTION
                     : face.picture == MessagePicture::Warning     ? IDI_WARNING
                     : face.picture == MessagePicture::Error       ? IDI_ERROR
                                                                   : IDI_INFORMATION;
  const PixelRect& p = layout.picture;
  // The static control starts as an icon holder. The code below either loads a system icon into it
  // or turns it into a bitmap holder.
  HWND picture = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, p.left, p.top,
                                 p.Width(), p.Height(), hwnd_, reinterpret_cast<HMENU>(INT_PTR(kIconId)),
                                 Instance(), nullptr);
  // A warning shows the skin's warning sign where the program has one.
  HBITMAP sign = face.picture == MessagePicture::Warning ? SkinBitmap(ScannerPicture::WarningSign) : nullptr;
  if (sign != nullptr) {
    // A bitmap can only be set on a static control with SS_BITMAP, so the icon type bits are
    // cleared and the bitmap type is set first.
    SetWindowLongA(picture, GWL_STYLE, LONG((GetWindowLongA(picture, GWL_STYLE) & ~SS_TYPEMASK) | SS_BITMAP));
    SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(sign));
  } else {
    SendMessageA(picture, STM_SETICON, WPARAM(LoadIconA(nullptr, icon)), 0);
  }

  text_ = &Add<Label>();
  text_->Create(*this, kTextId, message, layout.text, Label::Left, true);
  text_->SetTextColor(Rgb(Colors()[ColorOf(MonitorElement::MessageText)]));
  if (listKind) {
    const int textLeft = layout.text.left;
    // The list sits 8 pixels below the message and the question 8 pixels below the list. Each is
    // as tall as its wrapped height, measured before the window was sized.
    const int listTop = layout.text.bottom + 8;
    auto& listLabel = Add<Label>();
    listLabel.Create(*this, kListId, list,
                     PixelRect{textLeft, listTop, textLeft + kMessageTextWidth, listTop + listHeight},
                     Label::Left, true);
    const int questionTop = listTop + listHeight + 8;
    auto& questionLabel = Add<Label>();
    questionLabel.Create(*this, kQuestionId, question,
                         PixelRect{textLeft, questionTop, textLeft + kMessageTextWidth,
                                   questionTop + questionHeight},
                         Label::Left, true);
  }
  ok_ = &Add<Button>();
  ok_->Create(*this, kOkId, face.ok, layout.ok, true);
  cancel_ = &Add<Button>();
  cancel_->Create(*this, kCancelId, face.cancel, layout.cancel);
  // The cancel button always exists; the layout decides whether it is visible.
  cancel_->Show(layout.cancelShown);
  OnCommand(kOkId, [this] { Answer(MessageResult::Ok); });
  OnCommand(kCancelId, [this] { Answer(MessageResult::Cancel); });

  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  // OK takes the keyboard focus once the window is visible.
  SetFocus(ok_->Handle());
  return true;
}

void MessageWindow::Answer(MessageResult result) {
  // The flag is set before Destroy so that the modal loop's predicate sees the answer once the
  // window is gone.
  answered_ = true;
  result_ = result;
  Destroy();
}

LRESULT MessageWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // Closing through the caption's close button, or anything else that sends WM_CLOSE, counts as
    // Cancel.
    Answer(MessageResult::Cancel);
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

MessageResult ShowMessageWindow(HWND owner, MessageKind kind, const std::string& text,
                                const TextTable& texts, const ColorSet& colors,
                                const std::string& listText) {
  MessageWindow window(texts, colors);
  // When the window cannot be created, the caller gets Cancel and no modal loop runs.
  if (!window.Open(owner, kind, text, listText)) return MessageResult::Cancel;
  // The loop runs until Answered turns true. `window` lives on this stack frame, so Result is read
  // after the window is destroyed but before the object goes.
  RunModal(window, owner, [&window] { return window.Answered(); });
  return window.Result();
}

MessageResult ShowMonitorMessage(HWND owner, MessageKind kind, const std::string& text,
                                 const TextTable& texts, const ColorSet& colors, bool onScreen) {
  MessageWindow window(texts, colors, TextProgram::Monitor);
  // This is called before Open, because Open reads onScreen_ when it places the window.
  window.CentreOnScreen(onScreen);
  if (!window.Open(owner, kind, text)) return MessageResult::Cancel;
  RunModal(window, owner, [&window] { return window.Answered(); });
  return window.Result();
}

// ---- Hint window -----------------------------------------------------------------

HintWindow::HintWindow(const ColorSet& colors, int moveHints)
    : moveHints_(moveHints), slide_(moveHints) {
  SetColors(colors);
}

bool HintWindow::Create() {
  // The rectangle is only a starting size; ShowText later sizes, places and shows the hint.
  if (!CreateWindowAt("", WS_POPUP | WS_BORDER, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                      PixelRect{0, 0, kHintWidth, 60}, nullptr))
    return false;
  text_ = &Add<Label>();
  // The label's rectangle here is only a starting one; ShowText moves the label to fit each text.
  text_->Create(*this, kTextId, "",
                PixelRect{kHintTextMargin / 2, kHintExtraHeight / 2,
                          kHintWidth - kHintTextMargin / 2, 48},
                Label::Left, true, true);
  text_->SetTextColor(Rgb(Colors()[ColorOf(MonitorElement::HintText)]));
  // A click on the text closes the hint as a click on the window does.
  OnCommand(kTextId, [this] { StartClosing(); });
  return true;
}

void HintWindow::ShowText(const std::string& text, int cursorX, int cursorY, HWND refocus) {
  const int textWidth = kHintWidth - kHintTextMargin;
  // The text is wrapped at the hint's width less its margin. PlaceHint then turns the text height
  // and the cursor position into the window rectangle, given the screen's size.
  const int textHeight = WrappedHeight(text, textWidth, SharedFonts().normal);
  const PixelRect r = PlaceHint(cursorX, cursorY, textHeight, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN));
  text_->SetText(text);
  text_->Move(PixelRect{kHintTextMargin / 2, kHintExtraHeight / 2,
                        kHintTextMargin / 2 + textWidth, kHintExtraHeight / 2 + textHeight});
  // A new text stops any slide still running and resets closing_ and the slide, so a hint that was
  // sliding away shows again at its new place.
  KillTimer(hwnd_, kSlideTimer);
  closing_ = false;
  slide_ = HintSlide(moveHints_);
  SetWindowPos(hwnd_, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
  // Every 2.5 seconds the check timer tests whether the cursor is still over the hint. SetTimer
  // with the same id replaces a timer already running.
  SetTimer(hwnd_, kCheckTimer, 2500, nullptr);
  // Keyboard focus goes to `refocus` when one is given.
  if (refocus != nullptr) SetFocus(refocus);
}

void HintWindow::StartClosing() {
  // Further calls while closing do nothing, so the slide is never restarted halfway.
  if (closing_) return;
  closing_ = true;
  KillTimer(hwnd_, kCheckTimer);
  // The slide steps every 11 milliseconds. The check timer is stopped so it cannot start a second
  // close.
  SetTimer(hwnd_, kSlideTimer, 11, nullptr);
}

LRESULT HintWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    StartClosing();
    return 0;
  }
  if (message == WM_TIMER && wParam == kCheckTimer) {
    POINT cursor{};
    RECT r{};
    GetCursorPos(&cursor);
    GetWindowRect(hwnd_, &r);
    // Points on the window's edge count as inside.
    const bool inside = cursor.x >= r.left && cursor.x <= r.right && cursor.y >= r.top &&
                        cursor.y <= r.bottom;
    if (!inside) StartClosing();
    return 0;
  }
  if (message == WM_TIMER && wParam == kSlideTimer) {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    int top = r.top;
    // Tick moves `top` for the next step and returns true when the slide is over. The hint is then
    // hidden and closing_ is cleared, so the next StartClosing can run.
    if (slide_.Tick(top)) {
      KillTimer(hwnd_, kSlideTimer);
      ShowWindow(hwnd_, SW_HIDE);
      closing_ = false;
    } else {
      // Only the position changes; size and z-order stay, and the hint does not take activation.
      SetWindowPos(hwnd_, nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

void HintWindow::PaintBackground(HDC dc, const RECT& client) {
  // The whole client area gets the hint's vertical shade, drawn in 2-pixel bands by FillShade.
  FillShade(dc, client, Rgb(Colors()[ColorOf(MonitorElement::HintShadeStart)]),
            Rgb(Colors()[ColorOf(MonitorElement::HintShadeEnd)]));
}

void ShowHelpTopic(HintWindow& hint, const FileSystem& fs, const std::string& languageFilePath,
                   const std::string& currentFolder, const std::string& topic, HWND refocus) {
  POINT cursor{};
  // The hint opens at the cursor's position at the moment of the call.
  GetCursorPos(&cursor);
  hint.ShowText(ReadHelpTopic(fs, languageFilePath, currentFolder, topic), cursor.x, cursor.y,
                refocus);
}

// ---- Progress window ---------------------------------------------------------------

ProgressWindow::ProgressWindow(const ColorSet& colors) { SetColors(colors); }

bool ProgressWindow::Create(HWND mainWindow) {
  // The main window is kept so Show can centre on it later.
  main_ = mainWindow;
  if (!CreateWindowAt("", WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW,
                      PixelRect{0, 0, kWidth, kHeight}, mainWindow))
    return false;
  const SIZE client = ClientSize();
  header_ = &Add<Label>();
  header_->Create(*this, kHeaderId, "", PixelRect{12, 12, client.cx - 12, 28});
  header_->SetFont(SharedFonts().bold);
  header_->SetTextColor(Rgb(Colors()[ColorOf(ScannerElement::SectionHeadline)]));
  bar_ = &Add<ProgressBar>();
  // Without the smooth style the bar is drawn in segments.
  bar_->Create(*this, kBarId, PixelRect{12, 38, client.cx - 12, 58});
  SetWindowLongA(bar_->Handle(), GWL_STYLE, GetWindowLongA(bar_->Handle(), GWL_STYLE) & ~PBS_SMOOTH);
  bar_->SetColors(Rgb(Colors()[SkinColor::FontMouseOver]), Rgb(Colors()[SkinColor::Frame6]));
  // A total set before Create is applied to the bar here, since SetTotal only stores it while bar_
  // is null.
  SetTotal(total_);
  return true;
}

void ProgressWindow::SetTotal(int parts) {
  // Totals below 1 become 1, the same clamp ProgressBar::SetRange applies.
  total_ = std::max(1, parts);
  if (bar_ != nullptr) bar_->SetRange(total_);
}

// Valid only after Create, which is where header_ is set.
void ProgressWindow::SetHeader(const std::string& text) { header_->SetText(text); }

void ProgressWindow::Show() {
  // Each Show starts the count again from 0.
  completed_ = 0;
  bar_->SetPosition(0);
  CentreOn(main_);
  // SW_SHOWNA shows the window without activating it.
  ShowWindow(hwnd_, SW_SHOWNA);
  UpdateWindow(hwnd_);
}

void ProgressWindow::Advance() {
  // Extra calls stop at the total: with a total of 3, a fourth Advance leaves the bar at 3.
  completed_ = std::min(total_, completed_ + 1);
  bar_->SetPosition(completed_);
}

void ProgressWindow::PaintBackground(HDC dc, const RECT& client) {
  // The background shades from Frame6 at the top to Windowback at the bottom.
  FillShade(dc, client, Rgb(Colors()[SkinColor::Frame6]), Rgb(Colors()[SkinColor::Windowback]));
}

// ---- About window ------------------------------------------------------------------

AboutWindow::AboutWindow(const TextTable& texts, const ColorSet& colors,
                         const std::string& skinBanner)
    : texts_(texts) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Frame6]));
  // The banner comes from the skin's file, or else from the MAIN resource. This object owns it,
  // and the destructor deletes it.
  banner_ = LoadPicture(skinBanner, "MAIN");
}

AboutWindow::~AboutWindow() {
  // The window is destroyed before the banner is deleted, so no paint can use a deleted bitmap.
  Destroy();
  if (banner_ != nullptr) DeleteObject(banner_);
}

bool AboutWindow::Open(HWND owner) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  if (!CreateWindowAt("About..", style, WS_EX_DLGMODALFRAME, CentredOn(owner, kWidth, kHeight),
                      owner))
    return false;
  const SIZE client = ClientSize();
  const int w = client.cx;
  // Each text line is a centred, wrapping label 16 pixels in from either side, with its own font
  // and skin colour.
  auto line = [&](int id, const std::string& text, int top, int height, HFONT font,
                  SkinColor color) {
    auto& label = Add<Label>();
    label.Create(*this, id, text, PixelRect{16, top, w - 16, top + height}, Label::Centre, true);
    label.SetFont(font);
    label.SetTextColor(Rgb(Colors()[color]));
  };
  line(kProductId, "Orvane 6.0", 92, 26, SharedFonts().large, SkinColor::FontSectionHeadline);
  line(kBuildId, "Build 6.181.", 122, 16, SharedFonts().bold, SkinColor::Fontregular);
  line(kNoteId,
       "The scanner finds and removes spyware, adware and unwanted programs from processes, "
       "the registry, files and folders, and keeps what it removes in restorable "
       "quarantine archives.",
       150, 64, SharedFonts().normal, SkinColor::Fontdark);
  ok_ = &Add<Button>();
  // The OK button is centred horizontally, 10 pixels above the client area's bottom.
  const int buttonLeft = (w - kMessageButtonWidth) / 2;
  ok_->Create(*this, kOkId, texts_.Get(TextSection::Core, 1114),
              PixelRect{buttonLeft, client.cy - 10 - kMessageButtonHeight,
                        buttonLeft + kMessageButtonWidth, client.cy - 10},
              true);
  OnCommand(kOkId, [this] {
    // closed_ is the flag ShowAboutWindow's loop waits for.
    closed_ = true;
    Destroy();
  });
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetFocus(ok_->Handle());
  return true;
}

LRESULT AboutWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    closed_ = true;
    Destroy();
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

void AboutWindow::PaintBackground(HDC dc, const RECT& client) {
  // The plain background is painted first, then the 70-pixel header band over its top.
  Window::PaintBackground(dc, client);
  // The main window's header: its banner across the top, a shade below it.
  RECT header{client.left, client.top, client.right, client.top + 70};
  FillShade(dc, header, Rgb(Colors()[ColorOf(ScannerElement::HeaderShadeEnd)]),
            Rgb(Colors()[ColorOf(ScannerElement::HeaderShadeStart)]));
  if (banner_ != nullptr) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, banner_);
    BITMAP info{};
    GetObjectA(banner_, sizeof(info), &info);
    // The banner is cut to the client width and to the 70-pixel band, and a 2-pixel rule follows
    // below it.
    const int width = std::min<int>(info.bmWidth, client.right);
    BitBlt(dc, 0, 0, width, std::min<int>(info.bmHeight, 70), source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  RECT rule{client.left, client.top + 70, client.right, client.top + 72};
  HBRUSH outline = CreateSolidBrush(Rgb(Colors()[SkinColor::FrameOutline]));
  FillRect(dc, &rule, outline);
  DeleteObject(outline);
}

void ShowAboutWindow(HWND owner, const TextTable& texts, const ColorSet& colors,
                     const std::string& skinBanner) {
  AboutWindow window(texts, colors, skinBanner);
  if (!window.Open(owner)) return;
  // RunModal returns once Closed is true, which happens through the OK button or WM_CLOSE.
  RunModal(window, owner, [&window] { return window.Closed(); });
}

}  // namespace orv::win

namespace orv::win {

std::string ShortenPath(const std::string& text, int width) {
  // DrawText with DT_MODIFYSTRING writes the shortened path back into its buffer. So it works on a
  // copy padded with zeros, which keeps the result NUL-terminated.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.resize(text.size() + 8, '\0');  // DT_MODIFYSTRING may add up to four characters
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, SharedFonts().normal);
  // With DT_CALCRECT, nothing is painted on the screen DC.
  RECT r{0, 0, width, 16};
  DrawTextA(dc, buffer.data(), int(text.size()), &r,
            DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Reading up to the first NUL returns the text as DrawText left it in the buffer.
  return std::string(buffer.data());
}

DetailWindow::DetailWindow(const TextTable& texts, const ColorSet& colors, TopicHandler showHelp,
                           LinkHandler openLink)
    : texts_(texts), showHelp_(std::move(showHelp)), openLink_(std::move(openLink)) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Frameback]));
}

bool DetailWindow::Open(HWND owner, const ObjectDetailValues& values) {
  // WS_THICKFRAME lets the window be resized. WM_SIZE then lays the controls out again, and
  // WM_GETMINMAXINFO holds a minimum size.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  const int width = 380, height = 440;
  if (!CreateWindowAt(texts_.Get(TextSection::Core, 1221), style, WS_EX_TOPMOST,
                      CentredOn(owner, width, height), owner, kClassName))
    return false;
  const Fonts& fonts = SharedFonts();
  const COLORREF back = Rgb(Colors()[SkinColor::Frameback]);
  const COLORREF text = Rgb(Colors()[SkinColor::Fontregular]);
  // Labels are made with an empty rectangle; Relayout places them all once every control exists.
  auto label = [&](int id, const std::string& caption, HFONT font, COLORREF color, bool wrap,
                   bool notify) {
    auto& l = Add<Label>();
    l.Create(*this, id, caption, PixelRect{}, Label::Left, wrap, notify);
    l.SetFont(font);
    l.SetColors(color, back);
    return &l;
  };
  label(kHeaderId, texts_.Get(TextSection::Core, 1221), fonts.header,
        Rgb(Colors()[ColorOf(ScannerElement::SectionHeadline)]), false, false);

  // For objType 2, only the location is shortened, and the value name and match are added
  // afterwards, so they stay whole. For other types, the whole composed text is shortened.
  const std::string location =
      values.objType == 2
          ? DetailLocation(2, ShortenPath(values.location, kLocationWidth), values.valueName,
                           values.match)
          : ShortenPath(DetailLocation(values.objType, values.location, values.valueName,
                                       values.match),
                        kLocationWidth);
  const RiskText risk = RiskLevelText(values.risk);
  // rows_ keeps the caption and value pairs, so the clipboard text repeats exactly what the window
  // shows.
  rows_ = {{texts_.Get(TextSection::Core, 1222), values.vendor},
           {texts_.Get(TextSection::Core, 1223), values.category},
           {texts_.Get(TextSection::Core, 1224), values.objectType},
           {texts_.Get(TextSection::Core, 1225), values.size},
           {texts_.Get(TextSection::Core, 1226), location},
           {texts_.Get(TextSection::Core, 1227), values.lastActivity},
           {texts_.Get(TextSection::Core, 1228), texts_.Get(TextSection::Core, risk.text)},
           {texts_.Get(TextSection::Core, 1229), values.comment}};
  for (int row = 0; row < kRows; ++row) {
    label(kRowLabelId + row, rows_[size_t(row)].label, fonts.bold, text, false, false);
    // Row 6 holds the risk and is shown in the colour RiskLevelText chose.
    const COLORREF color = row == 6 ? Rgb(Colors()[risk.color]) : text;
    label(kRowValueId + row, rows_[size_t(row)].value, fonts.normal, color, false, false);
  }
  description_ = values.description.content;
  link_ = values.description.link;
  label(kDescriptionHeadingId, texts_.Get(TextSection::Core, 1220), fonts.bold,
        Rgb(Colors()[ColorOf(ScannerElement::SectionHeadline)]), false, false);
  label(kDescriptionId, description_, fonts.normal, text, true, false);
  // The link's caption and the link itself are both hidden when the object has no link.
  label(kLinkLabelId, texts_.Get(TextSection::Core, 1229), fonts.bold, text, false, false)
      ->Show(!link_.empty());
  // Only this label is made to notify, so a click on it reaches the kLinkId handler and the
  // openLink_ callback.
  label(kLinkId, link_, fonts.link, Rgb(Colors()[ColorOf(ScannerElement::LinkLabelHot)]), false,
        true)
      ->Show(!link_.empty());
  auto& close = Add<Button>();
  close.Create(*this, kCloseId, texts_.Get(TextSection::Core, 1107), PixelRect{}, true);
  auto& clipboard = Add<Button>();
  clipboard.Create(*this, kClipboardId, texts_.Get(TextSection::General, 1007), PixelRect{});
  auto& help = Add<Button>();
  help.Create(*this, kHelpId, "?", PixelRect{});
  OnCommand(kCloseId, [this] {
    closed_ = true;
    Destroy();
  });
  OnCommand(kClipboardId, [this] { CopyToClipboard(); });
  OnCommand(kHelpId, [this] {
    // The help button passes a fixed topic name; an empty handler makes the button do nothing.
    if (showHelp_) showHelp_("Objectdetails");
  });
  OnCommand(kLinkId, [this] {
    if (openLink_) openLink_(link_);
  });
  // Relayout runs once here, because the controls were created without positions.
  Relayout();
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetFocus(close.Handle());
  return true;
}

void DetailWindow::Relayout() {
  const SIZE client = ClientSize();
  const int w = client.cx, h = client.cy;
  auto move = [this](int id, const PixelRect& r) {
    // When ControlById finds no control for an id, the move is skipped.
    if (Control* c = ControlById(id)) c->Move(r);
  };
  move(kHeaderId, PixelRect{10, 10, w - 40, 30});
  move(kHelpId, PixelRect{w - 30, 10, w - 10, 30});
  const int labelWidth = 96;
  for (int row = 0; row < kRows; ++row) {
    // Rows are 20 pixels apart, starting at 44: row 0 at 44, row 6 at 164.
    const int top = 44 + 20 * row;
    move(kRowLabelId + row, PixelRect{10, top, 10 + labelWidth, top + 16});
    move(kRowValueId + row, PixelRect{10 + labelWidth, top, w - 10, top + 16});
  }
  // The bottom 40 pixels are the button bar that PaintBackground fills. The description stretches
  // down to 30 pixels above it.
  const int barTop = h - 40;
  const int descriptionTop = 44 + 20 * kRows + 8;
  move(kDescriptionHeadingId, PixelRect{10, descriptionTop, w - 10, descriptionTop + 16});
  move(kDescriptionId, PixelRect{10, descriptionTop + 20, w - 10, barTop - 30});
  move(kLinkLabelId, PixelRect{10, barTop - 24, 10 + labelWidth, barTop - 8});
  move(kLinkId, PixelRect{10 + labelWidth, barTop - 24, w - 10, barTop - 8});
  // "Close" 140 pixels from the bar's right end, "To Cliboard" 130 to its left.
  const int buttonTop = barTop + (40 - kWizardButtonHeight) / 2;
  // buttonTop centres the buttons vertically in the 40-pixel bar.
  move(kCloseId, PixelRect{w - 140, buttonTop, w - 140 + kWizardButtonWidth,
                           buttonTop + kWizardButtonHeight});
  move(kClipboardId, PixelRect{w - 270, buttonTop, w - 270 + kWizardButtonWidth,
                               buttonTop + kWizardButtonHeight});
  // The whole window is repainted so that the bar and the background follow the new size.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

std::string DetailWindow::ClipboardText() const { return DetailClipboardText(rows_, description_); }

bool DetailWindow::CopyToClipboard() const {
  const std::string text = ClipboardText();
  // When the clipboard cannot be opened, nothing changes and false is returned.
  if (!OpenClipboard(hwnd_)) return false;
  EmptyClipboard();
  bool done = false;
  // The text is copied with its terminating NUL into movable global memory, the form CF_TEXT data
  // takes.
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* bytes = GlobalLock(memory)) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(bytes));
      GlobalUnlock(memory);
      // Once SetClipboardData succeeds, the system owns the memory; it is freed here only on
      // failure.
      done = SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    if (!done) GlobalFree(memory);
  }
  CloseClipboard();
  return done;
}

LRESULT DetailWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
      // The minimum applies to the outer window size while the frame is dragged.
      info.ptMinTrackSize.x = kMinWidth;
      info.ptMinTrackSize.y = kMinHeight;
      return 0;
    }
    case WM_CLOSE:
      closed_ = true;
      Destroy();
      return 0;
    default:
      return Window::OnMessage(message, wParam, lParam);
  }
}

void DetailWindow::PaintBackground(HDC dc, const RECT& client) {
  Window::PaintBackground(dc, client);
  // The bar's 40 pixels match the barTop offset Relayout uses.
  RECT bar{client.left, client.bottom - 40, client.right, client.bottom};
  HBRUSH brush = CreateSolidBrush(Rgb(Colors()[SkinColor::Framebottom]));
  FillRect(dc, &bar, brush);
  DeleteObject(brush);
}

}  // namespace orv::win

namespace orv::win {
namespace {

// Folder names compare without regard to case or a trailing backslash.
std::string FolderKey(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  for (char& c : path)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return path;
}

std::string JoinPath(const std::string& parent, const std::string& name) {
  return !parent.empty() && parent.back() == '\\' ? parent + name : parent + "\\" + name;
}

}  // namespace

FolderWindow::FolderWindow(const TextTable& texts, const ColorSet& colors,
                           std::vector<std::string>& folders)
    : texts_(texts), folders_(folders) {
  SetColors(colors);
  SetBackground(Rgb(colors[SkinColor::Frameback]));
}

bool FolderWindow::Open(HWND owner) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  if (!CreateWindowAt(kProductTitle, style, WS_EX_DLGMODALFRAME, CentredOn(owner, kWidth, kHeight),
                      owner, kClassName))
    return false;
  const SIZE client = ClientSize();
  auto& header = Add<Label>();
  header.Create(*this, kHeaderId, texts_.Get(TextSection::Core, 1057),
                PixelRect{10, 8, client.cx - 10, 26});
  header.SetFont(SharedFonts().header);
  header.SetTextColor(Rgb(Colors()[ColorOf(ScannerElement::SectionHeadline)]));
  tree_ = &Add<TreeView>();
  tree_->Create(*this, kTreeId, PixelRect{10, 32, client.cx - 10, client.cy - 46}, true);
  auto& proceed = Add<Button>();
  const int left = client.cx - 10 - kWizardButtonWidth;
  proceed.Create(*this, kProceedId, texts_.Get(TextSection::Core, 1106),
                 PixelRect{left, client.cy - 38, left + kWizardButtonWidth, client.cy - 10}, true);
  OnCommand(kProceedId, [this] { Proceed(); });
  // A folder's children are read from disk only when it is expanded.
  OnNotify(kTreeId, [this](NMHDR& header) -> LRESULT {
    if (header.code == TVN_ITEMEXPANDINGA) {
      auto& view = reinterpret_cast<NMTREEVIEWA&>(header);
      if (view.action == TVE_EXPAND) LoadChildren(view.itemNew.hItem);
    }
    return 0;
  });

  // Every drive, whatever its type.
  char drives[512] = "";
  // A result of 0, or one not below the buffer size, leaves the tree without drives.
  const DWORD length = GetLogicalDriveStringsA(sizeof(drives) - 1, drives);
  for (const char* drive = drives; length > 0 && length < sizeof(drives) && *drive != '\0';
       drive += lstrlenA(drive) + 1) {
    HTREEITEM item = tree_->Add(nullptr, drive);
    // Each drive gets a placeholder child so that it shows an expand button before its folders are
    // read.
    tree_->AddPlaceholder(item);
  }
  // The list's folders ticked, their parents opened.
  for (const std::string& folder : folders_)
    if (HTREEITEM item = Find(folder)) tree_->SetItemChecked(item, true);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  return true;
}

void FolderWindow::LoadChildren(HTREEITEM item) {
  // loaded_ records every item already read, so a folder is listed only once, whether it was
  // expanded by hand or by Find.
  if (std::find(loaded_.begin(), loaded_.end(), item) != loaded_.end()) return;
  loaded_.push_back(item);
  // The placeholder is removed before the real children are added.
  tree_->RemoveChildren(item);
  const std::string path = PathOf(item);
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  // A folder that cannot be listed ends up with no children: its placeholder is gone and nothing
  // replaces it.
  HANDLE find = FindFirstFileA(JoinPath(path, "*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != "." && name != "..")
        names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  // Names sort without regard to ASCII case.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return FolderKey(a) < FolderKey(b);
  });
  for (const std::string& name : names) tree_->AddPlaceholder(tree_->Add(item, name));
}

std::string FolderWindow::PathOf(HTREEITEM item) const {
  std::string path;
  for (HTREEITEM at = item; at != nullptr; at = tree_->Parent(at)) {
    const std::string name = tree_->ItemText(at);
    path = path.empty() ? name : JoinPath(name, path);
  }
  return path;
}

HTREEITEM FolderWindow::Find(const std::string& path) {
  const std::string wanted = FolderKey(path);
  HTREEITEM found = nullptr;
  for (HTREEITEM item = tree_->Child(nullptr); item != nullptr;) {
    const std::string key = FolderKey(PathOf(item));
    const bool ancestor = wanted.compare(0, key.size(), key) == 0 &&
                          (wanted.size() == key.size() || key.back() == '\\' ||
                           wanted[key.size()] == '\\');
    if (key == wanted) {
      found = item;
      break;
    }
    // An ancestor is loaded and expanded, and the search goes down into its children; any other
    // item passes on to its next sibling. A path with no match stops when a level runs out and
    // yields null.
    if (ancestor) {
      LoadChildren(item);
      tree_->Expand(item);
      item = tree_->Child(item);
    } else {
      item = tree_->Next(item);
    }
  }
  return found;
}

void FolderWindow::CollectTicked(HTREEITEM item, std::vector<std::string>& out) const {
  // Siblings are walked in order, each with its children recursively, so parents come before their
  // subfolders. Only folders already present in the tree can be collected.
  for (; item != nullptr; item = tree_->Next(item)) {
    if (tree_->ItemChecked(item)) out.push_back(PathOf(item));
    CollectTicked(tree_->Child(item), out);
  }
}

void FolderWindow::Proceed() {
  std::vector<std::string> ticked;
  CollectTicked(tree_->Child(nullptr), ticked);
  // Only Proceed replaces the caller's list; closing the window leaves it as it was.
  folders_ = ticked;
  closed_ = true;
  Destroy();
}

LRESULT FolderWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // Closing through the caption sets the flag the modal loop waits for and leaves the list
    // untouched.
    closed_ = true;
    Destroy();
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace orv::win
