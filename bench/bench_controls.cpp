// Repainting a page of 50 skinned buttons (default skin face stretched, caption, half of them over a
// skinned picture panel, half over the form's colour) on the headless desktop: every button
// re-filled, one button changing its hover state, and a window repaint that reuses the buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"
#include "uKxCustomButton.h"
#include "uKxSkinCtrls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"

namespace {

class TBenchButton : public TKxSkinCustomButton {
 public:
  using TKxSkinCustomButton::TKxSkinCustomButton;
  void SetHot(bool Hot) {
    FMouseIn = Hot;
    Invalidate();
  }
};

// The page: a form with a picture panel on its right half; 5 rows of 10 buttons.
struct TPage {
  std::unique_ptr<kxhost::THeadlessHost> Desktop;
  TForm* Form = nullptr;
  std::vector<TBenchButton*> Buttons;

  TPage() {
    kxwin::ResetWindowSystem();
    Desktop = std::make_unique<kxhost::THeadlessHost>();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(10, 10, 880, 200);
    auto* panel = new TKxSkinCustomControl(Form);
    panel->SetBounds(440, 0, 440, 200);
    panel->SetParent(Form);
    panel->OnBackgroundChanged = [](TObject*, TBitmap32* B) {
      for (int x = 0; x < B->Width(); ++x)
        B->VertLineS(x, 0, B->Height() - 1, Color32(40 + x * 180 / 440, 90, 200 - x * 150 / 440));
    };
    for (int i = 0; i < 50; ++i) {
      int col = i % 10, row = i / 10;
      auto* b = new TBenchButton(Form);
      TWinControl* parent = col < 5 ? static_cast<TWinControl*>(Form) : panel;
      int x = (col % 5) * 86 + 6;
      b->SetBounds(x, 8 + row * 38, 80, 27);
      b->SetParent(parent);
      b->Pictures()->SetImage("KxSkinButton");
      b->Pictures()->SetCount(5);
      b->Pictures()->SetDisable(3);
      b->Pictures()->SetActive(true);
      b->SetStreach(true);
      b->SetCaptionVisible(true);
      b->SetCaption("Button " + std::to_string(i + 1));
      Buttons.push_back(b);
    }
    Form->Show();
    kxwin::PumpMessages();
    kxwin::PumpMessages();
  }
  ~TPage() {
    delete Form;
    kxwin::PumpMessages();
    Desktop.reset();
    kxwin::ResetWindowSystem();
  }
};

void BM_RepaintAllButtons(benchmark::State& state) {
  TPage page;
  for (auto _ : state) {
    for (auto* b : page.Buttons) b->Invalidate();
    kxwin::PumpMessages();
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_RepaintAllButtons)->Unit(benchmark::kMillisecond);

void BM_HoverOneButton(benchmark::State& state) {
  TPage page;
  bool hot = false;
  for (auto _ : state) {
    hot = !hot;
    page.Buttons[17]->SetHot(hot);
    kxwin::PumpMessages();
  }
}
BENCHMARK(BM_HoverOneButton)->Unit(benchmark::kMicrosecond);

// Window repaints of every button with valid buffers: the buffers are only copied.
void BM_RepaintFromBuffers(benchmark::State& state) {
  TPage page;
  for (auto _ : state) {
    for (auto* b : page.Buttons) InvalidateRect(b->Handle(), nullptr, FALSE);
    kxwin::PumpMessages();
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_RepaintFromBuffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
