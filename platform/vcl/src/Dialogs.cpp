// The common dialogs and the message box as modal forms built from the library's own controls.
#include "vcl/Dialogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

// When set, Execute hands every common dialog to this function and returns its answer instead of
// showing a form.
std::function<bool(TCommonDialog* Dialog)> DialogExecuteHook;

TClass TCommonDialog::StaticClass() {
  // Built once on first call (function-local static); Title is the only property registered at
  // this level, and the subclasses below chain to it as their parent class.
  static const TClass c = TClassBuilder<TCommonDialog>("TCommonDialog", TComponent::StaticClass())
                              .Str("Title", &TCommonDialog::Title, &TCommonDialog::SetTitle)
                              .Build();
  return c;
}
TClass TOpenDialog::StaticClass() {
  static const TClass c = TClassBuilder<TOpenDialog>("TOpenDialog", TCommonDialog::StaticClass())
                              .Component()
                              .Str("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
                              .Str("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
                              .Int("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex, 1)
                              .Str("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
                              .Str("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
                              .Build();
  return c;
}
TClass TSaveDialog::StaticClass() {
  // Adds no properties of its own; everything comes from the TOpenDialog class it chains to.
  static const TClass c = TClassBuilder<TSaveDialog>("TSaveDialog", TOpenDialog::StaticClass()).Component().Build();
  return c;
}
TClass TColorDialog::StaticClass() {
  static const TClass c = TClassBuilder<TColorDialog>("TColorDialog", TCommonDialog::StaticClass())
                              .Component()
                              .Color("Color", &TColorDialog::Color, &TColorDialog::SetColor, clBlack)
                              .Build();
  return c;
}

bool TCommonDialog::Execute() {
  // A set hook fully replaces RunDialog, so no form, OnShow or OnClose happens in that case.
  if (DialogExecuteHook) return DialogExecuteHook(this);
  return RunDialog();
}

// Wildcard match where '?' takes one character and '*' any run, comparing ASCII letters without
// case and backtracking to the last star. For "Note.TXT" against "*.txt", the star first takes
// nothing, then one more character per mismatch until the '.' lines up, and the rest matches
// letter for letter.
bool MatchesMask(const std::string& Name, const std::string& Mask) {
  std::size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
  while (n < Name.size()) {
    if (m < Mask.size() && (Mask[m] == '?' || lower(Mask[m]) == lower(Name[n]))) {
      ++n, ++m;
    } else if (m < Mask.size() && Mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string::npos) {
      // Backtrack: let the last star swallow one more name character and retry the mask just after
      // it.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < Mask.size() && Mask[m] == '*') ++m;
  return m == Mask.size();
}

namespace {
// The masks of filter entry Index (1-based): "Text|*.txt;*.text|All|*.*".
std::vector<std::string> FilterMasks(const std::string& Filter, int Index) {
  std::vector<std::string> parts;
  std::size_t s = 0;
  for (;;) {
    std::size_t b = Filter.find('|', s);
    parts.push_back(Filter.substr(s, b == std::string::npos ? std::string::npos : b - s));
    if (b == std::string::npos) break;
    s = b + 1;
  }
  std::vector<std::string> masks;
  // Pattern text of entry N sits at part 2N-1: Index 2 of "Text|*.txt;*.text|All|*.*" gives part
  // 3, "*.*". Indexes below 1 act as 1.
  std::size_t pi = std::size_t(std::max(1, Index) - 1) * 2 + 1;
  // An index past the end falls back to the first entry's patterns; a filter with no '|' is
  // treated as "*".
  if (pi >= parts.size()) pi = parts.size() > 1 ? 1 : 0;
  std::string patterns = parts.size() > 1 ? parts[pi] : "*";
  s = 0;
  for (;;) {
    std::size_t b = patterns.find(';', s);
    std::string m = Trim(patterns.substr(s, b == std::string::npos ? std::string::npos : b - s));
    // "*.*" becomes "*" because MatchesMask would otherwise demand a dot and skip names without an
    // extension.
    if (!m.empty()) masks.push_back(m == "*.*" ? "*" : m);
    if (b == std::string::npos) break;
    s = b + 1;
  }
  // A filter whose pattern list is blank still shows every file.
  if (masks.empty()) masks.push_back("*");
  return masks;
}

// The file dialog's own boxes: tab stops in the window colour, framed in the shadow colour.
class TFileDialogBox : public TCustomControl {
 public:
  explicit TFileDialogBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
  }

 protected:
  // Fills the box with the window colour and takes the control's font; the client rectangle.
  TRect PaintBackground(TCanvas* c) {
    TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWindow);
    c->FillRect(r);
    c->Font()->Assign(Font());
    return r;
  }
  // FrameRect draws with the brush, so the frame colour is set on the brush, not the pen.
  void PaintFrame(TCanvas* c, const TRect& r) {
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
  }
};

// A list of strings with one selected line, drawn with the canvas.
class TPickList : public TFileDialogBox {
 public:
  explicit TPickList(TComponent* AOwner) : TFileDialogBox(AOwner) {}
  std::vector<std::string> Items;
  // -1 means no line is selected.
  int ItemIndex = -1;
  TNotifyEvent OnPick;    // double click or Enter
  TNotifyEvent OnSelect;  // the selected line changed
  // Fixed row height; both painting and hit testing use it, so they stay in step.
  int RowHeight() { return 18; }

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r = PaintBackground(c);
    for (std::size_t i = 0; i < Items.size(); ++i) {
      // Row i spans y = 2 + 18i to 2 + 18(i+1); the list has no scroll offset, so it always starts
      // at the first item.
      TRect row = Rect(2, 2 + int(i) * RowHeight(), r.Right - 2, 2 + int(i + 1) * RowHeight());
      // Stops once a row starts below the box; items past that are not drawn.
      if (row.Top > r.Bottom) break;
      bool sel = int(i) == ItemIndex;
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(sel ? clHighlight : clWindow);
      c->FillRect(row);
      c->Font()->SetColor(sel ? clHighlightText : clWindowText);
      // Clear brush so the text does not repaint over the row colour just filled.
      c->Brush()->SetStyle(bsClear);
      TRect tr = row;
      tr.Left += 4;
      std::string t = Items[i];
      c->TextRect(tr, t, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis});
    }
    PaintFrame(c, r);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (CanFocus()) SetFocus();
    // Y = 40 gives (40-2)/18 = 2, the third row; Y of 0 or 1 truncates to row 0.
    int i = (Y - 2) / RowHeight();
    if (i >= 0 && i < int(Items.size())) {
      bool changed = ItemIndex != i;
      ItemIndex = i;
      Invalidate();
      // OnSelect fires only for a real change, while a double click fires OnPick even on the
      // already selected line.
      if (changed && OnSelect) OnSelect(this);
      if (Shift.Contains(ssDouble) && OnPick) OnPick(this);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    int before = ItemIndex;
    // Setting Key to 0 marks the arrow as handled. From ItemIndex -1, Down selects the first line,
    // while Up does nothing.
    if (Key == VK_DOWN && ItemIndex + 1 < int(Items.size())) ++ItemIndex, Invalidate(), Key = 0;
    else if (Key == VK_UP && ItemIndex > 0) --ItemIndex, Invalidate(), Key = 0;
    if (ItemIndex != before && OnSelect) OnSelect(this);
    TCustomControl::KeyDown(Key, Shift);
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_GETDLGCODE) {
      // Asking for arrow keys keeps them in this list instead of letting the form use them to move
      // focus.
      M.Result = DLGC_WANTARROWS;
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

TButton* AddButton(TCustomForm* F, const std::string& Caption, int X, int Y, TModalResult R) {
  auto* b = new TButton(F);
  // Every button is 80 by 26 and owned by the form, which frees it along with the form.
  b->SetBounds(X, Y, 80, 26);
  b->SetCaption(Caption);
  // A button with a modal result other than mrNone closes the modal form with that result when
  // clicked.
  b->SetModalResult(R);
  b->SetParent(F);
  return b;
}
}  // namespace

namespace {
// The files of `dir` matching `masks`, or its sub-folders, sorted without regard to case.
std::vector<std::string> ReadFolder(const std::string& dir, const std::vector<std::string>& masks, bool folders) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      struct stat st {};
      // stat follows symbolic links, so a link to a folder lists as a folder; entries stat cannot
      // read are skipped.
      if (stat((IncludeTrailingPathDelimiter(dir) + n).c_str(), &st) != 0) continue;
      if (folders) {
        if (S_ISDIR(st.st_mode)) out.push_back(n);
        // In folder mode the masks are ignored.
        continue;
      }
      if (!S_ISREG(st.st_mode)) continue;
      // An empty mask list matches no file.
      if (std::any_of(masks.begin(), masks.end(), [&](const std::string& m) { return MatchesMask(n, m); }))
        out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  return out;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Decodes one UTF-8 code point count off the end of s.
void PopCodePoint(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

// Appends code point c as one to four UTF-8 bytes, e.g. U+00E9 as C3 A9; values from 0x110000 up
// add nothing.
void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
}

// A one-line text box for the file name: typed characters, Backspace, Escape left to the form.
class TNameBox : public TFileDialogBox {
 public:
  explicit TNameBox(TComponent* AOwner) : TFileDialogBox(AOwner) {}
  std::string Text;
  // Fires after each typed character or Backspace, not after SetText.
  TNotifyEvent OnChange;
  void SetText(const std::string& Value) {
    Text = Value;
    Invalidate();
  }

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r = PaintBackground(c);
    c->Font()->SetColor(clWindowText);
    c->Brush()->SetStyle(bsClear);
    TRect tr = r;
    tr.Left += 4;
    c->TextRect(tr, Text, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix});
    if (Focused()) {  // a bar where the next character goes
      // Caret sits after the whole text and is kept 3 pixels inside the right edge when the text
      // is wider than the box.
      int x = std::min(r.Right - 3, tr.Left + c->TextWidth(Text) + 1);
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clWindowText);
      c->FillRect(Rect(x, r.Top + 4, x + 1, r.Bottom - 4));
    }
    PaintFrame(c, r);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (CanFocus()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void Dispatch(TMessage& M) override {
    switch (M.Msg) {
      // Asking for characters makes the form deliver WM_CHAR here.
      case WM_GETDLGCODE: M.Result = DLGC_WANTCHARS; return;
      case WM_SETFOCUS:
      // Repaints so the caret appears or vanishes, then still passes the message to the base
      // class.
      case WM_KILLFOCUS: Invalidate(); break;
      case WM_CHAR: {
        auto ch = char32_t(M.WParam);
        // 8 is Backspace; on empty text it changes nothing but OnChange still fires.
        if (ch == 8) {
          PopCodePoint(Text);
        } else if (ch >= 32 && ch != 127) {
          AppendUtf8(Text, ch);
        } else {
          break;  // Enter, Escape and Tab belong to the form
        }
        Invalidate();
        if (OnChange) OnChange(this);
        // Handled characters return here and skip the base class.
        M.Result = 0;
        return;
      }
      default: break;
    }
    TCustomControl::Dispatch(M);
  }
};
}  // namespace

std::vector<std::string> TOpenDialog::ListFiles() const {
  // Reads InitialDir, not the folder the running dialog has moved to.
  std::string dir = FInitialDir.empty() ? "." : FInitialDir;
  return ReadFolder(dir, FilterMasks(FFilter, FFilterIndex), false);
}

std::vector<TOpenDialog::TEntry> TOpenDialog::ListEntries() const {
  // Current folder falls back to InitialDir and then to ".". Folders come first, then matching
  // files, each group sorted on its own.
  std::string dir = FCurrentDir.empty() ? (FInitialDir.empty() ? "." : FInitialDir) : FCurrentDir;
  std::vector<TEntry> out;
  for (auto& n : ReadFolder(dir, {}, true)) out.push_back({n, true});
  for (auto& n : ReadFolder(dir, FilterMasks(FFilter, FFilterIndex), false)) out.push_back({n, false});
  return out;
}

bool TOpenDialog::EnterFolder(const std::string& Name) {
  // Only a direct child name is accepted; anything with '/' or a dot name is refused.
  if (Name.empty() || Name == "." || Name == ".." || Name.find('/') != std::string::npos) return false;
  std::string dir = FCurrentDir.empty() ? (FInitialDir.empty() ? "." : FInitialDir) : FCurrentDir;
  std::string next = IncludeTrailingPathDelimiter(dir) + Name;
  // A name that is not a folder leaves the current folder as it was.
  if (!IsFolder(next)) return false;
  FCurrentDir = next;
  return true;
}

bool TOpenDialog::GoUp() {
  std::string dir = FCurrentDir.empty() ? (FInitialDir.empty() ? "." : FInitialDir) : FCurrentDir;
  char buf[4096];
  // realpath makes the path absolute so the parent can be cut off its last '/'.
  if (!realpath(dir.c_str(), buf)) return false;
  std::string abs = buf;
  if (abs == "/") return false;
  std::size_t slash = abs.find_last_of('/');
  // "/home/u" becomes "/home", and "/home" becomes "/" because its only slash is at index 0.
  FCurrentDir = slash == 0 ? "/" : abs.substr(0, slash);
  return true;
}

bool TOpenDialog::RunDialog() {
  // The form lives on the stack; FForm points at it only until ShowModal returns, and all the
  // lambdas below capture locals by reference for that same span.
  TForm form(nullptr);
  FForm = &form;
  // Each run starts again from InitialDir, so moves from a previous run are forgotten.
  FCurrentDir = FInitialDir.empty() ? "." : FInitialDir;
  // A save dialog starts with the file part of FileName typed in; an open dialog starts blank.
  FTypedName = IsSave() ? ExtractFileName(FFileName) : std::string();
  form.SetBorderStyle(bsDialog);
  form.SetCaption(!FTitle.empty() ? FTitle : IsSave() ? "Save As" : "Open");
  form.SetPosition(poMainFormCenter);
  form.SetClientWidth(360);
  form.SetClientHeight(330);
  auto* path = new TLabel(&form);
  path->SetParent(&form);
  path->SetBounds(10, 8, 250, 17);
  auto* up = new TButton(&form);
  up->SetBounds(270, 4, 80, 24);
  up->SetCaption("&Up");
  up->SetParent(&form);
  auto* list = new TPickList(&form);
  list->SetParent(&form);
  list->SetBounds(10, 32, 340, 220);
  auto* name = new TNameBox(&form);
  name->SetParent(&form);
  name->SetBounds(10, 260, 340, 24);
  name->SetText(FTypedName);
  name->OnChange = [&](TObject*) { FTypedName = name->Text; };
  std::vector<TEntry> entries;
  // Fills the list from the current folder; folders show with a trailing slash.
  auto reload = [&] {
    entries = ListEntries();
    list->Items.clear();
    for (auto& e : entries) list->Items.push_back(e.Folder ? e.Name + "/" : e.Name);
    list->ItemIndex = -1;
    std::string cur = ExtractFileName(FFileName);
    // Reselects the line whose name matches the current FileName, if it is in this folder.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].Folder && entries[i].Name == cur) list->ItemIndex = int(i);
    path->SetCaption(FCurrentDir);
    list->Invalidate();
  };
  reload();
  auto selected = [&]() -> const TEntry* {
    if (list->ItemIndex < 0 || list->ItemIndex >= int(entries.size())) return nullptr;
    return &entries[std::size_t(list->ItemIndex)];
  };
  std::string chosen;
  // OK / Enter / double click: a folder is entered, a file (typed or picked) ends the dialog.
  auto accept = [&](bool fromList) {
    const TEntry* e = selected();
    std::string typed = Trim(FTypedName);
    // The list selection wins when the action came from the list or nothing is typed; a selected
    // folder is opened instead of closing the dialog.
    if (fromList || typed.empty()) {
      if (e && e->Folder) {
        EnterFolder(e->Name);
        reload();
        return;
      }
      if (e) typed = e->Name;
    }
    if (typed.empty()) {
      // No name and no file selected: beep and stay open.
      MessageBeep(0);
      return;
    }
    // A name starting with '/' is taken as absolute; any other name is joined to the current
    // folder.
    std::string full = !typed.empty() && typed[0] == '/' ? typed : IncludeTrailingPathDelimiter(FCurrentDir) + typed;
    // Typing ".." moves up one folder and clears the name box.
    if (typed == "..") {
      GoUp();
      name->SetText(FTypedName = "");
      reload();
      return;
    }
    // A typed folder path is entered instead of returned.
    if (IsFolder(full)) {
      FCurrentDir = full;
      name->SetText(FTypedName = "");
      reload();
      return;
    }
    chosen = full;
    // The only place the dialog closes with OK; chosen is set first so the check after ShowModal
    // sees it.
    form.SetModalResult(mrOk);
  };
  list->OnPick = [&](TObject*) { accept(true); };
  list->OnSelect = [&](TObject*) {
    const TEntry* e = selected();
    if (e && !e->Folder) name->SetText(FTypedName = e->Name);
  };
  up->OnClick = [&](TObject*) {
    if (GoUp()) reload();
  };
  // mrNone so clicking does not close the form by itself; accept decides whether to close it.
  TButton* ok = AddButton(&form, IsSave() ? "&Save" : "&Open", 180, 294, mrNone);
  ok->SetDefault(true);
  // With the list focused, OK acts like a double click on the selection rather than using the
  // typed name.
  ok->OnClick = [&](TObject*) { accept(list->Focused()); };
  AddButton(&form, "Cancel", 270, 294, mrCancel)->SetCancel(true);
  // Save dialogs start with the cursor in the name box.
  form.SetActiveControl(IsSave() ? static_cast<TWinControl*>(name) : nullptr);
  if (OnShow) OnShow(this);
  TModalResult r = form.ShowModal();
  if (OnClose) OnClose(this);
  FForm = nullptr;
  // Cancel or closing the window leaves FileName untouched.
  if (r != mrOk || chosen.empty()) return false;
  FFileName = chosen;
  if (IsSave() && ExtractFileExt(FFileName).empty() && !FDefaultExt.empty())
    FFileName += (FDefaultExt[0] == '.' ? "" : ".") + FDefaultExt;
  FFiles.Clear();
  // Files ends up holding exactly the one chosen name.
  FFiles.Add(FFileName);
  return true;
}

const std::vector<TColor>& TColorDialog::GridColors() {
  static const std::vector<TColor> c = [] {
    std::vector<TColor> v;
    // 48 colours: greys, then hues at several intensities.
    for (int g : {0x00, 0x40, 0x80, 0xA0, 0xC0, 0xE0, 0xF0, 0xFF}) v.push_back(TColor(RGB(g, g, g)));
    // 8 greys plus 5 levels of these 8 hues make 48 colours, built once.
    const int rgb[8][3] = {{255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {128, 0, 255}, {255, 0, 255}};
    for (int level = 1; level < 6; ++level)
      for (auto& h : rgb) {
        // Levels 1 to 3 scale toward the full hue (255 becomes 85, 170, 255); levels 4 and 5 blend
        // toward white (0 becomes 85, then 170).
        auto ch = [&](int x) { return level <= 3 ? x * level / 3 : x + (255 - x) * (level - 3) / 3; };
        v.push_back(TColor(RGB(ch(h[0]), ch(h[1]), ch(h[2]))));
      }
    return v;
  }();
  return c;
}

namespace {
class TColorGrid : public TCustomControl {
 public:
  explicit TColorGrid(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  int Selected = 0;
  TNotifyEvent OnPick;
  // Cells are 24 pixels square in 8 columns; the swatch is inset 2 pixels on each side.
  static constexpr int Cell = 24, Cols = 8;

 protected:
  void Paint() override {
    const auto& colors = TColorDialog::GridColors();
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(ClientRect());
    for (std::size_t i = 0; i < colors.size(); ++i) {
      TRect r = Bounds(int(i % Cols) * Cell + 2, int(i / Cols) * Cell + 2, Cell - 4, Cell - 4);
      c->Brush()->SetColor(colors[i]);
      c->Pen()->SetColor(clBtnShadow);
      c->Rectangle(r);
      if (int(i) == Selected) {
        TRect s = r;
        // The selection frame sits 2 pixels outside the swatch, in the gap between cells.
        InflateRect(s, 2, 2);
        c->Brush()->SetColor(clWindowText);
        c->FrameRect(s);
      }
    }
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    // X = 50, Y = 30 gives column 2 of row 1, index 10.
    int i = (Y / Cell) * Cols + X / Cell;
    // Checking the column stops a click right of the eighth column from wrapping into the next
    // row.
    if (X / Cell < Cols && i >= 0 && i < int(TColorDialog::GridColors().size())) {
      Selected = i;
      Invalidate();
      if (Shift.Contains(ssDouble) && OnPick) OnPick(this);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
};
}  // namespace

bool TColorDialog::RunDialog() {
  TForm form(nullptr);
  FForm = &form;
  form.SetBorderStyle(bsDialog);
  form.SetCaption(FTitle.empty() ? "Color" : FTitle);
  form.SetPosition(poMainFormCenter);
  // 48 colours give 6 rows, making the form 6×24+56 = 200 pixels tall.
  int rows = int((GridColors().size() + 7) / 8);
  form.SetClientWidth(8 * TColorGrid::Cell + 20);
  form.SetClientHeight(rows * TColorGrid::Cell + 56);
  auto* grid = new TColorGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(10, 10, 8 * TColorGrid::Cell, rows * TColorGrid::Cell);
  const auto& colors = GridColors();
  for (std::size_t i = 0; i < colors.size(); ++i)
    if (ColorToRGB(colors[i]) == ColorToRGB(FColor)) grid->Selected = int(i);
  // A double click on a swatch accepts it like OK.
  grid->OnPick = [&](TObject*) { form.SetModalResult(mrOk); };
  int y = rows * TColorGrid::Cell + 20;
  AddButton(&form, "OK", form.ClientWidth() - 180, y, mrOk)->SetDefault(true);
  AddButton(&form, "Cancel", form.ClientWidth() - 90, y, mrCancel)->SetCancel(true);
  if (OnShow) OnShow(this);
  TModalResult r = form.ShowModal();
  if (OnClose) OnClose(this);
  FForm = nullptr;
  if (r != mrOk) return false;
  // Only OK copies the grid choice into Color; Cancel keeps the old value.
  FColor = colors[std::size_t(grid->Selected)];
  return true;
}

// ---------------------------------------------------------------------------------------------
// Message box
// ---------------------------------------------------------------------------------------------
int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  // A set MessageBoxHook replaces the whole box and its result is returned as is.
  if (MessageBoxHook) return MessageBoxHook(Text, Caption, Flags);
  struct TBtn {
    const char* Caption;
    int Id;
  };
  std::vector<TBtn> buttons;
  // The low four flag bits pick the button set; unknown values get a lone OK.
  switch (Flags & 0xF) {
    case MB_OKCANCEL: buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}}; break;
    case MB_YESNO: buttons = {{"&Yes", IDYES}, {"&No", IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}}; break;
    default: buttons = {{"OK", IDOK}}; break;
  }
  TForm form(nullptr);
  form.SetBorderStyle(bsDialog);
  form.SetCaption(Caption.empty() ? FTitle : Caption);
  form.SetPosition(poMainFormCenter);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetShowAccelChar(false);
  label->SetLeft(16);
  label->SetTop(16);
  label->SetCaption(Text);
  // Each button takes 88 pixels (80 wide plus an 8 gap), plus 24 of margin; a wider text widens
  // the box.
  int w = std::max(label->Width() + 32, int(buttons.size()) * 88 + 24);
  form.SetClientWidth(w);
  form.SetClientHeight(label->Height() + 72);
  // Centres the row: w = 288 with 3 buttons gives (288-264+8)/2 = 16.
  int x = (w - int(buttons.size()) * 88 + 8) / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    TButton* b = AddButton(&form, buttons[i].Caption, x + int(i) * 88, label->Height() + 34, buttons[i].Id);
    if (i == 0) b->SetDefault(true);
    // Escape maps to Cancel, or to the only button when there is just one.
    if (buttons[i].Id == IDCANCEL || buttons.size() == 1) b->SetCancel(true);
  }
  TModalResult r = form.ShowModal();
  bool hasCancel = std::any_of(buttons.begin(), buttons.end(), [](const TBtn& b) { return b.Id == IDCANCEL; });
  // A cancel result with no Cancel button gives IDOK for a lone OK, otherwise the last button's
  // id, such as IDNO for Yes/No.
  if (r == mrCancel && !hasCancel) return buttons.size() == 1 ? IDOK : buttons.back().Id;
  return r;
}

// Plain OK box captioned with the application's title.
int ShowMessageBox(const std::string& Text) { return Application->MessageBox(Text, Application->Title(), MB_OK); }
