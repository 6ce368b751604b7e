/*
 * Thin wrappers over the common dialogs, printing, file writing and shell execution. Each fills
 * one system structure and reports success as a bool or an empty string.
 */
#include "ui/kit/filedialogs.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

namespace orv::win {

std::string NowText() {
  char date[80] = "", time[80] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  // Share mode 0 keeps anyone else from opening the file while it is written, and CREATE_ALWAYS
  // truncates a file that exists.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Success needs every byte written, not only a call that succeeded.
  const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

bool PrintLines(HWND owner, const std::string& title, const std::vector<std::string>& lines) {
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  // A cancelled dialog reports no extended error and counts as success; a real dialog error
  // returns false.
  if (!PrintDlgA(&dialog)) return CommDlgExtendedError() == 0;
  HDC dc = dialog.hDC;
  if (dc == nullptr) return false;
  bool ok = true;
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title.c_str();
  if (StartDocA(dc, &doc) > 0) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int lineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    // This is half an inch, since LOGPIXELSY is pixels per inch: at 600 dpi the margin is 300
    // pixels on the left and top, and a page 6600 pixels high stops at 6300.
    const int margin = GetDeviceCaps(dc, LOGPIXELSY) / 2;
    const int bottom = GetDeviceCaps(dc, VERTRES) - margin;
    int y = bottom;  // starts a page at the first line
    bool pageOpen = false;
    for (const std::string& line : lines) {
      // A line that would cross the bottom ends the open page and starts another; a failed end or
      // start stops printing.
      if (y + lineHeight > bottom) {
        if (pageOpen && EndPage(dc) <= 0) ok = false;
        if (!ok || StartPage(dc) <= 0) {
          ok = false;
          break;
        }
        pageOpen = true;
        y = margin;
      }
      TextOutA(dc, margin, y, line.c_str(), int(line.size()));
      y += lineHeight;
    }
    if (ok && pageOpen && EndPage(dc) <= 0) ok = false;
    // Any failure aborts the job instead of ending it, so the spooler discards it.
    if (ok) EndDoc(dc);
    else AbortDoc(dc);
  } else {
    ok = false;
  }
  DeleteDC(dc);
  // The dialog's device settings were handed to the caller and are freed here.
  if (dialog.hDevMode != nullptr) GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames != nullptr) GlobalFree(dialog.hDevNames);
  return ok;
}

void ShellVerb(HWND owner, const char* verb, const std::string& path) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // SEE_MASK_FLAG_NO_UI keeps the shell from showing its own error messages; the result is not
  // reported.
  info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = verb;
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&info);
}

std::string AskSaveFile(HWND owner, const char* title, const char* filter, const char* extension) {
  char file[MAX_PATH] = "";
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrTitle = title;
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrDefExt = extension;
  // OFN_NOCHANGEDIR leaves the process's current directory as it was.
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  return GetSaveFileNameA(&dialog) ? std::string(file) : std::string();
}

}  // namespace orv::win
