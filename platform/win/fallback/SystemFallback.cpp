// Stand-in for the system-settings sources: fixed metrics and a classic colour table.
#include "win/Windows.h"

// Only SPI_GETWORKAREA is answered, and only when pv is non-null, in which case pv is written as
// one RECT; the other two arguments are ignored. Any other action, or a null pv, returns FALSE and
// leaves pv untouched. The rectangle is the same 1024 x 768 area that GetMonitorInfo reports as
// the work area.
BOOL SystemParametersInfo(UINT action, UINT, void* pv, UINT) {
  if (action == SPI_GETWORKAREA && pv) {
    *static_cast<RECT*>(pv) = Rect(0, 0, 1024, 768);
    return TRUE;
  }
  return FALSE;
}

// Each index maps to a fixed value, with horizontal and vertical pairs sharing one case where they
// are equal; any index not listed returns 0.
int GetSystemMetrics(int index) {
  switch (index) {
    // Screen, virtual-screen and full-screen sizes all give the one monitor's size, which matches
    // SM_CMONITORS being 1.
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXFULLSCREEN: return 1024;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: case SM_CYFULLSCREEN: return 768;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 28;
    case SM_CMONITORS: return 1;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYMENU: return 20;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    default: return 0;
  }
}

DWORD GetSysColor(int index) {
  // Indexed directly by the colour index, so the entry order is the index order.
  static const COLORREF table[31] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
      RGB(240, 240, 240)};
  // A negative index, or 31 and above, returns 0, the same value as RGB(0, 0, 0), so a caller
  // cannot tell a bad index from black.
  return (index >= 0 && index < 31) ? table[index] : 0;
}

HBRUSH GetSysColorBrush(int index) {
  // Brush values 1..31 stand for system colours (COLOR_xxx + 1) in every fill.
  if (index < 0 || index >= 31) return nullptr;
  // No brush object is created; the handle is just the index plus one, so index 0 gives 1 and
  // index 30 gives 31, and no valid index yields a null handle.
  return reinterpret_cast<HBRUSH>(std::uintptr_t(index + 1));
}
