// Repainting a 1280 x 800 skinned form on the headless desktop: the whole non-client area (title
// bar with three caption buttons, frame strips) plus the client background, for the colour style
// and the picture style with each fill; and the picture style during an interactive resize, where
// the stretched background is rebuilt for every new size with the nearest-pixel resampler
// (compared with the same resize outside a size/move loop, which uses the linear one).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Color32.h"
#include "host/Host.h"
#include "uKxSkinForm.h"
#include "uKxSkinMenu.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinResManager.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/Desktop.h"
#include "win/Menus.h"

namespace {

struct TBenchForm {
  std::unique_ptr<kxhost::THeadlessHost> Host;
  TForm* Form = nullptr;
  TKxSkinForm* Skin = nullptr;
  HWND Handle = nullptr;
  std::vector<TKxSkinSystemButton*> Buttons;  // close, maximise, minimise

  TBenchForm(TKxSkinStyle Style, TKxFillStyle Fill) {
    kxwin::ResetWindowSystem();
    kxhost::TDesktopOptions o;
    o.Width = 1920;
    o.Height = 1080;
    Host = std::make_unique<kxhost::THeadlessHost>(o);
    TKxSkinResManagerObj();
    // A 640 x 400 picture with smooth colour changes (the stretch fills scale it up).
    TBitmap32 pic(640, 400);
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x) pic.SetPixel(x, y, Color32(x / 3, 80 + y / 4, 255 - x / 4));
    TKxSkinResManagerObj()->AddRes(&pic, "BenchFormPicture");
    Form = new TForm(nullptr);
    Form->SetBounds(50, 50, 1280, 800);
    Skin = new TKxSkinForm(Form);
    Skin->SetStyle(Style);
    Skin->SetFillStyle(Fill);
    if (Style == ssPicture) Skin->SetCustomPicture("BenchFormPicture");
    for (TSystemButtonKind k : {bkClose, bkMaximize, bkMinimize}) {
      Buttons.push_back(new TKxSkinSystemButton(Form));
      Buttons.back()->SetKind(k);
    }
    Form->Show();
    Host->Step(300);
    Handle = Form->Handle();
  }
  ~TBenchForm() {
    delete Form;
    kxwin::PumpMessages();
    Host.reset();
    kxwin::ResetWindowSystem();
  }
  void RepaintAll() {
    SendMessage(Handle, WM_NCPAINT, 1, 0);
    RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
};

void BM_FullRepaint(benchmark::State& state) {
  auto style = TKxSkinStyle(state.range(0));
  auto fill = TKxFillStyle(state.range(1));
  TBenchForm b(style, fill);
  for (auto _ : state) b.RepaintAll();
  state.SetLabel(style == ssColor ? "colour" : fill == mfsBlur ? "picture blur" : fill == mfsTile ? "picture tile"
                                              : fill == mfsStretch ? "picture stretch" : "picture 9-block");
}
BENCHMARK(BM_FullRepaint)
    ->Args({ssColor, mfsBlur})
    ->Args({ssPicture, mfsBlur})
    ->Args({ssPicture, mfsTile})
    ->Args({ssPicture, mfsStretch})
    ->Args({ssPicture, mfs9Block})
    ->Unit(benchmark::kMillisecond);

// One step of a resize: a new size (1 pixel wider or narrower), then everything repainted.
void BM_ResizeStep(benchmark::State& state) {
  bool inSizeMove = state.range(0) != 0;
  TBenchForm b(ssPicture, mfsStretch);
  if (inSizeMove) SendMessage(b.Handle, WM_ENTERSIZEMOVE, 0, 0);
  int w = 1280;
  for (auto _ : state) {
    w = w == 1280 ? 1281 : 1280;
    SetWindowPos(b.Handle, nullptr, 0, 0, w, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    b.RepaintAll();
  }
  if (inSizeMove) SendMessage(b.Handle, WM_EXITSIZEMOVE, 0, 0);
  state.SetLabel(inSizeMove ? "during a resize drag (nearest pixel)" : "outside a drag (linear)");
}
BENCHMARK(BM_ResizeStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The peer of the repaints: copying the pixels of one 1280 x 800 frame into another buffer (4 MB
// each way, more than the caches hold, so every iteration goes to memory).
void BM_FrameCopy(benchmark::State& state) {
  TBitmap32 a(1280, 800), b(1280, 800);
  a.Clear(0xFF336699u);
  for (auto _ : state) {
    std::memcpy(b.Bits(), a.Bits(), std::size_t(1280) * 800 * sizeof(TColor32));
    benchmark::DoNotOptimize(b.Bits());
  }
  state.SetLabel("uncached frame copy");
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

// Hovering a caption button, from the input message to the composed desktop: the mouse moves from the
// close button onto the maximise button and back (each step leaves one button and enters the other),
// the window system dispatches it, and the 1920 x 1080 desktop is composed.
void BM_CaptionHover(benchmark::State& state) {
  TBenchForm b(ssPicture, mfsStretch);
  RECT wr;
  GetWindowRect(b.Handle, &wr);
  auto centre = [&](TKxSkinSystemButton* c) {
    const TRect r = c->ClientRect();
    return TPoint{wr.Left + (r.Left + r.Right) / 2, wr.Top + (r.Top + r.Bottom) / 2};
  };
  const TPoint at[2] = {centre(b.Buttons[0]), centre(b.Buttons[1])};
  TBitmap32 desk;
  int i = 0;
  for (auto _ : state) {
    i ^= 1;
    b.Host->MouseMove(at[i].X, at[i].Y);
    b.Host->RunScript();
    b.Host->Snapshot(desk);
    benchmark::DoNotOptimize(desk.Bits());
  }
  state.SetLabel("input to composed desktop");
}
BENCHMARK(BM_CaptionHover)->Unit(benchmark::kMillisecond);

// The peer of the hover: composing the same desktop without any input.
void BM_ComposeOnly(benchmark::State& state) {
  TBenchForm b(ssPicture, mfsStretch);
  TBitmap32 desk;
  for (auto _ : state) {
    b.Host->Snapshot(desk);
    benchmark::DoNotOptimize(desk.Bits());
  }
  state.SetLabel("desktop composition alone");
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMillisecond);

// Opening a skinned drop-down menu of ten items on the form until its first composed frame (the
// timing stops there; closing it again is not measured).
void BM_MenuOpen(benchmark::State& state) {
  TBenchForm b(ssPicture, mfsStretch);
  auto* menu = new TPopupMenu(b.Form);
  menu->SetOwnerDraw(true);
  for (int i = 0; i < 10; ++i) {
    auto* item = new TMenuItem(b.Form);
    item->SetCaption("Menu item " + std::to_string(i + 1));
    menu->Items()->Add(item);
  }
  new TKxSkinMenu(b.Form);
  TBitmap32 desk;
  for (auto _ : state) {
    bool shown = false;
    b.Host->Call([&] {
      b.Host->Snapshot(desk);
      shown = !kxwin::OpenMenuWindows().empty();
      state.PauseTiming();
    });
    b.Host->KeyPress(VK_ESCAPE);
    menu->Popup(300, 200);
    b.Host->RunScript();
    state.ResumeTiming();
    if (!shown) {
      state.SkipWithError("the menu did not open");
      break;
    }
  }
  state.SetLabel("popup to first composed frame");
}
BENCHMARK(BM_MenuOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
