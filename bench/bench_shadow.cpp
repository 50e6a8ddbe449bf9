// The drop shadow of a 1280 x 800 skinned form: a full rebuild (mask, silhouette, blur, cut-out,
// premultiplication) and putting it on the layered window, the image build alone, and the
// eight-piece stretch shown instead during an interactive resize.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/Host.h"
#include "uKxSkinForm.h"
#include "uKxSkinFormShadow.h"
#include "uKxSkinResManager.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"

namespace {

constexpr int kW = 1280, kH = 800;

struct TBenchShadow {
  std::unique_ptr<kxhost::THeadlessHost> Host;
  TForm* Form = nullptr;
  TKxSkinForm* Skin = nullptr;
  HWND Handle = nullptr;

  TBenchShadow() {
    kxwin::ResetWindowSystem();
    kxhost::TDesktopOptions o;
    o.Width = 1920;
    o.Height = 1080;
    Host = std::make_unique<kxhost::THeadlessHost>(o);
    TKxSkinResManagerObj();
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, kW, kH);
    Skin = new TKxSkinForm(Form);
    Skin->SetShadowEnabled(true);
    Form->Show();
    Host->Step(300);
    Handle = Form->Handle();
  }
  ~TBenchShadow() {
    delete Form;
    kxwin::PumpMessages();
    Host.reset();
    kxwin::ResetWindowSystem();
  }
};

// A programmatic size change, past the throttle each time: the form rebuilds its shadow (rounded
// mask, image, layered window update).
void BM_FormShadowRebuild(benchmark::State& state) {
  TBenchShadow b;
  int w = kW;
  for (auto _ : state) {
    w = w == kW ? kW + 1 : kW;
    kxwin::AdvanceClock(100);
    SetWindowPos(b.Handle, nullptr, 0, 0, w, kH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  state.SetLabel("1280x800 form, size 20");
}
BENCHMARK(BM_FormShadowRebuild)->Unit(benchmark::kMillisecond);

// The image alone, for each blur size.
void BM_ShadowBuildImage(benchmark::State& state) {
  TKxFormShadow sh;
  sh.SetSize(int(state.range(0)));
  sh.SetAlpha(150);
  TBitmap32 mask;
  BuildRoundRectMask(&mask, kW, kH, 4);
  for (auto _ : state) sh.BuildFrom(&mask, kW, kH);
}
BENCHMARK(BM_ShadowBuildImage)->Arg(8)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// One step of an interactive resize: the last image stretched to the new size and shown.
void BM_ShadowStretchStep(benchmark::State& state) {
  TBenchShadow b;
  SendMessage(b.Handle, WM_ENTERSIZEMOVE, 0, 0);
  int w = kW;
  for (auto _ : state) {
    w = w == kW + 1 ? kW + 2 : kW + 1;
    SetWindowPos(b.Handle, nullptr, 0, 0, w, kH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessage(b.Handle, WM_EXITSIZEMOVE, 0, 0);
}
BENCHMARK(BM_ShadowStretchStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
