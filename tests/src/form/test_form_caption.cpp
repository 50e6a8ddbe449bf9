// The skinned form as the host of caption-bar controls: hovering and clicking the caption buttons
// through the mouse, the commands they send, and the host list staying free of dangling or forged
// entries whatever the order of adding, hiding, showing, removing and destroying.
#include <algorithm>
#include <array>

#include "gfx/Color32.h"
#include "helpers_form.h"
#include "uKxMessages.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCCtrlBase.h"
#include "vcl/StdCtrls.h"

namespace {

struct Buttons {
  TKxSkinSystemButton* Close;
  TKxSkinSystemButton* Max;
  TKxSkinSystemButton* Min;
};

Buttons AddButtons(TForm* f) {
  Buttons b{};
  b.Close = new TKxSkinSystemButton(f);
  b.Close->SetKind(bkClose);
  b.Max = new TKxSkinSystemButton(f);
  b.Max->SetKind(bkMaximize);
  b.Min = new TKxSkinSystemButton(f);
  b.Min->SetKind(bkMinimize);
  return b;
}

// Screen centre of a caption control of the form.
TPoint CentreOf(HWND h, TKxSkinNCCtrlBase* c) {
  RECT wr;
  GetWindowRect(h, &wr);
  TRect r = c->ClientRect();
  return TPoint{wr.Left + (r.Left + r.Right) / 2, wr.Top + (r.Top + r.Bottom) / 2};
}

// The pixels of the control's rectangle in the composed window.
std::vector<TColor32> AreaOf(HWND h, TKxSkinNCCtrlBase* c) {
  TBitmap32 w;
  kxwin::ComposeWindow(h, w);
  TRect r = c->ClientRect();
  std::vector<TColor32> px;
  for (int y = std::max(r.Top, 0); y < r.Bottom; ++y)
    for (int x = std::max(r.Left, 0); x < r.Right; ++x) px.push_back(w.Pixel(x, y));
  return px;
}

bool ListIsSound(TKxSkinForm* k) {
  const auto& l = k->NCCtrlList();
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (!IsLiveNCCtrl(l[i])) return false;
    if (std::find(l.begin() + std::ptrdiff_t(i) + 1, l.end(), l[i]) != l.end()) return false;
  }
  return true;
}

}  // namespace

TEST_F(FormTest, CaptionButtonsJoinTheHostInCreationOrder) {
  TSkinned s = MakeSkinned();
  Buttons b = AddButtons(s.Form);
  Settle(250);
  ASSERT_EQ(s.Skin->NCCtrlList().size(), 3u);
  EXPECT_EQ(s.Skin->NCCtrlList()[0], b.Close);
  EXPECT_EQ(s.Skin->NCCtrlList()[2], b.Min);
  for (auto* c : s.Skin->NCCtrlList()) {
    EXPECT_TRUE(c->Hooked());
    EXPECT_EQ(c->ParentObject(), s.Skin);
  }
  // Side by side from the right edge: close 360..399, maximise 332..360, minimise 304..332.
  EXPECT_EQ(b.Close->ClientRect().Left, 360);
  EXPECT_EQ(b.Max->ClientRect().Left, 332);
  EXPECT_EQ(b.Min->ClientRect().Left, 304);
}

TEST_F(FormTest, HoveringAndPressingACaptionButtonChangesItsFrame) {
  TSkinned s = MakeSkinned();
  Buttons b = AddButtons(s.Form);
  Settle(250);
  ASSERT_GT(b.Close->ClientRect().Width(), 0) << "the default close image did not resolve";
  std::vector<TColor32> normal = AreaOf(s.Handle, b.Close);
  TPoint c = CentreOf(s.Handle, b.Close);

  Host->MouseMove(c.X, c.Y);
  Host->RunScript();
  EXPECT_EQ(b.Close->State(), bsHot);
  std::vector<TColor32> hot = AreaOf(s.Handle, b.Close);
  EXPECT_NE(hot, normal);
  // Only the hovered button changed.
  EXPECT_EQ(b.Max->State(), bsNormal);

  bool pressedSeen = false;
  std::vector<TColor32> pressed;
  Host->MouseDown(c.X, c.Y);
  Host->Call([&] {
    pressedSeen = b.Close->State() == bsPressed;
    pressed = AreaOf(s.Handle, b.Close);
  });
  Host->Wait(10);
  Host->RunScript();
  EXPECT_TRUE(pressedSeen);
  EXPECT_NE(pressed, hot);
  EXPECT_NE(pressed, normal);
  // Pressing a button does not drag the window.
  EXPECT_EQ(WindowRect(s.Handle), (TRect{100, 100, 500, 400}));

  // Leaving into the client and releasing there returns to the normal frame without a click.
  Host->MouseMove(250, 250);
  Host->MouseUp(250, 250);
  Host->RunScript();
  Settle(150);
  EXPECT_TRUE(IsWindowVisible(s.Handle));
  EXPECT_EQ(b.Close->State(), bsNormal);
  EXPECT_EQ(AreaOf(s.Handle, b.Close), normal);
}

TEST_F(FormTest, CaptionButtonsSendTheirCommands) {
  TSkinned s = MakeSkinned();
  Buttons b = AddButtons(s.Form);
  Settle(250);

  // Maximise, then the same button restores (it shows the restore image meanwhile).
  TPoint m = CentreOf(s.Handle, b.Max);
  std::vector<TColor32> maxLook = AreaOf(s.Handle, b.Max);
  Host->Click(m.X, m.Y);
  Host->RunScript();
  Settle();
  ASSERT_TRUE(IsZoomed(s.Handle));
  EXPECT_EQ(WindowRect(s.Handle), (TRect{0, 0, 1024, 738}));
  Host->MouseMove(10, 400);
  Host->RunScript();
  Settle(150);
  EXPECT_NE(AreaOf(s.Handle, b.Max), maxLook);
  m = CentreOf(s.Handle, b.Max);
  Host->Click(m.X, m.Y);
  Host->RunScript();
  Settle();
  EXPECT_FALSE(IsZoomed(s.Handle));
  EXPECT_EQ(WindowRect(s.Handle), (TRect{100, 100, 500, 400}));

  // Minimise.
  TPoint n = CentreOf(s.Handle, b.Min);
  Host->Click(n.X, n.Y);
  Host->RunScript();
  EXPECT_TRUE(IsIconic(s.Handle));
  SendMessage(s.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  Settle();
  EXPECT_FALSE(IsIconic(s.Handle));

  // Close closes the form (hidden: the default close action).
  bool closed = false;
  s.Form->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
  TPoint x = CentreOf(s.Handle, b.Close);
  Host->MouseMove(x.X, x.Y);
  Host->Click(x.X, x.Y);
  Host->RunScript();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(IsWindowVisible(s.Handle));
}

TEST_F(FormTest, ForgedAndDuplicateRegistrationsAreRefused) {
  TSkinned s = MakeSkinned();
  Buttons b = AddButtons(s.Form);
  Settle(250);
  ASSERT_EQ(s.Skin->NCCtrlList().size(), 3u);
  int notAControl = 42;
  auto* button = new TButton(s.Form);
  PostMessage(s.Handle, MM_ADDNCCTRL, WPARAM(&notAControl), 0);
  PostMessage(s.Handle, MM_ADDNCCTRL, WPARAM(button), 0);
  PostMessage(s.Handle, MM_ADDNCCTRL, WPARAM(0x12345678), 0);
  PostMessage(s.Handle, MM_ADDNCCTRL, WPARAM(b.Close), 0);
  // Removal requests for things that are not in the list free nothing.
  SendMessage(s.Handle, MM_REMOVENCCTRL, WPARAM(&notAControl), 0);
  SendMessage(s.Handle, MM_REMOVENCCTRL, WPARAM(button), 0);
  Settle();
  EXPECT_EQ(s.Skin->NCCtrlList().size(), 3u);
  EXPECT_TRUE(ListIsSound(s.Skin));

  // A control hosted by another form is neither taken nor freed by this one.
  TSkinned t = MakeSkinned(bsSizeable, TRect{520, 100, 900, 400});
  auto* other = new TKxSkinSystemButton(t.Form);
  Settle(250);
  ASSERT_EQ(t.Skin->NCCtrlList().size(), 1u);
  SendMessage(s.Handle, MM_REMOVENCCTRL, WPARAM(other), 0);
  EXPECT_TRUE(IsLiveNCCtrl(other));
  EXPECT_EQ(t.Skin->NCCtrlList().size(), 1u);
  EXPECT_EQ(s.Skin->NCCtrlList().size(), 3u);
}

TEST_F(FormTest, CaptionControlsInAnyOrderLeaveNoDanglingEntry) {
  // Each step acts on control 0, 1 or 2: H hide, S show, D destroy, R remove through the host.
  const char* scripts[] = {"D0D1D2", "D2D1D0", "D1D0D2", "H0D0S1D1D2", "H1H2S1D2R1D0", "R0R1R2",
                           "H0H1H2D1S0S2R2D0", "S0H0S0D0H1R1R2"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    TSkinned s = MakeSkinned();
    Buttons b = AddButtons(s.Form);
    std::array<TKxSkinSystemButton*, 3> c{b.Close, b.Max, b.Min};
    std::array<bool, 3> alive{true, true, true};
    Settle(250);
    ASSERT_EQ(s.Skin->NCCtrlList().size(), 3u);
    for (const char* p = script; *p; p += 2) {
      int i = p[1] - '0';
      ASSERT_TRUE(alive[std::size_t(i)]);
      switch (p[0]) {
        case 'H': c[std::size_t(i)]->SetVisible(false); break;
        case 'S': c[std::size_t(i)]->SetVisible(true); break;
        case 'D': delete c[std::size_t(i)]; alive[std::size_t(i)] = false; break;
        case 'R': c[std::size_t(i)]->RemoveSelf(); alive[std::size_t(i)] = false; break;
      }
      Settle(250);
      // Painting and mouse moves walk the list: both must see only live controls.
      SendMessage(s.Handle, WM_NCPAINT, 1, 0);
      Host->MouseMove(450, 108);
      Host->RunScript();
      EXPECT_TRUE(ListIsSound(s.Skin));
      std::size_t live = std::size_t(std::count(alive.begin(), alive.end(), true));
      EXPECT_EQ(s.Skin->NCCtrlList().size(), live);
    }
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, ControlsOutliveARemovedSkinComponent) {
  TSkinned s = MakeSkinned();
  Buttons b = AddButtons(s.Form);
  Settle(250);
  delete s.Skin;
  EXPECT_TRUE(IsLiveNCCtrl(b.Close));
  EXPECT_EQ(b.Close->ParentObject(), nullptr);
  EXPECT_FALSE(b.Close->Hooked());
  // The form goes on without the skin; its controls go with it.
  Settle(250);
  SendMessage(s.Handle, WM_NCPAINT, 1, 0);
  delete b.Max;
  EXPECT_FALSE(IsLiveNCCtrl(b.Max));
}
