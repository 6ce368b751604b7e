#include "ui/kit/window.h"

#include <richedit.h>
#include <windowsx.h>

#include <algorithm>
#include <array>

#include "platform/win32/systemlibrary.h"

namespace orv::win {
namespace {

const char kWindowClass[] = "TOrvWindow";

bool RegisterClassNamed(const char* name) {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Window::Procedure;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hIcon = LoadIconA(Instance(), "ORVANE");
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterLayerClass() {
  static bool registered = false;
  if (!registered) registered = RegisterClassNamed(kWindowClass);
  return registered;
}

HFONT MakeFont(int points, bool bold, bool underline) {
  HDC dc = GetDC(nullptr);
  const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(nullptr, dc);
  return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "Tahoma");
}

std::function<void()>& ExceptionHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void SetWindowExceptionHandler(std::function<void()> handler) {
  ExceptionHandler() = std::move(handler);
}

bool InitControls() {
  static int state = 0;  // 0 not tried, 1 loaded, 2 failed
  if (state == 0) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES |
                                              ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                                              ICC_STANDARD_CLASSES};
    const bool common = InitCommonControlsEx(&icc) != FALSE;
    const bool rich = LoadSystemLibrary("riched20.dll") != nullptr;
    state = common && rich && RegisterLayerClass() ? 1 : 2;
  }
  return state == 1;
}

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

COLORREF Rgb(SkinRgb value) { return COLORREF(value & 0xFFFFFF); }

// ---- Skin pictures -----------------------------------------------------------

namespace {
struct PictureCache {
  ScannerSkinPictures paths;
  std::array<HBITMAP, kScannerPictureCount> bitmaps{};
  std::array<bool, kScannerPictureCount> tried{};
};
PictureCache& Pictures() {
  static PictureCache cache;
  return cache;
}
}  // namespace

void UseSkinPictures(const ScannerSkinPictures& pictures) {
  PictureCache& cache = Pictures();
  // Windows made before keep what they drew with: the old bitmaps stay.
  cache.paths = pictures;
  cache.bitmaps = {};
  cache.tried = {};
}

HBITMAP SkinBitmap(ScannerPicture picture) {
  PictureCache& cache = Pictures();
  const size_t i = size_t(picture);
  if (!cache.tried[i]) {
    cache.tried[i] = true;
    const std::string path = SkinPicturePath(cache.paths, picture);
    HANDLE loaded = nullptr;
    if (!path.empty()) loaded = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (loaded == nullptr) loaded = LoadImageA(Instance(), BuiltInPictureName(picture), IMAGE_BITMAP, 0, 0, 0);
    cache.bitmaps[i] = static_cast<HBITMAP>(loaded);
  }
  return cache.bitmaps[i];
}

void DrawPicture(HDC dc, HBITMAP bitmap, const RECT& r, int edge) {
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  const int w = r.right - r.left, h = r.bottom - r.top;
  edge = std::max(0, std::min({edge, int(info.bmWidth) / 2 - 1, w / 2}));
  if (edge > 0) {
    StretchBlt(dc, r.left, r.top, edge, h, source, 0, 0, edge, info.bmHeight, SRCCOPY);
    StretchBlt(dc, r.left + edge, r.top, w - 2 * edge, h, source, edge, 0, info.bmWidth - 2 * edge,
               info.bmHeight, SRCCOPY);
    StretchBlt(dc, r.right - edge, r.top, edge, h, source, info.bmWidth - edge, 0, edge, info.bmHeight,
               SRCCOPY);
  } else {
    StretchBlt(dc, r.left, r.top, w, h, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  SelectObject(source, old);
  DeleteDC(source);
}

void DrawSprite(HDC dc, HBITMAP bitmap, int x, int y) {
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof(info), &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  const COLORREF key = GetPixel(source, 0, info.bmHeight - 1);
  TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, key);
  SelectObject(source, old);
  DeleteDC(source);
}

HIMAGELIST MakeImageList(const std::vector<ScannerPicture>& pictures, int width, int height,
                         bool masked) {
  // A program without the built-in pictures (the monitor) keeps the system's.
  for (ScannerPicture picture : pictures)
    if (SkinBitmap(picture) == nullptr) return nullptr;
  HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | (masked ? ILC_MASK : 0),
                                     int(pictures.size()), 0);
  if (list == nullptr) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (ScannerPicture picture : pictures) {
    // Each picture in the list's size: a skin's bitmap of another size is stretched.
    HBITMAP cell = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, cell);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawPicture(dc, SkinBitmap(picture), all);
    const COLORREF key = GetPixel(dc, 0, height - 1);
    SelectObject(dc, old);
    if (masked) ImageList_AddMasked(list, cell, key);
    else ImageList_Add(list, cell, nullptr);
    DeleteObject(cell);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

const Fonts& SharedFonts() {
  static const Fonts fonts{MakeFont(8, false, false), MakeFont(8, true, false),
                           MakeFont(9, true, false), MakeFont(14, false, false),
                           MakeFont(7, false, false), MakeFont(8, false, true)};
  return fonts;
}

std::string NoPrefix(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// ---- Control ---------------------------------------------------------------

bool Control::CreateChild(Window& parent, int id, const char* className, DWORD style,
                          DWORD exStyle, const std::string& text, const PixelRect& r) {
  parent_ = &parent;
  id_ = id;
  text_ = text;
  textKept_ = true;
  const PixelRect* planned = r.Width() == 0 && r.Height() == 0 ? parent.PlannedRect(id) : nullptr;
  if (planned != nullptr) {
    rect_ = *planned;
    placed_ = true;
  }
  const PixelRect& at = planned != nullptr ? *planned : r;
  hwnd_ = CreateWindowExA(exStyle, className, Displayed(text).c_str(),
                          WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.Width(), at.Height(),
                          parent.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          Instance(), nullptr);
  if (hwnd_ != nullptr) SetFont(SharedFonts().normal);
  return hwnd_ != nullptr;
}

// Each call below is a round trip to the window system (under Wine, to its
// server): one that would change nothing is left out, which keeps pages that
// are refreshed often cheap.
void Control::SetText(const std::string& text) {
  if (textKept_ && text == text_) return;
  text_ = text;
  textKept_ = true;
  SetWindowTextA(hwnd_, Displayed(text).c_str());
}

std::string Control::Text() const {
  if (textKept_) return text_;
  const int length = GetWindowTextLengthA(hwnd_);
  std::string text(size_t(length) + 1, '\0');
  text.resize(size_t(GetWindowTextA(hwnd_, &text[0], length + 1)));
  return text;
}

void Control::Move(const PixelRect& r) {
  if (placed_ && r.left == rect_.left && r.top == rect_.top && r.right == rect_.right &&
      r.bottom == rect_.bottom)
    return;
  placed_ = true;
  rect_ = r;
  MoveWindow(hwnd_, r.left, r.top, r.Width(), r.Height(), TRUE);
}

void Control::Show(bool shown) {
  if (Visible() == shown) return;
  ShowWindow(hwnd_, shown ? SW_SHOWNA : SW_HIDE);
}

bool Control::Visible() const {
  return (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::Enable(bool enabled) {
  if (Enabled() == enabled) return;
  EnableWindow(hwnd_, enabled);
}

bool Control::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void Control::SetFont(HFONT font) { SendMessageA(hwnd_, WM_SETFONT, WPARAM(font), TRUE); }

void Control::SetColors(COLORREF text, COLORREF back) {
  if (parent_ != nullptr) parent_->SetControlColors(hwnd_, text, back);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::SetTextColor(COLORREF color) {
  if (parent_ != nullptr) parent_->SetControlColor(hwnd_, color);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

bool Label::Create(Window& parent, int id, const std::string& text, const PixelRect& r,
                   Align align, bool wrap, bool notify) {
  DWORD style = SS_NOPREFIX;
  if (align == Centre) style |= SS_CENTER;
  else if (align == Right) style |= SS_RIGHT;
  else if (!wrap) style |= SS_LEFTNOWORDWRAP;
  // A single line too long for its field ends in an ellipsis; links and
  // right-aligned texts are sized to fit and keep their exact extent.
  if (!wrap && !notify && align != Right) style |= SS_ENDELLIPSIS;
  if (notify) style |= SS_NOTIFY;
  return CreateChild(parent, id, "STATIC", style, 0, text, r);
}

bool Button::CreateStyled(Window& parent, int id, const std::string& caption, const PixelRect& r,
                          DWORD style) {
  return CreateChild(parent, id, "BUTTON", WS_TABSTOP | style, 0, caption, r);
}

bool Button::Create(Window& parent, int id, const std::string& caption, const PixelRect& r,
                    bool isDefault) {
  return CreateStyled(parent, id, caption, r, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void Button::Click() { SendMessageA(hwnd_, BM_CLICK, 0, 0); }

bool CheckBox::Create(Window& parent, int id, const std::string& caption, const PixelRect& r) {
  if (!CreateStyled(parent, id, caption, r, BS_AUTOCHECKBOX)) return false;
  parent.RegisterCheck(hwnd_);
  return true;
}

bool CheckBox::Checked() const {
  return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
  SendMessageA(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool RadioButton::Create(Window& parent, int id, const std::string& caption, const PixelRect& r,
                         bool firstOfGroup) {
  return CreateStyled(parent, id, caption, r, BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP : 0));
}

bool PictureButton::Create(Window& parent, int id, const PixelRect& r, HBITMAP normal, HBITMAP hot,
                           HBITMAP pressed) {
  pictures_[0] = normal;
  pictures_[1] = hot != nullptr ? hot : normal;
  pictures_[2] = pressed != nullptr ? pressed : normal;
  if (!CreateStyled(parent, id, "", r, BS_OWNERDRAW)) return false;
  parent.RegisterPicture(this);
  return true;
}

void DrawnButton::SetHot(bool hot) {
  if (hot_ == hot) return;
  hot_ = hot;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureButton::Draw(const DRAWITEMSTRUCT& item) const {
  const RECT& r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  HBITMAP picture = pictures_[pressed ? 2 : hot_ ? 1 : 0];
  if (picture != nullptr) {
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(source, picture);
    BITMAP info{};
    GetObjectA(picture, sizeof(info), &info);
    StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0,
               info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    HBRUSH fill = CreateSolidBrush(parent_ != nullptr ? Rgb(parent_->Colors()[SkinColor::Frame3])
                                                      : GetSysColor(COLOR_BTNFACE));
    FillRect(item.hDC, &r, fill);
    DeleteObject(fill);
    FrameRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  if (disabled) {
    // Greyed: every other pixel turned white. A monochrome pattern paints
    // its 0 bits in the text colour and its 1 bits in the background colour;
    // OR-ing black leaves the picture, OR-ing white whitens it.
    static const WORD pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH brush = CreatePatternBrush(bits);
    const COLORREF oldText = ::SetTextColor(item.hDC, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(item.hDC, RGB(255, 255, 255));
    HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
    PatBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0x00FA0089);  // DPo
    SelectObject(item.hDC, oldBrush);
    ::SetTextColor(item.hDC, oldText);
    SetBkColor(item.hDC, oldBack);
    DeleteObject(brush);
    DeleteObject(bits);
  }
}

bool SkinButton::Create(Window& parent, int id, const std::string& caption, const PixelRect& r) {
  if (!CreateStyled(parent, id, caption, r, BS_OWNERDRAW)) return false;
  parent.RegisterPicture(this);
  return true;
}

ScannerPicture SkinButton::PictureShown() const {
  const bool pressed = (SendMessageA(hwnd_, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  return pressed ? ScannerPicture::LargeButtonPressed
                 : hot_ && Enabled() ? ScannerPicture::LargeButtonHot : ScannerPicture::LargeButtonNormal;
}

COLORREF SkinButton::CaptionColor() const {
  const ColorSet& colors = parent_ != nullptr ? parent_->Colors() : ColorSet(TextProgram::Scanner);
  return Rgb(colors[ColorOf(Enabled() ? ScannerElement::ButtonCaption
                                      : ScannerElement::ButtonCaptionDisabled)]);
}

void SkinButton::Draw(const DRAWITEMSTRUCT& item) const {
  const RECT& r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const ScannerPicture picture = pressed ? ScannerPicture::LargeButtonPressed
                                 : hot_ && !disabled ? ScannerPicture::LargeButtonHot
                                                     : ScannerPicture::LargeButtonNormal;
  HBITMAP bitmap = SkinBitmap(picture);
  if (bitmap == nullptr) bitmap = SkinBitmap(ScannerPicture::LargeButtonNormal);
  if (bitmap != nullptr) {
    DrawPicture(item.hDC, bitmap, r, 8);
  } else {
    FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  RECT text = r;
  if (pressed) OffsetRect(&text, 1, 1);
  if (glyph_ != nullptr) {
    BITMAP info{};
    GetObjectA(glyph_, sizeof(info), &info);
    DrawSprite(item.hDC, glyph_, text.left + 10, text.top + (r.bottom - r.top - info.bmHeight) / 2);
    text.left += 10 + info.bmWidth;
  }
  SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, CaptionColor());
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd_, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(item.hDC, font != nullptr ? font : SharedFonts().normal);
  const std::string caption = Text();
  DrawTextA(item.hDC, caption.c_str(), int(caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(item.hDC, oldFont);
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    RECT focus = r;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(item.hDC, &focus);
  }
}

// ---- List view ---------------------------------------------------------------

bool ListView::Create(Window& parent, int id, const PixelRect& r, CellText cellText) {
  cellText_ = std::move(cellText);
  if (!CreateChild(parent, id, WC_LISTVIEWA,
                   WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                   WS_EX_CLIENTEDGE, "", r))
    return false;
  SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  const COLORREF back = Rgb(parent.Colors()[SkinColor::Listback1]);
  SendMessageA(hwnd_, LVM_SETBKCOLOR, 0, back);
  SendMessageA(hwnd_, LVM_SETTEXTBKCOLOR, 0, back);
  SendMessageA(hwnd_, LVM_SETTEXTCOLOR, 0, Rgb(parent.Colors()[SkinColor::ListItemFont]));
  selectionText_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListSelectionText)]);
  selectionBack_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListSelection)]);
  oddColumn_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListOddColumn)]);
  evenColumn_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListEvenColumn)]);
  headerBack_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListHeader)]);
  headerText_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListHeaderText)]);
  border_ = Rgb(parent.Colors()[ColorOf(ScannerElement::ListBorder)]);
  // The header tells only the list how to draw it: the list is subclassed
  // to paint it in the skin's header colours.
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  listProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListView::Subclass)));
  parent.RegisterList(this);
  return true;
}

LRESULT CALLBACK ListView::Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ListView*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NOTIFY) {
    auto& header = *reinterpret_cast<NMHDR*>(lParam);
    if (header.code == NM_CUSTOMDRAW && header.hwndFrom == ListView_GetHeader(hwnd))
      return self->HeaderDraw(reinterpret_cast<NMCUSTOMDRAW&>(header));
  }
  const WNDPROC previous = self->listProcedure_;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  }
  return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

LRESULT ListView::HeaderDraw(NMCUSTOMDRAW& draw) const {
  if (draw.dwDrawStage == CDDS_PREPAINT) {
    HBRUSH back = CreateSolidBrush(headerBack_);
    FillRect(draw.hdc, &draw.rc, back);
    DeleteObject(back);
    return CDRF_NOTIFYITEMDRAW;
  }
  if (draw.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  RECT r = draw.rc;
  HBRUSH back = CreateSolidBrush(headerBack_);
  FillRect(draw.hdc, &r, back);
  DeleteObject(back);
  HBRUSH line = CreateSolidBrush(border_);
  RECT right{r.right - 1, r.top + 2, r.right, r.bottom - 2};
  FillRect(draw.hdc, &right, line);
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  FillRect(draw.hdc, &bottom, line);
  DeleteObject(line);
  char text[260] = "";
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendMessageA(draw.hdr.hwndFrom, HDM_GETITEMA, draw.dwItemSpec, LPARAM(&item));
  if ((draw.uItemState & CDIS_SELECTED) != 0) OffsetRect(&r, 1, 1);
  r.left += 6;
  r.right -= 4;
  SetBkMode(draw.hdc, TRANSPARENT);
  ::SetTextColor(draw.hdc, headerText_);
  HGDIOBJ old = SelectObject(draw.hdc, SharedFonts().normal);
  // The column's own alignment.
  const UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER  ? DT_CENTER
                     : (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                                                                 : DT_LEFT;
  DrawTextA(draw.hdc, text, -1, &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(draw.hdc, old);
  return CDRF_SKIPDEFAULT;
}

void ListView::AddColumn(const std::string& caption, int width) {
  const int index = Header_GetItemCount(ListView_GetHeader(hwnd_));
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.cx = width;
  column.iSubItem = index;
  std::string copy = caption;
  column.pszText = &copy[0];
  SendMessageA(hwnd_, LVM_INSERTCOLUMNA, WPARAM(index), LPARAM(&column));
}

void ListView::SetRowCount(int rows) {
  SendMessageA(hwnd_, LVM_SETITEMCOUNT, WPARAM(rows), LVSICF_NOINVALIDATEALL);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

int ListView::RowCount() const { return int(SendMessageA(hwnd_, LVM_GETITEMCOUNT, 0, 0)); }

std::string ListView::CellTextShown(int row, int column) const {
  char buffer[1024] = "";
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = sizeof(buffer);
  const LRESULT length = SendMessageA(hwnd_, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&item));
  return std::string(buffer, size_t(std::max<LRESULT>(0, length)));
}

int ListView::RowImageShown(int row) const {
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = -1;
  if (!SendMessageA(hwnd_, LVM_GETITEMA, 0, LPARAM(&item))) return -1;
  return item.iImage;
}

void ListView::OnGetDispInfo(NMLVDISPINFOA& info) {
  if ((info.item.mask & LVIF_IMAGE) != 0 && handlers_.image && info.item.iSubItem == 0)
    info.item.iImage = handlers_.image(info.item.iItem);
  if ((info.item.mask & LVIF_TEXT) == 0 || info.item.cchTextMax <= 0) return;
  buffer_ = cellText_ ? cellText_(info.item.iItem, info.item.iSubItem) : std::string();
  const size_t room = size_t(info.item.cchTextMax) - 1;
  const size_t n = std::min(buffer_.size(), room);
  std::copy(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(n), info.item.pszText);
  info.item.pszText[n] = '\0';
}

void ListView::SetHandlers(Handlers handlers) {
  handlers_ = std::move(handlers);
  // The check marks are the owner's: the list asks for them with each row.
  SendMessageA(hwnd_, LVM_SETCALLBACKMASK, handlers_.checked ? LVIS_STATEIMAGEMASK : 0, 0);
  DWORD extended = LVS_EX_FULLROWSELECT;
  if (handlers_.checked) extended |= LVS_EX_CHECKBOXES;
  if (handlers_.hint) extended |= LVS_EX_INFOTIP;
  SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT,
               extended);
  if (handlers_.hint && parent_ != nullptr) {
    // The hover hints in the skin's hint colour.
    HWND tips = reinterpret_cast<HWND>(SendMessageA(hwnd_, LVM_GETTOOLTIPS, 0, 0));
    if (tips != nullptr) {
      SendMessageA(tips, TTM_SETTIPBKCOLOR, WPARAM(Rgb(parent_->Colors()[ColorOf(ScannerElement::HintBackground)])), 0);
      SendMessageA(tips, TTM_SETTIPTEXTCOLOR, WPARAM(Rgb(parent_->Colors()[ColorOf(ScannerElement::ListText)])), 0);
    }
  }
  if (handlers_.checked) {
    // The check marks are the skin's check box pictures; the list owns them.
    if (checkMarks_ == nullptr)
      checkMarks_ = MakeImageList({ListCheckPicture(false), ListCheckPicture(true)}, 13, 13, false);
    if (checkMarks_ != nullptr) SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_STATE, LPARAM(checkMarks_));
  }
}

void ListView::SetImages(HIMAGELIST images) {
  SendMessageA(hwnd_, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(images));
}

void ListView::SetColumnWidth(int column, int width) {
  SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(width, 0));
}

int ListView::ColumnCount() const { return Header_GetItemCount(ListView_GetHeader(hwnd_)); }

void ListView::SetColumnCaption(int column, const std::string& caption) {
  LVCOLUMNA item{};
  item.mask = LVCF_TEXT;
  std::string copy = caption;
  item.pszText = &copy[0];
  SendMessageA(hwnd_, LVM_SETCOLUMNA, WPARAM(column), LPARAM(&item));
}

std::string ListView::ColumnCaption(int column) const {
  char buffer[260] = "";
  LVCOLUMNA item{};
  item.mask = LVCF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  if (!SendMessageA(hwnd_, LVM_GETCOLUMNA, WPARAM(column), LPARAM(&item))) return std::string();
  return buffer;
}

int ListView::FocusedRow() const {
  return int(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
}

bool ListView::OnNotify(NMHDR& header, LRESULT& result) {
  result = 0;
  switch (header.code) {
    case LVN_GETDISPINFOA: {
      auto& info = reinterpret_cast<NMLVDISPINFOA&>(header);
      if ((info.item.mask & LVIF_STATE) != 0 && handlers_.checked) {
        info.item.state = INDEXTOSTATEIMAGEMASK(handlers_.checked(info.item.iItem) ? 2 : 1);
        info.item.stateMask = LVIS_STATEIMAGEMASK;
      }
      OnGetDispInfo(info);
      return true;
    }
    case NM_CLICK: {
      if (!handlers_.toggle) return false;
      // A click on the check box toggles the row's mark.
      LVHITTESTINFO hit{};
      const DWORD at = GetMessagePos();
      hit.pt = POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
      ScreenToClient(hwnd_, &hit.pt);
      const int row = int(SendMessageA(hwnd_, LVM_HITTEST, 0, LPARAM(&hit)));
      if (row >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
        handlers_.toggle(row);
        SendMessageA(hwnd_, LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
      }
      return true;
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<NMLVKEYDOWN&>(header);
      if (key.wVKey != VK_SPACE || !handlers_.toggle) return false;
      const int row = FocusedRow();
      if (row >= 0) {
        handlers_.toggle(row);
        SendMessageA(hwnd_, LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
      }
      return true;
    }
    case LVN_COLUMNCLICK:
      if (!handlers_.sort) return false;
      handlers_.sort(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return true;
    case NM_DBLCLK: {
      const int row = reinterpret_cast<NMITEMACTIVATE&>(header).iItem;
      if (!handlers_.open || row < 0) return false;
      handlers_.open(row);
      return true;
    }
    case LVN_GETINFOTIPA: {
      auto& tip = reinterpret_cast<NMLVGETINFOTIPA&>(header);
      if (!handlers_.hint || tip.cchTextMax <= 0) return false;
      const std::string text = handlers_.hint(tip.iItem);
      const size_t n = std::min(text.size(), size_t(tip.cchTextMax) - 1);
      std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), tip.pszText);
      tip.pszText[n] = '\0';
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
      const DWORD stage = draw.nmcd.dwDrawStage;
      if (stage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
      } else if (stage == CDDS_ITEMPREPAINT || stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        // Each cell: bold rows in the bold font, a selected row in the
        // skin's selection colours (not the system's), the columns
        // alternately in the skin's two list backgrounds.
        const int row = int(draw.nmcd.dwItemSpec);
        const bool bold = handlers_.bold && handlers_.bold(row);
        if (bold) SelectObject(draw.nmcd.hdc, SharedFonts().bold);
        else if (stage != CDDS_ITEMPREPAINT) SelectObject(draw.nmcd.hdc, SharedFonts().normal);
        const int column = stage == CDDS_ITEMPREPAINT ? 0 : draw.iSubItem;
        const bool selected =
            (SendMessageA(hwnd_, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (selected) {
          draw.nmcd.uItemState &= ~UINT(CDIS_SELECTED | CDIS_FOCUS);
          draw.clrText = selectionText_;
          draw.clrTextBk = selectionBack_;
        } else {
          draw.clrTextBk = ColumnBack(column);
        }
        // A row with a colour of its own (the process watch's marked rows).
        const COLORREF own = handlers_.textColor ? handlers_.textColor(row, selected) : CLR_DEFAULT;
        if (own != CLR_DEFAULT) draw.clrText = own;
        result = CDRF_NEWFONT | (stage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW : 0);
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- Tree view ---------------------------------------------------------------

bool TreeView::Create(Window& parent, int id, const PixelRect& r, bool checkBoxes) {
  const DWORD style =
      WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  if (!CreateChild(parent, id, WC_TREEVIEWA, style, WS_EX_CLIENTEDGE, "", r)) return false;
  // Tick boxes are only reliable when the style is added after creation.
  if (checkBoxes)
    SetWindowLongA(hwnd_, GWL_STYLE, LONG(GetWindowLongA(hwnd_, GWL_STYLE) | TVS_CHECKBOXES));
  return true;
}

HTREEITEM TreeView::Add(HTREEITEM parentItem, const std::string& text) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parentItem != nullptr ? parentItem : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  std::string copy = text;
  insert.item.pszText = &copy[0];
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(hwnd_, TVM_INSERTITEMA, 0, LPARAM(&insert)));
}

std::string TreeView::ItemText(HTREEITEM item) const {
  char buffer[MAX_PATH] = "";
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = sizeof(buffer);
  SendMessageA(hwnd_, TVM_GETITEMA, 0, LPARAM(&tv));
  return buffer;
}

bool TreeView::ItemChecked(HTREEITEM item) const {
  TVITEMA tv{};
  tv.mask = TVIF_STATE;
  tv.hItem = item;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageA(hwnd_, TVM_GETITEMA, 0, LPARAM(&tv));
  return (tv.state >> 12) == 2;
}

void TreeView::SetItemChecked(HTREEITEM item, bool checked) {
  TVITEMA tv{};
  tv.mask = TVIF_STATE;
  tv.hItem = item;
  tv.stateMask = TVIS_STATEIMAGEMASK;
  tv.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  SendMessageA(hwnd_, TVM_SETITEMA, 0, LPARAM(&tv));
}

HTREEITEM TreeView::Child(HTREEITEM item) const {
  return reinterpret_cast<HTREEITEM>(SendMessageA(
      hwnd_, TVM_GETNEXTITEM, item != nullptr ? TVGN_CHILD : TVGN_ROOT, LPARAM(item)));
}

HTREEITEM TreeView::Next(HTREEITEM item) const {
  return reinterpret_cast<HTREEITEM>(SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
}

HTREEITEM TreeView::Parent(HTREEITEM item) const {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(hwnd_, TVM_GETNEXTITEM, TVGN_PARENT, LPARAM(item)));
}

void TreeView::Expand(HTREEITEM item) { SendMessageA(hwnd_, TVM_EXPAND, TVE_EXPAND, LPARAM(item)); }

void TreeView::AddPlaceholder(HTREEITEM item) {
  TVITEMA tv{};
  tv.mask = TVIF_CHILDREN;
  tv.hItem = item;
  tv.cChildren = 1;
  SendMessageA(hwnd_, TVM_SETITEMA, 0, LPARAM(&tv));
}

void TreeView::RemoveChildren(HTREEITEM item) {
  while (HTREEITEM child = Child(item)) SendMessageA(hwnd_, TVM_DELETEITEM, 0, LPARAM(child));
}

void TreeView::Clear() { SendMessageA(hwnd_, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT)); }

// ---- Rich edit ---------------------------------------------------------------

bool RichEdit::Create(Window& parent, int id, const PixelRect& r) {
  if (!CreateChild(parent, id, RICHEDIT_CLASSA,
                   WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE, "",
                   r))
    return false;
  textKept_ = false;
  return true;
}

void RichEdit::AppendLine(const std::string& text, COLORREF color, bool bold, int points) {
  const LRESULT end = SendMessageA(hwnd_, WM_GETTEXTLENGTH, 0, 0);
  SendMessageA(hwnd_, EM_SETSEL, WPARAM(end), LPARAM(end));
  CHARFORMATA format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR | CFM_BOLD | CFM_SIZE | CFM_FACE;
  format.dwEffects = bold ? CFE_BOLD : 0;
  format.yHeight = points * 20;
  format.crTextColor = color;
  lstrcpynA(format.szFaceName, "Tahoma", LF_FACESIZE);
  SendMessageA(hwnd_, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
  // EM_REPLACESEL puts the text in as it is: nothing in it is read as markup.
  const std::string line = text + "\r\n";
  SendMessageA(hwnd_, EM_REPLACESEL, FALSE, LPARAM(line.c_str()));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

std::string RichEdit::AllText() const { return Text(); }

// ---- Progress and track bars -----------------------------------------------

bool ProgressBar::Create(Window& parent, int id, const PixelRect& r) {
  return CreateChild(parent, id, PROGRESS_CLASSA, PBS_SMOOTH, 0, "", r);
}

void ProgressBar::SetRange(int total) {
  SendMessageA(hwnd_, PBM_SETRANGE32, 0, LPARAM(std::max(1, total)));
}

void ProgressBar::SetPosition(int position) { SendMessageA(hwnd_, PBM_SETPOS, WPARAM(position), 0); }

int ProgressBar::Position() const { return int(SendMessageA(hwnd_, PBM_GETPOS, 0, 0)); }

void ProgressBar::SetColors(COLORREF bar, COLORREF back) {
  // Kept by the classic look; the themed look of comctl32 6 draws its own.
  SendMessageA(hwnd_, PBM_SETBARCOLOR, 0, LPARAM(bar));
  SendMessageA(hwnd_, PBM_SETBKCOLOR, 0, LPARAM(back));
}

bool TrackBar::Create(Window& parent, int id, const PixelRect& r, int minimum, int maximum) {
  if (!CreateChild(parent, id, TRACKBAR_CLASSA, WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, 0, "", r))
    return false;
  SendMessageA(hwnd_, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
  return true;
}

void TrackBar::SetPosition(int position) { SendMessageA(hwnd_, TBM_SETPOS, TRUE, LPARAM(position)); }

int TrackBar::Position() const { return int(SendMessageA(hwnd_, TBM_GETPOS, 0, 0)); }

void TrackBar::SetThumbPicture(HBITMAP picture) {
  thumb_ = picture;
  if (picture == nullptr) return;
  BITMAP info{};
  GetObjectA(picture, sizeof(info), &info);
  SetWindowLongA(hwnd_, GWL_STYLE, LONG(GetWindowLongA(hwnd_, GWL_STYLE) | TBS_FIXEDLENGTH));
  SendMessageA(hwnd_, TBM_SETTHUMBLENGTH, WPARAM(info.bmHeight), 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT TrackBar::CustomDraw(NMHDR& header) const {
  if (header.code != NM_CUSTOMDRAW || thumb_ == nullptr) return CDRF_DODEFAULT;
  auto& draw = reinterpret_cast<NMCUSTOMDRAW&>(header);
  if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.dwDrawStage != CDDS_ITEMPREPAINT || draw.dwItemSpec != TBCD_THUMB) return CDRF_DODEFAULT;
  BITMAP info{};
  GetObjectA(thumb_, sizeof(info), &info);
  const RECT& r = draw.rc;
  DrawSprite(draw.hdc, thumb_, r.left + (r.right - r.left - info.bmWidth) / 2,
             r.top + (r.bottom - r.top - info.bmHeight) / 2);
  return CDRF_SKIPDEFAULT;
}

// ---- Tool tips ---------------------------------------------------------------

ToolTips::~ToolTips() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool ToolTips::Create(HWND owner) {
  owner_ = owner;
  hwnd_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                          WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, Instance(), nullptr);
  if (hwnd_ != nullptr) SendMessageA(hwnd_, WM_SETFONT, WPARAM(SharedFonts().normal), FALSE);
  return hwnd_ != nullptr;
}

namespace {
// The structure's size that comctl32 5.8 (XP without a manifest) accepts as
// well as version 6: without the reserved field newer headers add.
TOOLINFOA ToolFor(HWND owner, HWND control) {
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  return tool;
}
}  // namespace

void ToolTips::SetColors(COLORREF back, COLORREF text) {
  if (hwnd_ == nullptr) return;
  SendMessageA(hwnd_, TTM_SETTIPBKCOLOR, WPARAM(back), 0);
  SendMessageA(hwnd_, TTM_SETTIPTEXTCOLOR, WPARAM(text), 0);
}

void ToolTips::Add(HWND control, const std::string& text) {
  if (hwnd_ == nullptr || text.empty()) return;
  TOOLINFOA tool = ToolFor(owner_, control);
  std::string copy = text;
  tool.lpszText = &copy[0];
  if (SendMessageA(hwnd_, TTM_ADDTOOLA, 0, LPARAM(&tool)) != 0) tools_.push_back(control);
}

void ToolTips::Set(HWND control, const std::string& text) {
  if (hwnd_ == nullptr) return;
  const auto known = std::find(tools_.begin(), tools_.end(), control);
  if (known == tools_.end()) {
    Add(control, text);
    return;
  }
  TOOLINFOA tool = ToolFor(owner_, control);
  if (text.empty()) {
    SendMessageA(hwnd_, TTM_DELTOOLA, 0, LPARAM(&tool));
    tools_.erase(known);
    return;
  }
  std::string copy = text;
  tool.lpszText = &copy[0];
  SendMessageA(hwnd_, TTM_UPDATETIPTEXTA, 0, LPARAM(&tool));
}

std::string ToolTips::TextOf(HWND control) const {
  if (hwnd_ == nullptr) return {};
  char buffer[512] = "";
  TOOLINFOA tool = ToolFor(owner_, control);
  tool.lpszText = buffer;
  SendMessageA(hwnd_, TTM_GETTEXTA, 0, LPARAM(&tool));
  return buffer;
}

void ToolTips::SetText(HWND control, const std::string& text) {
  if (hwnd_ == nullptr) return;
  TOOLINFOA tool = ToolFor(owner_, control);
  SendMessageA(hwnd_, TTM_DELTOOLA, 0, LPARAM(&tool));
  Add(control, text);
}

// ---- Owner-drawn menu ------------------------------------------------------

OwnerDrawnMenu::OwnerDrawnMenu() : menu_(CreatePopupMenu()) {}

OwnerDrawnMenu::~OwnerDrawnMenu() {
  // A destroyed menu destroys its submenus: the borrowed ones leave first.
  for (HMENU submenu : borrowed_)
    for (int i = GetMenuItemCount(menu_) - 1; i >= 0; --i)
      if (GetSubMenu(menu_, i) == submenu) RemoveMenu(menu_, UINT(i), MF_BYPOSITION);
  DestroyMenu(menu_);
}

void OwnerDrawnMenu::Add(int command, const std::string& caption) {
  items_.push_back(std::make_unique<Item>(Item{command, caption}));
  AppendMenuA(menu_, MF_OWNERDRAW, UINT_PTR(command),
              reinterpret_cast<LPCSTR>(items_.back().get()));
}

void OwnerDrawnMenu::AddSeparator() { AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr); }

void OwnerDrawnMenu::AddSubmenu(const std::string& caption, HMENU submenu, bool enabled) {
  items_.push_back(std::make_unique<Item>(Item{0, caption}));
  borrowed_.push_back(submenu);
  AppendMenuA(menu_, MF_OWNERDRAW | MF_POPUP | (enabled ? 0u : MF_GRAYED), UINT_PTR(submenu),
              reinterpret_cast<LPCSTR>(items_.back().get()));
}

std::string OwnerDrawnMenu::Caption(int command) const {
  for (const auto& item : items_)
    if (item->command == command) return item->caption;
  return {};
}

void OwnerDrawnMenu::Popup(HWND owner, int x, int y) const {
  TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
}

bool OwnerDrawnMenu::Measure(MEASUREITEMSTRUCT& item) {
  if (item.CtlType != ODT_MENU || item.itemData == 0) return false;
  const Item& entry = *reinterpret_cast<const Item*>(item.itemData);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, SharedFonts().normal);
  SIZE size{};
  GetTextExtentPoint32A(dc, entry.caption.c_str(), int(entry.caption.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Every item is at least 180 pixels wide; the caption starts 23 pixels in.
  item.itemWidth = UINT(std::max<LONG>(size.cx + 32, 180));
  item.itemHeight = UINT(std::max<LONG>(size.cy + 8, 20));
  return true;
}

bool OwnerDrawnMenu::Draw(const DRAWITEMSTRUCT& item, const ColorSet& colors) {
  if (item.CtlType != ODT_MENU || item.itemData == 0) return false;
  const Item& entry = *reinterpret_cast<const Item*>(item.itemData);
  const bool disabled = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool selected = (item.itemState & ODS_SELECTED) != 0 && !disabled;
  RECT r = item.rcItem;
  HBRUSH back = CreateSolidBrush(Rgb(colors[ColorOf(ScannerElement::MenuBackground)]));
  FillRect(item.hDC, &r, back);
  DeleteObject(back);
  SetBkMode(item.hDC, TRANSPARENT);
  const SkinColor text = disabled   ? ColorOf(ScannerElement::ButtonCaptionDisabled)
                         : selected ? ColorOf(ScannerElement::MenuSelectedText)
                                    : ColorOf(ScannerElement::MenuText);
  ::SetTextColor(item.hDC, Rgb(colors[text]));
  HGDIOBJ old = SelectObject(item.hDC, SharedFonts().normal);
  RECT caption = r;
  caption.left += 23;
  DrawTextA(item.hDC, entry.caption.c_str(), int(entry.caption.size()), &caption,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (selected) {
    // The highlighted item is underlined in the highlight colour.
    HBRUSH line = CreateSolidBrush(Rgb(colors[SkinColor::Frame3]));
    RECT under{r.left + 20, r.bottom - 3, r.right - 4, r.bottom - 1};
    FillRect(item.hDC, &under, line);
    DeleteObject(line);
  }
  SelectObject(item.hDC, old);
  return true;
}

// ---- Window ----------------------------------------------------------------

Window::Window() : background_(Rgb(colors_[SkinColor::Windowback])) {}

Window::~Window() {
  Destroy();
  if (backgroundBrush_ != nullptr) DeleteObject(backgroundBrush_);
  if (tileBrush_ != nullptr) DeleteObject(tileBrush_);
  for (auto& entry : brushes_) DeleteObject(entry.second);
}

bool Window::CreateWindowAt(const std::string& title, DWORD style, DWORD exStyle,
                            const PixelRect& r, HWND owner, const char* className) {
  if (!InitControls()) return false;
  if (className != nullptr && !RegisterClassNamed(className)) return false;
  hwnd_ = CreateWindowExA(exStyle, className != nullptr ? className : kWindowClass, title.c_str(),
                          style, r.left, r.top, r.Width(),
                          r.Height(), owner, nullptr, Instance(), this);
  return hwnd_ != nullptr;
}

void Window::Destroy() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    DestroyWindow(hwnd_);
    // A modal loop waiting for this window's end wakes up at once: the
    // answer may have come in a message sent from another thread, which
    // GetMessage handles without returning.
    PostMessageA(nullptr, WM_NULL, 0, 0);
  }
  hwnd_ = nullptr;
}

Control* Window::ControlById(int id) const {
  for (const auto& control : controls_)
    if (control->Id() == id) return control.get();
  return nullptr;
}

void Window::Place(int id, const PixelRect& r) {
  if (Control* control = ControlById(id)) {
    control->Move(r);
    return;
  }
  planned_[id] = r;
}

const PixelRect* Window::PlannedRect(int id) const {
  const auto found = planned_.find(id);
  return found == planned_.end() ? nullptr : &found->second;
}

void Window::SetBackground(COLORREF color) {
  background_ = color;
  if (backgroundBrush_ != nullptr) DeleteObject(backgroundBrush_);
  backgroundBrush_ = nullptr;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void Window::SetControlColor(HWND control, COLORREF text) { controlColors_[control] = text; }

void Window::SetLinkColors(Label& link, COLORREF normal, COLORREF hot) {
  links_[link.Handle()] = Link{normal, hot, false};
  link.SetTextColor(normal);
}

bool Window::LinkHot(const Label& link) const {
  auto found = links_.find(link.Handle());
  return found != links_.end() && found->second.isHot;
}

void Window::SetBackPicture(COLORREF back, HBITMAP tile) {
  tiledBack_ = back;
  tile_ = tile;
  if (tileBrush_ != nullptr) DeleteObject(tileBrush_);
  tileBrush_ = tile != nullptr ? CreatePatternBrush(tile) : nullptr;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, TRUE);
}

void Window::PaintTiled(HDC dc, const RECT& r) {
  if (tileBrush_ == nullptr) {
    HBRUSH brush = CreateSolidBrush(tiledBack_);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return;
  }
  POINT old{};
  SetBrushOrgEx(dc, 0, 0, &old);
  FillRect(dc, &r, tileBrush_);
  SetBrushOrgEx(dc, old.x, old.y, nullptr);
}

void Window::SetControlColors(HWND control, COLORREF text, COLORREF back) {
  controlColors_[control] = text;
  controlBacks_[control] = back;
}

SIZE Window::ClientSize() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

PixelRect Window::CentredOn(HWND other, int width, int height) {
  RECT outer{};
  if (other != nullptr && IsWindow(other)) {
    GetWindowRect(other, &outer);
  } else {
    outer = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const int left = std::max<LONG>(0, outer.left + (outer.right - outer.left - width) / 2);
  const int top = std::max<LONG>(0, outer.top + (outer.bottom - outer.top - height) / 2);
  return PixelRect{left, top, left + width, top + height};
}

void Window::CentreOn(HWND other) {
  RECT own{};
  GetWindowRect(hwnd_, &own);
  const PixelRect r = CentredOn(other, own.right - own.left, own.bottom - own.top);
  SetWindowPos(hwnd_, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void Window::PaintBackground(HDC dc, const RECT& client) {
  if (backgroundBrush_ == nullptr) backgroundBrush_ = CreateSolidBrush(background_);
  FillRect(dc, &client, backgroundBrush_);
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Route(message, wParam, lParam);
}

LRESULT Window::Route(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd_, &r);
      PaintBackground(reinterpret_cast<HDC>(wParam), r);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HWND control = reinterpret_cast<HWND>(lParam);
      auto found = controlColors_.find(control);
      ::SetTextColor(dc, found != controlColors_.end() ? found->second
                                                     : Rgb(colors_[SkinColor::Fontregular]));
      SetBkMode(dc, TRANSPARENT);
      auto back = controlBacks_.find(control);
      if (back != controlBacks_.end() && tileBrush_ != nullptr && back->second == tiledBack_) {
        // The tiles continue under the control: its corner in the window's
        // coordinates is the brush's origin.
        POINT corner{0, 0};
        MapWindowPoints(control, hwnd_, &corner, 1);
        SetBrushOrgEx(dc, -corner.x, -corner.y, nullptr);
        return reinterpret_cast<LRESULT>(tileBrush_);
      }
      if (back != controlBacks_.end()) {
        HBRUSH& brush = brushes_[back->second];
        if (brush == nullptr) brush = CreateSolidBrush(back->second);
        return reinterpret_cast<LRESULT>(brush);
      }
      if (backgroundBrush_ == nullptr) backgroundBrush_ = CreateSolidBrush(background_);
      return reinterpret_cast<LRESULT>(backgroundBrush_);
    }
    case WM_COMMAND: {
      auto found = commands_.find(LOWORD(wParam));
      const int code = HIWORD(wParam);
      // Button clicks, link clicks and menu commands (code 0 from a menu).
      if (found != commands_.end() && (code == BN_CLICKED || code == STN_CLICKED)) {
        Handler handler = found->second;  // the handler may replace itself
        handler();
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      NMHDR& header = *reinterpret_cast<NMHDR*>(lParam);
      if (header.code == NM_CUSTOMDRAW && checks_.count(header.hwndFrom) != 0)
        return DrawCheck(reinterpret_cast<NMCUSTOMDRAW&>(header));
      auto list = lists_.find(int(header.idFrom));
      if (list != lists_.end()) {
        LRESULT result = 0;
        if (list->second->OnNotify(header, result)) return result;
      }
      auto found = notifies_.find(int(header.idFrom));
      if (found != notifies_.end()) return found->second(header);
      break;
    }
    case WM_SETCURSOR: {
      // The drawn button and the link under the cursor turn hot, every other one not.
      const HWND under = reinterpret_cast<HWND>(wParam);
      for (auto& entry : pictures_) entry.second->SetHot(entry.second->Handle() == under);
      for (auto& entry : links_) {
        const bool hot = entry.first == under && IsWindowEnabled(under);
        if (entry.second.isHot == hot) continue;
        entry.second.isHot = hot;
        controlColors_[entry.first] = hot ? entry.second.hot : entry.second.normal;
        InvalidateRect(entry.first, nullptr, TRUE);
      }
      if (links_.count(under) != 0 && IsWindowEnabled(under)) {
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (OwnerDrawnMenu::Measure(item)) return TRUE;
      break;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (OwnerDrawnMenu::Draw(item, colors_)) return TRUE;
      auto picture = pictures_.find(int(item.CtlID));
      if (item.CtlType == ODT_BUTTON && picture != pictures_.end()) {
        picture->second->Draw(item);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

ScannerPicture Window::CheckPicture(bool checked, bool enabled) {
  // A disabled box keeps showing its state: the dark mark when checked.
  if (!enabled) return checked ? ScannerPicture::CheckMark : ScannerPicture::CheckBoxDeactivated;
  return ListCheckPicture(checked);
}

LRESULT Window::DrawCheck(NMCUSTOMDRAW& draw) {
  if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  HWND box = draw.hdr.hwndFrom;
  const bool checked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  HBITMAP picture = SkinBitmap(CheckPicture(checked, IsWindowEnabled(box) != FALSE));
  if (picture == nullptr) return CDRF_DODEFAULT;  // a program without the pictures
  HDC dc = draw.hdc;
  RECT r{};
  GetClientRect(box, &r);
  // The background and the caption's colour as the box would have them.
  HBRUSH back = reinterpret_cast<HBRUSH>(Route(WM_CTLCOLORBTN, WPARAM(dc), LPARAM(box)));
  if (back != nullptr) FillRect(dc, &r, back);
  BITMAP info{};
  GetObjectA(picture, sizeof(info), &info);
  const int top = r.top + (r.bottom - r.top - info.bmHeight) / 2;
  DrawPicture(dc, picture, RECT{r.left, top, r.left + info.bmWidth, top + info.bmHeight});
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : SharedFonts().normal);
  char caption[512] = "";
  GetWindowTextA(box, caption, sizeof(caption));
  RECT text{r.left + info.bmWidth + 4, r.top, r.right, r.bottom};
  DrawTextA(dc, caption, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (GetFocus() == box && (SendMessageA(box, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
    RECT extent = text;
    DrawTextA(dc, caption, -1, &extent, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    const int height = extent.bottom - extent.top;
    extent.top = r.top + (r.bottom - r.top - height) / 2 - 1;
    extent.bottom = extent.top + height + 2;
    extent.left -= 1;
    extent.right += 1;
    DrawFocusRect(dc, &extent);
  }
  SelectObject(dc, oldFont);
  return CDRF_SKIPDEFAULT;
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  // No exception crosses into the system's code that called us.
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    if (ExceptionHandler()) {
      try {
        ExceptionHandler()();
      } catch (...) {
      }
    }
    return 0;
  }
}

// ---- Loops -----------------------------------------------------------------

void RunModal(Window& window, HWND owner, const std::function<bool()>& done) {
  if (owner != nullptr) EnableWindow(owner, FALSE);
  MSG msg;
  while (window.Handle() != nullptr && !done()) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (!IsDialogMessageA(window.Handle(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (owner != nullptr) {
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
}

void ProcessEvents() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace orv::win
