// The "Edit" control: a text buffer in UTF-8 broken into display lines, caret and selection in
// code points, scrolling through the window's scroll information, and the EM_ messages.
//
// Layout: the text is split into paragraphs at "\r\n"; each paragraph is measured once with the
// gfx text engine and wrapped at the format rectangle's width (when wrapping is on). An edit
// re-lays out only the paragraphs it touched and shifts the lines after them, so typing into a
// long text costs the length of the paragraph, not of the text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WinCore.h"
#include "gfx/Text.h"
#include "win/Edit.h"
#include "win/TextDraw.h"
#include "win/Windows.h"

namespace {

// ----- UTF-8 -----------------------------------------------------------------------------------
bool IsCont(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the code point after the one at byte i.
std::size_t NextCp(const std::string& s, std::size_t i) {
  // At or past the end this returns s.size(); otherwise it steps over the lead byte and all
  // following continuation bytes.
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && IsCont(s[i])) ++i;
  return i;
}

// The lead byte decides how many continuation bytes follow: 0 below 0x80, 1 below 0xE0, 2 below
// 0xF0, else 3. Bytes C3 A9 decode as (0x03 << 6) | 0x29 = 0xE9. A sequence cut off by the end of
// s is built only from the bytes present.
char32_t DecodeAt(const std::string& s, std::size_t i) {
  if (i >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[i]);
  int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t v = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= n && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return v;
}

// Counts the lead bytes in [a, b), which is the number of code points if a is a code point start.
int CountCps(const std::string& s, std::size_t a, std::size_t b) {
  int n = 0;
  for (std::size_t i = a; i < b; ++i)
    if (!IsCont(s[i])) ++n;
  return n;
}

std::string EncodeCp(char32_t c) { return U32ToUtf8(std::u32string(1, c)); }

// Line breaks of a multi-line text become "\r\n"; others are kept.
std::string NormalizeBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // Each lone "\r", lone "\n" and "\r\n" becomes one "\r\n", so "a\rb\nc\r\n" becomes
  // "a\r\nb\r\nc\r\n".
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

// Cuts s to at most n bytes without splitting a code point.
std::size_t CutBytes(const std::string& s, std::size_t n) {
  // Steps back from a continuation byte to the start of its code point.
  if (n >= s.size()) return s.size();
  while (n > 0 && IsCont(s[n])) --n;
  return n;
}

// ----- word classes ----------------------------------------------------------------------------
enum class CharClass { Space, Word, Punct, Ideo, Break };

// Code points in these ranges count as ideographs: a line may break before or after one, and word
// moves step over them one at a time.
bool IsIdeographic(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// ASCII letters, digits and '_', plus any non-ASCII code point not matched above, count as Word;
// all other ASCII counts as Punct.
CharClass ClassOf(char32_t c) {
  if (c == '\r' || c == '\n') return CharClass::Break;
  if (c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0) return CharClass::Space;
  if (IsIdeographic(c)) return CharClass::Ideo;
  if (c < 0x80 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
    return CharClass::Punct;
  return CharClass::Word;
}

// ----- the control -----------------------------------------------------------------------------
struct Line {
  // Lines are kept sorted by both Byte and Cp; LineOfByte and LineOfCp binary-search on these
  // fields.
  int Byte = 0;    // first byte
  int Cp = 0;      // first code point
  int Bytes = 0;   // bytes shown (without the "\r\n")
  int Cps = 0;     // code points shown
  int Width = 0;   // pixels
  bool HardEnd = false;  // followed by "\r\n"
  // The byte just after the line's break, which is where the next line starts.
  int End() const { return Byte + Bytes + (HardEnd ? 2 : 0); }
};

// A single-level undo record; undoing swaps Removed and Inserted, so a second undo redoes the
// change.
struct UndoRecord {
  bool Valid = false;
  int Pos = 0;            // code point where Inserted now starts
  std::string Removed;    // text the change took away
  std::string Inserted;   // text the change put there
};

// Consecutive Typing edits, or consecutive Deleting edits, merge into one undo record; Other never
// merges.
enum class EditKind { Other, Typing, Deleting };

class EditCtl {
 public:
  // FLines always holds at least one line, even for empty text, so FLines[0] and FLines.back() are
  // safe to use.
  explicit EditCtl(HWND h) : FWnd(h) { FLines.push_back(Line{}); }
  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  // style
  DWORD Style() const { return DWORD(GetWindowLongPtr(FWnd, GWL_STYLE)); }
  bool Multi() const { return FMulti; }
  bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
  // Lines wrap only in a multi-line control without ES_AUTOHSCROLL and without WS_HSCROLL.
  bool Wrapping() const { return FMulti && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }
  // A password character only takes effect in a single-line control.
  bool Password() const { return !FMulti && FPasswordChar != 0; }

  // font
  void SetFont(HFONT f);
  void Measure(const std::string& text, std::vector<int>& pos) const;

  // layout
  TRect DefaultFormatRect() const;
  void ResetFormatRect();
  void LayoutAll();
  void LayoutRange(int byteStart, int byteEnd, int cpStart, std::vector<Line>& out) const;
  void LayoutParagraph(int byteStart, int byteEnd, int cpStart, bool hardEnd, std::vector<Line>& out) const;
  void Relayout(int byteA, int oldBytes, int newBytes);
  void RelayoutWrapped(int first, int last, int editEnd, int delta, int textEnd, bool hard);
  void UpdateMaxWidth();
  int LineCount() const { return int(FLines.size()); }
  int LineOfCp(int cp) const;
  int LineOfByte(int b) const;
  int ByteOfCp(int cp) const;
  // Counts each "\r\n" as two code points: the last line's Cp already includes every earlier
  // break.
  int TextCps() const { return FLines.empty() ? 0 : FLines.back().Cp + FLines.back().Cps; }
  std::string LineText(int line) const;
  std::vector<int> LinePositions(int line) const;
  int LineLeft(int line) const;  // client x of the line's start
  // Lines above FTop get tops above the format rect.
  int LineTop(int line) const { return FFormat.Top + (line - FTop) * FLineHeight; }
  // Counts only whole lines, and is at least 1.
  int VisibleLines() const { return std::max(1, FFormat.Height() / std::max(1, FLineHeight)); }
  int MaxTop() const { return std::max(0, LineCount() - VisibleLines()); }
  // The +1 leaves room for the caret after the widest line.
  int MaxXOffset() const { return Wrapping() ? 0 : std::max(0, FMaxWidth + 1 - FFormat.Width()); }
  int Snap(int cp) const;  // never between "\r" and "\n", inside 0..length
  int CpFromPoint(int x, int y) const;
  int CpFromX(int line, int x) const;
  TPoint PosOfCp(int cp) const;

  // movement
  int PrevCp(int cp) const;
  int NextCpPos(int cp) const;
  char32_t CharAtCp(int cp) const;
  int PrevWord(int cp) const;
  int NextWord(int cp) const;
  int WordStart(int cp) const;
  int LineEndCp(int line) const;

  // selection and view
  int SelMin() const { return std::min(FAnchor, FCaret); }
  int SelMax() const { return std::max(FAnchor, FCaret); }
  void SetSel(int anchor, int caret);
  void MoveTo(int cp, bool extend, bool keepGoal = false);
  void SetView(int top, int xOffset);
  void ScrollCaret();
  void UpdateScrollInfo();
  void UpdateCaret();
  void Redraw();

  // editing
  std::string TextRange(int cpA, int cpB) const;
  bool ReplaceSel(const std::string& text, bool undoable, EditKind kind, bool limited);
  void ReplaceRange(int cpA, int cpB, const std::string& text, bool undoable, EditKind kind);
  void SetText(const std::string& text);
  void Notify(WORD code);
  bool Undo();
  void Copy();
  void Cut();
  void Paste();
  void Clear();
  bool UserEditAllowed() const { return !ReadOnly(); }

  // input
  void KeyDown(WPARAM vk);
  void Char(char32_t c);
  void Paint(HDC given);
  void VScroll(WPARAM code, int track);
  void HScroll(WPARAM code, int track);

  HWND FWnd;
  bool FMulti = false;
  std::string FText;
  std::vector<Line> FLines;
  // The widest line in pixels; it sets the horizontal scroll range.
  int FMaxWidth = 0;
  HFONT FFont = nullptr;
  TFontDesc FFontDesc;
  int FLineHeight = 13;
  int FAveChar = 6;
  TRect FFormat{};
  // Set once EM_SETRECT supplies a rect; font changes then keep that rect instead of recomputing
  // it.
  bool FFormatSet = false;
  int FMarginLeft = 2, FMarginRight = 2;
  // Anchor and caret are code point positions; the selection runs between them in either order.
  int FAnchor = 0, FCaret = 0;
  // The caret's unscrolled x, remembered across Up, Down, PgUp and PgDn so the column survives
  // short lines; -1 means not set.
  int FGoalX = -1;
  int FTop = 0, FXOffset = 0;
  bool FFocused = false;
  bool FDragging = false;
  bool FModified = false;
  // The text limit in code points.
  int FLimit = 32767;
  char32_t FPasswordChar = 0;
  UndoRecord FUndo;
  EditKind FLastKind = EditKind::Other;
  // Set once a scroll bar style is seen; only then are scroll ranges kept up to date.
  bool FHasV = false, FHasH = false;
  bool FInScrollUpdate = false;
};

// ----- font and measuring ------------------------------------------------------------------------
// No font (0) is the DC's default, the stock GUI font: measured as it is drawn.
void EditCtl::SetFont(HFONT f) {
  FFont = f;
  FFontDesc = kxwin::FontDescOf(f ? f : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  TFontMetrics m = GetFontMetrics(FFontDesc);
  // Both values are clamped to at least 1, because they are used as divisors.
  FLineHeight = std::max(1, m.Height);
  FAveChar = std::max(1, m.AveCharWidth);
}

// x before each code point and the total advance at the end; tabs go to the next multiple of
// eight average characters.
void EditCtl::Measure(const std::string& text, std::vector<int>& pos) const {
  // pos gets one entry per code point plus the total width at the end. In password mode the code
  // points are replaced by the mask character before measuring. With FAveChar 6 the tab step is
  // 48, so a tab at x 50 advances to (50 / 48 + 1) * 48 = 96.
  pos.clear();
  std::string shown = text;
  if (Password()) {
    std::string one = EncodeCp(FPasswordChar), rep;
    int n = CountCps(text, 0, text.size());
    for (int i = 0; i < n; ++i) rep += one;
    shown = rep;
  }
  const int tab = 8 * FAveChar;
  int x = 0;
  std::size_t seg = 0;
  for (;;) {
    std::size_t t = shown.find('\t', seg);
    std::string part = shown.substr(seg, t == std::string::npos ? std::string::npos : t - seg);
    if (!part.empty()) {
      std::vector<int> p = TextCaretPositions(FFontDesc, part);
      // The last entry of each piece is dropped: it is the piece's end, which the next tab or
      // piece records itself.
      for (std::size_t i = 0; i + 1 < p.size(); ++i) pos.push_back(x + p[i]);
      x += p.empty() ? 0 : p.back();
    }
    if (t == std::string::npos) break;
    // The tab gets its own entry at its start; it then jumps to the next tab stop.
    pos.push_back(x);
    x = (x / tab + 1) * tab;
    seg = t + 1;
  }
  pos.push_back(x);
}

// ----- layout ----------------------------------------------------------------------------------
TRect EditCtl::DefaultFormatRect() const {
  RECT c{};
  GetClientRect(FWnd, &c);
  // The client rect minus the left and right margins.
  TRect r{c.Left + FMarginLeft, c.Top, c.Right - FMarginRight, c.Bottom};
  if (!FMulti) {
    // one line, centred in the client height
    int h = FLineHeight;
    int top = std::max(0, (c.Height() - h) / 2);
    r.Top = top;
    r.Bottom = top + h;
  }
  // Margins larger than the client area give an empty rect, never a negative one.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void EditCtl::ResetFormatRect() {
  FFormatSet = false;
  FFormat = DefaultFormatRect();
}

void EditCtl::LayoutParagraph(int byteStart, int byteEnd, int cpStart, bool hardEnd, std::vector<Line>& out) const {
  const std::string para = FText.substr(std::size_t(byteStart), std::size_t(byteEnd - byteStart));
  std::vector<int> pos;
  Measure(para, pos);
  const int n = int(pos.size()) - 1;
  // byte offset of every code point
  std::vector<int> off;
  off.reserve(std::size_t(n) + 1);
  // off maps each code point index to its byte offset in para, plus para.size() at the end, so
  // off[n] is the paragraph's length.
  for (std::size_t i = 0; i < para.size(); i = NextCp(para, i)) off.push_back(int(i));
  off.push_back(int(para.size()));
  // Soft-wrapped lines leave their trailing blanks out of Width, so blanks hanging past the edge
  // do not widen the line or the scroll range.
  auto emit = [&](int a, int b, bool hard) {
    Line l;
    l.Byte = byteStart + off[std::size_t(a)];
    l.Cp = cpStart + a;
    l.Bytes = off[std::size_t(b)] - off[std::size_t(a)];
    l.Cps = b - a;
    // trailing blanks of a wrapped line hang past the edge
    int e = b;
    if (!hard)
      while (e > a && ClassOf(DecodeAt(para, std::size_t(off[std::size_t(e - 1)]))) == CharClass::Space) --e;
    l.Width = pos[std::size_t(e)] - pos[std::size_t(a)];
    l.HardEnd = hard;
    out.push_back(l);
  };
  const int width = FFormat.Width();
  // Without wrapping, for an empty paragraph, or with no width, the paragraph becomes exactly one
  // line.
  if (!Wrapping() || n == 0 || width <= 0) {
    emit(0, n, hardEnd);
    return;
  }
  int start = 0;
  while (start < n) {
    int end = start + 1;  // at least one character per line
    while (end < n && pos[std::size_t(end + 1)] - pos[std::size_t(start)] <= width) ++end;
    if (end >= n) {
      emit(start, n, hardEnd);
      return;
    }
    // blanks after the last fitting character stay on this line
    int e = end;
    while (e < n && ClassOf(DecodeAt(para, std::size_t(off[std::size_t(e)]))) == CharClass::Space) ++e;
    if (e >= n) {
      emit(start, n, hardEnd);
      return;
    }
    int brk = e;
    // e == end means no blank followed the fitting text, so the break has to be searched for
    // backwards.
    if (e == end) {
      // look back for a place where a line may break: after a blank, or around an ideograph
      brk = -1;
      // A break may fall at b when the character before it is a blank, or when either neighbour is
      // an ideograph.
      for (int b = end; b > start; --b) {
        char32_t before = DecodeAt(para, std::size_t(off[std::size_t(b - 1)]));
        char32_t after = DecodeAt(para, std::size_t(off[std::size_t(b)]));
        CharClass cb = ClassOf(before), ca = ClassOf(after);
        if (cb == CharClass::Space || cb == CharClass::Ideo || ca == CharClass::Ideo) {
          brk = b;
          break;
        }
      }
      if (brk < 0) brk = end;  // one long word: break inside it
    }
    emit(start, brk, false);
    start = brk;
  }
}

// Lays out the paragraphs starting at byteStart (a paragraph start) up to byteEnd (the end of a
// paragraph's break, or the end of the text).
void EditCtl::LayoutRange(int byteStart, int byteEnd, int cpStart, std::vector<Line>& out) const {
  // A single-line control ignores the range and lays out the whole text as one paragraph.
  if (!FMulti) {
    LayoutParagraph(0, int(FText.size()), 0, false, out);
    return;
  }
  int b = byteStart, cp = cpStart;
  for (;;) {
    // Each "\r\n" closes a paragraph with HardEnd set; cp advances by the shown code points plus 2
    // for the break.
    std::size_t k = FText.find("\r\n", std::size_t(b));
    if (k == std::string::npos || int(k) >= byteEnd) {
      int e = std::min<int>(byteEnd, int(FText.size()));
      // A final paragraph is laid out only if it has text, or if it lies at the very end of the
      // text; this gives an empty last line after a trailing "\r\n".
      if (b < e || e == int(FText.size())) {
        std::size_t before = out.size();
        LayoutParagraph(b, e, cp, false, out);
        (void)before;
      }
      return;
    }
    std::size_t before = out.size();
    LayoutParagraph(b, int(k), cp, true, out);
    for (std::size_t i = before; i < out.size(); ++i) cp += out[i].Cps;
    cp += 2;
    b = int(k) + 2;
    // Stops after a break that reaches byteEnd, unless that break ends the text; in that case the
    // loop emits the empty last line first.
    if (b >= byteEnd && b < int(FText.size())) return;
  }
}

void EditCtl::LayoutAll() {
  FLines.clear();
  LayoutRange(0, int(FText.size()), 0, FLines);
  // Keeps the one-line minimum that FLines relies on.
  if (FLines.empty()) FLines.push_back(Line{});
  UpdateMaxWidth();
}

void EditCtl::UpdateMaxWidth() {
  FMaxWidth = 0;
  for (const Line& l : FLines) FMaxWidth = std::max(FMaxWidth, l.Width);
}

// Bytes [byteA, byteA + oldBytes) were replaced by newBytes bytes (FText already holds the new text).
// The paragraphs the change touched are laid out again and the lines after them shifted. Inside
// one wrapped paragraph the work starts a line before the change and stops at the first new line
// that starts where an old line after the change started: from there on the lines are the same.
void EditCtl::Relayout(int byteA, int oldBytes, int newBytes) {
  // Single-line controls are always laid out completely again.
  if (!FMulti || FLines.empty()) {
    LayoutAll();
    return;
  }
  // The touched range is widened to whole paragraphs: back to the line after the previous hard
  // break, and forward to the line that ends in one.
  int l0 = LineOfByte(byteA);
  while (l0 > 0 && !FLines[std::size_t(l0 - 1)].HardEnd) --l0;
  int l1 = LineOfByte(byteA + oldBytes);
  while (l1 + 1 < LineCount() && !FLines[std::size_t(l1)].HardEnd) ++l1;
  const int delta = newBytes - oldBytes;
  const int start = FLines[std::size_t(l0)].Byte;
  const int oldEnd = FLines[std::size_t(l1)].End();
  const bool toEnd = l1 + 1 >= LineCount();
  // When the range reaches the last line, its new end is simply the end of the text.
  const int newEnd = toEnd ? int(FText.size()) : oldEnd + delta;
  const bool hard = FLines[std::size_t(l1)].HardEnd;
  const int textEnd = hard ? newEnd - 2 : newEnd;  // the paragraph's text without its break
  std::size_t inner = FText.find("\r\n", std::size_t(start));
  // When a single wrapped paragraph was touched, the incremental path is used. It starts one line
  // before the changed line, because an edit can pull text back onto the line above.
  if (Wrapping() && (inner == std::string::npos || int(inner) >= textEnd)) {
    RelayoutWrapped(std::max(l0, LineOfByte(byteA) - 1), l1, byteA + newBytes, delta, textEnd, hard);
    return;
  }
  int oldCps = 0;
  // Old code points include 2 per hard break, matching how Cp counts.
  for (int i = l0; i <= l1; ++i) oldCps += FLines[std::size_t(i)].Cps + (FLines[std::size_t(i)].HardEnd ? 2 : 0);
  std::vector<Line> fresh;
  LayoutRange(start, newEnd, FLines[std::size_t(l0)].Cp, fresh);
  // An empty result still needs one line at the paragraph start.
  if (fresh.empty()) fresh.push_back(Line{start, FLines[std::size_t(l0)].Cp, 0, 0, 0, false});
  int newCps = 0;
  for (const Line& l : fresh) newCps += l.Cps + (l.HardEnd ? 2 : 0);
  const int dcp = newCps - oldCps;
  // Lines after the range shift by delta bytes and dcp code points; their layout is unchanged.
  for (std::size_t i = std::size_t(l1) + 1; i < FLines.size(); ++i) {
    FLines[i].Byte += delta;
    FLines[i].Cp += dcp;
  }
  FLines.erase(FLines.begin() + l0, FLines.begin() + l1 + 1);
  FLines.insert(FLines.begin() + l0, fresh.begin(), fresh.end());
  UpdateMaxWidth();
}

// One wrapped paragraph, old lines first..last, laid out again from line `first` in pieces of
// text; editEnd is where the change ends in the new text.
void EditCtl::RelayoutWrapped(int first, int last, int editEnd, int delta, int textEnd, bool hard) {
  // The paragraph is laid out in pieces of about 2048 bytes, each extended forward so it ends on a
  // code point start. If a piece produces fewer than two lines, it is retried at twice the size.
  constexpr int kPiece = 2048;
  std::vector<Line> fresh;
  int b = FLines[std::size_t(first)].Byte, cp = FLines[std::size_t(first)].Cp;
  int piece = kPiece;
  int sync = -1, dcp = 0;
  while (sync < 0) {
    int e = std::min(textEnd, b + piece);
    while (e < textEnd && IsCont(FText[std::size_t(e)])) ++e;
    const bool final = e >= textEnd;
    std::vector<Line> part;
    LayoutParagraph(b, e, cp, final && hard, part);
    if (!final) {
      if (part.size() < 2) {
        piece *= 2;  // one line longer than the piece
        continue;
      }
      // The last line of a non-final piece was cut off by the piece's end, so it is laid out again
      // as part of the next piece.
      part.pop_back();  // cut by the piece's end: laid out again with what follows
    }
    for (const Line& l : part) {
      // Once past the edit, a new line that starts where an old line started, shifted by delta,
      // syncs the layouts. For example, with delta 3, a new line at byte 503 matches an old line
      // at 500, and all old lines from there are kept and only shifted.
      if (l.Byte > editEnd) {
        // The search runs over old lines first+1 to last, in old byte offsets.
        auto it = std::lower_bound(FLines.begin() + first + 1, FLines.begin() + last + 1, l.Byte - delta,
                                   [](const Line& o, int v) { return o.Byte < v; });
        if (it != FLines.begin() + last + 1 && it->Byte == l.Byte - delta) {
          sync = int(it - FLines.begin());
          dcp = l.Cp - it->Cp;
          break;
        }
      }
      fresh.push_back(l);
    }
    if (final || sync >= 0) break;
    // The next piece starts where the last kept line ends.
    b = fresh.back().Byte + fresh.back().Bytes;
    cp = fresh.back().Cp + fresh.back().Cps;
    piece = kPiece;
  }
  int replaceEnd = sync;  // old lines [first, replaceEnd) go
  // Without a sync, every old line through last is replaced, and dcp comes from the code point
  // totals.
  if (sync < 0) {
    replaceEnd = last + 1;
    int oldCps = 0, newCps = 0;
    for (int i = first; i <= last; ++i) oldCps += FLines[std::size_t(i)].Cps + (FLines[std::size_t(i)].HardEnd ? 2 : 0);
    for (const Line& l : fresh) newCps += l.Cps + (l.HardEnd ? 2 : 0);
    dcp = newCps - oldCps;
  }
  for (std::size_t i = std::size_t(replaceEnd); i < FLines.size(); ++i) {
    FLines[i].Byte += delta;
    FLines[i].Cp += dcp;
  }
  FLines.erase(FLines.begin() + first, FLines.begin() + replaceEnd);
  FLines.insert(FLines.begin() + first, fresh.begin(), fresh.end());
  UpdateMaxWidth();
}

int EditCtl::LineOfCp(int cp) const {
  auto it = std::upper_bound(FLines.begin(), FLines.end(), cp, [](int v, const Line& l) { return v < l.Cp; });
  return std::max(0, int(it - FLines.begin()) - 1);
}

// Finds the last line starting at or before byte b, like LineOfCp does for code points.
int EditCtl::LineOfByte(int b) const {
  auto it = std::upper_bound(FLines.begin(), FLines.end(), b, [](int v, const Line& l) { return v < l.Byte; });
  return std::max(0, int(it - FLines.begin()) - 1);
}

// Walks forward from the start of cp's line, so the cost depends on the line's length, not the
// text's.
int EditCtl::ByteOfCp(int cp) const {
  if (FLines.empty() || cp <= 0) return 0;
  const Line& l = FLines[std::size_t(LineOfCp(cp))];
  std::size_t b = std::size_t(l.Byte);
  for (int k = l.Cp; k < cp && b < FText.size(); ++k) b = NextCp(FText, b);
  return int(b);
}

std::string EditCtl::LineText(int line) const {
  if (line < 0 || line >= LineCount()) return {};
  const Line& l = FLines[std::size_t(line)];
  return FText.substr(std::size_t(l.Byte), std::size_t(l.Bytes));
}

std::vector<int> EditCtl::LinePositions(int line) const {
  std::vector<int> p;
  Measure(LineText(line), p);
  return p;
}

// Alignment applies only in multi-line controls, and only to lines narrower than the format rect.
int EditCtl::LineLeft(int line) const {
  int x = FFormat.Left - FXOffset;
  if (line < 0 || line >= LineCount()) return x;
  const int free = FFormat.Width() - FLines[std::size_t(line)].Width;
  const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
  if (free > 0 && FMulti) {
    if (align == ES_CENTER) x += free / 2;
    else if (align == ES_RIGHT) x += free;
  }
  return x;
}

// For line "ab\r\n" at Cp 0, Cps 2 and HardEnd, cp 3 lies between "\r" and "\n" and snaps to 2.
int EditCtl::Snap(int cp) const {
  cp = std::clamp(cp, 0, TextCps());
  if (FMulti && cp > 0) {
    const Line& l = FLines[std::size_t(LineOfCp(cp))];
    // the only position past the shown text of a line is the one between "\r" and "\n"
    if (l.HardEnd && cp == l.Cp + l.Cps + 1) return cp - 1;
  }
  return cp;
}

// Picks the nearest boundary by stepping past each character whose midpoint rel has reached. With
// positions 0, 10, 20 and rel 14, the midpoints are 5 and 15, so i = 1.
int EditCtl::CpFromX(int line, int x) const {
  const Line& l = FLines[std::size_t(line)];
  std::vector<int> p = LinePositions(line);
  int rel = x - LineLeft(line);
  int n = int(p.size()) - 1;
  int i = 0;
  while (i < n && rel >= (p[std::size_t(i)] + p[std::size_t(i + 1)] + 1) / 2) ++i;
  // a wrapped line's end is the next line's start: stay before its last character
  if (!l.HardEnd && line + 1 < LineCount() && i == n && n > 0) i = n - 1;
  return l.Cp + i;
}

int EditCtl::CpFromPoint(int x, int y) const {
  // Integer division truncates toward zero, so points above the format rect subtract one more
  // line: 2 px above gives FTop - 1. The result is then clamped to an existing line.
  int line = FMulti ? FTop + (y - FFormat.Top) / std::max(1, FLineHeight) - (y < FFormat.Top ? 1 : 0) : 0;
  line = std::clamp(line, 0, LineCount() - 1);
  return CpFromX(line, x);
}

// A cp beyond the line's measured positions is clamped to its last position.
TPoint EditCtl::PosOfCp(int cp) const {
  int line = LineOfCp(cp);
  const Line& l = FLines[std::size_t(line)];
  std::vector<int> p = LinePositions(line);
  int i = std::clamp(cp - l.Cp, 0, int(p.size()) - 1);
  return TPoint{LineLeft(line) + p[std::size_t(i)], FMulti ? LineTop(line) : FFormat.Top};
}

// ----- movement --------------------------------------------------------------------------------
int EditCtl::PrevCp(int cp) const {
  if (cp <= 0) return 0;
  int p = cp - 1;
  // Steps back over a whole "\r\n" in one move, never landing between the two.
  if (FMulti && p > 0 && CharAtCp(p) == '\n' && CharAtCp(p - 1) == '\r') --p;
  return p;
}

int EditCtl::NextCpPos(int cp) const {
  int n = TextCps();
  if (cp >= n) return n;
  // Steps over "\r\n" as one character.
  if (FMulti && CharAtCp(cp) == '\r' && cp + 1 < n && CharAtCp(cp + 1) == '\n') return cp + 2;
  return cp + 1;
}

char32_t EditCtl::CharAtCp(int cp) const {
  // Each call costs a ByteOfCp walk within the line plus one decode.
  if (cp < 0 || cp >= TextCps()) return 0;
  return DecodeAt(FText, std::size_t(ByteOfCp(cp)));
}

// Start of the next word: over the rest of this word (or one ideograph, or one line break), then
// over blanks.
int EditCtl::NextWord(int cp) const {
  const int n = TextCps();
  if (cp >= n) return n;
  std::size_t b = std::size_t(ByteOfCp(cp));
  CharClass c = ClassOf(DecodeAt(FText, b));
  auto step = [&]() {
    b = NextCp(FText, b);
    ++cp;
  };
  // A line break is a word of its own; stepping over it moves past the whole "\r\n".
  if (c == CharClass::Break) return NextCpPos(cp);
  if (c == CharClass::Ideo) step();
  else if (c != CharClass::Space)
    while (cp < n && ClassOf(DecodeAt(FText, b)) == c) step();
  while (cp < n && ClassOf(DecodeAt(FText, b)) == CharClass::Space) step();
  return cp;
}

// Start of the word before: back over blanks, then over the word before them.
int EditCtl::PrevWord(int cp) const {
  if (cp <= 0) return 0;
  while (cp > 0 && ClassOf(CharAtCp(cp - 1)) == CharClass::Space) --cp;
  if (cp <= 0) return 0;
  CharClass c = ClassOf(CharAtCp(cp - 1));
  // A break before the blanks is stepped over as one unit.
  if (c == CharClass::Break) return PrevCp(cp);
  if (c == CharClass::Ideo) return cp - 1;
  while (cp > 0 && ClassOf(CharAtCp(cp - 1)) == c) --cp;
  return cp;
}

// Start of the word (or blank run) holding cp.
int EditCtl::WordStart(int cp) const {
  // At the end of the text there is no character to classify, so this falls back to the previous
  // word's start.
  if (cp >= TextCps()) return PrevWord(cp);
  CharClass c = ClassOf(CharAtCp(cp));
  if (c == CharClass::Ideo || c == CharClass::Break) return cp;
  while (cp > 0 && ClassOf(CharAtCp(cp - 1)) == c) --cp;
  return cp;
}

int EditCtl::LineEndCp(int line) const {
  const Line& l = FLines[std::size_t(line)];
  int e = l.Cp + l.Cps;
  // Without this, End on a soft-wrapped line would put the caret at the next line's start.
  if (!l.HardEnd && line + 1 < LineCount() && l.Cps > 0) --e;  // stay on this display line
  return e;
}

// ----- selection and view ----------------------------------------------------------------------
void EditCtl::SetSel(int anchor, int caret) {
  // Both ends are snapped, and nothing happens if the selection is unchanged. Any real change
  // resets FLastKind, so the next keystroke starts a new undo record.
  anchor = Snap(anchor);
  caret = Snap(caret);
  if (anchor == FAnchor && caret == FCaret) return;
  FAnchor = anchor;
  FCaret = caret;
  FLastKind = EditKind::Other;
  Redraw();
  UpdateCaret();
}

void EditCtl::MoveTo(int cp, bool extend, bool keepGoal) {
  // Up, Down and paging pass keepGoal so the remembered column survives the move.
  if (!keepGoal) FGoalX = -1;
  SetSel(extend ? FAnchor : cp, cp);
  ScrollCaret();
}

void EditCtl::SetView(int top, int xOffset) {
  // Top and offset are clamped; a single-line control always has top 0.
  top = FMulti ? std::clamp(top, 0, MaxTop()) : 0;
  xOffset = std::clamp(xOffset, 0, std::max(0, MaxXOffset()));
  const bool v = top != FTop, h = xOffset != FXOffset;
  if (!v && !h) return;
  FTop = top;
  FXOffset = xOffset;
  UpdateScrollInfo();
  Redraw();
  UpdateCaret();
  // The notifications are sent after the redraw, EN_HSCROLL before EN_VSCROLL.
  if (h) Notify(EN_HSCROLL);
  if (v) Notify(EN_VSCROLL);
}

void EditCtl::ScrollCaret() {
  int top = FTop, xo = FXOffset;
  // Vertical scrolling moves only as far as needed to show the caret's line.
  if (FMulti) {
    int line = LineOfCp(FCaret);
    if (line < top) top = line;
    else if (line >= top + VisibleLines()) top = line - VisibleLines() + 1;
  }
  if (!Wrapping()) {
    TPoint p = PosOfCp(FCaret);
    int x = p.X + FXOffset - FFormat.Left;  // unscrolled
    int w = FFormat.Width();
    // Horizontally the view jumps a quarter of the width past the edge. With width 200, caret x
    // 250 and offset 0, the new offset is 250 - 200 + 1 + 50 = 101.
    if (x < xo) xo = std::max(0, x - w / 4);
    else if (x >= xo + w) xo = x - w + 1 + w / 4;
  }
  SetView(top, xo);
}

// The scroll information is kept whether the bars show or not: a bar the application hid stays
// hidden (the range update would bring it back), so a caller drawing its own bars can read it.
void EditCtl::UpdateScrollInfo() {
  // FInScrollUpdate blocks re-entry while the bars are being set.
  if (!FMulti || FInScrollUpdate) return;
  FInScrollUpdate = true;
  auto apply = [&](int bar, DWORD bit, int max, int page, int pos) {
    const bool shown = (Style() & bit) != 0;
    SCROLLINFO si;
    // SIF_DISABLENOSCROLL keeps a visible bar shown but disabled when there is nothing to scroll.
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = max;
    si.nPage = UINT(std::max(0, page));
    si.nPos = pos;
    SetScrollInfo(FWnd, bar, &si, TRUE);
    if (!shown && (Style() & bit)) ShowScrollBar(FWnd, bar, FALSE);
  };
  // The vertical range is in lines, with a page of VisibleLines; the horizontal range is in
  // pixels, and is 0 while wrapping.
  if (FHasV) apply(SB_VERT, WS_VSCROLL, LineCount() - 1, VisibleLines(), FTop);
  if (FHasH) apply(SB_HORZ, WS_HSCROLL, Wrapping() ? 0 : FMaxWidth, FFormat.Width(), FXOffset);
  FInScrollUpdate = false;
}

void EditCtl::UpdateCaret() {
  // The caret only exists while the control has focus, created on WM_SETFOCUS.
  if (!FFocused) return;
  TPoint p = PosOfCp(FCaret);
  SetCaretPos(p.X, p.Y);
}

void EditCtl::Redraw() { InvalidateRect(FWnd, nullptr, TRUE); }

// ----- editing ---------------------------------------------------------------------------------
std::string EditCtl::TextRange(int cpA, int cpB) const {
  int a = ByteOfCp(cpA), b = ByteOfCp(cpB);
  return FText.substr(std::size_t(a), std::size_t(std::max(0, b - a)));
}

void EditCtl::Notify(WORD code) {
  HWND parent = GetParent(FWnd);
  // Only a child window with a parent notifies, through WM_COMMAND carrying its control ID and the
  // code.
  if (!parent || !(Style() & WS_CHILD)) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(FWnd), code), LPARAM(FWnd));
}

void EditCtl::ReplaceRange(int cpA, int cpB, const std::string& text, bool undoable, EditKind kind) {
  const int a = ByteOfCp(cpA), b = ByteOfCp(cpB);
  const std::string removed = FText.substr(std::size_t(a), std::size_t(b - a));
  if (undoable) {
    const int insCps = CountCps(FUndo.Inserted, 0, FUndo.Inserted.size());
    // Typing merges when the new text is inserted exactly where the previous insertion ended.
    if (kind == EditKind::Typing && FLastKind == EditKind::Typing && FUndo.Valid && removed.empty() &&
        FUndo.Pos + insCps == cpA) {
      FUndo.Inserted += text;
    } else if (kind == EditKind::Deleting && FLastKind == EditKind::Deleting && FUndo.Valid &&
               FUndo.Inserted.empty() && text.empty() && (cpB == FUndo.Pos || cpA == FUndo.Pos)) {
      // Backspace ends at Pos, so its text goes in front; forward delete starts at Pos, so its
      // text is appended. For Pos 5, Removed "c" and a backspace over 4..5 "b", the result is
      // Removed "bc" with Pos 4.
      if (cpB == FUndo.Pos) {
        FUndo.Removed = removed + FUndo.Removed;
        FUndo.Pos = cpA;
      } else {
        FUndo.Removed += removed;
      }
    } else {
      FUndo = UndoRecord{true, cpA, removed, text};
    }
  }
  FText.replace(std::size_t(a), std::size_t(b - a), text);
  // Relayout expects FText to already hold the new text.
  Relayout(a, b - a, int(text.size()));
  // The caret lands after the inserted text and the selection collapses.
  const int caret = cpA + CountCps(text, 0, text.size());
  FAnchor = FCaret = caret;
  FLastKind = kind;
  FGoalX = -1;
}

// Replaces the selection; `limited` applies the text limit (EN_MAXTEXT when text was cut).
bool EditCtl::ReplaceSel(const std::string& input, bool undoable, EditKind kind, bool limited) {
  // A single-line control keeps only the text before the first line break.
  std::string text = FMulti ? NormalizeBreaks(input) : input;
  if (!FMulti) {
    std::size_t k = text.find_first_of("\r\n");
    if (k != std::string::npos) text.resize(k);
  }
  // Case folding affects ASCII letters only.
  if (Style() & (ES_UPPERCASE | ES_LOWERCASE)) {
    const bool up = (Style() & ES_UPPERCASE) != 0;
    for (char& c : text)
      if (up && c >= 'a' && c <= 'z') c = char(c - 32);
      else if (!up && c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  const int selA = SelMin(), selB = SelMax();
  if (limited) {
    // room is the limit minus the text that stays. With limit 10, 8 code points of text and 2
    // selected, room is 4.
    const int room = FLimit - (TextCps() - (selB - selA));
    int cps = CountCps(text, 0, text.size());
    if (cps > room) {
      // keep what fits, never half a line break
      std::size_t b = 0;
      int k = 0;
      while (k < std::max(0, room) && b < text.size()) {
        b = NextCp(text, b);
        ++k;
      }
      // Backs off from a cut that would split "\r\n".
      if (b > 0 && text[b - 1] == '\r' && b < text.size() && text[b] == '\n') --b;
      text.resize(b);
      Notify(EN_MAXTEXT);
      // Returns false when nothing fits and nothing was selected; EN_MAXTEXT has already been
      // sent.
      if (text.empty() && selA == selB) return false;
    }
  }
  if (text.empty() && selA == selB) return false;
  // A replacement that cannot be undone also drops the existing undo record.
  if (!undoable) FUndo = UndoRecord{};
  ReplaceRange(selA, selB, text, undoable, kind);
  FModified = true;
  // EN_UPDATE is sent before the display is updated, EN_CHANGE after.
  Notify(EN_UPDATE);
  UpdateScrollInfo();
  ScrollCaret();
  Redraw();
  UpdateCaret();
  Notify(EN_CHANGE);
  return true;
}

void EditCtl::SetText(const std::string& input) {
  // Replacing the whole text resets undo, the modified flag, the selection and scrolling.
  FText = FMulti ? NormalizeBreaks(input) : input;
  FUndo = UndoRecord{};
  FLastKind = EditKind::Other;
  FModified = false;
  FAnchor = FCaret = 0;
  FTop = 0;
  FXOffset = 0;
  FGoalX = -1;
  LayoutAll();
  UpdateScrollInfo();
  Redraw();
  UpdateCaret();
}

bool EditCtl::Undo() {
  if (!FUndo.Valid) return false;
  UndoRecord u = FUndo;
  const int insCps = CountCps(u.Inserted, 0, u.Inserted.size());
  // The inserted text is replaced by what it removed. The record is then inverted, and the
  // restored text is left selected.
  ReplaceRange(u.Pos, u.Pos + insCps, u.Removed, false, EditKind::Other);
  // the next undo puts the change back
  FUndo = UndoRecord{true, u.Pos, u.Inserted, u.Removed};
  FAnchor = u.Pos;
  FCaret = u.Pos + CountCps(u.Removed, 0, u.Removed.size());
  FModified = true;
  Notify(EN_UPDATE);
  UpdateScrollInfo();
  ScrollCaret();
  Redraw();
  UpdateCaret();
  Notify(EN_CHANGE);
  return true;
}

void EditCtl::Copy() {
  // Copying does nothing in password mode or with an empty selection.
  if (Password() || SelMin() == SelMax()) return;
  SetClipboardText(TextRange(SelMin(), SelMax()));
}

void EditCtl::Cut() {
  if (ReadOnly() || Password() || SelMin() == SelMax()) return;
  Copy();
  ReplaceSel("", true, EditKind::Other, false);
}

void EditCtl::Clear() {
  if (ReadOnly() || SelMin() == SelMax()) return;
  ReplaceSel("", true, EditKind::Other, false);
}

void EditCtl::Paste() {
  // Only clipboard text is pasted. It is undoable and subject to the text limit.
  if (ReadOnly() || !IsClipboardFormatAvailable(CF_UNICODETEXT)) return;
  std::string t = GetClipboardText();
  ReplaceSel(t, true, EditKind::Other, true);
}

// ----- input -----------------------------------------------------------------------------------
void EditCtl::KeyDown(WPARAM vk) {
  // Modifier state comes from GetKeyState, not from the message.
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool hasSel = FAnchor != FCaret;
  const int line = LineOfCp(FCaret);
  // The goal x is kept unscrolled, so repeated vertical moves keep the column even after the view
  // scrolls.
  auto vertical = [&](int lines) {
    if (!FMulti) return;
    TPoint p = PosOfCp(FCaret);
    if (FGoalX < 0) FGoalX = p.X + FXOffset;
    const int target = std::clamp(line + lines, 0, LineCount() - 1);
    if (target == line) return;  // first or last line: the caret stays
    MoveTo(CpFromX(target, FGoalX - FXOffset), shift, true);
  };
  switch (vk) {
    case VK_LEFT:
      // An unmodified arrow key collapses a selection to its edge instead of moving.
      if (hasSel && !shift && !ctrl) MoveTo(SelMin(), false);
      else MoveTo(ctrl ? PrevWord(FCaret) : PrevCp(FCaret), shift);
      return;
    case VK_RIGHT:
      if (hasSel && !shift && !ctrl) MoveTo(SelMax(), false);
      else MoveTo(ctrl ? NextWord(FCaret) : NextCpPos(FCaret), shift);
      return;
    case VK_UP:
      if (!FMulti) MoveTo(PrevCp(FCaret), shift);
      else vertical(-1);
      return;
    case VK_DOWN:
      if (!FMulti) MoveTo(NextCpPos(FCaret), shift);
      else vertical(1);
      return;
    case VK_PRIOR:
    case VK_NEXT: {
      if (!FMulti) return;
      const int page = VisibleLines();
      const int dir = vk == VK_PRIOR ? -1 : 1;
      TPoint p = PosOfCp(FCaret);
      if (FGoalX < 0) FGoalX = p.X + FXOffset;
      int target = std::clamp(line + dir * page, 0, LineCount() - 1);
      // The view scrolls a page first, and then the caret goes to the same column on the target
      // line.
      SetView(FTop + dir * page, FXOffset);
      MoveTo(CpFromX(target, FGoalX - FXOffset), shift, true);
      return;
    }
    case VK_HOME:
      MoveTo(ctrl ? 0 : FLines[std::size_t(line)].Cp, shift);
      return;
    case VK_END:
      MoveTo(ctrl ? TextCps() : LineEndCp(line), shift);
      return;
    case VK_DELETE:
      if (shift && hasSel) {
        Cut();
        return;
      }
      if (ReadOnly()) return;
      if (hasSel) Clear();
      else if (FCaret < TextCps()) {
        // Forward delete selects the next character or word and replaces it with nothing, as a
        // Deleting edit.
        FAnchor = ctrl ? NextWord(FCaret) : NextCpPos(FCaret);
        ReplaceSel("", true, EditKind::Deleting, false);
      }
      return;
    case VK_BACK:
      // Ctrl+Backspace makes no character: the word before goes here
      if (ctrl && !ReadOnly()) {
        if (hasSel) Clear();
        else if (FCaret > 0) {
          FAnchor = PrevWord(FCaret);
          ReplaceSel("", true, EditKind::Deleting, false);
        }
      }
      return;
    case VK_INSERT:
      if (shift && !ctrl) Paste();
      else if (ctrl && !shift) Copy();
      return;
    default:
      return;
  }
}

void EditCtl::Char(char32_t c) {
  switch (c) {
    case 1:  // Ctrl+A
      SetSel(0, TextCps());
      return;
    case 3:  // Ctrl+C
      Copy();
      return;
    case 0x16:  // Ctrl+V
      Paste();
      return;
    case 0x18:  // Ctrl+X
      Cut();
      return;
    case 0x1A:  // Ctrl+Z
      if (!ReadOnly()) Undo();
      return;
    case 8:  // Backspace
      if (ReadOnly()) return;
      if (FAnchor == FCaret) {
        if (FCaret == 0) return;
        FAnchor = PrevCp(FCaret);
      }
      ReplaceSel("", true, EditKind::Deleting, false);
      return;
    default:
      break;
  }
  if (ReadOnly()) return;
  std::string text;
  // Enter inserts "\r\n", and Tab a tab, in multi-line controls only.
  if (c == '\r' || c == '\n') {
    if (!FMulti) return;
    text = "\r\n";
  } else if (c == '\t') {
    if (!FMulti) return;
    text = "\t";
  } else if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return;
  } else {
    // With ES_NUMBER, anything but an ASCII digit is rejected with a beep.
    if ((Style() & ES_NUMBER) && !(c >= '0' && c <= '9')) {
      MessageBeep(0);
      return;
    }
    text = EncodeCp(c);
  }
  // Typed characters are Typing edits, so a run of them undoes as one, and they obey the limit.
  ReplaceSel(text, true, EditKind::Typing, true);
}

void EditCtl::VScroll(WPARAM code, int track) {
  if (!FMulti) return;
  const int page = VisibleLines();
  int top = FTop;
  switch (code) {
    // Every target goes through SetView, which clamps it to 0..MaxTop.
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = MaxTop(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = track; break;
    default: return;
  }
  SetView(top, FXOffset);
}

void EditCtl::HScroll(WPARAM code, int track) {
  int x = FXOffset;
  const int w = std::max(1, FFormat.Width());
  switch (code) {
    // A line step is one average character width; a page step is the format rect's width.
    case SB_LINELEFT: x -= FAveChar; break;
    case SB_LINERIGHT: x += FAveChar; break;
    case SB_PAGELEFT: x -= w; break;
    case SB_PAGERIGHT: x += w; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = MaxXOffset(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = track; break;
    default: return;
  }
  SetView(FTop, x);
}

// ----- painting --------------------------------------------------------------------------------
void EditCtl::Paint(HDC given) {
  PAINTSTRUCT ps;
  // WM_PAINT may pass a DC in wParam; without one, BeginPaint and EndPaint bracket the paint.
  HDC dc = given ? given : BeginPaint(FWnd, &ps);
  if (!dc) return;
  const int saved = SaveDC(dc);
  HFONT font = FFont ? FFont : HFONT(GetStockObject(DEFAULT_GUI_FONT));
  SelectObject(dc, font);
  const bool enabled = IsWindowEnabled(FWnd) != FALSE;
  // Read-only or disabled controls ask the parent with WM_CTLCOLORSTATIC, others with
  // WM_CTLCOLOREDIT. Without a parent brush, DefWindowProc supplies one.
  const UINT colorMsg = (ReadOnly() || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HWND parent = GetParent(FWnd);
  HBRUSH brush = nullptr;
  if (parent && (Style() & WS_CHILD)) brush = reinterpret_cast<HBRUSH>(SendMessage(parent, colorMsg, WPARAM(dc), LPARAM(FWnd)));
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProc(FWnd, colorMsg, WPARAM(dc), LPARAM(FWnd)));
  RECT client{};
  GetClientRect(FWnd, &client);
  // With NULL_BRUSH the background is left as it is.
  if (brush && HGDIOBJ(brush) != GetStockObject(NULL_BRUSH)) FillRect(dc, &client, brush);
  const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(dc, TRANSPARENT);
  // Text is clipped to the format rect, so margins and half-scrolled text are cut off.
  IntersectClipRect(dc, FFormat.Left, FFormat.Top, FFormat.Right, FFormat.Bottom);
  // The selection is painted while focused, or always with ES_NOHIDESEL.
  const bool showSel = FAnchor != FCaret && (FFocused || (Style() & ES_NOHIDESEL));
  const int first = FMulti ? FTop : 0;
  // The loop runs one line past the full lines, so a partly visible bottom line is drawn.
  const int last = FMulti ? std::min(LineCount() - 1, FTop + VisibleLines()) : 0;
  for (int i = first; i <= last; ++i) {
    const Line& l = FLines[std::size_t(i)];
    std::string text = LineText(i);
    if (Password()) {
      std::string one = EncodeCp(FPasswordChar), rep;
      for (int k = 0; k < l.Cps; ++k) rep += one;
      text = rep;
    }
    std::vector<int> pos;
    // Positions come from the real line text, which Measure masks itself in password mode. Tabs
    // split the text into pieces drawn at their measured x, and a tab counts as one code point
    // when indexing pos.
    Measure(LineText(i), pos);
    const int x0 = LineLeft(i), y = FMulti ? LineTop(i) : FFormat.Top;
    // text between tabs, piece by piece
    auto drawPieces = [&](COLORREF color) {
      SetTextColor(dc, color);
      std::size_t seg = 0;
      int cp = 0;
      for (;;) {
        std::size_t t = text.find('\t', seg);
        std::size_t end = t == std::string::npos ? text.size() : t;
        if (end > seg) TextOut(dc, x0 + pos[std::size_t(cp)], y, text.data() + seg, int(end - seg));
        cp += CountCps(text, seg, end);
        if (t == std::string::npos) break;
        ++cp;
        seg = t + 1;
      }
    };
    drawPieces(textColor);
    if (showSel) {
      // If the selection covers the line's break, b reaches past the shown text.
      const int a = std::max(SelMin(), l.Cp), b = std::min(SelMax(), l.Cp + l.Cps + (l.HardEnd ? 1 : 0));
      if (a < b || (a == b && l.HardEnd && SelMin() <= l.Cp + l.Cps && SelMax() > l.Cp + l.Cps)) {
        const int xa = x0 + pos[std::size_t(std::min(a - l.Cp, l.Cps))];
        int xb = x0 + pos[std::size_t(std::min(b - l.Cp, l.Cps))];
        // For line Cp 0, Cps 3 with selection 3..5, b is 4, so a small block after the last
        // character marks the break.
        if (b > l.Cp + l.Cps) xb += std::max(2, FAveChar / 2);  // the selected line break
        RECT r{xa, y, xb, y + FLineHeight};
        const int s2 = SaveDC(dc);
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // The selected part is drawn again in highlight colours, clipped to the highlight rect;
        // the nested SaveDC and RestoreDC undo that clip.
        IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        drawPieces(GetSysColor(COLOR_HIGHLIGHTTEXT));
        RestoreDC(dc, s2);
      }
    }
  }
  RestoreDC(dc, saved);
  if (!given) EndPaint(FWnd, &ps);
}

// ----- messages --------------------------------------------------------------------------------
LRESULT EditCtl::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      const DWORD st = Style();
      // Multi-line mode and the password character are fixed from the creation style.
      FMulti = (st & ES_MULTILINE) != 0;
      FHasV = FMulti && (st & WS_VSCROLL);
      FHasH = FMulti && (st & WS_HSCROLL);
      if (st & ES_PASSWORD) FPasswordChar = '*';
      SetFont(nullptr);
      ResetFormatRect();
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // Integer resource names are not treated as text.
      SetText(cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
      return 0;
    }
    case WM_SIZE: {
      const int oldWidth = FFormat.Width();
      ResetFormatRect();
      // Lines are rewrapped only when the wrap width actually changed.
      if (Wrapping() && FFormat.Width() != oldWidth) {
        // keep the caret's text in view after the lines move
        LayoutAll();
        FTop = std::min(FTop, MaxTop());
      }
      FXOffset = std::clamp(FXOffset, 0, MaxXOffset());
      FTop = std::min(FTop, MaxTop());
      UpdateScrollInfo();
      Redraw();
      UpdateCaret();
      return 0;
    }
    case WM_STYLECHANGED: {
      if (wParam == WPARAM(GWL_STYLE)) {
        auto* ss = reinterpret_cast<const STYLESTRUCT*>(lParam);
        const DWORD wrapBits = ES_AUTOHSCROLL | WS_HSCROLL;
        // A change to the bits that decide wrapping relays out every line. Scroll bars added later
        // are remembered; removing them is ignored.
        if (ss && ((ss->styleOld ^ ss->styleNew) & wrapBits)) LayoutAll();
        if (ss && FMulti) {
          if (ss->styleNew & WS_VSCROLL) FHasV = true;
          if (ss->styleNew & WS_HSCROLL) FHasH = true;
        }
        Redraw();
      }
      return 0;
    }
    case WM_SETFONT:
      SetFont(reinterpret_cast<HFONT>(wParam));
      // A format rect set by EM_SETRECT survives a font change.
      if (!FFormatSet) ResetFormatRect();
      LayoutAll();
      FTop = std::min(FTop, MaxTop());
      UpdateScrollInfo();
      if (FFocused) {
        // The caret is recreated so its height matches the new font.
        CreateCaret(FWnd, nullptr, 1, FLineHeight);
        ShowCaret(FWnd);
      }
      UpdateCaret();
      // LOWORD(lParam) is the redraw flag.
      if (LOWORD(lParam)) Redraw();
      return 0;
    case WM_GETFONT: return LRESULT(FFont);
    case WM_SETTEXT: {
      SetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
      // Only single-line controls notify on WM_SETTEXT.
      if (!FMulti) {
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      char* buf = reinterpret_cast<char*>(lParam);
      // wParam is the buffer size including the terminator; the copy ends on a code point boundary
      // and the return value is the byte count.
      std::size_t n = CutBytes(FText, std::size_t(wParam) - 1);
      std::memcpy(buf, FText.data(), n);
      buf[n] = '\0';
      return LRESULT(n);
    }
    // The length is in bytes, so it can exceed the number of code points.
    case WM_GETTEXTLENGTH: return LRESULT(FText.size());
    case WM_PAINT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the background itself
    case WM_SETFOCUS:
      FFocused = true;
      CreateCaret(FWnd, nullptr, 1, FLineHeight);
      UpdateCaret();
      ShowCaret(FWnd);
      if (FAnchor != FCaret) Redraw();
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      FFocused = false;
      FDragging = false;
      DestroyCaret();
      if (FAnchor != FCaret) Redraw();
      Notify(EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: Redraw(); return 0;
    case WM_GETDLGCODE: {
      LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Multi-line controls also take Enter, Tab and Escape.
      if (FMulti) r |= DLGC_WANTALLKEYS;
      return r;
    }
    case WM_KEYDOWN: KeyDown(wParam); return 0;
    case WM_CHAR: Char(char32_t(wParam)); return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != FWnd) SetFocus(FWnd);
      const int cp = CpFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      MoveTo(cp, (wParam & MK_SHIFT) != 0);
      FDragging = true;
      // Capture keeps WM_MOUSEMOVE coming for drag selection outside the window.
      SetCapture(FWnd);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != FWnd) SetFocus(FWnd);
      const int cp = CpFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      const int a = WordStart(cp);
      // The selection runs from the word's start to the next word's start, so trailing blanks are
      // included.
      SetSel(a, NextWord(a));
      ScrollCaret();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (FDragging && GetCapture() == FWnd) {
        const int cp = CpFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        MoveTo(cp, true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (FDragging) {
        FDragging = false;
        if (GetCapture() == FWnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: FDragging = false; return 0;
    case WM_MOUSEWHEEL: {
      if (!FMulti) return 0;
      UINT lines = 3;
      SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      // Integer division drops partial deltas, so each notch scrolls by the system line count.
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      SetView(FTop - notches * int(lines), FXOffset);
      return 0;
    }
    // HIWORD carries the thumb position, so positions are limited to 16 bits.
    case WM_VSCROLL: VScroll(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_HSCROLL: HScroll(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_CUT: Cut(); return 0;
    case WM_COPY: Copy(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR: Clear(); return 0;
    case WM_UNDO:
    case EM_UNDO: return ReadOnly() ? FALSE : Undo();
    case EM_CANUNDO: return FUndo.Valid;
    case EM_EMPTYUNDOBUFFER: FUndo = UndoRecord{}; FLastKind = EditKind::Other; return 0;
    case EM_GETSEL: {
      const int a = SelMin(), b = SelMax();
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(a);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(b);
      // Each half of the return value is capped at 0xFFFF; the pointers receive the full values.
      return MAKELRESULT(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
    }
    case EM_SETSEL: {
      int a = int(LONG(wParam)), b = int(LONG(lParam));
      const int n = TextCps();
      if (a < 0) {
        SetSel(FCaret, FCaret);  // -1: no selection, the caret stays
        return 0;
      }
      // A negative end, or one past the text, selects to the end.
      if (b < 0 || b > n) b = n;
      SetSel(std::min(a, n), b);
      FGoalX = -1;
      return 0;
    }
    case EM_REPLACESEL: {
      // A replacement ends typing merges, and wParam decides whether it can be undone.
      if (FLastKind == EditKind::Typing) FLastKind = EditKind::Other;
      ReplaceSel(lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0, EditKind::Other, true);
      return 0;
    }
    case EM_GETLINECOUNT: return FMulti ? LineCount() : 1;
    case EM_LINEINDEX: {
      if (!FMulti) return 0;
      int line = int(LONG(wParam));
      // A negative line means the caret's line.
      if (line < 0) line = LineOfCp(FCaret);
      if (line >= LineCount()) return -1;
      return FLines[std::size_t(line)].Cp;
    }
    case EM_LINELENGTH: {
      if (!FMulti) return TextCps();
      const int cp = int(LONG(wParam));
      if (cp < 0) {
        const int la = LineOfCp(SelMin()), lb = LineOfCp(SelMax());
        const Line& b = FLines[std::size_t(lb)];
        return (SelMin() - FLines[std::size_t(la)].Cp) + std::max(0, b.Cp + b.Cps - SelMax());
      }
      if (cp > TextCps()) return 0;
      return FLines[std::size_t(LineOfCp(cp))].Cps;
    }
    case EM_LINEFROMCHAR: {
      if (!FMulti) return 0;
      int cp = int(LONG(wParam));
      if (cp < 0) cp = SelMin();
      return LineOfCp(std::min(cp, TextCps()));
    }
    case EM_GETLINE: {
      if (!lParam) return 0;
      int line = FMulti ? int(wParam) : 0;
      if (line < 0 || line >= LineCount()) return 0;
      char* buf = reinterpret_cast<char*>(lParam);
      WORD max = 0;
      // The first WORD of the buffer holds its size. The line is copied without a terminator, and
      // the byte count is returned.
      std::memcpy(&max, buf, sizeof(WORD));
      std::string t = FMulti ? LineText(line) : FText;
      std::size_t n = CutBytes(t, max);
      std::memcpy(buf, t.data(), n);
      return LRESULT(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      if (FMulti) return FTop;
      // A single-line control reports the first visible code point.
      return FLines.empty() ? 0 : CpFromX(0, FFormat.Left);
    case EM_LINESCROLL:
      if (!FMulti) return FALSE;
      // lParam counts lines; wParam counts characters, converted using the average character
      // width.
      SetView(FTop + int(LONG(lParam)), FXOffset + int(LONG(wParam)) * FAveChar);
      return TRUE;
    case EM_SCROLL: {
      if (!FMulti) return FALSE;
      const int before = FTop;
      // Only the line and page codes are accepted; the low word returns how many lines the view
      // moved.
      if (wParam > SB_PAGEDOWN) return FALSE;
      VScroll(wParam, 0);
      return MAKELRESULT(FTop - before, TRUE);
    }
    case EM_SCROLLCARET: ScrollCaret(); return TRUE;
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FFormat;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP: {
      const int oldWidth = FFormat.Width();
      if (lParam) {
        // EM_SETRECTNP does the same as EM_SETRECT but skips the redraw.
        FFormat = *reinterpret_cast<const RECT*>(lParam);
        FFormatSet = true;
      } else {
        ResetFormatRect();
      }
      if (FFormat.Width() != oldWidth) LayoutAll();
      FTop = std::min(FTop, MaxTop());
      FXOffset = std::clamp(FXOffset, 0, MaxXOffset());
      UpdateScrollInfo();
      UpdateCaret();
      if (msg == EM_SETRECT) Redraw();
      return 0;
    }
    case EM_SETMARGINS: {
      const int l = SHORT(LOWORD(lParam)), r = SHORT(HIWORD(lParam));
      if (wParam == EC_USEFONTINFO) {
        // EC_USEFONTINFO resets both margins to 2 pixels.
        FMarginLeft = FMarginRight = 2;
      } else {
        if (wParam & EC_LEFTMARGIN) FMarginLeft = std::max(0, l);
        if (wParam & EC_RIGHTMARGIN) FMarginRight = std::max(0, r);
      }
      const int oldWidth = FFormat.Width();
      ResetFormatRect();
      if (FFormat.Width() != oldWidth) LayoutAll();
      UpdateScrollInfo();
      Redraw();
      UpdateCaret();
      return 0;
    }
    case EM_GETMARGINS: return MAKELRESULT(FMarginLeft, FMarginRight);
    case EM_SETREADONLY: {
      DWORD st = Style();
      st = wParam ? (st | ES_READONLY) : (st & ~ES_READONLY);
      SetWindowLongPtr(FWnd, GWL_STYLE, LONG_PTR(st));
      Redraw();
      return TRUE;
    }
    // 0 sets the largest limit, and larger values are capped at 0x7FFFFFFE.
    case EM_LIMITTEXT: FLimit = wParam == 0 ? 0x7FFFFFFE : int(std::min<WPARAM>(wParam, 0x7FFFFFFE)); return 0;
    case EM_GETLIMITTEXT: return FLimit;
    case EM_GETMODIFY: return FModified;
    case EM_SETMODIFY: FModified = wParam != 0; return 0;
    case EM_SETPASSWORDCHAR: {
      if (FMulti) return 0;
      FPasswordChar = char32_t(wParam);
      DWORD st = Style();
      SetWindowLongPtr(FWnd, GWL_STYLE, LONG_PTR(wParam ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD)));
      // Masked characters measure differently from the text, so every line is laid out again.
      LayoutAll();
      Redraw();
      UpdateCaret();
      return 0;
    }
    case EM_GETPASSWORDCHAR: return LRESULT(FPasswordChar);
    case EM_POSFROMCHAR: {
      const int cp = int(LONG(wParam));
      // Positions at or after the end of the text return -1.
      if (cp < 0 || cp >= TextCps()) return -1;
      TPoint p = PosOfCp(cp);
      return MAKELRESULT(p.X, p.Y);
    }
    case EM_CHARFROMPOS: {
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      const int cp = CpFromPoint(x, y);
      // Both halves are capped at 0xFFFF.
      return MAKELRESULT(std::min(cp, 0xFFFF), FMulti ? std::min(LineOfCp(cp), 0xFFFF) : 0);
    }
    // Tab stops stay at eight average characters, and the message returns FALSE.
    case EM_SETTABSTOPS: return FALSE;
    default: break;
  }
  return DefWindowProc(FWnd, msg, wParam, lParam);
}

// One control object exists per window handle.
std::unordered_map<HWND, std::shared_ptr<EditCtl>>& Edits() {
  static std::unordered_map<HWND, std::shared_ptr<EditCtl>> m;
  return m;
}

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& m = Edits();
  // The object is created on WM_NCCREATE and erased on WM_NCDESTROY; messages outside that span go
  // to DefWindowProc.
  if (msg == WM_NCCREATE) m[hwnd] = std::make_shared<EditCtl>(hwnd);
  auto it = m.find(hwnd);
  if (it == m.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    m.erase(it);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  // WM_NCCREATE itself does not reach Proc; the control starts working at WM_CREATE.
  if (msg == WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
  // a handler may destroy the window (a parent answering a notification): the object stays
  // alive until its call returns
  std::shared_ptr<EditCtl> keep = it->second;
  return keep->Proc(msg, wParam, lParam);
}

}  // namespace

namespace kxwin::detail {

void RegisterEditClass() {
  WNDCLASS wc;
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, which selects a word.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = WNDPROC(&EditWndProc);
  wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  wc.lpszClassName = WC_EDIT;
  RegisterClass(&wc);
}

}  // namespace kxwin::detail
