#include "ui/kit/progressbar.h"

#include <commctrl.h>

#include <algorithm>

namespace orv::win {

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

}  // namespace orv::win
