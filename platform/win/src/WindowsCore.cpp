// Window classes, creation and destruction, window longs, properties, text and relations.
#include <algorithm>
#include <cstring>

#include "WinCore.h"

using namespace kxwin::detail;

namespace kxwin::detail {

// Keeps a window tree in shared state: a class registry keyed by upper-cased name, a map of live
// windows, a top-level z-order list with topmost windows in front, and a child list per parent
// whose front is the top of the z-order. CreateWindowEx finds or lazily registers a class, links
// the new window into its sibling list, then sends the creation messages in order, stopping
// whenever a CBT hook vetoes or a handler destroys the window. DestroyWindow hides the window,
// destroys its owned windows, moves capture, focus and activation away, marks the subtree, sends
// WM_DESTROY parent-first and then frees windows children-first after WM_NCDESTROY, clearing
// shared-state references to them. Window and class longs, properties, text, relation queries,
// coordinate mapping through parent client origins and rectangle helpers all read these same
// structures.
TRect VirtualScreenRect() {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // Zero or negative virtual-screen metrics fall back to the primary screen size, then to
  // 1024x768, so the returned width and height are always positive.
  if (w <= 0 || h <= 0) {
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
  }
  if (w <= 0 || h <= 0) { w = 1024; h = 768; }
  return Bounds(x, y, w, h);
}

// Rect is relative to the parent's client area, so the parent's client origin is added, recursing
// up the chain through ClientOriginScreen. Example: child Rect.Left 10 in a top-level at screen x
// 100 with Client.Left 8 gives 118. A top-level Rect is already in screen coordinates, and an
// unresolvable parent leaves Rect unchanged.
TPoint WindowOriginScreen(const Window& w) {
  TPoint p{w.Rect.Left, w.Rect.Top};
  if (w.Parent) {
    if (Window* par = WinRaw(w.Parent)) {
      TPoint c = ClientOriginScreen(*par);
      p.X += c.X;
      p.Y += c.Y;
    }
  }
  return p;
}

// Client holds the client area's offset inside the window rectangle, so the client origin is the
// window origin moved by Client.Left and Client.Top.
TPoint ClientOriginScreen(const Window& w) {
  TPoint o = WindowOriginScreen(w);
  return TPoint{o.X + w.Client.Left, o.Y + w.Client.Top};
}

// Keeps the window's size and only moves its top-left corner to screen coordinates.
TRect ScreenRect(const Window& w) {
  TPoint o = WindowOriginScreen(w);
  return Bounds(o.X, o.Y, w.Rect.Width(), w.Rect.Height());
}

// True only if this window and every ancestor have WS_VISIBLE; a parent handle that no longer
// resolves ends the loop with false.
bool IsVisibleChain(const Window& w) {
  const Window* p = &w;
  while (p) {
    if (!(p->Style & WS_VISIBLE)) return false;
    if (!p->Parent) return true;
    p = WinRaw(p->Parent);
  }
  return false;
}

// Follows Parent links only, never Owner, up to the top-level ancestor; stops at the last window
// that resolves, and returns null for an unknown handle.
HWND RootOf(HWND h) {
  Window* w = WinRaw(h);
  while (w && w->Parent) {
    Window* p = WinRaw(w->Parent);
    if (!p) break;
    w = p;
  }
  return w ? w->Handle : nullptr;
}

// Returns the list that orders w among its siblings: the parent's Children or the global TopLevels
// list, or null when the parent handle does not resolve.
std::vector<HWND>* SiblingList(Window& w) {
  if (w.Parent) {
    Window* p = WinRaw(w.Parent);
    return p ? &p->Children : nullptr;
  }
  return &S().TopLevels;
}

namespace {

// Integer atoms are found by a linear scan over all classes; names are upper-cased so lookup is
// case-insensitive. On a miss the name is offered to RegisterSystemClass and looked up once more.
std::shared_ptr<WindowClass> FindClass(LPCSTR name) {
  if (!name) return nullptr;
  auto& m = S().Classes;
  if (IS_INTRESOURCE(name)) {
    ATOM atom = ATOM(reinterpret_cast<std::uintptr_t>(name));
    for (auto& [k, c] : m)
      if (c->Atom == atom) return c;
    return nullptr;
  }
  std::string key = Upper(name);
  auto it = m.find(key);
  if (it != m.end()) return it->second;
  // The system's own control classes register themselves on first use.
  if (!RegisterSystemClass(key)) return nullptr;
  it = m.find(key);
  return it == m.end() ? nullptr : it->second;
}

// Topmost windows go to the very front; others are inserted before the first non-topmost or stale
// entry, i.e. at the top of the non-topmost band. Example: [T1, T2, A, B] plus non-topmost C gives
// [T1, T2, C, A, B].
void InsertTopLevel(HWND h, bool topmost) {
  auto& list = S().TopLevels;
  if (topmost) {
    list.insert(list.begin(), h);
    return;
  }
  auto pos = std::find_if(list.begin(), list.end(), [](HWND x) {
    Window* w = WinRaw(x);
    return !w || !(w->ExStyle & WS_EX_TOPMOST);
  });
  list.insert(pos, h);
}

// Removes every occurrence of the handle, and does nothing when the parent no longer resolves.
void Unlink(Window& w) {
  std::vector<HWND>* list = SiblingList(w);
  if (list) list->erase(std::remove(list->begin(), list->end(), w.Handle), list->end());
}

// Sends WM_DESTROY to a window before its children; the child list is copied because handlers may
// change it during the recursion. The caret is destroyed first if this window owns it.
void SendDestroy(HWND h) {
  WindowPtr w = Win(h);
  if (!w) return;
  State& s = S();
  if (s.Caret.Owner == h) DestroyCaret();
  SendMessage(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids = w->Children;
  for (HWND c : kids) SendDestroy(c);
}

// Frees children first, then sends WM_NCDESTROY to this window, then drops its timers, queued
// messages and every shared-state field shown here that names it.
void FreeWindow(HWND h) {
  WindowPtr w = Win(h);
  if (!w) return;
  std::vector<HWND> kids = w->Children;
  for (HWND c : kids) FreeWindow(c);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  State& s = S();
  // Set after WM_NCDESTROY; DestroyWindow skips windows with Destroyed when collecting owned
  // windows.
  w->Destroyed = true;
  KillTimersFor(h);
  RemoveMessagesFor(h);
  if (s.Focus == h) s.Focus = nullptr;
  if (s.Active == h) s.Active = nullptr;
  if (s.Capture == h) s.Capture = nullptr;
  if (s.TrackLeave == h) s.TrackLeave = nullptr;
  if (s.TrackLeaveNcWindow == h) s.TrackLeaveNcWindow = nullptr;
  if (s.HoverWindow == h) s.HoverWindow = nullptr;
  if (s.ClipboardOwner == h) s.ClipboardOwner = nullptr;
  if (s.LastDownHwnd == h) s.LastDownHwnd = nullptr;
  s.ImcOfWindow.erase(Key(h));
  Unlink(*w);
  w->Props.clear();
  w->Children.clear();
  // Lowering the class's window count lets UnregisterClass succeed once it reaches zero.
  if (w->Class) w->Class->Windows--;
  s.Windows.erase(Key(h));
  TouchDesktop();
}

}  // namespace

void KillTimersFor(HWND h) {
  auto& t = S().Timers;
  // erase returns the next iterator, so the loop advances only when nothing was erased.
  for (auto it = t.begin(); it != t.end();) {
    if (it->second.Hwnd == h) it = t.erase(it);
    else ++it;
  }
}

// Drops the window's messages from both the posted queue and the converted-input queue.
void RemoveMessagesFor(HWND h) {
  auto& q = S().Posted;
  q.erase(std::remove_if(q.begin(), q.end(), [h](const MSG& m) { return m.hwnd == h; }), q.end());
  auto& c = S().ConvertedInput;
  c.erase(std::remove_if(c.begin(), c.end(), [h](const MSG& m) { return m.hwnd == h; }), c.end());
}

}  // namespace kxwin::detail

// ---------------------------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------------------------
ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  // Null, integer-atom and empty names are rejected, and so is a name already registered under any
  // letter case.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) return 0;
  State& s = S();
  std::string key = Upper(wc->lpszClassName);
  if (s.Classes.count(key)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->Name = wc->lpszClassName;
  c->Style = wc->style;
  c->Proc = wc->lpfnWndProc;
  // Extra byte counts are clamped to 0..4096, so a negative request gives no extra bytes.
  c->ClsExtra = std::clamp(wc->cbClsExtra, 0, 4096);
  c->WndExtra = std::clamp(wc->cbWndExtra, 0, 4096);
  c->Instance = wc->hInstance;
  c->Icon = wc->hIcon;
  c->IconSm = wc->hIconSm;
  c->Cursor = wc->hCursor;
  c->Background = wc->hbrBackground;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->MenuName = wc->lpszMenuName;
  c->Extra.assign(std::size_t(c->ClsExtra), 0);
  // When NextAtom reaches 0xFFFF registration fails without storing the class; atoms only increase
  // and are not reused after UnregisterClass.
  if (s.NextAtom == 0xFFFF) return 0;
  c->Atom = s.NextAtom++;
  s.Classes[key] = c;
  return c->Atom;
}

// Copies the basic fields into the extended struct and delegates, so the same validation and atom
// assignment apply.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) return 0;
  WNDCLASSEX ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassEx(&ex);
}

// Refuses while any window still uses the class; the instance argument is ignored. Erasing by the
// stored name also works when the lookup was by atom.
BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
  auto c = FindClass(name);
  if (!c || c->Windows > 0) return FALSE;
  S().Classes.erase(Upper(c->Name));
  return TRUE;
}

// The menu name is never reported; the class name points into the class's own Name string.
BOOL GetClassInfoEx(HINSTANCE, LPCSTR name, WNDCLASSEX* wc) {
  auto c = FindClass(name);
  if (!c || !wc) return FALSE;
  wc->style = c->Style;
  wc->lpfnWndProc = c->Proc;
  wc->cbClsExtra = c->ClsExtra;
  wc->cbWndExtra = c->WndExtra;
  wc->hInstance = c->Instance;
  wc->hIcon = c->Icon;
  wc->hIconSm = c->IconSm;
  wc->hCursor = c->Cursor;
  wc->hbrBackground = c->Background;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = c->Name.c_str();
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASS* wc) {
  WNDCLASSEX ex;
  if (!wc || !GetClassInfoEx(inst, name, &ex)) return FALSE;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = ex.lpszClassName;
  return TRUE;
}

std::string GetClassNameStr(HWND hwnd) {
  // The desktop handle has no entry in the window map, so it reports a fixed class name.
  if (hwnd == DesktopHwnd()) return "#32769";
  Window* w = WinRaw(hwnd);
  return (w && w->Class) ? w->Class->Name : std::string();
}

// Copies at most maxCount-1 characters, always terminates, and returns the copied length. Example:
// "BUTTON" with maxCount 4 yields "BUT" and 3.
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  std::string n = GetClassNameStr(hwnd);
  int len = std::min(int(n.size()), maxCount - 1);
  std::memcpy(buffer, n.data(), std::size_t(len));
  buffer[len] = 0;
  return len;
}

// Handles are returned as their integer keys. Any index without a case reads LONG_PTR-sized class
// extra bytes only when the whole value fits: with 16 extra bytes and 8-byte values, index 8 reads
// bytes 8..15 and index 9 returns 0.
LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Window* w = WinRaw(hwnd);
  if (!w || !w->Class) return 0;
  WindowClass& c = *w->Class;
  switch (index) {
    case GCL_STYLE: return LONG_PTR(c.Style);
    case GCL_WNDPROC: return c.Proc.ToLong();
    case GCL_HBRBACKGROUND: return LONG_PTR(Key(c.Background));
    case GCL_HCURSOR: return LONG_PTR(Key(c.Cursor));
    case GCL_HICON: return LONG_PTR(Key(c.Icon));
    case GCL_HICONSM: return LONG_PTR(Key(c.IconSm));
    case GCL_HMODULE: return LONG_PTR(Key(c.Instance));
    case GCL_CBWNDEXTRA: return c.WndExtra;
    case GCL_CBCLSEXTRA: return c.ClsExtra;
    case GCW_ATOM: return c.Atom;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= c.Extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, c.Extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

// The old value is read before writing. Indexes without a case here, including the read-only ones,
// go through the extra-bytes bounds check and return 0 without writing when it fails.
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = WinRaw(hwnd);
  if (!w || !w->Class) return 0;
  WindowClass& c = *w->Class;
  LONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCL_STYLE: c.Style = UINT(value); break;
    case GCL_WNDPROC: c.Proc = WNDPROC::FromLong(value); break;
    case GCL_HBRBACKGROUND: c.Background = HandleOf<HBRUSH>(std::uintptr_t(value)); break;
    case GCL_HCURSOR: c.Cursor = HandleOf<HCURSOR>(std::uintptr_t(value)); break;
    case GCL_HICON: c.Icon = HandleOf<HICON>(std::uintptr_t(value)); break;
    case GCL_HICONSM: c.IconSm = HandleOf<HICON>(std::uintptr_t(value)); break;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= c.Extra.size()) {
        std::memcpy(c.Extra.data() + index, &value, sizeof value);
        break;
      }
      return 0;
  }
  return old;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------------------------
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  State& s = S();
  // No windows are created while the state is being reset.
  if (s.Resetting) return nullptr;
  auto cls = FindClass(className);
  if (!cls) return nullptr;
  // HWND_MESSAGE and the desktop both mean no parent; the message-only flag hides the window from
  // enumeration, FindWindowEx and GetTopWindow.
  bool messageOnly = parent == HWND_MESSAGE;
  if (messageOnly) parent = nullptr;
  if (parent == DesktopHwnd()) parent = nullptr;
  // A WS_CHILD window needs a live parent; a non-child given a parent handle that does not resolve
  // also fails.
  if (style & WS_CHILD) {
    if (!Win(parent)) return nullptr;
  } else if (parent && !Win(parent)) {
    return nullptr;
  }
  // A window that is neither child nor popup is treated as overlapped and gets a caption and
  // sibling clipping.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  bool child = (style & WS_CHILD) != 0;

  // Default positions and sizes for overlapped windows.
  if (x == CW_USEDEFAULT) {
    if (child || (style & WS_POPUP)) x = y = 0;
    else {
      // Overlapped windows cascade in eight steps of 26 pixels: a counter of 10 gives n 2 and
      // position (92, 82). The y argument is replaced whenever x is CW_USEDEFAULT.
      int n = int(s.CreationCounter % 8);
      x = 40 + 26 * n;
      y = 30 + 26 * n;
    }
  }
  if (width == CW_USEDEFAULT) {
    // height is only defaulted together with width.
    if (child || (style & WS_POPUP)) width = height = 0;
    else { width = 640; height = 480; }
  }
  width = std::max(0, width);
  height = std::max(0, height);

  auto w = std::make_shared<Window>();
  std::uintptr_t hv = NewHandle();
  HWND h = HandleOf<HWND>(hv);
  w->Handle = h;
  w->Class = cls;
  // Visible, minimized and maximized bits are stripped here and applied after the creation
  // messages by MinMaximize and ShowWindow.
  w->Style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->ExStyle = exStyle;
  w->Instance = instance;
  w->MessageOnly = messageOnly;
  if (child) {
    w->Parent = parent;
    // For a child the menu argument carries the control id; for a top-level window the parent
    // argument becomes the owner, reduced to its root.
    w->Id = LONG_PTR(Key(menu));
  } else {
    w->Owner = parent ? RootOf(parent) : nullptr;
    w->Menu = menu;
  }
  w->Extra.assign(std::size_t(cls->WndExtra), 0);
  // The procedure stack starts with the class procedure; GWL_WNDPROC reads its top.
  w->Procs.push_back(cls->Proc);
  w->CreationOrder = ++s.CreationCounter;
  cls->Windows++;
  s.Windows[hv] = w;
  // The window is registered and linked before any message, so hooks and handlers can already find
  // it.
  if (child) Win(parent)->Children.push_back(h);  // new children go to the bottom
  else InsertTopLevel(h, (exStyle & WS_EX_TOPMOST) != 0);

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  {
    // The window already exists when the CBT hook runs, so a veto frees it directly with
    // Destroying set and no WM_DESTROY is sent.
    CBT_CREATEWND cbt{&cs, child ? HWND_BOTTOM : HWND_TOP};
    if (CbtVetoes(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt))) {
      if (Win(h)) {
        w->Destroying = true;
        FreeWindow(h);
      }
      return nullptr;
    }
    if (!Win(h)) return nullptr;
  }
  // Only sizable or overlapped windows get WM_GETMINMAXINFO, and only the maximum tracking size is
  // applied, clamping the requested size from above.
  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO mmi;
    TRect work, mon;
    ComputeMinMax(*w, mmi, work, mon);
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!Win(h)) return nullptr;
    cs.cx = std::min(cs.cx, int(mmi.ptMaxTrackSize.X));
    cs.cy = std::min(cs.cy, int(mmi.ptMaxTrackSize.Y));
  }
  // Until WM_NCCALCSIZE answers, the client area covers the whole window.
  w->Rect = Bounds(cs.x, cs.y, cs.cx, cs.cy);
  w->NormalRect = w->Rect;
  w->Client = Bounds(0, 0, cs.cx, cs.cy);
  ResizeSurface(*w);

  // A zero result from WM_NCCREATE cancels creation; the window is freed without WM_DESTROY.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (Win(h)) {
      w->Destroying = true;
      FreeWindow(h);
    }
    return nullptr;
  }
  if (!Win(h)) return nullptr;
  {
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = w->Rect;
    SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&p.rgrc[0]));
    if (!Win(h)) return nullptr;
    TRect c = p.rgrc[0];
    c.Right = std::max(c.Left, c.Right);
    c.Bottom = std::max(c.Top, c.Bottom);
    // The calculated client rectangle is stored relative to the window rectangle, with an inverted
    // result collapsed to zero size. Example: Rect (100,100,300,250) and answer (104,130,296,246)
    // give Client (4,30,196,146).
    w->Client = TRect{c.Left - w->Rect.Left, c.Top - w->Rect.Top, c.Right - w->Rect.Left, c.Bottom - w->Rect.Top};
  }
  // A -1 from WM_CREATE goes through the full DestroyWindow path, so WM_DESTROY is sent.
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!Win(h)) return nullptr;
  FireWinEvent(EVENT_OBJECT_CREATE, h);
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Client.Width(), w->Client.Height()));
  // WM_MOVE reports the client origin in the parent's coordinates.
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->Rect.Left + w->Client.Left, w->Rect.Top + w->Client.Top));
  if (!Win(h)) return nullptr;
  w->GotSize = true;
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, int(w->Id)), reinterpret_cast<LPARAM>(h));
  if (!Win(h)) return nullptr;

  // Initial minimize or maximize goes through MinMaximize and SetWindowPosInternal; children also
  // keep their z-order.
  if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    TRect r;
    UINT f = MinMaximize(*w, (style & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE, r);
    f |= (style & WS_CHILD) ? (SWP_NOACTIVATE | SWP_NOZORDER) : 0;
    SetWindowPosInternal(h, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(), f | SWP_NOACTIVATE);
  }
  if ((style & WS_VISIBLE) && Win(h)) {
    ShowWindow(h, SW_SHOW);
  }
  // A handler during showing may have destroyed the window, so the handle is returned only if it
  // still resolves.
  return Win(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  WindowPtr w = Win(hwnd);
  // Destroying blocks re-entrant destruction; the CBT hook is skipped during a reset and both
  // checks are repeated after it runs.
  if (!w || w->Destroying) return FALSE;
  if (!S().Resetting && CbtVetoes(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return FALSE;
  if (!Win(hwnd) || w->Destroying) return FALSE;
  State& s = S();
  w->Destroying = true;
  bool child = (w->Style & WS_CHILD) != 0;

  // Hiding comes first, before owned windows and focus are dealt with.
  if (w->Style & WS_VISIBLE) {
    SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (!Win(hwnd)) return TRUE;
  }
  if (s.Active == hwnd) ActivateOtherWindow(hwnd);
  // Owned windows go first.
  if (!child) {
    std::vector<HWND> owned;
    for (auto& [k, o] : s.Windows)
      if (o->Owner == hwnd && !o->Destroyed) owned.push_back(o->Handle);
    for (HWND o : owned) DestroyWindow(o);
    if (!Win(hwnd)) return TRUE;
  }
  // Capture, focus and activation leave the window and its children.
  if (s.Capture && (s.Capture == hwnd || IsChild(hwnd, s.Capture))) ReleaseCapture();
  // Focus inside the subtree moves to the parent when it is alive and not itself being destroyed,
  // otherwise to nothing.
  if (s.Focus && (s.Focus == hwnd || IsChild(hwnd, s.Focus))) {
    HWND parent = child ? w->Parent : nullptr;
    if (parent && !Win(parent)) parent = nullptr;
    if (parent && WinRaw(parent)->Destroying) parent = nullptr;
    SetFocus(parent);
  }
  // Active is checked again because the steps since the first check can change it.
  if (s.Active == hwnd) ActivateOtherWindow(hwnd);
  if (!Win(hwnd)) return TRUE;
  if (child && !(w->ExStyle & WS_EX_NOPARENTNOTIFY) && Win(w->Parent))
    SendMessage(w->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, int(w->Id)), reinterpret_cast<LPARAM>(hwnd));
  FireWinEvent(EVENT_OBJECT_DESTROY, hwnd);
  // Mark the subtree so nested DestroyWindow calls on children are refused.
  std::function<void(Window&)> mark = [&](Window& x) {
    x.Destroying = true;
    for (HWND c : x.Children)
      if (Window* cw = WinRaw(c)) mark(*cw);
  };
  mark(*w);
  // WM_DESTROY goes parent-first; FreeWindow then frees children-first.
  SendDestroy(hwnd);
  if (!Win(hwnd)) return TRUE;
  FreeWindow(hwnd);
  return TRUE;
}

// The desktop counts as a window even though it has no map entry.
BOOL IsWindow(HWND hwnd) { return hwnd == DesktopHwnd() || Win(hwnd) != nullptr; }
BOOL IsWindowVisible(HWND hwnd) {
  if (hwnd == DesktopHwnd()) return TRUE;
  Window* w = WinRaw(hwnd);
  return w && IsVisibleChain(*w);
}
BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  return w && !(w->Style & WS_DISABLED);
}
BOOL IsIconic(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  return w && (w->Style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  return w && (w->Style & WS_MAXIMIZE);
}
// Only WS_CHILD links are followed, so owned popups are never children, and a window is not its
// own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = WinRaw(hwnd);
  while (w && (w->Style & WS_CHILD) && w->Parent) {
    if (w->Parent == parent) return TRUE;
    w = WinRaw(w->Parent);
  }
  return FALSE;
}
BOOL IsWindowUnicode(HWND hwnd) { return IsWindow(hwnd); }

// Returns whether the window was disabled before the call. Disabling sends WM_CANCELMODE first,
// drops focus held inside the subtree and releases capture only when this exact window holds it.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowPtr w = Win(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->Style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->Style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    if (!Win(hwnd)) return FALSE;
    w->Style |= WS_DISABLED;
    State& s = S();
    if (s.Focus && (s.Focus == hwnd || IsChild(hwnd, s.Focus))) SetFocus(nullptr);
    if (s.Capture == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// ---------------------------------------------------------------------------------------------
// Window longs and properties
// ---------------------------------------------------------------------------------------------
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = WinRaw(hwnd);
  if (!w) return 0;
  switch (index) {
    // The current procedure is the top of the procedure stack.
    case GWL_WNDPROC: return w->Procs.empty() ? 0 : w->Procs.back().ToLong();
    case GWL_HINSTANCE: return LONG_PTR(Key(w->Instance));
    // The same index means parent for a child and owner otherwise; GWL_ID likewise means control
    // id or menu.
    case GWL_HWNDPARENT: return LONG_PTR(Key((w->Style & WS_CHILD) ? w->Parent : w->Owner));
    case GWL_ID: return (w->Style & WS_CHILD) ? w->Id : LONG_PTR(Key(w->Menu));
    case GWL_STYLE: return LONG_PTR(w->Style);
    case GWL_EXSTYLE: return LONG_PTR(w->ExStyle);
    case GWL_USERDATA: return w->UserData;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= w->Extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->Extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WindowPtr w = Win(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    // Returns whatever SetWindowProcValue returns, not the value read above.
    case GWL_WNDPROC: return SetWindowProcValue(*w, value);
    case GWL_HINSTANCE: w->Instance = HandleOf<HINSTANCE>(std::uintptr_t(value)); break;
    case GWL_HWNDPARENT:
      if (!(w->Style & WS_CHILD)) {
        HWND o = HandleOf<HWND>(std::uintptr_t(value));
        // The owner is stored as the root of the given window; a stale handle or the window itself
        // clears it. Child windows ignore this index.
        w->Owner = (o && Win(o) && o != hwnd) ? RootOf(o) : nullptr;
      }
      break;
    case GWL_ID:
      if (w->Style & WS_CHILD) w->Id = value;
      else w->Menu = HandleOf<HMENU>(std::uintptr_t(value));
      break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // Handlers of WM_STYLECHANGING may rewrite styleNew, and that value is what gets stored.
      STYLESTRUCT ss{DWORD(old), DWORD(value)};
      SendMessage(hwnd, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
      if (!Win(hwnd)) return 0;
      if (index == GWL_STYLE) {
        w->Style = ss.styleNew;
      } else {
        DWORD before = w->ExStyle;
        w->ExStyle = ss.styleNew;
        // Dropping WS_EX_LAYERED resets the layered attributes, image and alpha to their unlayered
        // values.
        if ((before & WS_EX_LAYERED) && !(w->ExStyle & WS_EX_LAYERED)) {
          w->LayeredAttrSet = false;
          w->PerPixel = false;
          w->LayeredImage.SetSize(0, 0);
          w->UlwAlpha = 255;
          w->UlwKeyed = false;
        }
        if ((before ^ w->ExStyle) & WS_EX_TOPMOST) {
          // Keep the top-level list ordered: topmost windows first.
          auto& list = S().TopLevels;
          // stable_partition keeps order within each band: [A, T, B] with A made topmost becomes
          // [A, T, B], with B made topmost becomes [T, B, A].
          std::stable_partition(list.begin(), list.end(), [](HWND x) {
            Window* q = WinRaw(x);
            return q && (q->ExStyle & WS_EX_TOPMOST);
          });
        }
      }
      SendMessage(hwnd, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
      if (Window* ww = WinRaw(hwnd)) Touch(*ww);
      break;
    }
    case GWL_USERDATA: w->UserData = value; break;
    default:
      if (index >= 0 && std::size_t(index) + sizeof(LONG_PTR) <= w->Extra.size()) {
        std::memcpy(w->Extra.data() + index, &value, sizeof value);
        break;
      }
      return 0;
  }
  return old;
}

namespace {
// Atoms become "#" plus their number, names are upper-cased so lookup ignores case, and null gives
// an empty key that SetProp rejects. Example: atom 5 gives "#5".
std::string PropKey(LPCSTR name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return Upper(name);
}
}  // namespace

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = WinRaw(hwnd);
  std::string k = PropKey(name);
  if (!w || k.empty()) return FALSE;
  // An existing property with the same key is overwritten.
  w->Props[k] = data;
  return TRUE;
}
HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Window* w = WinRaw(hwnd);
  if (!w) return nullptr;
  auto it = w->Props.find(PropKey(name));
  return it == w->Props.end() ? nullptr : it->second;
}
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = WinRaw(hwnd);
  if (!w) return nullptr;
  auto it = w->Props.find(PropKey(name));
  if (it == w->Props.end()) return nullptr;
  HANDLE v = it->second;
  w->Props.erase(it);
  return v;
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  // A null text is sent as an empty string; the window procedure's answer decides the result.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // Terminating first means an invalid window leaves an empty string in the buffer.
  buffer[0] = 0;
  if (!IsWindow(hwnd)) return 0;
  return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextLength(HWND hwnd) { return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
std::string GetWindowTextStr(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  if (n <= 0) return {};
  std::string buf(std::size_t(n) + 1, '\0');
  int got = GetWindowText(hwnd, buf.data(), n + 1);
  // The result is trimmed to the count actually copied, so text that shrank between the two
  // messages does not leave trailing zeros.
  buf.resize(std::size_t(std::max(0, got)));
  return buf;
}

// ---------------------------------------------------------------------------------------------
// Relations
// ---------------------------------------------------------------------------------------------
HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = WinRaw(hwnd);
  if (!w) return nullptr;
  switch (cmd) {
    // Child windows report no owner.
    case GW_OWNER: return (w->Style & WS_CHILD) ? nullptr : w->Owner;
    case GW_CHILD: return w->Children.empty() ? nullptr : w->Children.front();
    case GW_ENABLEDPOPUP: {
      // Returns the first visible, enabled top-level window owned by hwnd, in z-order.
      for (HWND t : S().TopLevels) {
        Window* o = WinRaw(t);
        if (o && o->Owner == hwnd && (o->Style & WS_VISIBLE) && !(o->Style & WS_DISABLED)) return t;
      }
      return nullptr;
    }
    default: break;
  }
  // First and last are returned even if hwnd is missing from its sibling list; next and previous
  // then give null.
  std::vector<HWND>* list = SiblingList(*w);
  if (!list || list->empty()) return nullptr;
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return list->front();
    case GW_HWNDLAST: return list->back();
    case GW_HWNDNEXT: return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

// A popup reports its owner, but an owned overlapped window reports null.
HWND GetParent(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  if (!w) return nullptr;
  if (w->Style & WS_CHILD) return w->Parent;
  if (w->Style & WS_POPUP) return w->Owner;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = WinRaw(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->Parent ? w->Parent : DesktopHwnd();
    case GA_ROOT: return RootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND r = RootOf(hwnd);
      // The owner chain is walked at most 256 steps, so an ownership cycle cannot loop forever.
      for (int guard = 0; guard < 256; ++guard) {
        Window* x = WinRaw(r);
        if (!x || !x->Owner) break;
        r = x->Owner;
      }
      return r;
    }
    default: return nullptr;
  }
}

HWND SetParent(HWND child, HWND newParent) {
  WindowPtr w = Win(child);
  if (newParent == DesktopHwnd()) newParent = nullptr;
  // Rejects a stale new parent, the window itself and any descendant, which would form a cycle.
  // The previous parent is returned, or the desktop for a top-level window.
  if (!w || (newParent && !Win(newParent)) || newParent == child || (newParent && IsChild(child, newParent)))
    return nullptr;
  HWND old = w->Parent ? w->Parent : DesktopHwnd();
  bool visible = (w->Style & WS_VISIBLE) != 0;
  Unlink(*w);
  if (newParent) {
    w->Parent = newParent;
    w->Owner = nullptr;
    // The window goes to the front of the new parent's children, the top of its z-order; Rect is
    // kept unchanged and is now relative to the new parent.
    Win(newParent)->Children.insert(Win(newParent)->Children.begin(), child);
  } else {
    w->Parent = nullptr;
    InsertTopLevel(child, (w->ExStyle & WS_EX_TOPMOST) != 0);
  }
  // An active window that becomes a child hands activation to another window.
  if (S().Active == child && newParent) ActivateOtherWindow(child);
  SetWindowPosInternal(child, HWND_TOP, w->Rect.Left, w->Rect.Top, 0, 0,
                       SWP_NOSIZE | (visible ? SWP_SHOWWINDOW : 0) | SWP_NOACTIVATE);
  Touch(*w);
  return old;
}

HWND GetTopWindow(HWND hwnd) {
  // Null and the desktop both mean the top-level list; message-only windows are skipped.
  if (!hwnd || hwnd == DesktopHwnd()) {
    for (HWND t : S().TopLevels)
      if (Window* w = WinRaw(t); w && !w->MessageOnly) return t;
    return nullptr;
  }
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() { return DesktopHwnd(); }

namespace {
bool MatchWindow(Window& w, LPCSTR cls, LPCSTR name) {
  // Class names compare case-insensitively and an atom class filter matches any class; the window
  // name must match the stored text exactly.
  if (cls && !IS_INTRESOURCE(cls) && Upper(w.Class->Name) != Upper(cls)) return false;
  if (name && w.Text != name) return false;
  return true;
}
}  // namespace

HWND FindWindowEx(HWND parent, HWND after, LPCSTR cls, LPCSTR name) {
  std::vector<HWND> list;
  if (!parent || parent == DesktopHwnd()) list = S().TopLevels;
  else if (Window* p = WinRaw(parent)) list = p->Children;
  else return nullptr;
  // Searching starts just after `after`, so an `after` not in the list finds nothing.
  bool started = after == nullptr;
  for (HWND h : list) {
    if (!started) {
      if (h == after) started = true;
      continue;
    }
    Window* w = WinRaw(h);
    if (w && !w->MessageOnly && MatchWindow(*w, cls, name)) return h;
  }
  return nullptr;
}
HWND FindWindow(LPCSTR cls, LPCSTR name) { return FindWindowEx(nullptr, nullptr, cls, name); }

BOOL EnumWindows(const WNDENUMPROC& fn, LPARAM l) {
  if (!fn) return FALSE;
  // The list is copied so the callback may create or destroy windows; stale and message-only
  // entries are skipped and a false return stops with FALSE.
  std::vector<HWND> list = S().TopLevels;
  for (HWND h : list) {
    Window* w = WinRaw(h);
    if (!w || w->MessageOnly) continue;
    if (!fn(h, l)) return FALSE;
  }
  return TRUE;
}
// The thread id is ignored and all top-level windows are enumerated.
BOOL EnumThreadWindows(DWORD, const WNDENUMPROC& fn, LPARAM l) { return EnumWindows(fn, l); }

BOOL EnumChildWindows(HWND parent, const WNDENUMPROC& fn, LPARAM l) {
  if (!fn) return FALSE;
  Window* p = WinRaw(parent);
  // Null or the desktop enumerates top-level windows only; otherwise the walk is depth-first, each
  // child followed by its descendants.
  if (!parent || parent == DesktopHwnd()) return EnumWindows(fn, l);
  if (!p) return FALSE;
  std::vector<HWND> list = p->Children;
  for (HWND h : list) {
    if (!IsWindow(h)) continue;
    if (!fn(h, l)) return FALSE;
    if (!EnumChildWindows(h, fn, l)) return FALSE;
  }
  return TRUE;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  // Non-child windows have no control id.
  return (w && (w->Style & WS_CHILD)) ? int(w->Id) : 0;
}
HWND GetDlgItem(HWND dialog, int id) {
  Window* p = WinRaw(dialog);
  if (!p) return nullptr;
  // Only direct children are searched, and the first match in z-order wins.
  for (HWND h : p->Children)
    if (Window* c = WinRaw(h); c && c->Id == id) return h;
  return nullptr;
}
HMENU GetMenu(HWND hwnd) {
  Window* w = WinRaw(hwnd);
  return (w && !(w->Style & WS_CHILD)) ? w->Menu : nullptr;
}
BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = WinRaw(hwnd);
  if (!w || (w->Style & WS_CHILD)) return FALSE;
  w->Menu = menu;
  // The menu change is followed by a frame-change request with no move, size, z-order or
  // activation change.
  SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
HWND GetLastActivePopup(HWND owner) {
  State& s = S();
  // The active window is returned if owner owns it, else owner itself.
  if (s.Active && WinRaw(s.Active) && WinRaw(s.Active)->Owner == owner) return s.Active;
  return IsWindow(owner) ? owner : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Coordinates
// ---------------------------------------------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  // The desktop uses the virtual-screen rectangle; other windows are converted to screen
  // coordinates.
  if (hwnd == DesktopHwnd()) {
    *rect = VirtualScreenRect();
    return TRUE;
  }
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  *rect = ScreenRect(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hwnd == DesktopHwnd()) {
    TRect v = VirtualScreenRect();
    *rect = Rect(0, 0, v.Width(), v.Height());
    return TRUE;
  }
  Window* w = WinRaw(hwnd);
  if (!w) return FALSE;
  *rect = Rect(0, 0, w->Client.Width(), w->Client.Height());
  return TRUE;
}

namespace {
bool ClientOrigin(HWND h, TPoint& o) {
  // Null and the desktop map to the screen origin.
  if (!h || h == DesktopHwnd()) {
    o = TPoint{};
    return true;
  }
  Window* w = WinRaw(h);
  if (!w) return false;
  o = ClientOriginScreen(*w);
  return true;
}
}  // namespace

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  TPoint o;
  if (!pt || !hwnd || !ClientOrigin(hwnd, o)) return FALSE;
  pt->X += o.X;
  pt->Y += o.Y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  TPoint o;
  if (!pt || !hwnd || !ClientOrigin(hwnd, o)) return FALSE;
  pt->X -= o.X;
  pt->Y -= o.Y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  TPoint a, b;
  if (!ClientOrigin(from, a) || !ClientOrigin(to, b)) return 0;
  // The shift is the difference of the two client origins: from (120,80) to (100,50) gives dx 20,
  // dy 30, so (5,5) becomes (25,35). The packed shift is returned.
  int dx = a.X - b.X, dy = a.Y - b.Y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].X += dx;
    points[i].Y += dy;
  }
  return int(MAKELONG(dx, dy));
}

// ---------------------------------------------------------------------------------------------
// Rectangle helpers
// ---------------------------------------------------------------------------------------------
BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
  if (!r) return FALSE;
  *r = Rect(l, t, rr, b);
  return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* d, const RECT* s) {
  if (!d || !s) return FALSE;
  *d = *s;
  return TRUE;
}
// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->IsEmpty(); }
BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }
BOOL PtInRect(const RECT* r, POINT pt) { return r && r->Contains(pt); }
BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  OffsetRect(*r, dx, dy);
  return TRUE;
}
BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  InflateRect(*r, dx, dy);
  return TRUE;
}
BOOL IntersectRect(RECT* d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  return IntersectRect(*d, *a, *b);
}
BOOL UnionRect(RECT* d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  return UnionRect(*d, *a, *b);
}
BOOL SubtractRect(RECT* d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  *d = *a;
  TRect i;
  // Without overlap the result is a unchanged, reported TRUE unless a is empty.
  if (!IntersectRect(i, *a, *b)) return !d->IsEmpty();
  // a is trimmed only when b spans a full side: a (0,0,100,50) and b (60,-10,200,60) intersect in
  // (60,0,100,50), which spans a's height and touches its right edge, so d becomes (0,0,60,50).
  if (i.Top == a->Top && i.Bottom == a->Bottom) {
    if (i.Left == a->Left) d->Left = std::min(i.Right, a->Right);
    else if (i.Right == a->Right) d->Right = i.Left;
  } else if (i.Left == a->Left && i.Right == a->Right) {
    if (i.Top == a->Top) d->Top = i.Bottom;
    else if (i.Bottom == a->Bottom) d->Bottom = i.Top;
  }
  // A fully covered a leaves an empty result, zeroed and reported FALSE.
  if (d->IsEmpty()) {
    *d = TRect{};
    return FALSE;
  }
  return TRUE;
}
