// System parameters, metrics and colours of this process.
#include <algorithm>
#include <cstring>

#include "gfx/Color32.h"
#include "win/System.h"
#include "win/Windows.h"

namespace kxwin {
TRect PrimaryWorkArea();
TRect PrimaryBounds();
TRect VirtualScreen();
int MonitorCount();
void SetPrimaryWorkArea(const TRect& r);
void ResetMonitors();
}  // namespace kxwin

using namespace kxwin;

namespace {

// Default colours indexed by system colour index 0..30; GetSysColor, ResolveSysColor and
// SetSysColors all bound indexes to these 31 entries.
constexpr COLORREF kDefaultColors[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};

LOGFONT MakeFont(const char* face, LONG height, LONG weight = FW_NORMAL) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  // Copies at most LF_FACESIZE - 1 characters of the face name.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// All state behind SystemParametersInfo and the colour functions; ResetSystemSettings restores the
// defaults by assigning a fresh instance.
struct TSettings {
  COLORREF Colors[31];
  bool DragFullWindows = true;
  DWORD WheelRouting = MOUSEWHEEL_ROUTING_FOCUS;
  bool MinAnimate = true;
  // The menu effects run on the clock (a menu fades in, a chosen item fades out); they start off so
  // that a freshly opened menu is fully drawn at once. Programs and hosts switch them on.
  bool MenuAnimation = false;
  bool MenuFade = false;
  bool SelectionFade = false;
  bool ComboAnimation = true;
  bool ToolTipAnimation = true;
  bool ToolTipFade = true;
  bool FlatMenu = false;
  bool DropShadow = true;
  bool KeyboardCues = false;
  bool UIEffects = true;
  bool FontSmoothing = true;
  UINT MenuShowDelay = 400;
  UINT HoverTime = 400, HoverWidth = 4, HoverHeight = 4;
  UINT WheelLines = 3;
  NONCLIENTMETRICS Ncm;
  // Only these five Ncm fonts are set, all Tahoma at -11, with bold for both caption fonts.
  TSettings() {
    std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), Colors);
    Ncm.lfCaptionFont = MakeFont("Tahoma", -11, FW_BOLD);
    Ncm.lfSmCaptionFont = MakeFont("Tahoma", -11, FW_BOLD);
    Ncm.lfMenuFont = MakeFont("Tahoma", -11);
    Ncm.lfStatusFont = MakeFont("Tahoma", -11);
    Ncm.lfMessageFont = MakeFont("Tahoma", -11);
  }
};

// One settings instance per process, built on first use.
TSettings& S() {
  static TSettings s;
  return s;
}

TColor32 ResolveSysColor(int index) {
  // Indexes outside 0..30 resolve to opaque black.
  COLORREF c = (index >= 0 && index < 31) ? S().Colors[index] : 0;
  return Color32(GetRValue(c), GetGValue(c), GetBValue(c), 255);
}

// The table is installed as the gfx resolver as soon as this source is linked in.
const bool gResolverInstalled = (SetSysColorResolver(&ResolveSysColor), true);

// Broadcasts only when SPIF_SENDCHANGE is set. Handles are snapshotted first and rechecked with
// IsWindow, because a synchronous SendMessage handler may destroy other windows.
void BroadcastSetting(UINT action, UINT winIni) {
  if (!(winIni & SPIF_SENDCHANGE)) return;
  std::vector<HWND> all;
  EnumWindows([&](HWND h, LPARAM) { all.push_back(h); return TRUE; }, 0);
  for (HWND h : all)
    if (IsWindow(h)) SendMessage(h, WM_SETTINGCHANGE, action, 0);
}

// Writes TRUE or FALSE into the caller's BOOL; a null pv returns false, so the getter reports
// failure.
bool GetBool(void* pv, bool value) {
  if (!pv) return false;
  *static_cast<BOOL*>(pv) = value ? TRUE : FALSE;
  return true;
}

}  // namespace

void kxwin::ResetSystemSettings() {
  S() = TSettings();
  ResetMonitors();
  // The resolver is installed again, so a reset restores it even if it was replaced.
  SetSysColorResolver(&ResolveSysColor);
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pv, UINT winIni) {
  (void)gResolverInstalled;
  TSettings& s = S();
  // Boolean settings whose "set" passes the value in pvParam.
  struct TBoolSetting {
    UINT Get, Set;
    bool TSettings::*Field;
  };
  // A Get writes into the BOOL at pv, while a Set reads the value from the pointer itself:
  // SPI_SETMENUFADE with pv (void*)1 turns fading on, and a null pv turns it off.
  static const TBoolSetting kBools[] = {
      {SPI_GETMENUANIMATION, SPI_SETMENUANIMATION, &TSettings::MenuAnimation},
      {SPI_GETMENUFADE, SPI_SETMENUFADE, &TSettings::MenuFade},
      {SPI_GETSELECTIONFADE, SPI_SETSELECTIONFADE, &TSettings::SelectionFade},
      {SPI_GETCOMBOBOXANIMATION, SPI_SETCOMBOBOXANIMATION, &TSettings::ComboAnimation},
      {SPI_GETTOOLTIPANIMATION, SPI_SETTOOLTIPANIMATION, &TSettings::ToolTipAnimation},
      {SPI_GETTOOLTIPFADE, SPI_SETTOOLTIPFADE, &TSettings::ToolTipFade},
      {SPI_GETFLATMENU, SPI_SETFLATMENU, &TSettings::FlatMenu},
      {SPI_GETDROPSHADOW, SPI_SETDROPSHADOW, &TSettings::DropShadow},
      {SPI_GETKEYBOARDCUES, SPI_SETKEYBOARDCUES, &TSettings::KeyboardCues},
      {SPI_GETUIEFFECTS, SPI_SETUIEFFECTS, &TSettings::UIEffects},
  };
  for (const auto& b : kBools) {
    if (action == b.Get) return GetBool(pv, s.*b.Field);
    if (action == b.Set) {
      s.*b.Field = reinterpret_cast<std::uintptr_t>(pv) != 0;
      BroadcastSetting(action, winIni);
      return TRUE;
    }
  }
  switch (action) {
    case SPI_GETWORKAREA:
      if (!pv) return FALSE;
      *static_cast<RECT*>(pv) = PrimaryWorkArea();
      return TRUE;
    case SPI_SETWORKAREA:
      // A null pv resets the work area to the whole primary monitor.
      SetPrimaryWorkArea(pv ? *static_cast<const RECT*>(pv) : PrimaryBounds());
      BroadcastSetting(action, winIni);
      return TRUE;
    case SPI_GETMOUSEWHEELROUTING:
      if (!pv) return FALSE;
      *static_cast<DWORD*>(pv) = s.WheelRouting;
      return TRUE;
    case SPI_SETMOUSEWHEELROUTING: {
      const auto v = DWORD(reinterpret_cast<std::uintptr_t>(pv));
      // Routing values above MOUSEWHEEL_ROUTING_MOUSE_POS are refused and leave the setting as it
      // was.
      if (v > MOUSEWHEEL_ROUTING_MOUSE_POS) return FALSE;
      s.WheelRouting = v;
      BroadcastSetting(action, winIni);
      return TRUE;
    }
    case SPI_GETDRAGFULLWINDOWS: return GetBool(pv, s.DragFullWindows);
    case SPI_SETDRAGFULLWINDOWS:
      // These two take their value from uiParam, unlike the table settings above.
      s.DragFullWindows = uiParam != 0;
      BroadcastSetting(action, winIni);
      return TRUE;
    case SPI_GETFONTSMOOTHING: return GetBool(pv, s.FontSmoothing);
    case SPI_SETFONTSMOOTHING:
      s.FontSmoothing = uiParam != 0;
      BroadcastSetting(action, winIni);
      return TRUE;
    // Fixed answers that are not stored; their setters fall to the default case and fail.
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETCLIENTAREAANIMATION: return GetBool(pv, true);
    case SPI_GETCURSORSHADOW:
    case SPI_GETBEEP: return GetBool(pv, false);
    case SPI_GETANIMATION: {
      auto* ai = static_cast<ANIMATIONINFO*>(pv);
      // Requires cbSize at least the struct size before anything is read or written.
      if (!ai || ai->cbSize < sizeof(ANIMATIONINFO)) return FALSE;
      ai->iMinAnimate = s.MinAnimate ? 1 : 0;
      return TRUE;
    }
    case SPI_SETANIMATION: {
      auto* ai = static_cast<const ANIMATIONINFO*>(pv);
      if (!ai || ai->cbSize < sizeof(ANIMATIONINFO)) return FALSE;
      s.MinAnimate = ai->iMinAnimate != 0;
      BroadcastSetting(action, winIni);
      return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICS*>(pv);
      if (!m || m->cbSize < sizeof(NONCLIENTMETRICS)) return FALSE;
      *m = s.Ncm;
      return TRUE;
    }
    case SPI_SETNONCLIENTMETRICS: {
      auto* m = static_cast<const NONCLIENTMETRICS*>(pv);
      if (!m || m->cbSize < sizeof(NONCLIENTMETRICS)) return FALSE;
      s.Ncm = *m;
      // cbSize is normalised, so later gets copy out a struct with the exact size.
      s.Ncm.cbSize = sizeof(NONCLIENTMETRICS);
      BroadcastSetting(action, winIni);
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      // The icon title font is the stored message font.
      if (!pv) return FALSE;
      *static_cast<LOGFONT*>(pv) = s.Ncm.lfMessageFont;
      return TRUE;
    case SPI_GETMOUSEHOVERTIME:
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = action == SPI_GETMOUSEHOVERTIME ? s.HoverTime
                                : action == SPI_GETMOUSEHOVERWIDTH ? s.HoverWidth : s.HoverHeight;
      return TRUE;
    case SPI_SETMOUSEHOVERTIME:
    case SPI_SETMOUSEHOVERWIDTH:
    case SPI_SETMOUSEHOVERHEIGHT:
      // Zero is refused for all three hover values.
      if (uiParam == 0) return FALSE;
      (action == SPI_SETMOUSEHOVERTIME ? s.HoverTime : action == SPI_SETMOUSEHOVERWIDTH ? s.HoverWidth : s.HoverHeight) =
          uiParam;
      BroadcastSetting(action, winIni);
      return TRUE;
    case SPI_GETMENUSHOWDELAY:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = s.MenuShowDelay;
      return TRUE;
    case SPI_SETMENUSHOWDELAY:
      s.MenuShowDelay = uiParam;
      BroadcastSetting(action, winIni);
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
    // Scroll lines and scroll characters share the single WheelLines value.
    case SPI_GETWHEELSCROLLCHARS:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = s.WheelLines;
      return TRUE;
    case SPI_SETWHEELSCROLLLINES:
      s.WheelLines = uiParam;
      BroadcastSetting(action, winIni);
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      if (!pv) return FALSE;
      *static_cast<DWORD*>(pv) = 31;
      return TRUE;
    case SPI_GETFOCUSBORDERWIDTH:
      if (!pv) return FALSE;
      *static_cast<UINT*>(pv) = 1;
      return TRUE;
    case SPI_GETBORDER:
      if (!pv) return FALSE;
      *static_cast<int*>(pv) = 1;
      return TRUE;
    default: return FALSE;
  }
}

// Screen and work-area metrics are recomputed from the monitor layout on each call; the rest are
// constants. With a 1920x1040 work area, SM_CYFULLSCREEN is 1040 - 23 = 1017 and SM_CXMAXIMIZED is
// 1920 + 8 = 1928.
int GetSystemMetrics(int index) {
  const TRect p = PrimaryBounds();
  const TRect work = PrimaryWorkArea();
  const TRect v = VirtualScreen();
  constexpr int kFrame = 4, kCaption = 23;
  switch (index) {
    case SM_CXSCREEN: return p.Width();
    case SM_CYSCREEN: return p.Height();
    case SM_CXFULLSCREEN: return work.Width();
    case SM_CYFULLSCREEN: return work.Height() - kCaption;
    case SM_XVIRTUALSCREEN: return v.Left;
    case SM_YVIRTUALSCREEN: return v.Top;
    case SM_CXVIRTUALSCREEN: return v.Width();
    case SM_CYVIRTUALSCREEN: return v.Height();
    case SM_CMONITORS: return MonitorCount();
    case SM_CXMAXIMIZED: return work.Width() + 2 * kFrame;
    case SM_CYMAXIMIZED: return work.Height() + 2 * kFrame;
    case SM_CXMAXTRACK: return v.Width() + 2 * kFrame;
    case SM_CYMAXTRACK: return v.Height() + 2 * kFrame;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return kFrame;
    case SM_CXPADDEDBORDER: return 0;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 28;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYMENU: return 20;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 19;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 15;
    case SM_CXSIZE: return 36;
    case SM_CYSIZE: return 22;
    case SM_CYSMCAPTION: return 19;
    case SM_CXSMSIZE: return 22;
    case SM_CYSMSIZE: return 18;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_SWAPBUTTON: case SM_MENUDROPALIGNMENT: return 0;
    // Unknown indexes give 0.
    default: return 0;
  }
}

DWORD GetSysColor(int index) { return (index >= 0 && index < 31) ? S().Colors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
  // Brush values 1..31 stand for system colours (COLOR_xxx + 1) in every fill.
  if (index < 0 || index >= 31) return nullptr;
  // Index 5 yields handle value 6; the +1 keeps index 0 from becoming null.
  return reinterpret_cast<HBRUSH>(std::uintptr_t(index + 1));
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* values) {
  // A zero count with null arrays is accepted.
  if (count < 0 || (count > 0 && (!indexes || !values))) return FALSE;
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] < 31) S().Colors[indexes[i]] = values[i] & 0xFFFFFF;
  // Every top-level window gets WM_SYSCOLORCHANGE, even when no entry changed.
  std::vector<HWND> all;
  EnumWindows([&](HWND h, LPARAM) { all.push_back(h); return TRUE; }, 0);
  for (HWND h : all)
    if (IsWindow(h)) SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}
