// vcldemo: a form with a painted control, a few windowed children, a main menu, a popup menu and
// a timer updating a label. `vcldemo --headless out.png` saves the desktop; without arguments it
// runs in the live host.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/Host.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {
// A control painting a small chart with the canvas.
class TChart : public TCustomControl {
 public:
  // Paint fills the whole client area white itself, whatever this colour is.
  explicit TChart(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clWhite); }
  int Phase = 0;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(clWhite);
    c->FillRect(r);
    c->Pen()->SetColor(clSilver);
    for (int x = 0; x < r.Right; x += 20) {
      c->MoveTo(x, 0);
      c->LineTo(x, r.Bottom);
    }
    c->Brush()->SetColor(TColor(0xE0B080));
    c->Pen()->SetColor(clNavy);
    c->Ellipse(10, 10, 70, 70);
    c->Brush()->SetColor(TColor(0x60C060));
    c->RoundRect(80, 15, 160, 65, 16, 16);
    c->Brush()->SetColor(TColor(0x4040E0));
    c->Polygon({Point(170, 65), Point(200, 12), Point(230, 65)});
    c->Pen()->SetColor(clMaroon);
    c->Pen()->SetWidth(2);
    std::vector<TPoint> wave;
    // A sample every 4 px. Adding Phase * 8 shifts the wave 8 px left for each step of Phase, and
    // the timer advances Phase once per tick.
    for (int x = 0; x < r.Right; x += 4)
      wave.push_back(Point(x, 110 + int(25 * std::sin((x + Phase * 8) / 18.0))));
    c->Polyline(wave);
    // Resets the pen width and clears the brush so that the caption has no filled background.
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clBlack);
    c->Font()->SetStyle({fsBold});
    c->TextOut(8, r.Bottom - 22, "Canvas: shapes, lines and text");
  }
};

// Shared by the handlers. The pointers refer to controls owned by Form, and Ticks is advanced by
// the timer and zeroed by Reset.
struct TDemo {
  TForm* Form;
  TLabel* Clock;
  TChart* Chart;
  TCheckBox* Animate;
  int Ticks = 0;
};

TDemo* Build() {
  auto* d = new TDemo;
  Application->SetTitle("vcldemo");
  Application->CreateForm(d->Form);
  TForm* f = d->Form;
  f->SetCaption("Component library demo");
  f->SetBounds(120, 80, 520, 380);
  f->SetPosition(poScreenCenter);

  auto* menu = new TMainMenu(f);
  auto* file = new TMenuItem(f);
  file->SetCaption("&File");
  auto* exitItem = new TMenuItem(f);
  exitItem->SetCaption("E&xit");
  exitItem->SetShortCut(TextToShortCut("Ctrl+Q"));
  exitItem->OnClick = [f](TObject*) { f->Close(); };
  file->Add(exitItem);
  auto* view = new TMenuItem(f);
  view->SetCaption("&View");
  auto* anim = new TMenuItem(f);
  anim->SetCaption("&Animate");
  // AutoCheck toggles the item on each click. Its OnClick then copies the state to the check box,
  // and the check box's OnClick copies it back, so the two stay in step.
  anim->SetAutoCheck(true);
  anim->SetChecked(true);
  view->Add(anim);
  menu->Items()->Add(file);
  menu->Items()->Add(view);
  f->SetMenu(menu);

  auto* top = new TPanel(f);
  top->SetParent(f);
  top->SetAlign(alTop);
  top->SetHeight(36);
  top->SetCaption("");
  d->Clock = new TLabel(f);
  d->Clock->SetParent(top);
  d->Clock->SetLeft(10);
  d->Clock->SetTop(10);
  d->Clock->SetTransparent(true);
  d->Clock->SetCaption("Ticks: 0");

  auto* bottom = new TPanel(f);
  bottom->SetParent(f);
  bottom->SetAlign(alBottom);
  bottom->SetHeight(44);
  bottom->SetCaption("");
  d->Animate = new TCheckBox(f);
  d->Animate->SetParent(bottom);
  d->Animate->SetBounds(10, 12, 120, 20);
  d->Animate->SetCaption("&Animate");
  d->Animate->SetChecked(true);
  d->Animate->OnClick = [anim, d](TObject*) { anim->SetChecked(d->Animate->Checked()); };
  anim->OnClick = [d, anim](TObject*) { d->Animate->SetChecked(anim->Checked()); };
  auto* ok = new TButton(f);
  ok->SetParent(bottom);
  // The button is placed from the panel's width at build time and anchored top-right, so it keeps
  // its distance from the right edge when the form is resized.
  ok->SetBounds(bottom->Width() - 180, 9, 80, 26);
  ok->SetAnchors({akTop, akRight});
  ok->SetCaption("&Hello");
  ok->SetDefault(true);
  ok->OnClick = [d](TObject*) { d->Clock->SetCaption("Hello from the button"); };
  auto* close = new TButton(f);
  close->SetParent(bottom);
  close->SetBounds(bottom->Width() - 90, 9, 80, 26);
  close->SetAnchors({akTop, akRight});
  close->SetCaption("Close");
  close->OnClick = [f](TObject*) { f->Close(); };

  d->Chart = new TChart(f);
  d->Chart->SetParent(f);
  d->Chart->SetAlign(alClient);
  d->Chart->SetAlignWithMargins(true);
  auto* popup = new TPopupMenu(f);
  auto* reset = new TMenuItem(f);
  reset->SetCaption("&Reset");
  // The label keeps its old "Ticks" text until the next tick rewrites it.
  reset->OnClick = [d](TObject*) {
    d->Ticks = 0;
    d->Chart->Phase = 0;
    d->Chart->Invalidate();
  };
  popup->Items()->Add(reset);
  d->Chart->SetPopupMenu(popup);

  auto* timer = new TTimer(f);
  timer->SetInterval(100);
  timer->OnTimer = [d](TObject*) {
    // While the check box is unchecked the timer still fires but changes nothing.
    if (!d->Animate->Checked()) return;
    ++d->Ticks;
    d->Clock->SetCaption("Ticks: " + std::to_string(d->Ticks));
    d->Chart->Phase = d->Ticks;
    d->Chart->Invalidate();
  };
  return d;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--headless") == 0) {
    kxhost::TDesktopOptions opt;
    kxhost::THeadlessHost host(opt);
    TDemo* d = Build();
    d->Form->Show();
    // Steps the host before the popup opens so that the timer has advanced Ticks and moved the
    // wave.
    host.Step(1500);
    // Open the popup menu on the chart and take the picture while it is open.
    TPoint p = d->Chart->ClientToScreen(Point(60, 40));
    host.Click(p.X, p.Y, kxwin::MouseButton::Right);
    host.Call([&] { host.SaveDesktopPNG(argv[2]); });
    // Escape closes the popup. RunScript and a short Step let that input play out before the tick
    // count is printed.
    host.KeyPress(VK_ESCAPE);
    host.RunScript();
    host.Step(200);
    std::printf("ticks %d\n", d->Ticks);
    // The form, which owns every control, is deleted before the struct that points to it.
    delete d->Form;
    delete d;
    return 0;
  }
  kxhost::TLiveHost host;
  if (!host.Ok()) {
    std::fprintf(stderr, "%s\n", host.Error().c_str());
    return 1;
  }
  TDemo* d = Build();
  // Runs the message loop while the form is open; Exit, Ctrl+Q and the Close button all call Close
  // on it.
  Application->Run();
  delete d->Form;
  delete d;
  return 0;
}
