// The common dialogs and the message box as modal forms built from the library's own controls.
#include "vcl/Dialogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

std::function<bool(TCommonDialog* Dialog)> DialogExecuteHook;

TClass TCommonDialog::StaticClass() {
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
  if (DialogExecuteHook) return DialogExecuteHook(this);
  return RunDialog();
}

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
  std::size_t pi = std::size_t(std::max(1, Index) - 1) * 2 + 1;
  if (pi >= parts.size()) pi = parts.size() > 1 ? 1 : 0;
  std::string patterns = parts.size() > 1 ? parts[pi] : "*";
  s = 0;
  for (;;) {
    std::size_t b = patterns.find(';', s);
    std::string m = Trim(patterns.substr(s, b == std::string::npos ? std::string::npos : b - s));
    if (!m.empty()) masks.push_back(m == "*.*" ? "*" : m);
    if (b == std::string::npos) break;
    s = b + 1;
  }
  if (masks.empty()) masks.push_back("*");
  return masks;
}

// A list of strings with one selected line, drawn with the canvas.
class TPickList : public TCustomControl {
 public:
  explicit TPickList(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
  }
  std::vector<std::string> Items;
  int ItemIndex = -1;
  TNotifyEvent OnPick;  // double click or Enter
  int RowHeight() { return 18; }

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWindow);
    c->FillRect(r);
    c->Font()->Assign(Font());
    for (std::size_t i = 0; i < Items.size(); ++i) {
      TRect row = Rect(2, 2 + int(i) * RowHeight(), r.Right - 2, 2 + int(i + 1) * RowHeight());
      if (row.Top > r.Bottom) break;
      bool sel = int(i) == ItemIndex;
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(sel ? clHighlight : clWindow);
      c->FillRect(row);
      c->Font()->SetColor(sel ? clHighlightText : clWindowText);
      c->Brush()->SetStyle(bsClear);
      TRect tr = row;
      tr.Left += 4;
      std::string t = Items[i];
      c->TextRect(tr, t, TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfNoPrefix, tfEndEllipsis});
    }
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    if (CanFocus()) SetFocus();
    int i = (Y - 2) / RowHeight();
    if (i >= 0 && i < int(Items.size())) {
      ItemIndex = i;
      Invalidate();
      if (Shift.Contains(ssDouble) && OnPick) OnPick(this);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    if (Key == VK_DOWN && ItemIndex + 1 < int(Items.size())) ++ItemIndex, Invalidate(), Key = 0;
    else if (Key == VK_UP && ItemIndex > 0) --ItemIndex, Invalidate(), Key = 0;
    TCustomControl::KeyDown(Key, Shift);
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_GETDLGCODE) {
      M.Result = DLGC_WANTARROWS;
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

TButton* AddButton(TCustomForm* F, const std::string& Caption, int X, int Y, TModalResult R) {
  auto* b = new TButton(F);
  b->SetBounds(X, Y, 80, 26);
  b->SetCaption(Caption);
  b->SetModalResult(R);
  b->SetParent(F);
  return b;
}
}  // namespace

std::vector<std::string> TOpenDialog::ListFiles() const {
  std::vector<std::string> out;
  std::string dir = FInitialDir.empty() ? "." : FInitialDir;
  std::vector<std::string> masks = FilterMasks(FFilter, FFilterIndex);
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      struct stat st {};
      if (stat((IncludeTrailingPathDelimiter(dir) + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (std::any_of(masks.begin(), masks.end(), [&](const std::string& m) { return MatchesMask(n, m); }))
        out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  return out;
}

bool TOpenDialog::RunDialog() {
  TForm form(nullptr);
  FForm = &form;
  form.SetBorderStyle(bsDialog);
  form.SetCaption(!FTitle.empty() ? FTitle : IsSave() ? "Save As" : "Open");
  form.SetPosition(poMainFormCenter);
  form.SetClientWidth(360);
  form.SetClientHeight(300);
  auto* path = new TLabel(&form);
  path->SetParent(&form);
  path->SetBounds(10, 8, 340, 17);
  std::string dir = FInitialDir.empty() ? "." : FInitialDir;
  path->SetCaption(dir);
  auto* list = new TPickList(&form);
  list->SetParent(&form);
  list->SetBounds(10, 30, 340, 220);
  list->Items = ListFiles();
  std::string cur = ExtractFileName(FFileName);
  for (std::size_t i = 0; i < list->Items.size(); ++i)
    if (list->Items[i] == cur) list->ItemIndex = int(i);
  if (list->ItemIndex < 0 && !list->Items.empty()) list->ItemIndex = 0;
  list->OnPick = [&](TObject*) { form.SetModalResult(mrOk); };
  TButton* ok = AddButton(&form, IsSave() ? "&Save" : "&Open", 180, 262, mrOk);
  ok->SetDefault(true);
  AddButton(&form, "Cancel", 270, 262, mrCancel)->SetCancel(true);
  form.SetActiveControl(nullptr);
  if (OnShow) OnShow(this);
  TModalResult r = form.ShowModal();
  if (OnClose) OnClose(this);
  FForm = nullptr;
  if (r != mrOk || list->ItemIndex < 0 || list->ItemIndex >= int(list->Items.size())) return false;
  FFileName = IncludeTrailingPathDelimiter(dir) + list->Items[std::size_t(list->ItemIndex)];
  if (IsSave() && ExtractFileExt(FFileName).empty() && !FDefaultExt.empty())
    FFileName += (FDefaultExt[0] == '.' ? "" : ".") + FDefaultExt;
  FFiles.Clear();
  FFiles.Add(FFileName);
  return true;
}

const std::vector<TColor>& TColorDialog::GridColors() {
  static const std::vector<TColor> c = [] {
    std::vector<TColor> v;
    // 48 colours: greys, then hues at several intensities.
    for (int g : {0x00, 0x40, 0x80, 0xA0, 0xC0, 0xE0, 0xF0, 0xFF}) v.push_back(TColor(RGB(g, g, g)));
    const int rgb[8][3] = {{255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {128, 0, 255}, {255, 0, 255}};
    for (int level = 1; level < 6; ++level)
      for (auto& h : rgb) {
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
        InflateRect(s, 2, 2);
        c->Brush()->SetColor(clWindowText);
        c->FrameRect(s);
      }
    }
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    int i = (Y / Cell) * Cols + X / Cell;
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
  int rows = int((GridColors().size() + 7) / 8);
  form.SetClientWidth(8 * TColorGrid::Cell + 20);
  form.SetClientHeight(rows * TColorGrid::Cell + 56);
  auto* grid = new TColorGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(10, 10, 8 * TColorGrid::Cell, rows * TColorGrid::Cell);
  const auto& colors = GridColors();
  for (std::size_t i = 0; i < colors.size(); ++i)
    if (ColorToRGB(colors[i]) == ColorToRGB(FColor)) grid->Selected = int(i);
  grid->OnPick = [&](TObject*) { form.SetModalResult(mrOk); };
  int y = rows * TColorGrid::Cell + 20;
  AddButton(&form, "OK", form.ClientWidth() - 180, y, mrOk)->SetDefault(true);
  AddButton(&form, "Cancel", form.ClientWidth() - 90, y, mrCancel)->SetCancel(true);
  if (OnShow) OnShow(this);
  TModalResult r = form.ShowModal();
  if (OnClose) OnClose(this);
  FForm = nullptr;
  if (r != mrOk) return false;
  FColor = colors[std::size_t(grid->Selected)];
  return true;
}

// ---------------------------------------------------------------------------------------------
// Message box
// ---------------------------------------------------------------------------------------------
int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  if (MessageBoxHook) return MessageBoxHook(Text, Caption, Flags);
  struct TBtn {
    const char* Caption;
    int Id;
  };
  std::vector<TBtn> buttons;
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
  int w = std::max(label->Width() + 32, int(buttons.size()) * 88 + 24);
  form.SetClientWidth(w);
  form.SetClientHeight(label->Height() + 72);
  int x = (w - int(buttons.size()) * 88 + 8) / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    TButton* b = AddButton(&form, buttons[i].Caption, x + int(i) * 88, label->Height() + 34, buttons[i].Id);
    if (i == 0) b->SetDefault(true);
    if (buttons[i].Id == IDCANCEL || buttons.size() == 1) b->SetCancel(true);
  }
  TModalResult r = form.ShowModal();
  bool hasCancel = std::any_of(buttons.begin(), buttons.end(), [](const TBtn& b) { return b.Id == IDCANCEL; });
  if (r == mrCancel && !hasCancel) return buttons.size() == 1 ? IDOK : buttons.back().Id;
  return r;
}

int ShowMessageBox(const std::string& Text) { return Application->MessageBox(Text, Application->Title(), MB_OK); }
