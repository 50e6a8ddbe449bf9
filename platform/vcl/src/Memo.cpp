// TCustomEdit / TEdit and TCustomMemo / TMemo on the window system's "Edit" control.
#include "vcl/Memo.h"

#include <cstring>
#include <vector>

#include "vcl/TypInfo.h"
#include "win/Edit.h"

// Names of the scroll-bar and character-case values, used by the property builders below to stream
// ScrollBars and CharCase by name.
const TEnumInfo TScrollStyleInfo{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
const TEnumInfo TEditCharCaseInfo{"TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}};

namespace {

// Alignment names for the memo's Alignment property; kept local because only TMemo's class builder
// here uses them.
const TEnumInfo kAlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};

// True for a UTF-8 continuation byte (bit pattern 10xxxxxx); such bytes never start a code point.
bool IsCont(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of code point `cp` in s (its size when past the end).
std::size_t ByteOfCp(const std::string& s, int cp) {
  std::size_t i = 0;
  // Each step passes one lead byte and then its continuation bytes, so a multi-byte character
  // counts once. For "aéb" (é takes two bytes) and cp 2, step one ends at byte 1 and step two
  // passes both bytes of é, returning 3; a cp past the end stops at s.size().
  for (int k = 0; k < cp && i < s.size(); ++k) {
    ++i;
    while (i < s.size() && IsCont(s[i])) ++i;
  }
  return i;
}

// Lines of a text: breaks are "\r\n", "\n" or "\r"; a break at the very end opens no new line.
std::vector<std::string> SplitLines(const std::string& t, bool* trailing) {
  std::vector<std::string> out;
  std::size_t start = 0;
  bool endsWithBreak = false;
  // Each break closes the line before it, and "\r" followed by "\n" is one break. Traces: "a\r\nb"
  // gives {"a","b"} with trailing false; "a\n" gives {"a"} with trailing true; "\n" gives {""}; ""
  // gives no lines at all.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' || t[i] == '\n') {
      out.push_back(t.substr(start, i - start));
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      start = i + 1;
      // Rewritten at every break, so only the last break decides: it is true only when that break
      // is the text's final bytes, and "a\nb" leaves it false because start stops short of the
      // size.
      endsWithBreak = start == t.size();
    }
  }
  // The text after the last break becomes the final line; when the text ends with a break nothing
  // is pushed, which is how a trailing break opens no new line.
  if (start < t.size()) out.push_back(t.substr(start));
  if (trailing) *trailing = endsWithBreak;
  return out;
}

// Inverse of SplitLines with every break written as "\r\n": {"a",""} with trailing gives
// "a\r\n\r\n". Texts with "\n" or "\r" breaks therefore come back with "\r\n" after any edit made
// through the lines.
std::string JoinLines(const std::vector<std::string>& l, bool trailing) {
  std::string s;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i) s += "\r\n";
    s += l[i];
  }
  // The trailing break is only written after at least one line, so an empty list always yields an
  // empty text.
  if (trailing && !l.empty()) s += "\r\n";
  return s;
}

// The memo's lines, read from and written to its text. Between BeginUpdate and EndUpdate the
// changes collect in a copy and reach the memo once.
class TMemoStrings : public TStrings {
 public:
  // The memo is not owned here; TCustomMemo creates this object and deletes it in its destructor.
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) { SetLineBreak("\r\n"); }
  // Count and Get split the whole memo text again on each call, or copy the cached lines during an
  // update, so a loop over the lines pays for a split on every access.
  int Count() const override { return int(Read().size()); }
  std::string Get(int Index) const override {
    std::vector<std::string> l = Read();
    if (Index < 0 || Index >= int(l.size())) Error("List index out of bounds (%d)", Index);
    return l[std::size_t(Index)];
  }
  // Edits rebuild the whole text: the lines and trailing flag are read, one line is changed, and
  // everything is written back with the same flag, so the memo's text is replaced once per call.
  void Put(int Index, const std::string& S) override {
    bool trailing = false;
    std::vector<std::string> l = Read(&trailing);
    if (Index < 0 || Index >= int(l.size())) Error("List index out of bounds (%d)", Index);
    l[std::size_t(Index)] = S;
    Write(l, trailing);
  }
  void Insert(int Index, const std::string& S) override {
    bool trailing = false;
    std::vector<std::string> l = Read(&trailing);
    if (Index < 0 || Index > int(l.size())) Error("List index out of bounds (%d)", Index);
    // Index may equal Count, which appends. Appending also sets the trailing flag: lines {"a","b"}
    // without a trailing break, after Insert(2, "c"), give the text "a\r\nb\r\nc\r\n".
    const bool atEnd = Index == int(l.size());
    // the line may itself hold breaks: it becomes several lines
    std::vector<std::string> parts = SplitLines(S, nullptr);
    // An empty S splits into no lines; one empty line is inserted instead, so Insert always adds
    // at least one line.
    if (parts.empty()) parts.push_back("");
    l.insert(l.begin() + Index, parts.begin(), parts.end());
    Write(l, trailing || atEnd);
  }
  void Delete(int Index) override {
    bool trailing = false;
    std::vector<std::string> l = Read(&trailing);
    if (Index < 0 || Index >= int(l.size())) Error("List index out of bounds (%d)", Index);
    l.erase(l.begin() + Index);
    Write(l, trailing);
  }
  // Writes no lines and no trailing break, leaving the memo text empty, or the cache empty during
  // an update.
  void Clear() override { Write({}, false); }
  // Outside an update the value reaches the memo unchanged, keeping its own breaks; during an
  // update it is split into the cache and only joined with "\r\n" breaks when the update ends.
  void SetText(const std::string& Value) override {
    if (FCached) {
      FCache = SplitLines(Value, &FCacheTrailing);
      return;
    }
    FMemo->SetText(Value);
  }
  void Assign(TPersistent* Source) override {
    TStrings::Assign(Source);
    // The base Assign may change the line-break setting along with the content; it is set back so
    // this list keeps splitting and joining on "\r\n".
    SetLineBreak("\r\n");
  }

 protected:
  // Starting an update takes one snapshot of the memo text, and every read and write until the end
  // works on FCache. Ending writes the joined cache back with one SetText, so the memo sees one
  // change instead of one per edit.
  void SetUpdateState(bool Updating) override {
    if (Updating) {
      FCache = SplitLines(FMemo->Text(), &FCacheTrailing);
      FCached = true;
    } else if (FCached) {
      // FCached is cleared before SetText, so any reaction to the new text that reads these lines
      // gets the memo's real text instead of the cache.
      FCached = false;
      FMemo->SetText(JoinLines(FCache, FCacheTrailing));
      FCache.clear();
    }
  }

 private:
  // The one place that chooses between the cache and the live text; trailing is filled in either
  // way when asked for.
  std::vector<std::string> Read(bool* trailing = nullptr) const {
    if (FCached) {
      if (trailing) *trailing = FCacheTrailing;
      return FCache;
    }
    return SplitLines(FMemo->Text(), trailing);
  }
  // Mirror of Read: during an update only the cache and its trailing flag change, otherwise the
  // memo text is replaced.
  void Write(const std::vector<std::string>& l, bool trailing) {
    if (FCached) {
      FCache = l;
      FCacheTrailing = trailing;
      return;
    }
    FMemo->SetText(JoinLines(l, trailing));
  }
  // Memo whose text these lines show.
  TCustomMemo* FMemo;
  // True between the start and the end of an update; while set, FCache stands in for the memo
  // text.
  bool FCached = false;
  // Whether the cached text ends with a line break, kept so JoinLines writes it back the same way.
  bool FCacheTrailing = false;
  std::vector<std::string> FCache;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomEdit
// ---------------------------------------------------------------------------------------------
TClass TCustomEdit::StaticClass() {
  static const TClass c = TClassBuilder<TCustomEdit>("TCustomEdit", TWinControl::StaticClass()).Build();
  return c;
}

// Defaults of 121 by 21 pixels, reachable by Tab, painted in the window colour; these fields are
// read when the window is created.
TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 121;
  FHeight = 21;
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomEdit::~TCustomEdit() {
  // The window is destroyed first, so it no longer uses the font sent with WM_SETFONT or the brush
  // returned for painting when those are deleted.
  DestroyHandle();
  if (FFontHandle) DeleteObject(FFontHandle);
  if (FBrushHandle) DeleteObject(FBrushHandle);
}

void TCustomEdit::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  // the window system's edit control does the editing; our class name keeps the component's
  WNDCLASS edit;
  // Copying the system edit class's settings gives the window the edit control's behaviour; if the
  // lookup fails, the class set up by TWinControl stays.
  if (GetClassInfo(nullptr, WC_EDIT, &edit)) {
    P.WindowClass = edit;
    P.WindowClass.lpszClassName = nullptr;
  }
  // Auto-scroll styles let typing run past the visible width and height; TCustomMemo removes
  // ES_AUTOHSCROLL again when WordWrap is on.
  P.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (FBorderStyle == bsSingle) P.ExStyle |= WS_EX_CLIENTEDGE;
  if (FReadOnly) P.Style |= ES_READONLY;
  // These styles are read only when the window is created, which is why the setters for
  // HideSelection and CharCase recreate the window.
  if (!FHideSelection) P.Style |= ES_NOHIDESEL;
  if (FCharCase == ecUpperCase) P.Style |= ES_UPPERCASE;
  else if (FCharCase == ecLowerCase) P.Style |= ES_LOWERCASE;
}

void TCustomEdit::CreateWnd() {
  // While FCreating is set, EN_CHANGE notices sent during creation do not raise OnChange; the flag
  // is also cleared when creation throws, so later changes still fire.
  FCreating = true;
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    FCreating = false;
    throw;
  }
  FCreating = false;
  // Settings kept in fields while there is no window are pushed into the new control: the length
  // limit (0 sets the control's default maximum), the font, and the modified flag saved by
  // DestroyWnd.
  SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  UpdateFontHandle();
  if (FModified) SendMessage(FHandle, EM_SETMODIFY, TRUE, 0);
}

void TCustomEdit::DestroyWnd() {
  // the window's text is the text, also when it was emptied
  FText = GetWindowTextStr(FHandle);
  // The modified flag is saved too, so Modified keeps working without a window and CreateWnd
  // restores it when the window is recreated.
  FModified = SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
  DestroyWindowHandle();
}

std::string TCustomEdit::GetText() const {
  // With a window the control holds the text; FText is current only while there is none.
  if (FHandle) return GetWindowTextStr(FHandle);
  return FText;
}

void TCustomEdit::UpdateFontHandle() {
  // The new font is created and handed to the control before the old one is deleted, so the
  // control never holds a deleted font; TRUE asks it to redraw.
  HFONT old = FFontHandle;
  FFontHandle = CreateFontHandle(Font());
  if (FHandle) SendMessage(FHandle, WM_SETFONT, WPARAM(FFontHandle), TRUE);
  if (old) DeleteObject(old);
}

void TCustomEdit::CNCtlColor(TMessage& M) {
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  SetTextColor(dc, COLORREF(ColorToRGB(Font()->Color())));
  SetBkColor(dc, COLORREF(ColorToRGB(Color())));
  // The brush is reused while Color is unchanged and replaced when it differs, so each colour
  // message does not create a new brush.
  if (!FBrushHandle || FBrushColor != Color()) {
    if (FBrushHandle) DeleteObject(FBrushHandle);
    FBrushHandle = CreateSolidBrush(COLORREF(ColorToRGB(Color())));
    FBrushColor = Color();
  }
  // Returning the brush handle as the result makes the control fill its background with it.
  M.Result = LRESULT(FBrushHandle);
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND:
      // EN_CHANGE arrives in the high word of wParam; other command notices are consumed here as
      // well.
      if (HIWORD(M.WParam) == EN_CHANGE && !FCreating) Change();
      return;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: return CNCtlColor(M);
    case CM_TEXTCHANGED:
      TWinControl::Dispatch(M);
      // a multi-line edit reports no change for text set from outside: say it here
      if (!FHandle || (GetWindowLongPtr(FHandle, GWL_STYLE) & ES_MULTILINE)) Change();
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(M);
      // The base handler changes the font first, and then a matching font handle is built and sent
      // to the control.
      UpdateFontHandle();
      return;
    case CM_COLORCHANGED:
      TWinControl::Dispatch(M);
      // Invalidate makes the control ask for its colours again, which rebuilds the brush in
      // CNCtlColor.
      Invalidate();
      return;
    default: break;
  }
  TWinControl::Dispatch(M);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

int TCustomEdit::SelStart() {
  DWORD a = 0, b = 0;
  // EM_GETSEL writes the selection's start and end into a and b; with nothing selected both are
  // the caret position.
  SendMessage(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  return int(a);
}

// Setting both ends to Value removes any selection and puts the caret at Value.
void TCustomEdit::SetSelStart(int Value) { SendMessage(Handle(), EM_SETSEL, WPARAM(Value), LPARAM(Value)); }

int TCustomEdit::SelLength() {
  DWORD a = 0, b = 0;
  SendMessage(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  // End minus start, so 0 when nothing is selected.
  return int(b) - int(a);
}

void TCustomEdit::SetSelLength(int Value) {
  const int start = SelStart();
  // The selection keeps its start and reaches Value characters from there; a negative Value is
  // taken as 0, leaving only the caret.
  SendMessage(Handle(), EM_SETSEL, WPARAM(start), LPARAM(start + std::max(0, Value)));
}

std::string TCustomEdit::SelText() {
  DWORD a = 0, b = 0;
  SendMessage(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  const std::string t = GetText();
  // The control's positions are taken as code point counts and turned into byte offsets in the
  // UTF-8 text: for "aéb" with selection 1 to 2, bytes 1 to 3 are cut out, giving "é".
  const std::size_t ba = ByteOfCp(t, int(a)), bb = ByteOfCp(t, int(b));
  return t.substr(ba, bb - ba);
}

void TCustomEdit::SetSelText(const std::string& Value) {
  // Replaces the selection, or inserts at the caret when nothing is selected; wParam 0 marks the
  // replacement as one that cannot be undone.
  SendMessage(Handle(), EM_REPLACESEL, 0, LPARAM(Value.c_str()));
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  // FReadOnly is kept for later recreation; a live control is switched with EM_SETREADONLY without
  // being recreated.
  if (FHandle) SendMessage(FHandle, EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetMaxLength(int Value) {
  // Negative limits are stored as 0.
  FMaxLength = std::max(0, Value);
  if (FHandle) SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // Recreated because the case style is read only in CreateParams; DestroyWnd and CreateWnd carry
  // the text and the modified flag across.
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

bool TCustomEdit::Modified() {
  // With a window, the control's own flag is the value; FModified is current only without one.
  if (FHandle) return SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
  return FModified;
}

void TCustomEdit::SetModified(bool Value) {
  // Stored as well, so the value survives a later recreation of the window.
  FModified = Value;
  if (FHandle) SendMessage(FHandle, EM_SETMODIFY, Value, 0);
}

// Without a window there is no undo buffer, so nothing can be undone.
bool TCustomEdit::CanUndo() { return FHandle && SendMessage(FHandle, EM_CANUNDO, 0, 0) != 0; }
void TCustomEdit::Undo() {
  if (FHandle) SendMessage(FHandle, EM_UNDO, 0, 0);
}
void TCustomEdit::ClearUndo() {
  if (FHandle) SendMessage(FHandle, EM_EMPTYUNDOBUFFER, 0, 0);
}
void TCustomEdit::CutToClipboard() { SendMessage(Handle(), WM_CUT, 0, 0); }
void TCustomEdit::CopyToClipboard() { SendMessage(Handle(), WM_COPY, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessage(Handle(), WM_PASTE, 0, 0); }
void TCustomEdit::SelectAll() {
  // EM_SETSEL from 0 to -1 selects the whole text.
  if (FHandle) SendMessage(FHandle, EM_SETSEL, 0, -1);
}
void TCustomEdit::Clear() { SetText(""); }
void TCustomEdit::ClearSelection() { SendMessage(Handle(), WM_CLEAR, 0, 0); }

// ---------------------------------------------------------------------------------------------
// TEdit
// ---------------------------------------------------------------------------------------------
TClass TEdit::StaticClass() {
  // Published properties with their defaults; PasswordChar is streamed as its character code
  // through PasswordCharCode.
  static const TClass c =
      TClassBuilder<TEdit>("TEdit", TCustomEdit::StaticClass())
          .Component()
          .Enum("CharCase", &TEditCharCaseInfo, &TEdit::CharCase, &TEdit::SetCharCase, ecNormal)
          .Bool("HideSelection", &TEdit::HideSelection, &TEdit::SetHideSelection, true)
          .Int("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0)
          .Int("PasswordChar", &TEdit::PasswordCharCode, &TEdit::SetPasswordCharCode, 0)
          .Bool("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false)
          .Str("Text", &TEdit::Text, &TEdit::SetText)
          .Build();
  return c;
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TEdit::SetPasswordChar(char32_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  // A live control takes the new mask character at once, with 0 turning masking off, and is
  // repainted to show it.
  if (FHandle) {
    SendMessage(FHandle, EM_SETPASSWORDCHAR, WPARAM(Value), 0);
    Invalidate();
  }
}

void TEdit::CreateParams(TCreateParams& P) {
  TCustomEdit::CreateParams(P);
  // Any non-zero character creates the control as a password field.
  if (FPasswordChar) P.Style |= ES_PASSWORD;
}

void TEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // The chosen character is sent after creation and replaces the control's default mask.
  if (FPasswordChar) SendMessage(FHandle, EM_SETPASSWORDCHAR, WPARAM(FPasswordChar), 0);
}

// ---------------------------------------------------------------------------------------------
// TCustomMemo
// ---------------------------------------------------------------------------------------------
TClass TCustomMemo::StaticClass() {
  static const TClass c = TClassBuilder<TCustomMemo>("TCustomMemo", TCustomEdit::StaticClass()).Build();
  return c;
}

// The lines object gets a pointer back to this memo and is owned by it; the default size is 185 by
// 89 pixels.
TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(new TMemoStrings(this)) {
  FControlStyle.Exclude(csSetCaption);
  FWidth = 185;
  FHeight = 89;
}

TCustomMemo::~TCustomMemo() {
  DestroyHandle();
  // FLines is owned here and freed only after the window is gone.
  delete FLines;
}

// Copies the content of Value into the memo's own list; FLines stays the same object and Value is
// not taken over.
void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // Wrapping depends on a creation style, so the window is rebuilt with the text carried over.
  RecreateWnd();
}

void TCustomMemo::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& P) {
  TCustomEdit::CreateParams(P);
  P.Style |= ES_MULTILINE;
  // Without ES_AUTOHSCROLL, a multi-line edit control wraps lines at its right edge, which is how
  // WordWrap takes effect.
  if (FWordWrap) P.Style &= ~DWORD(ES_AUTOHSCROLL);
  if (FAlignment == taRightJustify) P.Style |= ES_RIGHT;
  else if (FAlignment == taCenter) P.Style |= ES_CENTER;
  // ES_WANTRETURN makes Enter insert a line break instead of reaching a dialog's default button.
  if (FWantReturns) P.Style |= ES_WANTRETURN;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) P.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) P.Style |= WS_HSCROLL;
}

void TCustomMemo::Dispatch(TMessage& M) {
  // The base answer is adjusted: DLGC_WANTTAB lets Tab reach the memo instead of moving focus, and
  // dropping DLGC_WANTALLKEYS leaves Enter to the form when WantReturns is off.
  if (M.Msg == WM_GETDLGCODE) {
    TCustomEdit::Dispatch(M);
    if (FWantTabs) M.Result |= DLGC_WANTTAB;
    else M.Result &= ~LRESULT(DLGC_WANTTAB);
    if (!FWantReturns) M.Result &= ~LRESULT(DLGC_WANTALLKEYS);
    return;
  }
  TCustomEdit::Dispatch(M);
}

void TCustomMemo::KeyPress(char32_t& Key) {
  TCustomEdit::KeyPress(Key);
  // Returns and tabs that are not wanted are set to 0 after the base handler, so they are not
  // typed into the text.
  if ((Key == '\r' && !FWantReturns) || (Key == '\t' && !FWantTabs)) Key = 0;
}

TPoint TCustomMemo::CaretPos() {
  DWORD a = 0, b = 0;
  SendMessage(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  const int line = int(SendMessage(FHandle, EM_LINEFROMCHAR, WPARAM(b), 0));
  const int start = int(SendMessage(FHandle, EM_LINEINDEX, WPARAM(line), 0));
  return TPoint{int(b) - start, line};
}

void TCustomMemo::SetCaretPos(TPoint Value) {
  const LRESULT start = SendMessage(Handle(), EM_LINEINDEX, WPARAM(std::max(0, Value.Y)), 0);
  // EM_LINEINDEX gives -1 for a line past the last one, and the caret then stays where it is;
  // negative X and Y are taken as 0.
  if (start < 0) return;
  const int cp = int(start) + std::max(0, Value.X);
  SendMessage(FHandle, EM_SETSEL, WPARAM(cp), LPARAM(cp));
}

// ---------------------------------------------------------------------------------------------
// TMemo
// ---------------------------------------------------------------------------------------------
TClass TMemo::StaticClass() {
  // WantReturns and WordWrap default to true; Lines is published as an object read through
  // TMemo::Lines.
  static const TClass c =
      TClassBuilder<TMemo>("TMemo", TCustomMemo::StaticClass())
          .Component()
          .Enum("Alignment", &kAlignmentInfo, &TMemo::Alignment, &TMemo::SetAlignment, taLeftJustify)
          .Enum("CharCase", &TEditCharCaseInfo, &TMemo::CharCase, &TMemo::SetCharCase, ecNormal)
          .Bool("HideSelection", &TMemo::HideSelection, &TMemo::SetHideSelection, true)
          .Object("Lines", &TStrings::StaticClass, &TMemo::Lines)
          .Int("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength, 0)
          .Bool("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly, false)
          .Enum("ScrollBars", &TScrollStyleInfo, &TMemo::ScrollBars, &TMemo::SetScrollBars, ssNone)
          .Bool("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns, true)
          .Bool("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs, false)
          .Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true)
          .Build();
  return c;
}
