/*
 * Renders a small HTML-like markup onto a canvas, and uses the same pass to measure it and to find
 * the link under a point. HTMLPrepareText first turns entities and <BR> into plain characters and
 * CRLF line breaks. THtmlEngine then walks each line, changing the canvas font on tags and passing
 * every text run to OutputRun, which measures it, hit-tests it, reports it to OnRun and draws it
 * only in show mode. HTMLDrawTextEx wraps one engine pass in TCanvasStateScope, so the caller's
 * font, brush and pen come back afterwards. The label class uses these calls to auto-size, to
 * align and paint its caption (embossed when disabled) and to track the hovered link; its mouse
 * handlers store the mouse position before HitTest reads it.
 */
#include "uKxSkinHtmlLabel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "uKxComm.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {

// ASCII only: every other byte, including each byte of a UTF-8 sequence, is returned unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

// Replaces every occurrence of From (ASCII letters compared without case) by To.
std::string ReplaceNoCase(const std::string& S, const std::string& From, const std::string& To) {
  // An empty From would match at every position, so S is returned as it is.
  if (From.empty()) return S;
  // Uppercasing keeps every length, so a match position found in us is also the right position in
  // S.
  const std::string us = UpperAscii(S), uf = UpperAscii(From);
  std::string out;
  out.reserve(S.size());
  std::size_t i = 0;
  for (;;) {
    const std::size_t at = us.find(uf, i);
    if (at == std::string::npos) break;
    out.append(S, i, at - i);
    out += To;
    // The search resumes after the match in the source, so inserted text is never searched again;
    // e.g. ReplaceNoCase("aXa", "x", "xx") gives "axxa".
    i = at + From.size();
  }
  out.append(S, i, std::string::npos);
  return out;
}

std::int64_t Clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::min(std::max(v, lo), hi); }
// Narrows a 64-bit coordinate to int by saturating at the int32 limits instead of wrapping.
int ClampInt(std::int64_t v) { return int(Clamp64(v, INT32_MIN, INT32_MAX)); }

// The value of attribute Name in a tag's text (without '<' and '>'), found without regard to
// case: between the first two '"' after the name, else the first two '\'', else the word after
// the name and its '='. Empty when the name does not occur.
bool TagAttribute(const std::string& Tag, const char* Name, std::string& Value) {
  // Only Tag is uppercased, so Name must already be uppercase; every caller passes literals such
  // as "HREF" and "SIZE".
  const std::string name = Name;
  const std::size_t at = UpperAscii(Tag).find(name);
  if (at == std::string::npos) return false;
  const std::string rest = Tag.substr(at + name.size());
  // Double quotes are tried before single quotes, and a missing closing quote takes the value to
  // the end of the tag.
  for (char q : {'"', '\''}) {
    const std::size_t q1 = rest.find(q);
    if (q1 == std::string::npos) continue;
    const std::size_t q2 = rest.find(q, q1 + 1);
    Value = rest.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
    return true;
  }
  // Unquoted case: skip blanks, an optional '=' and more blanks, then take text up to the next
  // space; e.g. "FONT SIZE=4" gives "4".
  std::size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  if (i < rest.size() && rest[i] == '=') ++i;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  const std::size_t end = rest.find(' ', i);
  Value = rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
  return true;
}

// A COLOR value: a colour name or a number in $00BBGGRR or decimal notation ('#' read as '$').
bool ParseHtmlColor(std::string V, TColor& Color) {
  // Trimmed and uppercased, with a leading '#' turned into '$' so that TryStrToInt reads the rest
  // as hex; a colour identifier through IdentToColor is tried first.
  V = Trim(UpperAscii(V));
  if (V.empty()) return false;
  if (V[0] == '#') V[0] = '$';
  if (IdentToColor(V, Color)) return true;
  int n = 0;
  if (!TryStrToInt(V, n)) return false;
  Color = TColor(n);
  return true;
}

// The integer of a SIZE value, Default when it is not one.
std::int64_t ParseHtmlSize(const std::string& V, std::int64_t Default) {
  std::int64_t n = 0;
  // Any text that is not a whole integer, such as "big" or an empty string, yields Default.
  return TryStrToInt64(Trim(UpperAscii(V)), n) ? n : Default;
}

// Coordinates far outside any bitmap are not handed to the drawing code at all.
bool Drawable(std::int64_t v) { return v > -(std::int64_t(1) << 30) && v < (std::int64_t(1) << 30); }

// Zero and negative sizes become 1, and large ones stop at KxHtmlMaxFontSize.
int ClampFontSize(std::int64_t Size) { return int(Clamp64(Size, 1, KxHtmlMaxFontSize)); }

// Everything one engine call works with.
class THtmlEngine {
 public:
  // OnRun is held by reference, so the engine must not outlive the HTMLDrawTextEx call that builds
  // it.
  THtmlEngine(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, TKxSkinHTMLCalcType CalcType, int MouseX,
              int MouseY, double Ratio, TColor HotColor, const TKxHtmlRunEvent& OnRun)
      : C(Canvas), R(R), Mode(CalcType), MouseX(MouseX), MouseY(MouseY), Ratio(Ratio), HotColor(HotColor),
        OnRun(OnRun) {
    // Selected or disabled items keep the canvas colours: links are not turned blue and FONT tags
    // are ignored.
    ColorsOff = State.Contains(odSelected) || State.Contains(odDisabled);
    Disabled = State.Contains(odDisabled);
    // The state a closing tag without its opening one returns to is the state of the call's start.
    LinkFont.Assign(C->Font());
    // A </FONT> with no opening tag restores these starting colours.
    SavedFontColor = C->Font()->Color();
    SavedBrushColor = C->Brush()->Color();
    // </FONT> always returns to this size, never to the size that was current before a nested FONT
    // tag.
    StartSize = C->Font()->Size();
    // The brush style is fixed per run from this flag; after any </FONT> the flag is true, so
    // later runs use a clear brush.
    Transparent = C->Brush()->Style() == bsClear;
    Y = R.Top;
  }

  // Results are left in Width, Height, Hit and HitLink; each engine object is meant to run once.
  void Run(const std::string& Text) {
    const std::string prepared = HTMLPrepareText(Text);
    // One pass with positions (no copies of the rest of the line per tag), so long captions
    // with many tags stay linear.
    std::size_t lineStart = 0;
    for (;;) {
      // lineEnd is the next CRLF or the end of the text; tags never span lines because '<' and '>'
      // are both searched only up to lineEnd.
      const std::size_t lineEnd = std::min(prepared.find("\r\n", lineStart), prepared.size());
      std::size_t pos = lineStart;
      // The cached '>' is searched again only when pos has passed it, so each part of the text is
      // scanned a bounded number of times.
      std::size_t nextGt = prepared.find('>', pos);  // the first '>' at or after pos, npos when none
      while (pos < lineEnd) {
        const std::size_t lt = std::min(prepared.find('<', pos), lineEnd);
        // &lt; and &gt; are decoded only after the tags are split, so encoded brackets are shown
        // as text and never read as tags.
        if (lt > pos) OutputRun(ReplaceNoCase(ReplaceNoCase(prepared.substr(pos, lt - pos), "&lt;", "<"), "&gt;", ">"));
        pos = lt;
        if (pos >= lineEnd) break;
        if (nextGt != std::string::npos && nextGt < pos) nextGt = prepared.find('>', pos);
        std::string tag;
        // A '<' with no '>' before the line end is skipped alone, and the characters after it are
        // output as ordinary text.
        if (nextGt == std::string::npos || nextGt >= lineEnd) {
          pos += 1;  // an unterminated tag is an empty one
        } else {
          tag = prepared.substr(pos + 1, nextGt - pos - 1);
          pos = nextGt + 1;
        }
        // TextFollows is false when the tag ends the line. A plain <HR> always ends its line
        // because HTMLPrepareText appends a CRLF, so only an HR with attributes followed by text
        // breaks the line inside Rule.
        ApplyTag(tag, pos < lineEnd);
      }
      // The last line has no CRLF after it and gets no LineBreak.
      if (lineEnd >= prepared.size()) break;
      LineBreak();
      lineStart = lineEnd + 2;
    }
    // The last line never passes through LineBreak, so its width is counted here.
    MaxWidth = std::max(MaxWidth, X);
    Width = int(Clamp64(MaxWidth, 0, KxHtmlMaxExtent));
    // Height is the top of the last line plus one line height of the font current at the end; e.g.
    // two 16-pixel lines give 16 + 16 = 32.
    Height = int(Clamp64(Y - R.Top + CanvasMaxTextHeight(C), 0, KxHtmlMaxExtent));
  }

  // Read by HTMLDrawTextEx after Run.
  int Width = 0;
  int Height = 0;
  bool Hit = false;
  std::string HitLink;

 private:
  // The step down uses the font current at the break, not the tallest run on the line.
  void LineBreak() {
    MaxWidth = std::max(MaxWidth, X);
    X = 0;
    Y += CanvasMaxTextHeight(C);
  }

  // Empty runs are skipped before any measuring, so they never trigger OnRun or a hit.
  void OutputRun(const std::string& Text) {
    if (Text.empty()) return;
    TFont* f = C->Font();
    const int size = f->Size();
    // Raised and lowered runs are drawn at the current size times Ratio; e.g. size 10 with Ratio
    // 0.7 gives 7. A non-finite result keeps the size, and values are clamped before the integer
    // cast so it cannot overflow.
    if (Script != 0) {
      const double scaled = std::round(double(size) * Ratio);
      f->SetSize(std::isfinite(scaled) ? ClampFontSize(std::int64_t(std::clamp(scaled, -1e9, 1e9))) : size);
    }
    const std::int64_t w = C->TextWidth(Text);
    const std::int64_t h = CanvasMaxTextHeight(C);
    // A lowered run sits with its bottom one pixel above R.Bottom whatever the line; raised and
    // normal runs share the line top Y.
    const std::int64_t top = Script == 2 ? std::int64_t(R.Bottom) - h - 1 : Y;
    const std::int64_t left = std::int64_t(R.Left) + X;
    // Only the first run under the mouse counts, and (0,0) means no mouse. The hot colour stays on
    // the font, so later runs of the same link are also hot until </A> restores LinkFont.
    if (InLink && !Hit && !(MouseX == 0 && MouseY == 0) && MouseY >= top && MouseY <= top + h && MouseX >= left &&
        MouseX <= left + w) {
      Hit = true;
      f->SetColor(HotColor);
      HitLink = LinkTarget;
    }
    // OnRun is called in every mode, with coordinates saturated to int.
    if (OnRun)
      OnRun(TKxHtmlRun{Text, ClampInt(left), ClampInt(top), ClampInt(w), ClampInt(h), f->Size(), f->Style(), f->Color(),
                       InLink ? LinkTarget : std::string()});
    // Drawing happens only in show mode and only for coordinates within plus or minus 2^30.
    if (Mode == htmlShow && Drawable(left) && Drawable(top)) {
      C->Brush()->SetStyle(Transparent ? bsClear : bsSolid);
      C->TextOut(ClampInt(left), ClampInt(top), Text);
    }
    // The size is restored so the scaling never accumulates across runs.
    if (Script != 0) f->SetSize(size);
    // X advances in every mode, so width measuring and hit-testing see the same layout as drawing.
    X += w;
  }

  void SetStyle(TFontStyle S, bool On) {
    TFontStyles st = C->Font()->Style();
    if (On)
      st.Include(S);
    else
      st.Exclude(S);
    C->Font()->SetStyle(st);
  }

  void ApplyTag(const std::string& Tag, bool TextFollows) {
    if (Tag.empty()) return;
    // A closing tag is chosen by its first letter after '/': /S, /SUB, /SUP and /STRIKE all reset
    // script and strikeout together.
    if (Tag[0] == '/') {
      switch (GetChar(Tag, 1, true)) {
        case 'B': SetStyle(fsBold, false); break;
        case 'I': SetStyle(fsItalic, false); break;
        case 'U': SetStyle(fsUnderline, false); break;
        case 'S':
          Script = 0;
          SetStyle(fsStrikeOut, false);
          break;
        case 'A': EndLink(); break;
        case 'F': EndFont(); break;
        default: break;
      }
      return;
    }
    // Opening tags are chosen by their first letter; unknown ones are ignored. 'A' tags whose
    // second letter is L start no link, and 'H' tags only act as HR.
    switch (GetChar(Tag, 0, true)) {
      case 'B': SetStyle(fsBold, true); break;
      case 'I': SetStyle(fsItalic, true); break;
      case 'U': SetStyle(fsUnderline, true); break;
      case 'S':
        // The third character picks the case: SUP gives 'P' and SUB gives 'B'. Anything else, such
        // as S or STRIKE, turns on strikeout; GetChar returns ' ' past the end.
        switch (GetChar(Tag, 2, true)) {
          case 'P': Script = 1; break;
          case 'B': Script = 2; break;
          default:
            SetStyle(fsStrikeOut, true);
            Script = 0;
            break;
        }
        break;
      case 'A':
        if (GetChar(Tag, 1, true) != 'L') StartLink(Tag);
        break;
      case 'F': StartFont(Tag); break;
      case 'H':
        if (GetChar(Tag, 1, true) == 'R') Rule(Tag, TextFollows);
        break;
      default: break;
    }
  }

  // An A tag without HREF changes nothing, so a later </A> restores whatever LinkFont last held.
  void StartLink(const std::string& Tag) {
    std::string target;
    if (!TagAttribute(Tag, "HREF", target)) return;
    // The font is saved before it turns blue, so </A> removes the blue and any hot colour; a
    // nested A overwrites the saved font.
    LinkFont.Assign(C->Font());
    if (!ColorsOff) C->Font()->SetColor(clBlue);
    LinkTarget = target;
    InLink = true;
  }

  void EndLink() {
    C->Font()->Assign(&LinkFont);
    InLink = false;
    LinkTarget.clear();
  }

  // Skipped entirely when ColorsOff, size and ALIGN included.
  void StartFont(const std::string& Tag) {
    if (ColorsOff) return;
    TFont* f = C->Font();
    // One level only: a nested FONT overwrites the colours that </FONT> will restore.
    SavedFontColor = f->Color();
    SavedBrushColor = C->Brush()->Color();
    std::string v;
    TColor color;
    if (TagAttribute(Tag, "COLOR", v) && ParseHtmlColor(v, color)) f->SetColor(color);
    // SIZE is relative, with 2 meaning unchanged: the new size is n × size / 2. For size 8, SIZE=3
    // gives 12, SIZE=1 gives 4, and SIZE=0 gives 0, which is clamped to 1.
    std::int64_t n = 2;
    if (TagAttribute(Tag, "SIZE", v)) n = ParseHtmlSize(v, 2);
    // n x size div 2 in 64 bits, kept to a drawable font.
    const std::int64_t size = Clamp64(n, -(std::int64_t(1) << 31), std::int64_t(1) << 31) * f->Size() / 2;
    f->SetSize(ClampFontSize(size));
    // ALIGN=BOTTOM lowers the following runs and any other ALIGN value resets them to normal;
    // without ALIGN the script state is kept.
    if (TagAttribute(Tag, "ALIGN", v)) Script = UpperAscii(Trim(v)) == "BOTTOM" ? 2 : 0;
  }

  void EndFont() {
    if (ColorsOff) return;
    C->Font()->SetColor(SavedFontColor);
    C->Brush()->SetColor(SavedBrushColor);
    C->Font()->SetSize(StartSize);
    // From here on every run uses a clear brush, even if the call started with a solid one.
    Transparent = true;
  }

  // The rule spans R at the bottom of the current line and pushes Y down by its width plus one;
  // the line break that follows adds the line height.
  void Rule(const std::string& Tag, bool TextFollows) {
    TPen* pen = C->Pen();
    const TColor oldColor = pen->Color();
    const int oldWidth = pen->Width();
    // Only in the disabled state is the pen set to the font colour, so each embossed copy draws
    // its rule in that copy's colour.
    if (Disabled) pen->SetColor(C->Font()->Color());
    std::string v;
    // Width is 1 without SIZE; otherwise it is clamped to 1..KxHtmlMaxRuleSize, and a SIZE that is
    // not a number gives 1.
    const int width = TagAttribute(Tag, "SIZE", v) ? int(Clamp64(ParseHtmlSize(v, 1), 1, KxHtmlMaxRuleSize)) : 1;
    pen->SetWidth(width);
    const std::int64_t y = Y + CanvasMaxTextHeight(C);
    if (Mode == htmlShow && Drawable(y)) {
      C->MoveTo(R.Left, ClampInt(y));
      C->LineTo(R.Right, ClampInt(y));
    }
    Y += width + 1;
    pen->SetWidth(oldWidth);
    pen->SetColor(oldColor);
    // When the tag ends the line, the CRLF after it already breaks the line, so Rule does not.
    if (TextFollows) LineBreak();
  }

  TCanvas* C;
  TRect R;
  TKxSkinHTMLCalcType Mode;
  int MouseX, MouseY;
  double Ratio;
  TColor HotColor;
  const TKxHtmlRunEvent& OnRun;
  bool ColorsOff = false;
  bool Disabled = false;

  std::int64_t X = 0;  // pen position within the line
  std::int64_t Y = 0;  // top of the line
  std::int64_t MaxWidth = 0;
  int Script = 0;  // 0 normal, 1 raised, 2 lowered to the bottom of R
  bool InLink = false;
  std::string LinkTarget;
  TFont LinkFont;
  TColor SavedFontColor = clBlack;
  TColor SavedBrushColor = clWhite;
  int StartSize = 8;
  bool Transparent = false;
};

// Restores a canvas's font, brush and pen when a call ends, also by an exception.
class TCanvasStateScope {
 public:
  // Saves a full copy of the font, plus brush colour and style and pen colour and width; the pen
  // position is not saved.
  explicit TCanvasStateScope(TCanvas* C) : FCanvas(C) {
    FFont.Assign(C->Font());
    FBrushColor = C->Brush()->Color();
    FBrushStyle = C->Brush()->Style();
    FPenColor = C->Pen()->Color();
    FPenWidth = C->Pen()->Width();
  }
  ~TCanvasStateScope() {
    FCanvas->Font()->Assign(&FFont);
    FCanvas->Brush()->SetColor(FBrushColor);
    FCanvas->Brush()->SetStyle(FBrushStyle);
    FCanvas->Pen()->SetColor(FPenColor);
    FCanvas->Pen()->SetWidth(FPenWidth);
  }
  TCanvasStateScope(const TCanvasStateScope&) = delete;
  TCanvasStateScope& operator=(const TCanvasStateScope&) = delete;

 private:
  TCanvas* FCanvas;
  TFont FFont;
  TColor FBrushColor;
  TBrushStyle FBrushStyle;
  TColor FPenColor;
  int FPenWidth;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

std::string HTMLPrepareText(const std::string& S) {
  // Replacement texts are UTF-8 byte sequences, and &nbsp; becomes a plain space. Matching ignores
  // case.
  static const std::pair<const char*, const char*> entities[] = {
      {"&amp;", "&"},          {"&quot;", "\""},       {"&reg;", "\xC2\xAE"},   {"&copy;", "\xC2\xA9"},
      {"&trade;", "\xE2\x84\xA2"}, {"&euro;", "\xE2\x82\xAC"}, {"&nbsp;", " "},
  };
  std::string s = S;
  for (const auto& [from, to] : entities) s = ReplaceNoCase(s, from, to);
  // Line breaks in the source are dropped, so only <BR> and the break added after <HR> start new
  // lines.
  s = ReplaceNoCase(s, "\r\n", "");
  s = ReplaceNoCase(s, "<BR>", "\r\n");
  // Only an exact <HR> gets a break after it; HR tags with attributes rely on Rule's own
  // LineBreak.
  s = ReplaceNoCase(s, "<HR>", "<HR>\r\n");
  return s;
}

// Returns the text before the first '<', or all of S when there is none. With Remove, that text is
// erased, leaving S starting at '<' or empty.
std::string HTMLBeforeTag(std::string& S, bool Remove) {
  const std::size_t at = S.find('<');
  std::string before = S.substr(0, at);
  if (Remove) S.erase(0, at == std::string::npos ? S.size() : at);
  return before;
}

// Strips a leading tag through its first '>'. An unterminated tag gives an empty string, and text
// not starting with '<' comes back unchanged.
std::string HTMLDeleteTag(const std::string& S) {
  if (S.empty() || S[0] != '<') return S;
  const std::size_t gt = S.find('>');
  return gt == std::string::npos ? std::string() : S.substr(gt + 1);
}

// Out-of-range indexes give ' ', so short tags fall through to the default cases of the tag
// switches.
char GetChar(const std::string& S, std::size_t Index, bool UpCase) {
  if (Index >= S.size()) return ' ';
  return UpCase ? Upper(S[Index]) : S[Index];
}

// Gives 0 for a null canvas or when GetTextMetrics fails; otherwise the font's full cell height
// (tmHeight).
int CanvasMaxTextHeight(TCanvas* Canvas) {
  if (!Canvas) return 0;
  Canvas->TextWidth("");  // selects the current font into the canvas's context
  TEXTMETRIC tm{};
  if (!GetTextMetrics(Canvas->Handle(), &tm)) return 0;
  return tm.tmHeight;
}

// ---------------------------------------------------------------------------------------------
// Engine

void HTMLDrawTextEx(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text, int& Width,
                    int& Height, TKxSkinHTMLCalcType CalcType, int MouseX, int MouseY, bool& Hit,
                    std::string& LinkName, double Ratio, TColor HotColor, const TKxHtmlRunEvent& OnRun) {
  // Outputs are reset before the null check, so a null canvas yields zero sizes, no hit and an
  // empty link.
  Width = 0;
  Height = 0;
  Hit = false;
  LinkName.clear();
  if (!Canvas) return;
  // The scope is declared before the engine, so the engine is destroyed first and the canvas state
  // is restored last, also when Run throws.
  TCanvasStateScope restore(Canvas);
  THtmlEngine e(Canvas, R, State, CalcType, MouseX, MouseY, Ratio, HotColor, OnRun);
  e.Run(Text);
  Width = e.Width;
  Height = e.Height;
  Hit = e.Hit;
  LinkName = e.HitLink;
}

void HTMLDrawText(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text, double Ratio,
                  TColor HotColor) {
  // Mouse (0,0) turns hit-testing off, so this only draws.
  HTMLDrawTextHL(Canvas, R, State, Text, 0, 0, Ratio, HotColor);
}

void HTMLDrawTextHL(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text, int MouseX,
                    int MouseY, double Ratio, TColor HotColor) {
  int w = 0, h = 0;
  bool hit = false;
  std::string link;
  HTMLDrawTextEx(Canvas, R, State, Text, w, h, htmlShow, MouseX, MouseY, hit, link, Ratio, HotColor);
}

void ItemHTDraw(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text, double Ratio,
                TColor HotColor) {
  HTMLDrawText(Canvas, R, State, Text, Ratio, HotColor);
}

void ItemHTDrawEx(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text, bool& Hit,
                  std::string& LinkName, int MouseX, int MouseY, double Ratio, TColor HotColor) {
  int w = 0, h = 0;
  HTMLDrawTextEx(Canvas, R, State, Text, w, h, htmlShow, MouseX, MouseY, Hit, LinkName, Ratio, HotColor);
}

void ItemHTDrawHL(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text, int MouseX, int MouseY,
                  double Ratio, TColor HotColor) {
  HTMLDrawTextHL(Canvas, R, State, Text, MouseX, MouseY, Ratio, HotColor);
}

int HTMLTextWidth(TCanvas* Canvas, const TRect& R, TOwnerDrawState State, const std::string& Text, double Ratio) {
  int w = 0, h = 0;
  bool hit = false;
  std::string link;
  // Width mode draws nothing; the width is the widest line, clamped to 0..KxHtmlMaxExtent.
  HTMLDrawTextEx(Canvas, R, State, Text, w, h, htmlCalcWidth, 0, 0, hit, link, Ratio);
  return w;
}

int ItemHTWidth(TCanvas* Canvas, TRect R, TOwnerDrawState State, const std::string& Text, double Ratio) {
  return HTMLTextWidth(Canvas, R, State, Text, Ratio);
}

// Measures at the origin with an empty rect. When the pass gives 0, the height of "Wg" is used,
// and one pixel is always added.
int HTMLTextHeight(TCanvas* Canvas, const std::string& Text, double Ratio) {
  if (!Canvas) return 0;
  int w = 0, h = 0;
  bool hit = false;
  std::string link;
  HTMLDrawTextEx(Canvas, TRect{}, TOwnerDrawState{}, Text, w, h, htmlCalcHeight, 0, 0, hit, link, Ratio);
  if (h == 0) h = Canvas->TextHeight("Wg");
  return h + 1;
}

int ItemHTHeight(TCanvas* Canvas, const std::string& Text, double Ratio) { return HTMLTextHeight(Canvas, Text, Ratio); }

// Hit-link mode draws nothing. It returns whether (X,Y) lies on a run inside an A HREF and fills
// LinkName with that link's target.
bool IsHyperLink(TCanvas* Canvas, const TRect& R, const std::string& Text, TColor HotColor, std::string& LinkName,
                 int X, int Y) {
  int w = 0, h = 0;
  bool hit = false;
  HTMLDrawTextEx(Canvas, R, TOwnerDrawState{}, Text, w, h, htmlHyperLink, X, Y, hit, LinkName,
                 DefaultSuperSubScriptRatio, HotColor);
  return hit;
}

// ---------------------------------------------------------------------------------------------
// TKxSkinCustomHtmlLabel

namespace {
const TEnumInfo kMouseButtonInfo{"TMouseButton", {"mbLeft", "mbRight", "mbMiddle"}};
}

// Published properties and their defaults: left button for links, clRed hot colour,
// DefaultSuperSubScriptRatio; the ratio is written only when IsSuperSubScriptRatioStored says so.
TClass TKxSkinCustomHtmlLabel::StaticClass() {
  using T = TKxSkinCustomHtmlLabel;
  static const TClass c =
      TClassBuilder<T>("TKxSkinCustomHtmlLabel", TKxSkinCustomLabel::StaticClass())
          .Set("HyperLinkMouseButtons", &kMouseButtonInfo, &T::HyperLinkMouseButtons, &T::SetHyperLinkMouseButtons,
               TKxSkinHTLabelMouseButtons{mbLeft}.Mask())
          .Color("HyperLinkFontHotColor", &T::HyperLinkFontHotColor, &T::SetHyperLinkFontHotColor, clRed)
          .Float("SuperSubScriptRatio", &T::SuperSubScriptRatio, &T::SetSuperSubScriptRatio,
                 DefaultSuperSubScriptRatio)
          .StoredIf(&T::IsSuperSubScriptRatioStored)
          .Build();
  return c;
}

TClass TKxSkinHtmlLabel::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinHtmlLabel>("TKxSkinHtmlLabel", TKxSkinCustomHtmlLabel::StaticClass()).Component().Build();
  return c;
}

TKxSkinCustomHtmlLabel::TKxSkinCustomHtmlLabel(TComponent* AOwner) : TKxSkinCustomLabel(AOwner) {}

// The comparison is exact, and repainting happens only on a real change.
void TKxSkinCustomHtmlLabel::SetSuperSubScriptRatio(double Value) {
  if (FSuperSubScriptRatio == Value) return;
  FSuperSubScriptRatio = Value;
  Invalidate();
}

// Every pass starts from the control's font with all styles cleared, so B, I, U and S begin off;
// the clear brush makes text transparent.
void TKxSkinCustomHtmlLabel::PrepareCanvas(TCanvas& Canvas) const {
  Canvas.Font()->Assign(Font());
  Canvas.Font()->SetStyle(TFontStyles{});
  Canvas.Brush()->SetStyle(bsClear);
}

// Not while loading or reading, and only when AutoSize is on and RoundBackground is off. Width and
// height come from two separate passes on a canvas not tied to a buffer.
void TKxSkinCustomHtmlLabel::AdjustBounds() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (!AutoSize() || RoundBackground()) return;
  TCanvas canvas;
  PrepareCanvas(canvas);
  const std::string text = Caption();
  const int w = ItemHTWidth(&canvas, TRect{}, TOwnerDrawState{}, text, FSuperSubScriptRatio);
  const int h = ItemHTHeight(&canvas, text, FSuperSubScriptRatio);
  SetBounds(Left(), Top(), w, h);
}

// Only Left and Top are moved for alignment, and Right and Bottom stay at the client edges; e.g.
// client width 100, text width 40, centred gives Left 30. Text wider than the client gives a
// negative offset.
void TKxSkinCustomHtmlLabel::ComputeLayoutRect(TBitmap32* Buffer, TRect& R) {
  TCanvas canvas(Buffer);
  PrepareCanvas(canvas);
  R = ClientRect();
  const std::string text = Caption();
  const int w = ItemHTWidth(&canvas, R, TOwnerDrawState{}, text, FSuperSubScriptRatio);
  const int h = ItemHTHeight(&canvas, text, FSuperSubScriptRatio);
  const int cw = ClientWidth(), ch = ClientHeight();
  if (AlignmentHorizontal() == taRightJustify)
    R.Left = cw - w;
  else if (AlignmentHorizontal() == taCenter)
    R.Left = (cw - w) / 2;
  if (AlignmentVertical() == taAlignBottom)
    R.Top = ch - h;
  else if (AlignmentVertical() == taVerticalCenter)
    R.Top = (ch - h) / 2;
  // Saved so that HitTest tests the same layout that the last paint used.
  FLayoutRect = R;
}

void TKxSkinCustomHtmlLabel::PaintText(TBitmap32* Buffer) {
  if (!Buffer || Buffer->Empty()) return;
  TRect r;
  ComputeLayoutRect(Buffer, r);
  TCanvas canvas(Buffer);
  PrepareCanvas(canvas);
  const std::string text = Caption();
  // When enabled, the stored mouse position drives the hot colour of the hovered link.
  if (Enabled()) {
    HTMLDrawTextHL(&canvas, r, TOwnerDrawState{}, text, FMouseX, FMouseY, FSuperSubScriptRatio,
                   FHyperLinkFontHotColor);
    return;
  }
  // Embossed: a light copy one pixel down and right, the shadow colour in place.
  TRect shifted = r;
  OffsetRect(shifted, 1, 1);
  canvas.Font()->SetColor(clBtnHighlight);
  // odDisabled sets ColorsOff in the engine, so tag colours and link blue are ignored and each
  // copy keeps the colour set just before it.
  HTMLDrawText(&canvas, shifted, TOwnerDrawState{odDisabled}, text, FSuperSubScriptRatio);
  canvas.Font()->SetColor(clBtnShadow);
  HTMLDrawText(&canvas, r, TOwnerDrawState{odDisabled}, text, FSuperSubScriptRatio);
}

// Uses FLayoutRect from the last paint and the stored mouse position on a fresh canvas; only the
// hit matters here.
bool TKxSkinCustomHtmlLabel::HitTest(std::string& LinkName) {
  TCanvas canvas;
  PrepareCanvas(canvas);
  return IsHyperLink(&canvas, FLayoutRect, Caption(), FHyperLinkFontHotColor, LinkName, FMouseX, FMouseY);
}

// Coordinates are stored before the base handler and HitTest run, since HitTest reads the stored
// ones.
void TKxSkinCustomHtmlLabel::MouseMove(TShiftState Shift, int X, int Y) {
  FMouseX = X;
  FMouseY = Y;
  TKxSkinCustomLabel::MouseMove(Shift, X, Y);
  std::string link;
  const bool hovered = HitTest(link);
  SetCursor(hovered ? crHandPoint : crDefault);
  // Repaints only when the hover state or the hovered link changes, not on every move.
  if (hovered != FHyperlinkHovered || link != FOldLinkName) {
    FHyperlinkHovered = hovered;
    FOldLinkName = link;
    Invalidate();
  }
}

void TKxSkinCustomHtmlLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FMouseX = X;
  FMouseY = Y;
  // If the base handler destroys the label, alive turns false and the method returns without
  // touching any member.
  auto alive = FAlive.Watch();
  TKxSkinCustomLabel::MouseUp(Button, Shift, X, Y);
  if (!alive) return;
  if (!FHyperLinkMouseButtons.Contains(Button)) return;
  std::string link;
  if (HitTest(link) && OnHyperLinkClick) OnHyperLinkClick(this, link);
}

// (0,0) is the engine's "no mouse" value, so no run is drawn hot after the mouse leaves.
void TKxSkinCustomHtmlLabel::CMMouseLeave(TMessage& Message) {
  FMouseX = 0;
  FMouseY = 0;
  TKxSkinCustomLabel::CMMouseLeave(Message);
  if (FHyperlinkHovered) {
    FHyperlinkHovered = false;
    FOldLinkName.clear();
    Invalidate();
  }
}
