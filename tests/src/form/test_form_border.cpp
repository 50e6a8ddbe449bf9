// The layered picture border of a skinned form: where its four windows go in each mode and fill
// kind, how they follow the form (move, size, minimise, maximise, restore, hide), presses on an
// opaque border (dragging the form, or reaching a hosted caption control only), and freeing the
// border, the form and the controls in any order.
#include <algorithm>
#include <array>
#include <string>

#include "gfx/Color32.h"
#include "helpers_form.h"
#include "uKxFormBorder.h"
#include "uKxMessages.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCCtrlBase.h"

// Reads the size the border's pieces were built for and its closed-form flag (friend of
// TKxFormLayerBorder).
struct TKxFormLayerBorderTestProbe {
  // BuiltW reads -1 until the border has built its pieces for a form size.
  static int BuiltW(const TKxFormLayerBorder& B) { return B.FBuiltW; }
  static int BuiltH(const TKxFormLayerBorder& B) { return B.FBuiltH; }
  static bool FormClosed(const TKxFormLayerBorder& B) { return B.FFormClosed; }
};

namespace {

// Left, top, right, bottom: the handle arrays below are indexed in this same order.
constexpr std::array<TkxFormLayerBorderType, 4> kSides{lbtLeft, lbtTop, lbtRight, lbtBottom};
// An opaque catalogue picture (white with a blue edge), so the border shows plainly on the desktop.
constexpr const char* kPicture = "KxSkinBorderHot";

class BorderTest : public FormTest {
 protected:
  struct TBordered {
    TSkinned S;
    TKxFormLayerBorder* Border = nullptr;
  };

  // A skinned form at Bounds wearing a border owned by the form (or by nobody with OwnedByForm
  // false; the test then frees it).
  TBordered MakeBordered(bool Transparent, TKxStretchKind Kind, TRect Bounds = TRect{100, 100, 500, 400},
                         const std::function<void(TForm*, TKxFormLayerBorder*)>& Setup = {},
                         bool OwnedByForm = true) {
    // The callback runs before MakeSkinned returns, so border is already set when it is placed in
    // the result.
    TKxFormLayerBorder* border = nullptr;
    TSkinned s = MakeSkinned(bsSizeable, Bounds, [&](TForm* f, TKxSkinForm* k) {
      // With OwnedByForm false the border has no owner, and the test has to delete it itself.
      border = new TKxFormLayerBorder(OwnedByForm ? f : nullptr);
      border->SetTransparent(Transparent);
      border->SetStretchKind(Kind);
      border->SetImage(kPicture);
      // Setup runs after the defaults and the picture are set, so it can override any of them
      // before the border is attached.
      if (Setup) Setup(f, border);
      // The border is attached last, so the skin takes it with every setting already final.
      k->SetImageBorder(border);
    });
    return TBordered{s, border};
  }

  static TRect Rect(TKxFormLayerBorder* b, TkxFormLayerBorderType side) {
    TkxFormLayerWindow* w = b->Window(side);
    // A missing window or an unmade handle gives an empty rectangle, so the geometry checks fail
    // instead of dereferencing null.
    if (!w || !w->HandleAllocated()) return TRect{};
    return WindowRect(w->WindowHandle());
  }

  static bool AllHidden(TKxFormLayerBorder* b) {
    for (auto side : kSides)
      if (!b->Window(side) || !b->Window(side)->IsHided()) return false;
    return true;
  }

  static bool NoneHidden(TKxFormLayerBorder* b) {
    for (auto side : kSides)
      if (!b->Window(side) || b->Window(side)->IsHided()) return false;
    return true;
  }

  // A desktop point on the border's left window, outside the form.
  static TPoint LeftBorderPoint(TKxFormLayerBorder* b) {
    TRect r = Rect(b, lbtLeft);
    // Two pixels in from the left window's outer edge, at half its height. For a transparent
    // border on (100,100,500,400), the left window is (92,105,105,395), which gives the point (94,
    // 250).
    return TPoint{r.Left + 2, (r.Top + r.Bottom) / 2};
  }

  void ExpectBorderAround(TKxFormLayerBorder* b, TRect form, const char* when) {
    SCOPED_TRACE(when);
    // Defaults: size 8 on every side, inflate 5; a transparent ring, or full-height sides.
    const int sideTop = b->Transparent() ? form.Top + 5 : form.Top - 8;
    const int sideH = b->Transparent() ? form.Height() - 10 : form.Height() + 16;
    // The top window reaches 8 pixels out and 5 pixels in, so on a form at top 100 it covers rows
    // 92 to 105.
    EXPECT_EQ(Rect(b, lbtTop), (TRect{form.Left - 8, form.Top - 8, form.Right + 8, form.Top + 5}));
    EXPECT_EQ(Rect(b, lbtBottom), (TRect{form.Left - 8, form.Bottom - 5, form.Right + 8, form.Bottom + 8}));
    EXPECT_EQ(Rect(b, lbtLeft), (TRect{form.Left - 8, sideTop, form.Left + 5, sideTop + sideH}));
    EXPECT_EQ(Rect(b, lbtRight), (TRect{form.Right - 5, sideTop, form.Right + 8, sideTop + sideH}));
  }
};

// ---- Geometry ------------------------------------------------------------------------------

TEST_F(BorderTest, ConstructedWithTheDocumentedDefaults) {
  TKxFormLayerBorder b(nullptr);
  EXPECT_TRUE(b.DragEnabled());
  EXPECT_EQ(b.StretchKind(), skAuto);
  EXPECT_EQ(b.Image(), "KxSkinSlider_Aio_light_bkg");
  EXPECT_TRUE(b.Transparent());
  auto values = [](TKxBorderSize* s) { return std::array<int, 4>{s->Left(), s->Top(), s->Right(), s->Bottom()}; };
  EXPECT_EQ(values(b.Size()), (std::array<int, 4>{8, 8, 8, 8}));
  // The inflate values for the right and bottom are negative: they pull in from the far edges.
  EXPECT_EQ(values(b.InflateSize()), (std::array<int, 4>{5, 5, -5, -5}));
  // Width is left plus right, 8 + 8.
  EXPECT_EQ(b.Size()->Width(), 16);
  EXPECT_EQ(TKxFormLayerBorderTestProbe::BuiltW(b), -1);
  EXPECT_EQ(b.Window(lbtTop), nullptr);
}

TEST_F(BorderTest, WindowRectanglesForEachModeAndFillKind) {
  struct Case {
    const char* Name;
    bool Transparent;
    TKxStretchKind Kind;
    TRect Top, Bottom, Left, Right;
    std::array<int, 4> InflateAfter;  // left, top, right, bottom
  };
  // A 400 x 300 form at (100, 100) with the default sizes (8) and inflate (5, 5, -5, -5).
  const Case cases[] = {
      {"transparent nine-block", true, skAuto, {92, 92, 508, 105}, {92, 395, 508, 408}, {92, 105, 105, 395},
       {495, 105, 508, 395}, {5, 5, -5, -5}},
      {"opaque nine-block", false, skAuto, {92, 92, 508, 105}, {92, 395, 508, 408}, {92, 92, 105, 408},
       {495, 92, 508, 408}, {5, 5, -5, -5}},
      // A transparent tiled border no longer reaches under the form: its windows touch it.
      {"transparent tiled", true, skTile, {92, 92, 508, 100}, {92, 400, 508, 408}, {92, 100, 100, 400},
       {500, 100, 508, 400}, {0, 0, 0, 0}},
      {"opaque tiled", false, skTile, {92, 92, 508, 105}, {92, 395, 508, 408}, {92, 92, 105, 408},
       {495, 92, 508, 408}, {5, 5, -5, -5}},
  };
  // Each case builds and frees its own form. Transparent tiled is the only case whose inflate
  // becomes 0, which is why its top window ends at 100, right at the form's edge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBordered b = MakeBordered(c.Transparent, c.Kind);
    ASSERT_EQ(WindowRect(b.S.Handle), (TRect{100, 100, 500, 400}));
    EXPECT_EQ(Rect(b.Border, lbtTop), c.Top);
    EXPECT_EQ(Rect(b.Border, lbtBottom), c.Bottom);
    EXPECT_EQ(Rect(b.Border, lbtLeft), c.Left);
    EXPECT_EQ(Rect(b.Border, lbtRight), c.Right);
    TKxBorderSize* in = b.Border->InflateSize();
    // This checks the border's inflate settings themselves, not just where its windows are placed.
    EXPECT_EQ((std::array<int, 4>{in->Left(), in->Top(), in->Right(), in->Bottom()}), c.InflateAfter);
    for (auto side : kSides) {
      HWND h = b.Border->Window(side)->WindowHandle();
      EXPECT_TRUE(IsWindowVisible(h));
      // With WS_VISIBLE masked out, the style must be exactly WS_POPUP.
      EXPECT_EQ(DWORD(GetWindowLongPtr(h, GWL_STYLE)) & ~DWORD(WS_VISIBLE), DWORD(WS_POPUP));
      LONG_PTR ex = GetWindowLongPtr(h, GWL_EXSTYLE);
      EXPECT_TRUE(ex & WS_EX_LAYERED);
      EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
      // Transparent windows are click-through, and opaque windows are non-activating instead, so
      // pressing on them does not take activation from the form.
      EXPECT_EQ((ex & WS_EX_TRANSPARENT) != 0, c.Transparent);
      EXPECT_EQ((ex & WS_EX_NOACTIVATE) != 0, !c.Transparent);
    }
    delete b.S.Form;
    // Owned is cleared because its only form was just deleted.
    Owned.clear();
  }
}

TEST_F(BorderTest, SideWindowsLieDirectlyUnderTheFormWithTopAndBottomOverTheSides) {
  TBordered b = MakeBordered(false, skAuto);
  std::vector<HWND> below;
  // The walk goes down the z-order from the form and collects at most the four windows directly
  // below it.
  for (HWND h = GetWindow(b.S.Handle, GW_HWNDNEXT); h && below.size() < 4; h = GetWindow(h, GW_HWNDNEXT))
    below.push_back(h);
  auto handle = [&](TkxFormLayerBorderType side) { return b.Border->Window(side)->WindowHandle(); };
  // Expected order is bottom, top, right, left: the top and bottom pieces lie above the sides, and
  // all four lie directly below the form.
  EXPECT_EQ(below, (std::vector<HWND>{handle(lbtBottom), handle(lbtTop), handle(lbtRight), handle(lbtLeft)}));
}

TEST_F(BorderTest, PicturesShowOnTheDesktopAndOnlyOpaqueBordersTakeTheMouse) {
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    TBordered b = MakeBordered(transparent, skAuto);
    TPoint p = LeftBorderPoint(b.Border);
    // The picture covers the desktop there (the border's pixels are not the desktop colour).
    EXPECT_GT(ColorDistance(Screen(p.X, p.Y), Desk.Background), 8);
    HWND under = WindowFromPoint(POINT{p.X, p.Y});
    // A transparent border lets WindowFromPoint pass through it, while an opaque one is hit there
    // itself.
    EXPECT_EQ(under == b.Border->Window(lbtLeft)->WindowHandle(), !transparent);
    delete b.S.Form;
    Owned.clear();
  }
}

TEST_F(BorderTest, MissingPictureLeavesWindowsPlacedButUnpainted) {
  TBordered b = MakeBordered(true, skAuto, TRect{100, 100, 500, 400},
                             [](TForm*, TKxFormLayerBorder* x) { x->SetImage("NoSuchBorderPicture"); });
  for (auto side : kSides) {
    EXPECT_NE(b.Border->Window(side), nullptr);
    // The windows are still made and placed, but no picture pieces exist to paint them.
    EXPECT_EQ(b.Border->Piece(side), nullptr);
  }
  // (95, 200) lies inside the left window's area (92..105, 105..395), yet it still shows the
  // desktop.
  EXPECT_EQ(Screen(95, 200), Desk.Background);
}

TEST_F(BorderTest, OpaqueBorderMakesTheFormFlat) {
  TBordered b = MakeBordered(false, skAuto);
  EXPECT_TRUE(b.S.Skin->FlatFrame());
  EXPECT_EQ(b.S.Skin->FramWidth(), 0);
  EXPECT_EQ(b.S.Skin->HitTestWidth(), 0);
  EXPECT_FALSE(b.S.Skin->RoundWindow());
  // No title band and no frame: the client area is the whole window.
  EXPECT_EQ(b.S.Skin->CalcClientRect(400, 300), (TRect{0, 0, 400, 300}));
  EXPECT_EQ(HitTest(b.S.Handle, 1, 1), HTCLIENT);
}

// ---- Following the form ------------------------------------------------------------------------

TEST_F(BorderTest, FollowsMovesAndSizes) {
  // Each mode runs once, and each run frees its form at the end.
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    TBordered b = MakeBordered(transparent, skAuto);
    ExpectBorderAround(b.Border, WindowRect(b.S.Handle), "shown");
    b.S.Form->SetBounds(200, 150, 400, 300);
    Settle();
    // SetBounds(200, 150, 400, 300) gives the window rectangle (200, 150, 600, 450).
    ExpectBorderAround(b.Border, TRect{200, 150, 600, 450}, "moved");
    b.S.Form->SetBounds(180, 120, 500, 350);
    Settle();
    ExpectBorderAround(b.Border, TRect{180, 120, 680, 470}, "moved and sized");
    // The pieces were rebuilt for the new size of 500 x 350.
    EXPECT_EQ(TKxFormLayerBorderTestProbe::BuiltW(*b.Border), 500);
    EXPECT_EQ(TKxFormLayerBorderTestProbe::BuiltH(*b.Border), 350);
    // The top piece is the form width plus both side sizes: 500 + 8 + 8 = 516.
    EXPECT_EQ(b.Border->Piece(lbtTop)->Width(), 516);
    delete b.S.Form;
    Owned.clear();
  }
}

TEST_F(BorderTest, HidesWhenMaximisedOrMinimisedAndComesBackOnRestore) {
  TBordered b = MakeBordered(true, skAuto);
  TPoint p = LeftBorderPoint(b.Border);
  // The border's pixel as shown; after the maximise and restore the same pixel must come back.
  const TColor32 shown = Screen(p.X, p.Y);

  SendMessage(b.S.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Settle();
  ASSERT_TRUE(IsZoomed(b.S.Handle));
  EXPECT_TRUE(AllHidden(b.Border));
  // Visible() turns false as well, not only the per-window hidden flags.
  EXPECT_FALSE(b.Border->Visible());

  SendMessage(b.S.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle(700);
  ASSERT_FALSE(IsZoomed(b.S.Handle));
  EXPECT_TRUE(NoneHidden(b.Border));
  ExpectBorderAround(b.Border, WindowRect(b.S.Handle), "restored from maximised");
  EXPECT_EQ(Screen(p.X, p.Y), shown);

  SendMessage(b.S.Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Settle(700);
  ASSERT_TRUE(IsIconic(b.S.Handle));
  EXPECT_TRUE(AllHidden(b.Border));
  // Minimised, the border's point shows the plain desktop again.
  EXPECT_EQ(Screen(p.X, p.Y), Desk.Background);

  SendMessage(b.S.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle(700);
  ASSERT_FALSE(IsIconic(b.S.Handle));
  EXPECT_TRUE(NoneHidden(b.Border));
  ExpectBorderAround(b.Border, WindowRect(b.S.Handle), "restored from minimised");
}

TEST_F(BorderTest, HidesWithTheFormAndShowsAgain) {
  TBordered b = MakeBordered(false, skAuto);
  TPoint p = LeftBorderPoint(b.Border);
  b.S.Form->Hide();
  Settle();
  // Hidden() is the border's own flag, which is set when the form hides.
  EXPECT_TRUE(b.Border->Hidden());
  EXPECT_EQ(Screen(p.X, p.Y), Desk.Background);
  // A hidden opaque border lets the mouse through as well.
  EXPECT_NE(WindowFromPoint(POINT{p.X, p.Y}), b.Border->Window(lbtLeft)->WindowHandle());

  b.S.Form->Show();
  Settle(700);
  EXPECT_FALSE(b.Border->Hidden());
  EXPECT_TRUE(NoneHidden(b.Border));
  ExpectBorderAround(b.Border, WindowRect(b.S.Handle), "shown again");
  EXPECT_GT(ColorDistance(Screen(p.X, p.Y), Desk.Background), 8);
}

// Counts the border side windows the window system makes and destroys while it exists.
class TSideWindowCounter {
 public:
  // A thread-local CBT hook sees every window this thread creates or destroys.
  TSideWindowCounter() {
    FHook = SetWindowsHookEx(
        WH_CBT,
        [this](int Code, WPARAM W, LPARAM L) -> LRESULT {
          // On creation the class name comes from the create struct, because the window's own
          // class name cannot be read yet.
          if (Code == HCBT_CREATEWND) {
            auto* c = reinterpret_cast<CBT_CREATEWND*>(L);
            if (c && c->lpcs && c->lpcs->lpszClass && std::string(c->lpcs->lpszClass) == kClass) ++Created;
          } else if (Code == HCBT_DESTROYWND && GetClassNameStr(reinterpret_cast<HWND>(W)) == kClass) {
            ++Destroyed;
          }
          // Passed on so that other hooks on the thread still run.
          return CallNextHookEx(FHook, Code, W, L);
        },
        nullptr, GetCurrentThreadId());
  }
  ~TSideWindowCounter() { UnhookWindowsHookEx(FHook); }
  int Created = 0;
  int Destroyed = 0;

 private:
  static constexpr const char* kClass = "TkxFormLayerWindow";
  HHOOK FHook = nullptr;
};

TEST_F(BorderTest, SideWindowsAreMadeOnceAndKeptWhileTheFormHidesAndShows) {
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    TSideWindowCounter count;
    TBordered b = MakeBordered(transparent, skAuto);
    // The first show makes the four windows once (not again when the show finishes).
    EXPECT_EQ(count.Created, 4);
    EXPECT_EQ(count.Destroyed, 0);
    std::array<HWND, 4> handles{};
    for (std::size_t i = 0; i < kSides.size(); ++i) handles[i] = b.Border->Window(kSides[i])->WindowHandle();

    for (int round = 0; round < 2; ++round) {
      b.S.Form->Hide();
      Settle();
      // Moved while hidden to a left edge of 120 and then 130, so each new show must place the
      // windows at the new spot.
      b.S.Form->SetBounds(120 + 10 * round, 110, 400, 300);  // moved while hidden
      b.S.Form->Show();
      Settle(700);
      EXPECT_TRUE(NoneHidden(b.Border));
      ExpectBorderAround(b.Border, WindowRect(b.S.Handle), "shown again");
    }
    SendMessage(b.S.Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Settle(700);
    SendMessage(b.S.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    Settle(700);
    EXPECT_TRUE(NoneHidden(b.Border));
    EXPECT_EQ(count.Created, 4);
    EXPECT_EQ(count.Destroyed, 0);
    for (std::size_t i = 0; i < kSides.size(); ++i)
      EXPECT_EQ(b.Border->Window(kSides[i])->WindowHandle(), handles[i]);

    // Switching the mode needs windows of the other kind: the next show makes them.
    b.Border->SetTransparent(!transparent);
    b.S.Form->Hide();
    b.S.Form->Show();
    Settle(700);
    // Four new windows are made and the four old ones destroyed, so the counts reach 8 and 4.
    EXPECT_EQ(count.Created, 8);
    EXPECT_EQ(count.Destroyed, 4);
    for (auto side : kSides) EXPECT_EQ(b.Border->Window(side)->IsTransparent(), !transparent);
    delete b.S.Form;
    // Erase-remove drops the freed form from Owned.
    Owned.erase(std::remove(Owned.begin(), Owned.end(), b.S.Form), Owned.end());
    Settle();
  }
}

TEST_F(BorderTest, ClosedFormKeepsItsBorderAwayUntilItShowsAgain) {
  int closes = 0, shows = 0;
  TBordered b = MakeBordered(true, skAuto, TRect{100, 100, 500, 400}, [&](TForm* f, TKxFormLayerBorder*) {
    f->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    f->OnShow = [&](TObject*) { ++shows; };
  });
  ASSERT_EQ(shows, 1);
  b.S.Form->Close();
  Settle();
  EXPECT_EQ(closes, 1);  // the form's own handler still runs first
  // The closed flag is set when the form closes.
  EXPECT_TRUE(TKxFormLayerBorderTestProbe::FormClosed(*b.Border));
  b.Border->Show();
  b.Border->MoveWithForm(300, 300);
  // While the flag is set, both Show and MoveWithForm on the border leave it hidden.
  EXPECT_TRUE(b.Border->Hidden());

  b.S.Form->Show();
  Settle(700);
  // The second show still reaches the form's own OnShow, and that show clears the flag.
  EXPECT_EQ(shows, 2);
  EXPECT_FALSE(TKxFormLayerBorderTestProbe::FormClosed(*b.Border));
  EXPECT_TRUE(NoneHidden(b.Border));
}

TEST_F(BorderTest, ShadowKeepsTheBorderAway) {
  TBordered b = MakeBordered(true, skAuto);
  b.S.Skin->SetShadowEnabled(true);
  b.S.Form->SetBounds(150, 150, 400, 300);
  Settle();
  // Once the shadow is enabled, the next move hides all four windows.
  EXPECT_TRUE(AllHidden(b.Border));
  b.S.Form->Hide();
  b.S.Form->Show();
  Settle(700);
  EXPECT_TRUE(b.Border->Hidden());
  for (auto side : kSides)
    if (TkxFormLayerWindow* w = b.Border->Window(side)) {
      EXPECT_TRUE(w->IsHided());
    }
}

// ---- Presses on an opaque border ------------------------------------------------------------

TEST_F(BorderTest, PressOverNoControlDragsTheForm) {
  TBordered b = MakeBordered(false, skAuto);
  TPoint p = LeftBorderPoint(b.Border);
  Host->MouseMove(p.X, p.Y);
  Host->MouseDown(p.X, p.Y);
  Host->MouseMove(p.X + 20, p.Y + 10);
  Host->MouseMove(p.X + 50, p.Y + 30);
  Host->MouseUp(p.X + 50, p.Y + 30);
  Host->RunScript();
  Settle();
  // The press and drag moved the mouse by (50, 30), so the form goes from (100,100,500,400) to
  // (150,130,550,430).
  EXPECT_EQ(WindowRect(b.S.Handle), (TRect{150, 130, 550, 430}));
  ExpectBorderAround(b.Border, TRect{150, 130, 550, 430}, "dragged");
}

TEST_F(BorderTest, PressOnAnOpaqueBorderWithDragOffOrOnATransparentOneLeavesTheFormAlone) {
  struct Case {
    const char* Name;
    bool Transparent;
    bool Drag;
  };
  // Two cases: an opaque border with dragging off, and a transparent border with dragging on. The
  // same press must leave the form where it is in both.
  for (const Case& c : {Case{"drag disabled", false, false}, Case{"transparent", true, true}}) {
    SCOPED_TRACE(c.Name);
    TBordered b = MakeBordered(c.Transparent, skAuto, TRect{100, 100, 500, 400},
                               [&](TForm*, TKxFormLayerBorder* x) { x->SetDragEnabled(c.Drag); });
    TPoint p = LeftBorderPoint(b.Border);
    Host->MouseMove(p.X, p.Y);
    Host->MouseDown(p.X, p.Y);
    Host->MouseMove(p.X + 50, p.Y + 30);
    Host->MouseUp(p.X + 50, p.Y + 30);
    Host->RunScript();
    Settle();
    EXPECT_EQ(WindowRect(b.S.Handle), (TRect{100, 100, 500, 400}));
    delete b.S.Form;
    Owned.clear();
  }
}

class BorderControlTest : public BorderTest {
 protected:
  // An opaque border with a 30-pixel top side and a right-aligned caption button on it.
  void SetUpBordered() {
    B = MakeBordered(false, skAuto, TRect{100, 100, 500, 400}, [&](TForm* f, TKxFormLayerBorder* x) {
      // A top side 30 pixels deep, so a 20-pixel-high button at y 4 fits inside it.
      x->Size()->SetTop(30);
      Btn = new TKxSkinNCButton(f);
      Btn->SetPutSide(skdTop);
      Btn->Pos()->SetAlign(caRight);
      // Right-aligned: XValue counts from the right edge.
      Btn->Pos()->SetXValue(60);
      Btn->Pos()->SetYValue(4);
      Btn->Pos()->SetWidth(30);  // no picture: the size is given
      Btn->Pos()->SetHeight(20);
      Btn->OnLMouseDown = [this](TObject*) { ++Downs; };
      Btn->OnLMouseUp = [this](TObject*) { ++Ups; };
    });
    Settle();
  }
  TPoint BtnCentre() {
    TRect top = Rect(B.Border, lbtTop);
    TRect r = Btn->ClientRect();
    // ClientRect is relative to the top window, so the window's desktop origin is added to it.
    return TPoint{top.Left + (r.Left + r.Right) / 2, top.Top + (r.Top + r.Bottom) / 2};
  }
  // Filled by SetUpBordered, which each test calls first.
  TBordered B;
  TKxSkinNCButton* Btn = nullptr;
  int Downs = 0, Ups = 0;
};

TEST_F(BorderControlTest, ControlMovesOntoItsSideOnceAndTakesPressesThere) {
  SetUpBordered();
  TkxFormLayerWindow* top = B.Border->Window(lbtTop);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Btn->Form(), top);
  EXPECT_EQ(Btn->SourceForm(), B.S.Form);
  // Shifted by the border's left and right size once, however often the side repaints.
  EXPECT_EQ(Btn->Pos()->XValue(), 60 - 16);
  // Repainting the side and the form's frame again must not shift the button a second time.
  top->Perform(MM_INVALIDATE, 0, 0);
  B.S.Skin->InvalidateNC();
  EXPECT_EQ(Btn->Pos()->XValue(), 60 - 16);
  // The top window is 416 wide (92..508), so the button's left edge is at 416 - 44 = 372.
  EXPECT_EQ(Btn->ClientRect().Left, top->Width() - 44);

  TPoint c = BtnCentre();
  Host->MouseMove(c.X, c.Y);
  Host->MouseDown(c.X, c.Y);
  // The release is moved by (30, 30), yet the form stays put, because the press went to the
  // control and not to a drag.
  Host->MouseMove(c.X + 30, c.Y + 30);
  Host->MouseUp(c.X + 30, c.Y + 30);
  Host->RunScript();
  Settle();
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(WindowRect(B.S.Handle), (TRect{100, 100, 500, 400}));  // the press did not drag
}

TEST_F(BorderControlTest, ControlIsDrawnAtItsPlaceOnTheResizedSide) {
  SetUpBordered();
  Btn->SetCaption("MMM");
  // A 500-wide form gives a 516-wide top window, which puts the button's left edge at 516 - 44 =
  // 472.
  B.S.Form->SetBounds(100, 100, 500, 300);
  Settle();
  TkxFormLayerWindow* top = B.Border->Window(lbtTop);
  ASSERT_EQ(Rect(B.Border, lbtTop).Width(), 516);
  const TRect r = Btn->ClientRect();
  ASSERT_EQ(r.Left, 516 - 44);
  // The caption's pixels are where the control now is, measured against the new width.
  TBitmap32 shot;
  Capture(top->WindowHandle(), shot);
  const TBitmap32& piece = *B.Border->Piece(lbtTop);
  int changed = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) changed += ColorDistance(shot.Pixel(x, y), piece.Pixel(x, y)) > 40;
  EXPECT_GT(changed, 10);
}

TEST_F(BorderControlTest, ControlGoesBackToItsFormWhenTheBorderWindowsGo) {
  SetUpBordered();
  ASSERT_NE(Btn->SourceForm(), nullptr);
  // Freeing the layer windows hands the control back to the form and undoes the 16-pixel shift,
  // returning it to 60.
  B.Border->FreeLayerWindow();
  EXPECT_EQ(Btn->Form(), B.S.Form);
  EXPECT_EQ(Btn->SourceForm(), nullptr);
  EXPECT_EQ(Btn->Pos()->XValue(), 60);
  // Shown again, it moves over once more with one shift.
  B.Border->ShowWithForm(&B.S.Skin->NCCtrlList());
  EXPECT_EQ(Btn->Form(), B.Border->Window(lbtTop));
  // 44 means exactly one shift again, not a second one stacked on 44.
  EXPECT_EQ(Btn->Pos()->XValue(), 44);
}

TEST_F(BorderControlTest, ControlFreedByAnotherControlsHandlerIsNotTouched) {
  SetUpBordered();
  // A second control on the same side, after the first in the list; entering the first frees it.
  auto* victim = new TKxSkinNCButton(B.S.Form);
  victim->SetPutSide(skdTop);
  victim->Pos()->SetXValue(20);
  victim->Pos()->SetWidth(30);
  victim->Pos()->SetHeight(20);
  Settle();
  B.S.Skin->InvalidateNC();
  ASSERT_EQ(victim->Form(), B.Border->Window(lbtTop));
  Btn->OnMouseEnter = [&](TObject*) {
    delete victim;
    victim = nullptr;
  };
  TPoint c = BtnCentre();
  Host->MouseMove(c.X, c.Y);
  Host->RunScript();
  Settle();
  EXPECT_EQ(victim, nullptr);
  const auto& list = B.S.Skin->NCCtrlList();
  // Every pointer left in the list must still be a live control, with no dangling entry left by
  // the freed victim.
  for (TKxSkinNCCtrlBase* x : list) EXPECT_TRUE(IsLiveNCCtrl(x));
  // The side still paints with what is left.
  B.Border->Window(lbtTop)->Perform(MM_INVALIDATE, 0, 0);
  EXPECT_EQ(Btn->Form(), B.Border->Window(lbtTop));
}

// ---- Freeing in any order ----------------------------------------------------------------------

struct CountClose {
  // Named functor types let target<>() tell the test's own handlers apart from a link the border
  // put in their place.
  int* N;
  void operator()(TObject*, TCloseAction&) const { ++*N; }
};
struct CountShow {
  int* N;
  void operator()(TObject*) const { ++*N; }
};

TEST_F(BorderTest, BorderFreedBeforeItsFormGivesTheEventsBack) {
  for (bool ownedByForm : {false, true}) {
    SCOPED_TRACE(ownedByForm ? "owned by the form" : "owned by nobody");
    int closes = 0, shows = 0;
    TBordered b = MakeBordered(true, skAuto, TRect{100, 100, 500, 400},
                               [&](TForm* f, TKxFormLayerBorder*) {
                                 f->OnClose = CountClose{&closes};
                                 f->OnShow = CountShow{&shows};
                               },
                               ownedByForm);
    ASSERT_EQ(b.Border->Form(), b.S.Form);
    // A null target means the border has replaced OnClose with its own link, chained to the test's
    // handler.
    EXPECT_EQ(b.S.Form->OnClose.target<CountClose>(), nullptr);  // chained
    HWND topWnd = b.Border->Window(lbtTop)->WindowHandle();
    // Deleting the border destroys its windows, clears the skin's border, and puts the test's
    // original handlers back.
    delete b.Border;
    EXPECT_FALSE(IsWindow(topWnd));
    EXPECT_EQ(b.S.Skin->ImageBorder(), nullptr);
    ASSERT_NE(b.S.Form->OnClose.target<CountClose>(), nullptr);
    ASSERT_NE(b.S.Form->OnShow.target<CountShow>(), nullptr);
    // The form goes on working without the border.
    b.S.Form->SetBounds(150, 150, 400, 300);
    b.S.Form->Close();
    b.S.Form->Show();
    Settle(700);
    EXPECT_EQ(closes, 1);
    // One show at creation and one after the Close make 2.
    EXPECT_EQ(shows, 2);
    delete b.S.Form;
    Owned.clear();
  }
}

TEST_F(BorderTest, ChainAddedAfterTheBorderStaysSafeWhenTheBorderGoes) {
  TBordered b = MakeBordered(true, skAuto, TRect{100, 100, 500, 400}, {}, /*OwnedByForm=*/false);
  int laterCloses = 0;
  // prev is the border's link, captured before the border is deleted.
  TCloseEvent prev = b.S.Form->OnClose;
  b.S.Form->OnClose = [&, prev](TObject* s, TCloseAction& a) {
    if (prev) prev(s, a);
    ++laterCloses;
  };
  delete b.Border;
  b.S.Form->Close();  // runs the border's old link, which must not reach the freed border
  Settle();
  EXPECT_EQ(laterCloses, 1);
}

TEST_F(BorderTest, FormFreedBeforeAnUnownedBorder) {
  TBordered b = MakeBordered(false, skAuto, TRect{100, 100, 500, 400}, {}, /*OwnedByForm=*/false);
  std::array<HWND, 4> windows{};
  for (std::size_t i = 0; i < kSides.size(); ++i) windows[i] = b.Border->Window(kSides[i])->WindowHandle();
  delete b.S.Form;
  Owned.clear();
  EXPECT_EQ(b.Border->Form(), nullptr);
  // Freeing the form drops the border's form pointer and all four windows.
  for (auto side : kSides) EXPECT_EQ(b.Border->Window(side), nullptr);
  for (HWND h : windows) EXPECT_FALSE(IsWindow(h));
  // Driving the orphan does nothing.
  b.Border->MoveWithForm(10, 10);
  b.Border->SetBoundsWithForm();
  b.Border->Hide();
  b.Border->Show();
  delete b.Border;
}

TEST_F(BorderTest, FreedWithTheFormInEitherCreationOrder) {
  for (bool borderFirst : {true, false}) {
    SCOPED_TRACE(borderFirst ? "border created before the skinned form" : "border created after it");
    auto* f = new TForm(nullptr);
    f->SetBounds(100, 100, 400, 300);
    // The border is made before or after the skin component, to cover both creation orders for
    // freeing.
    TKxFormLayerBorder* border = borderFirst ? new TKxFormLayerBorder(f) : nullptr;
    auto* k = new TKxSkinForm(f);
    if (!borderFirst) border = new TKxFormLayerBorder(f);
    border->SetTransparent(false);
    // A control on the left side gives the border a hosted control while everything is freed
    // together.
    auto* btn = new TKxSkinNCButton(f);
    btn->SetPutSide(skdLeft);
    k->SetImageBorder(border);
    f->Show();
    Settle(700);
    ASSERT_NE(border->Window(lbtLeft), nullptr);
    std::array<HWND, 4> windows{};
    for (std::size_t i = 0; i < kSides.size(); ++i) windows[i] = border->Window(kSides[i])->WindowHandle();
    // Only the form is deleted. The skin, border and button were made with the form as owner, and
    // the border's windows must be gone afterwards.
    delete f;
    Settle();
    for (HWND h : windows) EXPECT_FALSE(IsWindow(h));
  }
}

TEST_F(BorderTest, SkinnedFormFreedAloneDropsTheBorderWindowsAndList) {
  TBordered b = MakeBordered(false, skAuto, TRect{100, 100, 500, 400}, {}, /*OwnedByForm=*/false);
  delete b.S.Skin;
  // Freeing the skin alone clears the border's control list and its windows, while the form and
  // the border live on.
  EXPECT_EQ(b.Border->NCCtrlList(), nullptr);
  for (auto side : kSides) EXPECT_EQ(b.Border->Window(side), nullptr);
  // The form still moves without the skin, and the border has no windows left to follow it.
  b.S.Form->SetBounds(120, 120, 400, 300);
  Settle();
  delete b.Border;
}

}  // namespace
