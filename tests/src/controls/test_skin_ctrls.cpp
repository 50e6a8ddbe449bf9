// Skinned control bases: background from the parent or a colour, the background events, when the
// buffer is re-filled, delayed refresh, background erase, notices to children, moving, the control
// registry and the layer control's background.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls_probe.h"
#include "host/Host.h"
#include "skinctrl_fixture.h"
#include "uKxMessages.h"
#include "uKxSkinCtrls.h"
#include "uKxSkinHelper.h"
#include "vcl/ExtCtrls.h"

namespace {

constexpr TColor32 kRed = 0xFFE03020u, kBlue = 0xFF2040E0u, kGreen = 0xFF20B040u, kGold = 0xFFE0B020u;

// A skinned control whose body fills BodyRect with BodyColor, or, as a picture container, paints
// the left part of its area (x < Split) in Left and the rest in Right.
class TTestSkinCtrl : public TKxSkinCustomControl {
 public:
  using TKxSkinCustomControl::TKxSkinCustomControl;
  TColor32 BodyColor = 0;
  TRect BodyRect{};
  bool Picture = false;
  int Split = 0;
  TColor32 LeftColor = kRed, RightColor = kBlue;
  int Bodies = 0;  // bodies drawn (the base skips them while a delayed refresh is pending)
  std::vector<TColor32> BackgroundAtBody;
  void DrawBody(TBitmap32* B) override {
    ++Bodies;
    BackgroundAtBody.push_back(B->Pixel(0, 0));
    if (Picture) {
      B->FillRectS(0, 0, Split, Height(), LeftColor);
      B->FillRectS(Split, 0, Width(), Height(), RightColor);
    }
    if (BodyColor) B->FillRectS(BodyRect, BodyColor);
  }
};

template <class T>
T* Make(TComponent* owner, TWinControl* parent, TRect r) {
  T* c = new T(owner);
  c->SetBoundsRect(r);
  c->SetParent(parent);
  return c;
}

TColor32 WindowPixel(TWinControl* c, int x, int y) {
  HDC dc = GetDC(c->Handle());
  COLORREF p = GetPixel(dc, x, y);
  ReleaseDC(c->Handle(), dc);
  return Color32(TColor(p));
}

class TPlainGraphic : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
};

}  // namespace

// A transparent control shows the parent's pixels under it, and shows the new ones once the parent
// tells it (CWM_CHECKPARENTBG) that its background changed; until then it keeps its buffer.
TEST_F(SkinCtrlTest, TransparentControlFollowsItsSkinnedParentsPictureAfterTheNotice) {
  TForm* f = MakeForm();
  auto* host = Make<TTestSkinCtrl>(f, f, Rect(10, 10, 210, 110));
  host->Picture = true;
  host->Split = 100;
  auto* child = Make<TTestSkinCtrl>(f, host, Rect(90, 20, 110, 40));  // straddles the split
  Paint();
  EXPECT_EQ(child->BackgroundPicture()->Pixel(0, 0), kRed);
  EXPECT_EQ(child->BackgroundPicture()->Pixel(19, 0), kBlue);
  EXPECT_EQ(WindowPixel(child, 0, 0), kRed);
  EXPECT_EQ(WindowPixel(child, 19, 19), kBlue);

  host->LeftColor = kGreen;
  host->RightColor = kGold;
  host->Invalidate();
  Paint();
  // Without the notice the child's captured background is stale.
  EXPECT_EQ(child->BackgroundPicture()->Pixel(0, 0), kRed);

  host->RefreshSubControl(false);
  Paint();
  EXPECT_EQ(child->BackgroundPicture()->Pixel(0, 0), kGreen);
  EXPECT_EQ(child->BackgroundPicture()->Pixel(19, 0), kGold);
  EXPECT_EQ(WindowPixel(child, 0, 0), kGreen);
  EXPECT_EQ(WindowPixel(child, 19, 19), kGold);
}

// Over a parent without a picture of its own the parent is rendered behind the control.
TEST_F(SkinCtrlTest, TransparentControlOverAPlainPanelRendersThePanel) {
  TForm* f = MakeForm();
  auto* panel = Make<TPanel>(f, f, Rect(10, 10, 210, 110));
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clRed);
  auto* child = Make<TTestSkinCtrl>(f, panel, Rect(40, 30, 80, 60));
  child->BodyColor = kBlue;
  child->BodyRect = Rect(10, 10, 20, 20);
  Paint();
  EXPECT_EQ(child->BackgroundPicture()->Pixel(0, 0), Color32(clRed));
  EXPECT_EQ(child->BackgroundPicture()->Pixel(15, 15), kBlue);

  panel->SetColor(clLime);
  Paint();
  PostMessage(child->Handle(), CWM_CHECKPARENTBG, 0, 0);
  Paint();
  EXPECT_EQ(child->BackgroundPicture()->Pixel(0, 0), Color32(clLime));
  EXPECT_EQ(WindowPixel(child, 0, 0), Color32(clLime));
  EXPECT_EQ(WindowPixel(child, 15, 15), kBlue);
}

// A picture of a control over both kinds of parent, for a person to look at.
TEST_F(SkinCtrlTest, PictureOfControlsOverAPictureAndAColour) {
  kxhost::THeadlessHost desktop;
  TForm* f = MakeForm(50, 50, 320, 120);
  auto* host = Make<TTestSkinCtrl>(f, f, Rect(0, 0, 160, 120));
  host->Picture = true;
  host->Split = 80;
  auto* panel = Make<TPanel>(f, f, Rect(160, 0, 320, 120));
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clTeal);
  auto* a = Make<TTestSkinCtrl>(f, host, Rect(50, 40, 110, 80));
  a->BodyColor = kGold;
  a->BodyRect = Rect(20, 10, 40, 30);
  auto* b = Make<TTestSkinCtrl>(f, panel, Rect(50, 40, 110, 80));
  b->BodyColor = kGold;
  b->BodyRect = Rect(20, 10, 40, 30);
  Paint();
  TBitmap32 shot;
  desktop.Snapshot(shot);
  TBitmap32 part(320, 120);
  part.Draw(0, 0, TRect{50, 50, 370, 170}, shot);
  SavePng(part, "bases_over_picture_and_colour");
  // Around the body the control shows its parents' pixels.
  EXPECT_EQ(part.Pixel(55, 45), kRed);
  EXPECT_EQ(part.Pixel(105, 45), kBlue);
  EXPECT_EQ(part.Pixel(75, 55), kGold);
  EXPECT_EQ(part.Pixel(215, 45), Color32(clTeal));
  EXPECT_EQ(part.Pixel(235, 55), kGold);
}

// Inside its parent a control re-fills its buffer only after invalidation; sticking out of the
// parent it re-fills on every paint.
TEST_F(SkinCtrlTest, BufferIsReusedOnlyWhileTheControlLiesInsideItsParent) {
  struct Case {
    const char* Name;
    TRect Bounds;
    int RefillsPerPaint;
  };
  for (const Case& c : {Case{"inside", Rect(10, 10, 60, 40), 0}, Case{"half outside", Rect(370, 10, 430, 40), 1}}) {
    SCOPED_TRACE(c.Name);
    TForm* f = MakeForm();
    auto* ctl = Make<TTestSkinCtrl>(f, f, c.Bounds);
    Paint();
    int before = ctl->PaintBufferCount();
    EXPECT_GE(before, 1);
    for (int i = 0; i < 3; ++i) {
      InvalidateRect(ctl->Handle(), nullptr, FALSE);  // a window repaint without invalidating the buffer
      UpdateWindow(ctl->Handle());
    }
    EXPECT_EQ(ctl->PaintBufferCount() - before, 3 * c.RefillsPerPaint);
    ctl->Invalidate();
    Paint();
    EXPECT_EQ(ctl->PaintBufferCount() - before, 3 * c.RefillsPerPaint + 1);
    delete f;
    Forget(f);
  }
}

// OnBackgroundChanging may paint the background itself; OnBackgroundChanged and the body see the
// final background. Without a handler, Transparent picks the parent's pixels or Color.
TEST_F(SkinCtrlTest, BackgroundEventsAndColourFill) {
  TForm* f = MakeForm();
  auto* host = Make<TTestSkinCtrl>(f, f, Rect(0, 0, 300, 200));
  host->Picture = true;
  host->Split = 300;  // all red
  auto* ctl = Make<TTestSkinCtrl>(f, host, Rect(10, 10, 50, 30));
  std::vector<TColor32> seenChanged;
  ctl->OnBackgroundChanged = [&](TObject*, TBitmap32* B) { seenChanged.push_back(B->Pixel(5, 5)); };

  struct Case {
    const char* Name;
    bool Handler;
    bool Transparent;
    TColor Color;
    TColor32 Expected;
  };
  const Case cases[] = {
      {"transparent", false, true, clWhite, kRed},
      {"colour", false, false, clYellow, Color32(clYellow)},
      {"handled over transparent", true, true, clWhite, kGreen},
      {"handled over colour", true, false, clYellow, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    seenChanged.clear();
    ctl->BackgroundAtBody.clear();
    ctl->OnBackgroundChanging = nullptr;
    if (c.Handler)
      ctl->OnBackgroundChanging = [](TObject*, TBitmap32* B, bool& Handled) {
        for (int y = 0; y < B->Height(); ++y) B->HorzLineS(0, y, B->Width() - 1, y < 10 ? kGreen : kGold);
        Handled = true;
      };
    ctl->SetTransparent(c.Transparent);
    ctl->SetColor(c.Color);
    ctl->Invalidate();
    Paint();
    ASSERT_EQ(seenChanged.size(), 1u);
    EXPECT_EQ(seenChanged[0], c.Expected);
    ASSERT_EQ(ctl->BackgroundAtBody.size(), 1u);
    EXPECT_EQ(ctl->BackgroundAtBody[0], c.Expected);
    EXPECT_EQ(WindowPixel(ctl, 5, 5), c.Expected);
  }
}

// During a live resize only the background is drawn; the body follows once, 10 ms after the last
// size change.
TEST_F(SkinCtrlTest, DelayedRefreshDrawsTheBodyOnceAfterTheLastSize) {
  TForm* f = MakeForm();
  auto* ctl = Make<TTestSkinCtrl>(f, f, Rect(10, 10, 110, 60));
  ctl->SetDelayRefresh(true);
  Paint();
  int bodies = ctl->Bodies;
  int refills = ctl->PaintBufferCount();
  for (int i = 1; i <= 20; ++i) {
    ctl->SetBounds(10, 10, 100 + i, 50 + i);
    Paint();
    EXPECT_TRUE(TKxSkinCustomControlTestProbe::StopDrawBody(*ctl));
    kxwin::RunFor(5);
  }
  EXPECT_EQ(ctl->Bodies, bodies);
  EXPECT_GT(ctl->PaintBufferCount(), refills);  // backgrounds were drawn meanwhile
  kxwin::RunFor(3);                             // 8 ms after the last size
  Paint();
  EXPECT_EQ(ctl->Bodies, bodies);
  kxwin::RunFor(4);  // 12 ms
  Paint();
  EXPECT_EQ(ctl->Bodies, bodies + 1);
  EXPECT_FALSE(TKxSkinCustomControlTestProbe::StopDrawBody(*ctl));
  kxwin::RunFor(100);
  Paint();
  EXPECT_EQ(ctl->Bodies, bodies + 1);
}

// A background-erase request is always answered; only with EraseBackground and lParam 1 does it
// copy the buffer onto the DC.
TEST_F(SkinCtrlTest, EraseBackgroundCopiesTheBufferOnlyWhenAskedWithLParamOne) {
  TForm* f = MakeForm();
  auto* ctl = Make<TTestSkinCtrl>(f, f, Rect(10, 10, 50, 40));
  ctl->SetTransparent(false);
  ctl->SetColor(clBlue);
  Paint();
  struct Case {
    bool Erase;
    LPARAM L;
    bool Copies;
  };
  for (const Case& c : {Case{false, 0, false}, Case{false, 1, false}, Case{true, 0, false}, Case{true, 1, true},
                        Case{true, 2, false}}) {
    SCOPED_TRACE(testing::Message() << "erase " << c.Erase << " lParam " << c.L);
    ctl->SetEraseBackground(c.Erase);
    TBitmap32 target(40, 30);
    target.Clear(kGold);
    HDC dc = CreateBitmap32DC(&target);
    LRESULT r = SendMessage(ctl->Handle(), WM_ERASEBKGND, WPARAM(dc), c.L);
    DeleteDC(dc);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(target.Pixel(3, 3), c.Copies ? Color32(clBlue) : kGold);
  }
  // A null DC is answered without drawing.
  ctl->SetEraseBackground(true);
  EXPECT_EQ(SendMessage(ctl->Handle(), WM_ERASEBKGND, 0, 1), 1);
}

// RefreshSubControl(false) posts the notice to windowed children only; (true) posts nothing.
TEST_F(SkinCtrlTest, RefreshSubControlNotifiesDirectWindowedChildrenOnly) {
  TForm* f = MakeForm();
  auto* host = Make<TTestSkinCtrl>(f, f, Rect(0, 0, 300, 200));
  auto* a = Make<TTestSkinCtrl>(f, host, Rect(10, 10, 110, 110));
  auto* b = Make<TPanel>(f, host, Rect(120, 10, 220, 110));
  auto* grandchild = Make<TTestSkinCtrl>(f, a, Rect(5, 5, 25, 25));
  auto* graphic = Make<TPlainGraphic>(f, host, Rect(230, 10, 260, 40));
  Paint();
  TMsgCounter ca(a, CWM_CHECKPARENTBG), cb(b, CWM_CHECKPARENTBG), cg(grandchild, CWM_CHECKPARENTBG),
      cgr(graphic, CWM_CHECKPARENTBG);

  host->RefreshSubControl(true);
  Pump();
  EXPECT_EQ(ca.Count + cb.Count + cg.Count + cgr.Count, 0);

  int before = a->PaintBufferCount();
  host->RefreshSubControl(false);
  Pump();
  EXPECT_EQ(ca.Count, 1);
  EXPECT_EQ(cb.Count, 1);
  EXPECT_EQ(cg.Count, 0);
  EXPECT_EQ(cgr.Count, 0);
  Paint();
  EXPECT_EQ(a->PaintBufferCount(), before + 1);  // the notice re-captures the background
}

// Moving repaints the control and notifies its children only with AutoInvalidate.
TEST_F(SkinCtrlTest, MovingRepaintsOnlyWithAutoInvalidate) {
  for (bool autoInv : {false, true}) {
    SCOPED_TRACE(autoInv ? "AutoInvalidate" : "plain");
    TForm* f = MakeForm();
    auto* ctl = Make<TTestSkinCtrl>(f, f, Rect(10, 10, 110, 110));
    auto* child = Make<TTestSkinCtrl>(f, ctl, Rect(5, 5, 25, 25));
    ctl->SetAutoInvalidate(autoInv);
    Paint();
    {
      TMsgCounter notices(child, CWM_CHECKPARENTBG);
      int refills = ctl->PaintBufferCount();
      ctl->SetBounds(30, 20, 100, 100);
      Paint();
      EXPECT_EQ(ctl->PaintBufferCount() - refills, autoInv ? 1 : 0);
      EXPECT_EQ(notices.Count, autoInv ? 1 : 0);
    }
    delete f;
    Forget(f);
  }
}

// Live skinned controls are in the registry; the window clips its children and siblings; the
// construction defaults.
TEST_F(SkinCtrlTest, RegistryWindowStyleAndDefaults) {
  TForm* f = MakeForm();
  auto* ctl = Make<TTestSkinCtrl>(f, f, Rect(10, 10, 50, 50));
  EXPECT_GE(TKxWinControlHelperObj()->IndexOf(ctl), 0);
  EXPECT_TRUE(ctl->Transparent());
  EXPECT_EQ(ctl->Color(), clWhite);
  EXPECT_FALSE(ctl->AutoInvalidate());
  EXPECT_FALSE(ctl->EraseBackground());
  EXPECT_FALSE(ctl->DelayRefresh());
  EXPECT_EQ(ctl->DragCursor(), crDrag);
  DWORD style = DWORD(GetWindowLong(ctl->Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS), DWORD(WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  // The registry forgets the control: compare addresses only, the pointer is dead after delete.
  const auto addr = reinterpret_cast<std::uintptr_t>(ctl);
  const int registered = TKxWinControlHelperObj()->Count();
  delete ctl;
  EXPECT_EQ(TKxWinControlHelperObj()->Count(), registered - 1);
  for (int i = 0; i < TKxWinControlHelperObj()->Count(); ++i)
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(TKxWinControlHelperObj()->Items(i)), addr);

  // Enabled and text changes repaint; the visible change is reported.
  auto* other = Make<TTestSkinCtrl>(f, f, Rect(10, 10, 50, 50));
  int visibleNotices = 0;
  other->OnVisibleChanged = [&](TObject*) { ++visibleNotices; };
  Paint();
  int refills = other->PaintBufferCount();
  other->SetEnabled(false);
  Paint();
  other->SetCaption("x");
  Paint();
  EXPECT_EQ(other->PaintBufferCount() - refills, 2);
  other->SetVisible(false);
  other->SetVisible(true);
  EXPECT_EQ(visibleNotices, 2);

  // The plain double-buffered control repaints on the notice too, and is not registered.
  auto* plain = Make<TKxCustomControl>(f, f, Rect(60, 10, 90, 40));
  EXPECT_TRUE(plain->DoubleBuffered());
  EXPECT_EQ(TKxWinControlHelperObj()->IndexOf(plain), -1);
  Paint();
  int fills = plain->PaintBufferCount();
  PostMessage(plain->Handle(), CWM_CHECKPARENTBG, 0, 0);
  Paint();
  EXPECT_EQ(plain->PaintBufferCount(), fills + 1);
}

// The layer control keeps its background in Bitmap: the parent's pixels when transparent, Color
// otherwise, rebuilt after the parent's notice; layers paint over it.
TEST_F(SkinCtrlTest, LayerControlRebuildsItsBackgroundBitmap) {
  TForm* f = MakeForm();
  auto* host = Make<TTestSkinCtrl>(f, f, Rect(0, 0, 300, 200));
  host->Picture = true;
  host->Split = 300;
  auto* bar = Make<TKxSkinCustomLayerControl>(f, host, Rect(20, 20, 120, 60));
  bar->SetColor(clYellow);
  auto* layer = bar->Layers()->Add<TBitmapLayer>();
  layer->Bitmap()->SetSize(10, 10);
  layer->Bitmap()->Clear(kGold);
  layer->SetLocation(TFloatRect{5, 5, 15, 15});
  Paint();
  Paint();
  EXPECT_EQ(bar->Bitmap()->Width(), 100);
  EXPECT_EQ(bar->Bitmap()->Pixel(0, 0), Color32(clYellow));
  EXPECT_EQ(WindowPixel(bar, 0, 0), Color32(clYellow));
  EXPECT_EQ(WindowPixel(bar, 8, 8), kGold);

  bar->SetTransparent(true);
  Paint();
  Paint();
  EXPECT_EQ(WindowPixel(bar, 0, 0), kRed);
  EXPECT_EQ(WindowPixel(bar, 8, 8), kGold);

  host->LeftColor = kGreen;
  host->Invalidate();
  host->RefreshSubControl(false);
  Paint();
  Paint();
  EXPECT_EQ(bar->Bitmap()->Pixel(50, 30), kGreen);
  EXPECT_EQ(WindowPixel(bar, 50, 30), kGreen);
  EXPECT_EQ(WindowPixel(bar, 8, 8), kGold);

  // Moved across the parent's split, it rebuilds its background at its next paint (a plain
  // invalidation would not rebuild it) and shows the parent's pixels at the new place.
  host->Split = 150;
  host->RightColor = kBlue;
  host->Invalidate();
  Paint();
  bar->SetBounds(100, 20, 100, 40);
  EXPECT_TRUE(TKxSkinCustomLayerControlTestProbe::RedrawBackground(*bar));
  bar->Invalidate();
  Paint();
  Paint();
  EXPECT_EQ(WindowPixel(bar, 10, 30), kGreen);
  EXPECT_EQ(WindowPixel(bar, 90, 30), kBlue);

  // Without the paint hook the background stays as it is.
  bar->SetHookPaintBufferProc(false);
  host->LeftColor = kRed;
  host->Invalidate();
  host->RefreshSubControl(false);
  Paint();
  Paint();
  EXPECT_TRUE(TKxSkinCustomLayerControlTestProbe::RedrawBackground(*bar));
  EXPECT_EQ(WindowPixel(bar, 10, 30), kGreen);
}
