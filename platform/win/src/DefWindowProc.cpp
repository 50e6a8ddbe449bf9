// The default window procedure: non-client metrics, hit testing and painting of the standard
// frame, system commands, the modal move/size loop and the other default behaviours.
#include <algorithm>
#include <cstring>

#include "WinCore.h"
#include "gfx/Text.h"

using namespace kxwin::detail;

namespace kxwin::detail {
namespace {

// Reads a system metric but falls back to the given value when the metric comes back as zero or
// negative, so layout never collapses to zero. For example, if SM_CYCAPTION reports 0, the caption
// height becomes 23.
int Metric(int index, int fallback) {
  int v = GetSystemMetrics(index);
  return v > 0 ? v : fallback;
}

// Tool windows use the small caption metric (fallback 17) and all other windows use the full
// caption metric (fallback 23).
int CaptionHeight(DWORD exStyle) {
  return (exStyle & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMCAPTION, 17) : Metric(SM_CYCAPTION, 23);
}

// WS_CAPTION combines WS_BORDER and WS_DLGFRAME, so both bits must be set: a window with only
// WS_BORDER has no caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

// Returns the per-side frame thickness, picking the first style that matches: thick frame, then
// dialog frame, then thin border, then none. A negative padded-border metric is ignored, so
// SM_CXFRAME 4 with padding 4 gives 8 and with padding -1 gives 4. Because WS_CAPTION includes
// WS_DLGFRAME, a captioned window without a thick frame gets dialog-frame thickness.
TPoint FrameSize(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) {
    int pad = GetSystemMetrics(SM_CXPADDEDBORDER);
    return TPoint{Metric(SM_CXFRAME, 4) + std::max(0, pad), Metric(SM_CYFRAME, 4) + std::max(0, pad)};
  }
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    return TPoint{Metric(SM_CXDLGFRAME, 3), Metric(SM_CYDLGFRAME, 3)};
  if (style & WS_BORDER) return TPoint{Metric(SM_CXBORDER, 1), Metric(SM_CYBORDER, 1)};
  return TPoint{0, 0};
}

// Insets are frame, then caption, then menu bar on top, then the client or static edge on every
// side. Example: frame 8, caption 23, menu 20 and a client edge of 2 give top 53 and left, right
// and bottom 10.
TRect NcInsets(DWORD style, DWORD exStyle, bool menu) {
  TPoint b = FrameSize(style, exStyle);
  TRect ins{b.X, b.Y, b.X, b.Y};
  if (HasCaption(style)) ins.Top += CaptionHeight(exStyle);
  // Child windows never reserve a menu band, even if the caller passes menu as true.
  if (menu && !(style & WS_CHILD)) ins.Top += Metric(SM_CYMENU, 20);
  int e = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
  ins.Left += e;
  ins.Top += e;
  ins.Right += e;
  ins.Bottom += e;
  return ins;
}

// The result is in the same coordinates as r. A minimized window gets an empty client rectangle at
// r's top-left corner. Scroll bars are taken off the right and bottom after the insets, then the
// result is clamped so width and height are never negative. For example, a 30-wide window with
// insets of 10 and a vertical bar of 17 gives Right = 20 - 17 = 3, which is raised to Left = 10.
TRect DefaultClientRect(const Window& w, const TRect& r) {
  if (w.Style & WS_MINIMIZE) return TRect{r.Left, r.Top, r.Left, r.Top};
  TRect ins = NcInsets(w.Style, w.ExStyle, w.Menu != nullptr && !(w.Style & WS_CHILD));
  TRect c{r.Left + ins.Left, r.Top + ins.Top, r.Right - ins.Right, r.Bottom - ins.Bottom};
  if (w.Style & WS_VSCROLL) c.Right -= Metric(SM_CXVSCROLL, 17);
  if (w.Style & WS_HSCROLL) c.Bottom -= Metric(SM_CYHSCROLL, 17);
  c.Right = std::max(c.Left, c.Right);
  c.Bottom = std::max(c.Top, c.Bottom);
  return c;
}

// pt is in screen coordinates, while w.Client is in window coordinates. Tests run in a fixed
// order: outside the window, minimized, client, frame edges, caption buttons, menu band, scroll
// bars; anything left over is HTBORDER.
int NcHitTestDefault(Window& w, TPoint pt) {
  TRect r = ScreenRect(w);
  if (!r.Contains(pt)) return HTNOWHERE;
  if (w.Style & WS_MINIMIZE) return HTCAPTION;
  TPoint co = ClientOriginScreen(w);
  if (Bounds(co.X, co.Y, w.Client.Width(), w.Client.Height()).Contains(pt)) return HTCLIENT;
  int x = pt.X - r.Left, y = pt.Y - r.Top, W = r.Width(), H = r.Height();
  TPoint b = FrameSize(w.Style, w.ExStyle);
  // Resize edges exist only on thick, non-maximized frames. The corner zone reaches SM_CYSIZE plus
  // the frame height along each side. With a frame of 8 and SM_CYSIZE 18, the corner is 26, so a
  // point on the left edge at y = 20 returns HTTOPLEFT.
  if ((w.Style & WS_THICKFRAME) && !(w.Style & WS_MAXIMIZE)) {
    int corner = Metric(SM_CYSIZE, 18) + b.Y;
    bool left = x < b.X, right = x >= W - b.X, top = y < b.Y, bottom = y >= H - b.Y;
    if (left || right || top || bottom) {
      bool nearTop = y < corner, nearBottom = y >= H - corner;
      bool nearLeft = x < corner, nearRight = x >= W - corner;
      if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
      if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
      if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
      return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    }
  } else if (x < b.X || x >= W - b.X || y < b.Y || y >= H - b.Y) {
    return HTBORDER;
  }
  int ch = HasCaption(w.Style) ? CaptionHeight(w.ExStyle) : 0;
  // Caption buttons are square cells ch wide, laid out right to left: close first, then maximize
  // and minimize. With W = 400, b.X = 8 and ch = 23, close covers x >= 369, maximize 346..368 and
  // minimize 323..345. This layout must stay in step with DrawDefaultFrame.
  if (ch > 0 && y >= b.Y && y < b.Y + ch) {
    int bx = W - b.X;
    if (w.Style & WS_SYSMENU) {
      if (x >= bx - ch) return HTCLOSE;
      bx -= ch;
      if (!(w.ExStyle & WS_EX_TOOLWINDOW) && (w.Style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
        if (x >= bx - ch) return HTMAXBUTTON;
        bx -= ch;
        if (x >= bx - ch) return HTMINBUTTON;
      }
      // The system-menu icon is the first ch pixels of the caption on non-tool windows.
      if (!(w.ExStyle & WS_EX_TOOLWINDOW) && x < b.X + ch) return HTSYSMENU;
    }
    return HTCAPTION;
  }
  int menuTop = b.Y + ch;
  // The menu band sits directly under the caption, at the same place MenuBarRect reports.
  if (w.Menu && !(w.Style & WS_CHILD) && y >= menuTop && y < menuTop + Metric(SM_CYMENU, 20)) return HTMENU;
  int cx = x - w.Client.Left, cy = y - w.Client.Top;
  // Scroll bars lie right of or below the client area and only alongside it. The corner where both
  // meet fails both tests, because cx or cy is out of range there, and so reaches HTGROWBOX.
  if ((w.Style & WS_VSCROLL) && x >= w.Client.Right && cy >= 0 && cy < w.Client.Height()) return HTVSCROLL;
  if ((w.Style & WS_HSCROLL) && y >= w.Client.Bottom && cx >= 0 && cx < w.Client.Width()) return HTHSCROLL;
  if ((w.Style & WS_HSCROLL) && (w.Style & WS_VSCROLL) && x >= w.Client.Right && y >= w.Client.Bottom)
    return HTGROWBOX;
  return HTBORDER;
}

bool AltPressedAlone();  // with the input conversion

// Returns the menu bar in window coordinates, spanning between the left and right frames directly
// under the caption. The rectangle is empty for unknown handles, windows without a menu, child
// windows and minimized windows; DrawDefaultFrame treats an empty result as "no bar".
TRect MenuBarRect(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  if (!w || !w->Menu || (w->Style & WS_CHILD) || (w->Style & WS_MINIMIZE)) return TRect{};
  TPoint b = FrameSize(w->Style, w->ExStyle);
  int ch = HasCaption(w->Style) ? CaptionHeight(w->ExStyle) : 0;
  int top = b.Y + ch;
  return TRect{b.X, top, w->Rect.Width() - b.X, top + Metric(SM_CYMENU, 20)};
}

namespace {
// Fills rect (window coordinates) on the surface except for the client rectangle.
void FillOutside(TBitmap32& s, const TRect& rect, const TRect& client, TColor32 c) {
  // Subtracting the client region keeps frame painting from overwriting client pixels; each
  // remaining rectangle of the region is filled separately.
  Region r = Region(rect).Subtract(Region(client));
  for (const TRect& q : r.Rects()) s.FillRectS(q, c);
}
// Converts a system colour (COLORREF) to the 32-bit colour format the surface uses.
TColor32 Sys(int index) { return ColorRefTo32(GetSysColor(index)); }
}  // namespace

// Paints straight onto the window's surface bitmap; dc is used only for menu-bar items. Layers are
// drawn in order: border colour over the whole non-client area, outline, caption and buttons,
// title, scroll bars, then the menu bar. Each later layer overwrites the border fill.
void DrawDefaultFrame(Window& w, HDC dc) {
  TBitmap32& s = w.Surface;
  if (s.Empty()) return;
  TRect all = Rect(0, 0, w.Rect.Width(), w.Rect.Height());
  const TRect& client = w.Client;
  if (Region(all).Subtract(Region(client)).Empty()) return;  // the window has no non-client area
  bool active = w.NcActive;
  // The whole non-client area first gets the border colour; the caption, scroll bars and menu then
  // paint over parts of it.
  FillOutside(s, all, client, Sys(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
  TPoint b = FrameSize(w.Style, w.ExStyle);
  // The one-pixel outline is drawn only when the window has a frame at all.
  if (b.X > 0 || b.Y > 0) s.FrameRectS(all, Sys(COLOR_WINDOWFRAME));
  int ch = HasCaption(w.Style) ? CaptionHeight(w.ExStyle) : 0;
  if (ch > 0 && !(w.Style & WS_MINIMIZE)) {
    TRect cap{b.X, b.Y, all.Right - b.X, b.Y + ch};
    TColor32 capColor = Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    FillOutside(s, cap, client, capColor);
    TColor32 glyph = Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    int bx = cap.Right;
    if (w.Style & WS_SYSMENU) {
      // m is the inner margin of each button cell. With ch = 23, m = 5, so the close cross runs
      // from 5 px inside the cell's top-left to 5 px inside its bottom-right.
      int m = ch / 4;
      TRect cb{bx - ch, cap.Top, bx, cap.Bottom};
      // The two diagonals form the close cross.
      s.LineS(cb.Left + m, cb.Top + m, cb.Right - m, cb.Bottom - m, glyph);
      s.LineS(cb.Right - m - 1, cb.Top + m, cb.Left + m - 1, cb.Bottom - m, glyph);
      bx -= ch;
      // The maximize square and minimize bar appear whenever either box style is set, matching the
      // cells NcHitTestDefault reports.
      if (!(w.ExStyle & WS_EX_TOOLWINDOW) && (w.Style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
        TRect mb{bx - ch + m, cap.Top + m, bx - m, cap.Bottom - m};
        s.FrameRectS(mb, glyph);
        bx -= ch;
        // By this point bx has moved left twice, so this horizontal line near the cell's bottom is
        // the minimize glyph.
        s.HorzLineS(bx - ch + m, cap.Bottom - m - 1, bx - m - 1, glyph);
      }
    }
    // The title: bold caption font, vertically centred, clipped before the buttons.
    if (!w.Text.empty()) {
      TFontDesc font;
      font.Bold = true;
      TRect textClip{cap.Left + 4, cap.Top, bx - 2, cap.Bottom};
      // Vertical centring: with ch 23 and a font height of 15, the text top is cap.Top + 4.
      int y = cap.Top + (ch - GetFontMetrics(font).Height) / 2;
      // Very narrow windows leave no room for the title, and drawing is skipped.
      if (textClip.Right > textClip.Left) DrawTextLine(s, font, textClip.Left, y, w.Text, glyph, &textClip);
    }
  }
  DrawScrollBars(w);
  TRect bar = MenuBarRect(w.Handle);
  // The menu bar background is filled first, and PaintMenuBar then draws the items over it.
  if (bar.Width() > 0 && bar.Height() > 0) {
    s.FillRectS(bar, Sys(COLOR_MENUBAR));
    PaintMenuBar(w.Handle, dc, bar);
  }
  Touch(w);
}

// The modal move/size loop: the mouse drags the window until the button is released (or, when
// started without a pressed button, until a click); Escape restores the start rectangle. Posted
// messages and timers keep being dispatched; WM_CANCELMODE, a lost capture or WM_QUIT end it.
void MoveSizeLoop(HWND hwnd, WPARAM cmd) {
  WindowPtr w = Win(hwnd);
  if (!w || (w->Style & WS_MINIMIZE)) return;
  State& s = S();
  // The low four bits of cmd carry the WMSZ edge for sizing. SC_SIZE + WMSZ_BOTTOMRIGHT (0xF008)
  // gives kind SC_SIZE and edge 8, while SC_MOVE + HTCAPTION gives kind SC_MOVE and an edge that
  // is ignored.
  WPARAM kind = cmd & 0xFFF0;
  int edge = int(cmd & 0x0F);
  bool moving = kind == SC_MOVE;
  if (moving && (w->Style & WS_MAXIMIZE)) return;
  // Maximized windows can be neither moved nor sized, and sizing needs an edge from WMSZ_LEFT to
  // WMSZ_BOTTOMRIGHT.
  if (!moving && ((w->Style & WS_MAXIMIZE) || edge < int(WMSZ_LEFT) || edge > int(WMSZ_BOTTOMRIGHT))) return;
  // This flag chooses how the loop ends: with the button held it ends on release, and without it
  // (for example a keyboard-started move) a later click ends it.
  bool buttonDown = (s.KeyState[VK_LBUTTON] & 0x80) != 0;
  TPoint start = s.CursorPos;
  // Every step is computed from orig plus the total cursor offset from start, so deltas never pile
  // up. Escape puts orig back.
  TRect orig = w->Rect;  // parent coordinates
  TPoint parentOrigin{0, 0};
  if (w->Parent)
    if (Window* p = WinRaw(w->Parent)) parentOrigin = ClientOriginScreen(*p);

  // The WM_ENTERSIZEMOVE handler may destroy the window, so existence is checked again before
  // capturing.
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  if (!Win(hwnd)) return;
  FireWinEvent(EVENT_SYSTEM_MOVESIZESTART, hwnd);
  SetCapture(hwnd);

  // Builds the candidate screen rectangle, lets the window adjust it through WM_MOVING or
  // WM_SIZING, then applies it in parent coordinates and repaints.
  auto apply = [&](TPoint pt) {
    int dx = pt.X - start.X, dy = pt.Y - start.Y;
    TRect r = orig;
    OffsetRect(r, parentOrigin.X, parentOrigin.Y);  // WM_MOVING / WM_SIZING carry screen rectangles
    if (moving) {
      OffsetRect(r, dx, dy);
      SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      MINMAXINFO mmi;
      TRect work, mon;
      // Min and max track sizes are recomputed on every step, and the window may adjust them
      // through WM_GETMINMAXINFO.
      ComputeMinMax(*w, mmi, work, mon);
      SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
      if (!Win(hwnd)) return;
      bool l = edge == int(WMSZ_LEFT) || edge == int(WMSZ_TOPLEFT) || edge == int(WMSZ_BOTTOMLEFT);
      bool rt = edge == int(WMSZ_RIGHT) || edge == int(WMSZ_TOPRIGHT) || edge == int(WMSZ_BOTTOMRIGHT);
      bool t = edge == int(WMSZ_TOP) || edge == int(WMSZ_TOPLEFT) || edge == int(WMSZ_TOPRIGHT);
      bool bt = edge == int(WMSZ_BOTTOM) || edge == int(WMSZ_BOTTOMLEFT) || edge == int(WMSZ_BOTTOMRIGHT);
      auto clampW = [&](int v) { return std::clamp(v, int(mmi.ptMinTrackSize.X), int(mmi.ptMaxTrackSize.X)); };
      auto clampH = [&](int v) { return std::clamp(v, int(mmi.ptMinTrackSize.Y), int(mmi.ptMaxTrackSize.Y)); };
      // The opposite edge stays fixed while the size is clamped. Example: left 100, right 400, dx
      // = +250 and a minimum width of 200 give width 50, raised to 200, so Left = 400 - 200 = 200.
      if (l) r.Left = r.Right - clampW(r.Width() - dx);
      if (rt) r.Right = r.Left + clampW(r.Width() + dx);
      if (t) r.Top = r.Bottom - clampH(r.Height() - dy);
      if (bt) r.Bottom = r.Top + clampH(r.Height() + dy);
      // Whatever rectangle the WM_SIZING handler leaves in r is the one applied.
      SendMessage(hwnd, WM_SIZING, WPARAM(edge), reinterpret_cast<LPARAM>(&r));
    }
    if (!Win(hwnd)) return;
    OffsetRect(r, -parentOrigin.X, -parentOrigin.Y);
    // A move passes SWP_NOSIZE, so a size change made in WM_MOVING is ignored.
    SetWindowPosInternal(hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
    if (Window* ww = WinRaw(hwnd)) SendSyncPaintMessages(*ww);
  };

  MSG msg;
  ModalMessages fetch;
  bool handoffAsked = false;
  for (;;) {
    // The loop ends when the window is gone or has lost capture to another window.
    if (!Win(hwnd) || GetCapture() != hwnd) break;
    // A false result from Next ends the loop.
    if (!fetch.Next(msg)) break;
    if (msg.message == WM_CANCELMODE && (msg.hwnd == hwnd || msg.hwnd == nullptr)) break;
    bool done = false;
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        // The handoff is offered once per loop, only for top-level windows dragged with the button
        // held, and only after the cursor first leaves start. If the handoff accepts, the loop
        // ends without applying that position.
        if (buttonDown && !handoffAsked && !w->Parent && !(msg.pt == start)) {
          handoffAsked = true;
          const MoveSizeHandoff& handoff = CurrentMoveSizeHandoff();
          if (handoff && handoff(hwnd, cmd, start)) {
            done = true;
            break;
          }
        }
        apply(msg.pt);
        break;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
        // The release point is applied once more so the final position matches it.
        apply(msg.pt);
        done = true;
        break;
      case WM_LBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_NCLBUTTONDBLCLK:
        // In click-to-finish mode, any left click ends the loop at the last applied position.
        if (!buttonDown) done = true;
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          // Escape restores orig directly in parent coordinates, without sending WM_MOVING or
          // WM_SIZING; Enter keeps the current rectangle.
          SetWindowPosInternal(hwnd, nullptr, orig.Left, orig.Top, orig.Width(), orig.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
          done = true;
        } else if (msg.wParam == VK_RETURN) {
          done = true;
        }
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MOUSEWHEEL:
        break;  // swallowed while moving
      default:
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        break;
    }
    if (done) break;
  }
  // Capture is released only if this window still holds it, and the end notifications go only to a
  // window that still exists.
  if (GetCapture() == hwnd) ReleaseCapture();
  if (Win(hwnd)) {
    FireWinEvent(EVENT_SYSTEM_MOVESIZEEND, hwnd);
    SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
  }
  fetch.Repost();
}

}  // namespace kxwin::detail

namespace {

// A child first lets its parent decide, and a nonzero answer from the parent counts as handled.
// The low word of lParam is the hit code and the high word is the mouse message that caused the
// call.
LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  if ((w->Style & WS_CHILD) && w->Parent && SendMessage(w->Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // The SHORT cast keeps negative hit codes such as HTERROR (-2, arriving as 0xFFFE) negative.
  int hit = SHORT(LOWORD(std::uintptr_t(lParam)));
  UINT mouseMsg = HIWORD(std::uintptr_t(lParam));
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTCLIENT:
      // Returning FALSE without a class cursor leaves the cursor unchanged here.
      if (w->Class && w->Class->Cursor) {
        SetCursor(w->Class->Cursor);
        return TRUE;
      }
      return FALSE;
    case HTLEFT: case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP: case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    case HTERROR:
      // A hit on HTERROR beeps only on a button-down, and still shows the arrow.
      if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN) MessageBeep(0);
      break;
    default: break;
  }
  SetCursor(LoadCursor(nullptr, shape));
  return TRUE;
}

LRESULT DefSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Window* w = WinRaw(hwnd);
  if (!w) return 0;
  // A CBT hook can veto the command or destroy the window, so the handle is checked again.
  if (CbtVetoes(HCBT_SYSCOMMAND, wParam, lParam) || !WinRaw(hwnd)) return 0;
  switch (wParam & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE: {
      TRect r = ScreenRect(*w);
      // Moving and sizing get a second CBT check that receives the current screen rectangle.
      if (CbtVetoes(HCBT_MOVESIZE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&r))) break;
      if (WinRaw(hwnd)) MoveSizeLoop(hwnd, wParam);
      break;
    }
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      ShowWindow(hwnd, SW_MAXIMIZE);
      break;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      break;
    case SC_CLOSE:
      // The CS_NOCLOSE class style suppresses the close request.
      if (!(w->Class && (w->Class->Style & CS_NOCLOSE))) SendMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_MOUSEMENU:
      // For SC_MOUSEMENU lParam holds the click point; for SC_KEYMENU it holds the menu character,
      // which is 0 when Alt or F10 is pressed alone.
      if (GetMenu(hwnd)) TrackMenuBar(hwnd, true, TPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0);
      break;
    case SC_KEYMENU:
      if (GetMenu(hwnd)) TrackMenuBar(hwnd, false, TPoint{}, char32_t(lParam));
      break;
    default:
      break;
  }
  return 0;
}

LRESULT DefNcButtonDown(HWND hwnd, WPARAM hit) {
  Window* w = WinRaw(hwnd);
  if (!w) return 0;
  switch (int(hit)) {
    case HTCAPTION: {
      // A caption click first activates the top-level ancestor unless it has WS_EX_NOACTIVATE,
      // then starts a move through WM_SYSCOMMAND, so the move can be intercepted.
      HWND top = RootOf(hwnd);
      Window* t = WinRaw(top);
      if (t && !(t->ExStyle & WS_EX_NOACTIVATE) && GetActiveWindow() != top) SetActiveWindow(top);
      if (IsWindow(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
      break;
    }
    case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOM: case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      // Border hit codes map to WMSZ edges by offset: HTLEFT (10) becomes 1 and HTTOPRIGHT (14)
      // becomes WMSZ_TOPRIGHT (5), because both sets list their edges in the same order.
      SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + WPARAM(int(hit) - HTLEFT + 1), 0);
      break;
    case HTMINBUTTON: case HTMAXBUTTON: case HTCLOSE:
      // A caption button only records the press here; the action fires in DefNcButtonUp if the
      // button comes up over the same button.
      w->NcPressedHit = int(hit);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT DefNcButtonUp(HWND hwnd, WPARAM hit, LPARAM lParam) {
  Window* w = WinRaw(hwnd);
  if (!w) return 0;
  int pressed = w->NcPressedHit;
  // The press is cleared on every release, so releasing away from the button cancels it and a
  // later release cannot fire it.
  w->NcPressedHit = 0;
  if (pressed == 0 || pressed != int(hit)) return 0;
  switch (pressed) {
    case HTMINBUTTON: SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
    case HTMAXBUTTON: SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam); break;
    case HTCLOSE: SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam); break;
    default: break;
  }
  return 0;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // A resource ordinal in place of a name is not text and is not stored.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->Text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<TRect*>(lParam);  // rgrc[0] is the first member in both forms
      // Replaces the proposed window rectangle with the default client rectangle inside it.
      if (r) *r = DefaultClientRect(*w, *r);
      return 0;
    }
    case WM_NCHITTEST:
      return NcHitTestDefault(*w, TPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(hwnd);
      DrawDefaultFrame(*w, dc);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_NCACTIVATE:
      w->NcActive = wParam != 0;
      // The frame is repainted because the caption and border colours depend on NcActive; an
      // lParam of -1 skips the repaint.
      if (IsVisibleChain(*w) && lParam != -1 && !w->NcPending) SendMessage(hwnd, WM_NCPAINT, 1, 0);
      return TRUE;
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_CREATE:
      return 0;
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      w->Text = t ? t : "";
      // The title is drawn as part of the frame, so captioned windows repaint their frame.
      if (HasCaption(w->Style) && IsVisibleChain(*w)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
      FireWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam is the buffer size including the terminator, and n never splits a UTF-8 sequence.
      // For text "h\xC3\xA9llo" and wParam 3, n starts at 2; byte 2 is a continuation byte, so n
      // drops to 1 and only "h" is copied. The return value excludes the terminator.
      std::size_t n = std::min(w->Text.size(), std::size_t(wParam) - 1);
      // Do not cut a UTF-8 sequence in half.
      while (n > 0 && n < w->Text.size() && (static_cast<unsigned char>(w->Text[n]) & 0xC0) == 0x80) --n;
      std::memcpy(buf, w->Text.data(), n);
      buf[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      // This is the length in bytes, not in characters.
      return LRESULT(w->Text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      return DefSysCommand(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN:
      if (wParam == HTMENU) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
        return 0;
      }
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        ScrollBarMouseDown(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                           TPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      return DefNcButtonDown(hwnd, wParam);
    case WM_NCLBUTTONUP:
      return DefNcButtonUp(hwnd, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
      // A caption double-click toggles maximize on top-level windows with a maximize box; a
      // double-click on the system-menu icon closes the window.
      if (wParam == HTCAPTION && (w->Style & WS_MAXIMIZEBOX) && !(w->Style & WS_CHILD))
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) || IsIconic(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTSYSMENU && (w->Style & WS_SYSMENU))
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SETCURSOR:
      return DefSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
      // A child lets its parent decide first, and any nonzero parent answer is returned as is.
      if ((w->Style & WS_CHILD) && w->Parent) {
        LRESULT r = SendMessage(w->Parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // The high word of wParam is the minimized flag, so focus is set only when the window is
      // activated and not minimized.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && IsWindow(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_GETMINMAXINFO:
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Track limits apply only when the size changes and only to thick-framed or overlapped
      // windows. Minimized windows are capped at the maximum but not raised to the minimum.
      if (wp && !(wp->flags & SWP_NOSIZE) && ((w->Style & WS_THICKFRAME) || !(w->Style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mmi;
        TRect work, mon;
        ComputeMinMax(*w, mmi, work, mon);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        wp->cx = std::min(wp->cx, int(mmi.ptMaxTrackSize.X));
        wp->cy = std::min(wp->cy, int(mmi.ptMaxTrackSize.Y));
        if (!(w->Style & WS_MINIMIZE)) {
          wp->cx = std::max(wp->cx, int(mmi.ptMinTrackSize.X));
          wp->cy = std::max(wp->cy, int(mmi.ptMinTrackSize.Y));
        }
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // The WM_MOVE position is the client origin in parent coordinates; Rect.Left 100 with
      // Client.Left 8 gives 108.
      if (!(wp->flags & SWP_NOCLIENTMOVE))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top));
      // WM_SIZE is also sent on a state change even if the client size did not change; a minimized
      // window reports a size of 0.
      if ((!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED)) && Win(hwnd)) {
        WPARAM kind = (w->Style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                                                           : SIZE_RESTORED;
        LPARAM size = kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(w->Client.Width(), w->Client.Height());
        SendMessage(hwnd, WM_SIZE, kind, size);
      }
      return 0;
    }
    case WM_SHOWWINDOW:
      // Only visible popups hidden by their owner closing are flagged, so only those are shown
      // again when the owner reopens.
      if (lParam == SW_PARENTCLOSING && wParam == FALSE && (w->Style & WS_VISIBLE) && (w->Style & WS_POPUP)) {
        w->HiddenByOwner = true;
        SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (lParam == SW_PARENTOPENING && wParam != FALSE && w->HiddenByOwner) {
        w->HiddenByOwner = false;
        SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Returning 0 tells the caller nothing was erased; returning 1 means the class background
      // was filled.
      if (!w->Class || !w->Class->Background || !dc) return 0;
      FillClassBackground(*w, dc);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // With PRF_NONCLIENT, the frame is refreshed and the whole window picture copied first. The
      // viewport is then shifted by the client offset so erasing and client printing land inside
      // the frame, and the saved origin is restored afterwards.
      if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
      if (lParam & PRF_NONCLIENT) {
        // Paint the frame on the surface, then copy the window picture.
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        if (!Win(hwnd)) return 0;
        HDC wdc = GetWindowDC(hwnd);
        BitBlt(dc, 0, 0, w->Rect.Width(), w->Rect.Height(), wdc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd, wdc);
      }
      POINT org{};
      if (lParam & PRF_NONCLIENT) OffsetViewportOrgEx(dc, w->Client.Left, w->Client.Top, &org);
      if (lParam & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
      if (lParam & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, wParam, lParam);
      if (lParam & PRF_NONCLIENT) SetViewportOrgEx(dc, org.X, org.Y, nullptr);
      return 0;
    }
    case WM_PRINTCLIENT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HDC cdc = GetDC(hwnd);
      // Copies the client picture from the window's client DC to the target at its origin.
      BitBlt(dc, 0, 0, w->Client.Width(), w->Client.Height(), cdc, 0, 0, SRCCOPY);
      ReleaseDC(hwnd, cdc);
      return 0;
    }
    case WM_SETREDRAW:
      // Redraw is off only for FALSE, and turning it back on calls Touch.
      w->NoRedraw = wParam == FALSE;
      if (wParam) Touch(*w);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam is set when Alt is held, so Alt+F4 sends the close command to the
      // top-level ancestor.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        HWND top = RootOf(hwnd);
        SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt or F10 on its own goes to the menu bar of the top-level window (not the Alt of Alt+key).
      if ((wParam == VK_MENU && AltPressedAlone()) || wParam == VK_F10) {
        HWND top = RootOf(hwnd);
        if (GetMenu(top)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // Space and Escape (27) are excluded; any other Alt+character goes to the top-level menu bar
      // as a mnemonic.
      if (wParam != ' ' && wParam != 27) {
        HWND top = RootOf(hwnd);
        if (GetMenu(top)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      }
      return 0;
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR:
      return DefImeProc(hwnd, msg, wParam, lParam);
    case WM_NCRBUTTONUP:
      // a right click on the caption asks for the window menu
      if (wParam == HTCAPTION || wParam == HTSYSMENU) SendMessage(hwnd, WM_CONTEXTMENU, WPARAM(Key(hwnd)), lParam);
      return 0;
    case WM_CONTEXTMENU:
      // Only a top-level window with a system menu, asked about itself, shows the menu, and only
      // when the point hit-tests to the caption or system-menu icon. TPM_RETURNCMD returns the
      // chosen command, which is then sent as WM_SYSCOMMAND if the window survived tracking. Every
      // other case falls through and is forwarded to a child's parent.
      if (!(w->Style & WS_CHILD) && (w->Style & WS_SYSMENU) && reinterpret_cast<HWND>(wParam) == hwnd) {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, lParam);
        if (hit == HTCAPTION || hit == HTSYSMENU) {
          const UINT cmd = UINT(TrackPopupMenu(GetSystemMenu(hwnd, FALSE), TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0,
                                               hwnd, nullptr));
          if (cmd && IsWindow(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, cmd, lParam);
          return 0;
        }
      }
      [[fallthrough]];
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      if ((w->Style & WS_CHILD) && w->Parent) return SendMessage(w->Parent, msg, wParam, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Edit and list boxes get window colours; every other control gets the 3D face colour, and
      // the matching system brush is returned.
      bool editLike = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(editLike ? COLOR_WINDOW : COLOR_3DFACE));
      return LRESULT(Key(GetSysColorBrush(editLike ? COLOR_WINDOW : COLOR_3DFACE)));
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      // TRUE allows the session to end and allows a minimized window to be restored.
      return TRUE;
    case WM_GETICON:
      // A nonzero wParam returns the class big icon; zero returns the small icon, falling back to
      // the big one.
      return w->Class ? LRESULT(Key(wParam ? w->Class->Icon : w->Class->IconSm ? w->Class->IconSm : w->Class->Icon)) : 0;
    default:
      return 0;
  }
}
