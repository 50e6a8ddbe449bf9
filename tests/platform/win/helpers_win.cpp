/*
 * Implements the shared message recorder behind the window-system tests and the "KxTestWnd" class
 * whose procedure feeds it. RecordingProc appends every message to the single log returned by
 * Rec(), then lets the test's Override answer it or falls back to DefWindowProc. Ids, Count and
 * Last query that log by window and message. WinTest clears the log and the Override around a
 * window-system reset, because the log outlives each test.
 */
#include "helpers_win.h"

#include <map>

// Keeps log order. For example, with the log [h:MOVE, h:SIZE, g:SIZE], Ids(h, {WM_SIZE}) returns
// [WM_SIZE].
std::vector<UINT> Recorder::Ids(HWND hwnd, const std::set<UINT>& keep) const {
  std::vector<UINT> v;
  for (auto& m : Log)
    if (m.Hwnd == hwnd && (keep.empty() || keep.count(m.Msg))) v.push_back(m.Msg);
  return v;
}

int Recorder::Count(HWND hwnd, UINT msg) const {
  int n = 0;
  for (auto& m : Log)
    if (m.Hwnd == hwnd && m.Msg == msg) ++n;
  return n;
}

// Walks the log from the back, so it finds the newest match. The pointer points into Log, so a
// later push_back or Clear can leave it dangling.
const RecordedMsg* Recorder::Last(HWND hwnd, UINT msg) const {
  for (auto it = Log.rbegin(); it != Log.rend(); ++it)
    if (it->Hwnd == hwnd && it->Msg == msg) return &*it;
  return nullptr;
}

Recorder& Rec() {
  // A function-local static, so one log is shared by every test in the process and must be cleared
  // between tests.
  static Recorder r;
  return r;
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UINT flags = 0;
  // The WINDOWPOS that lParam points to is only valid during this call, so its flags are copied
  // into the entry now.
  if ((msg == WM_WINDOWPOSCHANGING || msg == WM_WINDOWPOSCHANGED) && lParam)
    flags = reinterpret_cast<WINDOWPOS*>(lParam)->flags;
  Rec().Log.push_back({hwnd, msg, wParam, lParam, flags});
  // The message is logged before Override sees it, so overridden messages still show up in the
  // log.
  if (Rec().Override)
    if (auto r = Rec().Override(hwnd, msg, wParam, lParam)) return *r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* TestClass() {
  WNDCLASS probe;
  // Registers the class only once; later calls find it and return the same name.
  if (!GetClassInfo(nullptr, "KxTestWnd", &probe)) {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "KxTestWnd";
    RegisterClass(&wc);
  }
  return "KxTestWnd";
}

HWND MakeWindow(DWORD style, DWORD exStyle, TRect r, HWND parent, const char* text) {
  return CreateWindowEx(exStyle, TestClass(), text, style, r.Left, r.Top, r.Width(), r.Height(), parent, nullptr,
                        nullptr, nullptr);
}

std::string MsgName(UINT m) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "CREATE"}, {WM_DESTROY, "DESTROY"}, {WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"},
      {WM_ACTIVATE, "ACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}, {WM_PAINT, "PAINT"},
      {WM_CLOSE, "CLOSE"}, {WM_QUERYOPEN, "QUERYOPEN"}, {WM_ERASEBKGND, "ERASEBKGND"},
      {WM_SHOWWINDOW, "SHOWWINDOW"}, {WM_ACTIVATEAPP, "ACTIVATEAPP"}, {WM_SETCURSOR, "SETCURSOR"},
      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"}, {WM_GETMINMAXINFO, "GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"}, {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
      {WM_NCCREATE, "NCCREATE"}, {WM_NCDESTROY, "NCDESTROY"}, {WM_NCCALCSIZE, "NCCALCSIZE"},
      {WM_NCHITTEST, "NCHITTEST"}, {WM_NCPAINT, "NCPAINT"}, {WM_NCACTIVATE, "NCACTIVATE"},
      {WM_SYSCOMMAND, "SYSCOMMAND"}, {WM_TIMER, "TIMER"}, {WM_MOUSEMOVE, "MOUSEMOVE"},
      {WM_LBUTTONDOWN, "LBUTTONDOWN"}, {WM_LBUTTONUP, "LBUTTONUP"}, {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
      {WM_NCMOUSEMOVE, "NCMOUSEMOVE"}, {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"}, {WM_NCLBUTTONUP, "NCLBUTTONUP"},
      {WM_CAPTURECHANGED, "CAPTURECHANGED"}, {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"},
      {WM_EXITSIZEMOVE, "EXITSIZEMOVE"}, {WM_MOVING, "MOVING"}, {WM_SIZING, "SIZING"},
      {WM_KEYDOWN, "KEYDOWN"}, {WM_KEYUP, "KEYUP"}, {WM_CHAR, "CHAR"}, {WM_SYSKEYDOWN, "SYSKEYDOWN"},
      {WM_SYSKEYUP, "SYSKEYUP"}, {WM_SYSCHAR, "SYSCHAR"}, {WM_MOUSELEAVE, "MOUSELEAVE"},
      {WM_CANCELMODE, "CANCELMODE"}, {WM_STYLECHANGING, "STYLECHANGING"}, {WM_STYLECHANGED, "STYLECHANGED"}};
  auto it = names.find(m);
  return it != names.end() ? it->second : "0x" + std::to_string(m);
}

std::string Names(const std::vector<UINT>& ids) {
  std::string s;
  // Joins the names with single spaces, e.g. {WM_MOVE, WM_SIZE} gives "MOVE SIZE".
  for (UINT m : ids) s += (s.empty() ? "" : " ") + MsgName(m);
  return s;
}

void WinTest::SetUp() {
  kxwin::ResetWindowSystem();
  Rec().Clear();
  Rec().Override = nullptr;
}

void WinTest::TearDown() {
  // Dropped before the reset, so a message reaching RecordingProc during the reset cannot run a
  // closure left over from the finished test.
  Rec().Override = nullptr;
  kxwin::ResetWindowSystem();
  // Cleared after the reset, so nothing logged during the reset reaches the next test.
  Rec().Clear();
}
