// The input method's composition as the focus window sees it: start, change, result and end
// messages in input order, the composition string read back while handling them, the default
// handling that turns a result into characters, and where the candidate window belongs.
#include <algorithm>

#include "WinCore.h"
#include "gfx/Text.h"

using namespace kxwin::detail;

namespace kxwin::detail {
namespace {

// Recorded in ConvertedInput with the current tick and cursor position; messages for a null or
// vanished window are dropped.
void Queue(HWND h, UINT msg, WPARAM w, LPARAM l) {
  State& s = S();
  if (h && Win(h)) s.ConvertedInput.push_back(MSG{h, msg, w, l, Tick(), s.CursorPos});
}

// wParam of WM_IME_COMPOSITION carries the last code point, or 0 for empty text.
WPARAM LastChar(const std::string& s) {
  const std::u32string cps = Utf8ToU32(s);
  return cps.empty() ? 0 : WPARAM(cps.back());
}

}  // namespace

void ProcessImeInput(const RawInput& in) {
  State& s = S();
  ImeState& m = s.Ime;
  // The focus window receives composition messages, or the active window when nothing has focus.
  HWND target = s.Focus ? s.Focus : s.Active;
  // A composition left behind on a window that lost the focus ends there.
  if (m.Active && m.Owner != target) {
    Queue(m.Owner, WM_IME_ENDCOMPOSITION, 0, 0);
    m = ImeState();
  }
  if (!target) return;
  // A result is a whole composition in one step: start (unless one is open), the result message,
  // then end, so handlers always see matched start and end.
  if (in.Result) {
    if (in.Text.empty()) return;
    if (!m.Active) Queue(target, WM_IME_STARTCOMPOSITION, 0, 0);
    m.Owner = target;
    m.Composition.clear();
    m.Caret = 0;
    m.Result = in.Text;
    m.Active = false;  // the result stays readable until the next composition
    Queue(target, WM_IME_COMPOSITION, LastChar(in.Text), GCS_RESULTSTR);
    Queue(target, WM_IME_ENDCOMPOSITION, 0, 0);
    return;
  }
  // Empty non-result text cancels an open composition: an empty composition update, then end; with
  // none open it is ignored.
  if (in.Text.empty()) {
    if (!m.Active) return;
    m.Composition.clear();
    m.Caret = 0;
    m.Active = false;
    Queue(target, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
    Queue(target, WM_IME_ENDCOMPOSITION, 0, 0);
    return;
  }
  if (!m.Active) {
    Queue(target, WM_IME_STARTCOMPOSITION, 0, 0);
    m.Active = true;
    m.Owner = target;
  }
  m.Composition = in.Text;
  m.Result.clear();
  // Caret values above INT_MAX become 0, and the rest are clamped to Utf8Length of the text; caret
  // 7 on a text of length 3 gives 3.
  m.Caret = std::clamp(in.Char > 0x7FFFFFFF ? 0 : int(in.Char), 0, int(Utf8Length(in.Text)));
  Queue(target, WM_IME_COMPOSITION, LastChar(in.Text), GCS_COMPSTR | GCS_CURSORPOS);
}

LRESULT DefImeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  if (msg == WM_IME_COMPOSITION) {
    // A window that does not read the result gets it as characters.
    if ((lParam & GCS_RESULTSTR) && s.Ime.Owner == hwnd) {
      // Copied first because a WM_IME_CHAR handler may start a new composition and replace Result.
      std::string text = s.Ime.Result;
      for (char32_t cp : Utf8ToU32(text)) {
        // Stops sending once a handler destroys the window.
        if (!Win(hwnd)) break;
        SendMessage(hwnd, WM_IME_CHAR, WPARAM(cp), 1);
      }
    }
    return 0;
  }
  if (msg == WM_IME_CHAR) return SendMessage(hwnd, WM_CHAR, wParam, lParam);
  return 0;
}

}  // namespace kxwin::detail

LONG ImmGetCompositionString(HIMC imc, DWORD index, void* buffer, DWORD bufferBytes) {
  State& s = S();
  const ImeState& m = s.Ime;
  if (!imc) return IMM_ERROR_GENERAL;
  auto it = s.ImcOfWindow.find(Key(m.Owner));
  // Data is given only for the input context tied to the current owner window.
  if (!m.Owner || it == s.ImcOfWindow.end() || it->second != Key(imc)) return IMM_ERROR_NODATA;
  const std::string* text = nullptr;
  switch (index) {
    case GCS_COMPSTR: text = &m.Composition; break;
    case GCS_RESULTSTR: text = &m.Result; break;
    case GCS_CURSORPOS: return m.Caret;
    default: return IMM_ERROR_GENERAL;
  }
  // A null or zero-sized buffer asks for the size in bytes; otherwise at most bufferBytes bytes
  // are copied, with no terminator.
  if (bufferBytes == 0 || !buffer) return LONG(text->size());
  std::size_t n = std::min<std::size_t>(text->size(), bufferBytes);
  std::copy_n(text->data(), n, static_cast<char*>(buffer));
  return LONG(n);
}

namespace kxwin {

void InjectComposition(const std::string& utf8, int caret) {
  RawInput in;
  in.Kind = InputKind::Char;
  in.Ime = true;
  in.Text = utf8;
  // A negative caret becomes 0; the caret travels in the Char field, which ProcessImeInput reads
  // as the caret.
  in.Char = std::uint32_t(std::max(caret, 0));
  detail::PushInput(in);
}

void InjectCompositionResult(const std::string& utf8) {
  RawInput in;
  in.Kind = InputKind::Char;
  in.Ime = true;
  in.Text = utf8;
  in.Result = true;
  detail::PushInput(in);
}

// A composition form with a position style wins: its point is relative to the client origin, width
// is the caret's or 1, height the caret's or 0. Otherwise the caret is used, but only when the
// focus window owns it.
bool CompositionCaretRect(HWND* owner, TRect* screenRect) {
  State& s = S();
  HWND f = s.Focus;
  Window* w = f ? WinRaw(f) : nullptr;
  if (!w || !Win(f)) return false;
  TPoint origin = ClientOriginScreen(*w);
  bool caretHere = s.Caret.Owner == f;
  int caretH = caretHere ? s.Caret.Height : 0;
  auto imc = s.ImcOfWindow.find(Key(f));
  if (imc != s.ImcOfWindow.end()) {
    auto form = s.ImcComposition.find(imc->second);
    if (form != s.ImcComposition.end() && (form->second.dwStyle & (CFS_POINT | CFS_FORCE_POSITION | CFS_RECT))) {
      TPoint p{origin.X + form->second.ptCurrentPos.X, origin.Y + form->second.ptCurrentPos.Y};
      if (owner) *owner = f;
      if (screenRect) *screenRect = TRect{p.X, p.Y, p.X + (caretHere ? s.Caret.Width : 1), p.Y + caretH};
      return true;
    }
  }
  if (!caretHere) return false;
  TPoint p{origin.X + s.Caret.Pos.X, origin.Y + s.Caret.Pos.Y};
  if (owner) *owner = f;
  if (screenRect) *screenRect = TRect{p.X, p.Y, p.X + s.Caret.Width, p.Y + s.Caret.Height};
  return true;
}

}  // namespace kxwin
