/*
 * Wraps a read-only, multi-line rich edit control that only ever has lines appended, each with its
 * own colour, weight, size and face.
 */
#include "ui/kit/richedit.h"

#include <richedit.h>

namespace orv::win {

bool RichEdit::Create(Window& parent, int id, const PixelRect& r) {
  if (!CreateChild(parent, id, RICHEDIT_CLASSA,
                   WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE, "",
                   r))
    return false;
  textKept_ = false;
  return true;
}

// The selection is collapsed to the end, the character format is set on that empty selection, and
// then the selection is replaced. The new line takes that format while earlier text keeps its own.
void RichEdit::AppendLine(const std::string& text, COLORREF color, bool bold, int points) {
  const LRESULT end = SendMessageA(hwnd_, WM_GETTEXTLENGTH, 0, 0);
  SendMessageA(hwnd_, EM_SETSEL, WPARAM(end), LPARAM(end));
  CHARFORMATA format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR | CFM_BOLD | CFM_SIZE | CFM_FACE;
  format.dwEffects = bold ? CFE_BOLD : 0;
  // Character heights are in twentieths of a point, so 9 points become 180.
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

}  // namespace orv::win
