// The virtual tree with 1,000 / 10,000 / 100,000 top-level nodes (check boxes, every tenth node
// with 5 children, every hundredth of those expanded) in a 400 x 600 skinned string tree with a
// skinned vertical bar, on the headless desktop: a full repaint of the page at the middle of the
// tree, scrolling by a page, and a row lookup. The cost must not grow with the node count.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/Host.h"
#include "uKxSkinScrollBar.h"
#include "uKxSkinVirtualTree.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"

namespace {

struct TTreePage {
  std::unique_ptr<kxhost::THeadlessHost> Desktop;
  TForm* Form = nullptr;
  TKxSkinVirtualStringTree* Tree = nullptr;
  TKxSkinScrollBar* Bar = nullptr;

  explicit TTreePage(unsigned Count) {
    kxwin::ResetWindowSystem();
    Desktop = std::make_unique<kxhost::THeadlessHost>();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(10, 10, 420, 620);
    Tree = new TKxSkinVirtualStringTree(Form);
    Tree->SetParent(Form);
    Tree->SetBounds(0, 0, 400, 600);
    Bar = new TKxSkinScrollBar(Form);
    Bar->SetKind(sbVertical);
    Bar->SetParent(Form);
    Bar->SetBounds(400, 0, 10, 600);
    Tree->SetVScrollBar(Bar);
    Tree->TreeOptions()->SetMiscOptions(Tree->TreeOptions()->MiscOptions() + TVTMiscOptions{toCheckSupport});
    Tree->OnInitNode = [](TBaseVirtualTree* S, PVirtualNode Parent, PVirtualNode N, TVirtualNodeInitStates& St) {
      S->SetCheckType(N, ctCheckBox);
      if (!Parent && N->Index % 10 == 0) St.Include(ivsHasChildren);
      if (!Parent && N->Index % 100 == 0) St.Include(ivsExpanded);
      if (N->Index % 3 == 0) N->CheckState = csCheckedNormal;
    };
    Tree->OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, unsigned& C) { C = 5; };
    Tree->OnGetText = [](TBaseVirtualTree*, PVirtualNode N, TColumnIndex, TVSTTextType, std::string& T) {
      T = "Node " + std::to_string(N->Index);
    };
    Tree->SetRootNodeCount(Count);
    Form->Show();
    kxwin::PumpMessages();
    // The middle of the tree, with the expanded nodes on the way initialised.
    PVirtualNode mid = Tree->GetNodeAtVisibleIndex(Tree->VisibleCount() / 2);
    Tree->SetFocusedNode(mid);
    kxwin::PumpMessages();
    kxwin::PumpMessages();
  }
  ~TTreePage() {
    delete Form;
    kxwin::PumpMessages();
    Desktop.reset();
    kxwin::ResetWindowSystem();
  }
};

void BM_TreeRepaintPage(benchmark::State& state) {
  TTreePage page(unsigned(state.range(0)));
  for (auto _ : state) {
    page.Tree->Invalidate();
    kxwin::PumpMessages();
  }
  state.counters["rows"] = double(page.Tree->VisibleCount());
}
BENCHMARK(BM_TreeRepaintPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TreeScrollPage(benchmark::State& state) {
  TTreePage page(unsigned(state.range(0)));
  bool down = true;
  for (auto _ : state) {
    page.Tree->SetOffsetY(page.Tree->OffsetY() + (down ? -600 : 600));
    down = !down;
    kxwin::PumpMessages();
  }
}
BENCHMARK(BM_TreeScrollPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Row lookups over the whole range (position -> node -> position).
void BM_TreeRowLookup(benchmark::State& state) {
  TTreePage page(unsigned(state.range(0)));
  int range = page.Tree->RangeY();
  std::int64_t y = 0, sum = 0;
  for (auto _ : state) {
    y = (y + 7919 * 18) % range;
    int top;
    PVirtualNode n = page.Tree->GetNodeAt(0, int(y), false, top);
    sum += page.Tree->GetNodeTop(n);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TreeRowLookup)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
