// The alpha form on the headless desktop: the composed picture (background stretched, caption
// controls over it) put on the layered window, sizing hit tests, caption buttons under the mouse,
// dragging by the picture, and handlers that free things while the picture is composed.
#include <algorithm>
#include <vector>

#include "gfx/Bitmap32.h"
#include "helpers_form.h"
#include "uKxGR32Lib.h"
#include "uKxMessages.h"
#include "uKxSkinAlphaForm.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinResManager.h"
#include "vcl/Streaming.h"

// Counts the pictures the alpha form put on its window (friend of TKxSkinAlphaForm).
struct TKxSkinAlphaFormTestProbe {
  static int DrawCount(const TKxSkinAlphaForm& A) { return A.FDrawCount; }
};

namespace {

// A caption button that records its paints and can run an action while painting.
class TProbeButton : public TKxSkinNCButton {
 public:
  using TKxSkinNCButton::TKxSkinNCButton;
  void Paint(TBitmap32& Canvas) override {
    ++Paints;
    TKxSkinNCButton::Paint(Canvas);
    if (OnPaint) OnPaint();
  }
  int Paints = 0;
  std::function<void()> OnPaint;
};

class AlphaFormTest : public FormTest {
 protected:
  struct TAlpha {
    TForm* Form = nullptr;
    TKxSkinAlphaForm* Alpha = nullptr;
    HWND Handle = nullptr;
  };

  TAlpha MakeAlpha(TRect Bounds = TRect{200, 150, 500, 350},
                   const std::function<void(TForm*, TKxSkinAlphaForm*)>& Setup = {}) {
    auto* f = new TForm(nullptr);
    Owned.push_back(f);
    f->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    auto* a = new TKxSkinAlphaForm(f);
    a->SaveBitmap = &Saved;
    if (Setup) Setup(f, a);
    f->Show();
    Settle();
    return TAlpha{f, a, f->Handle()};
  }

  // A close button at the top-right corner of the alpha form.
  TKxSkinSystemButton* AddClose(TForm* F) {
    auto* b = new TKxSkinSystemButton(F);
    b->SetKind(bkClose);
    return b;
  }

  static TPoint ScreenCentre(TForm* F, TKxSkinNCCtrlBase* C) {
    const TRect r = C->ClientRect();
    return TPoint{F->Left() + (r.Left + r.Right) / 2, F->Top() + (r.Top + r.Bottom) / 2};
  }

  // The background picture stretched to W x H (what the form shows without controls).
  static void Expected(int W, int H, TBitmap32& Out, const char* Res = "KxSkinPreview_bkg") {
    Out.SetSize(W, H);
    Out.Clear(0);
    StretchBitmap(TKxSkinResManagerObj()->GetImageByName(Res, true), &Out, false);
  }

  static std::vector<TColor32> Area(const TBitmap32& B, const TRect& R) {
    std::vector<TColor32> v;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) v.push_back(B.PixelS(x, y));
    return v;
  }

  // A straight-alpha colour over the plain desktop background.
  TColor32 OverDesktop(TColor32 C) const {
    const int a = AlphaComponent(C);
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    const TColor32 bg = Desk.Background;
    return Color32(mix(RedComponent(C), RedComponent(bg)), mix(GreenComponent(C), GreenComponent(bg)),
                   mix(BlueComponent(C), BlueComponent(bg)), 255);
  }

  TBitmap32 Saved;
};

}  // namespace

TEST_F(AlphaFormTest, TurnsTheFormIntoABorderlessLayeredWindow) {
  TAlpha a = MakeAlpha();
  EXPECT_EQ(a.Form->BorderStyle(), bsNone);
  EXPECT_FALSE(a.Form->Scaled());
  EXPECT_NE(GetWindowLongPtr(a.Handle, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(GetWindowLongPtr(a.Handle, GWL_STYLE) & WS_SYSMENU, 0);
  EXPECT_EQ(a.Alpha->Background(), "KxSkinPreview_bkg");
  EXPECT_TRUE(a.Alpha->EnabledMove());
  EXPECT_EQ(a.Alpha->HitTestWidth(), 10);
  EXPECT_EQ(WindowRect(a.Handle), (TRect{200, 150, 500, 350}));

  // A window created again (here by a border-style change) gets its layered style and its
  // picture back by itself.
  a.Form->SetBorderStyle(bsSingle);
  a.Form->SetBorderStyle(bsNone);
  Settle();
  EXPECT_NE(GetWindowLongPtr(a.Form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_LE(ColorDistance(Screen(350, 250), OverDesktop(Saved.Pixel(150, 100))), 2);
}

TEST_F(AlphaFormTest, AStoredFormKeepsItsSettingsAndAlwaysTheBackground) {
  RegisterKxSkinAlphaFormClasses();
  // A data module is the root, so the component has no form window to take over meanwhile.
  TDataModule src(nullptr);
  src.SetName("Module1");
  auto* a = new TKxSkinAlphaForm(&src);
  a->SetName("Alpha1");
  a->SetHitTestWidth(6);
  a->SetEnabledMove(false);
  const std::string text = ComponentToText(&src);
  EXPECT_NE(text.find("Background = 'KxSkinPreview_bkg'"), std::string::npos) << text;
  EXPECT_NE(text.find("HitTestWidth = 6"), std::string::npos) << text;
  EXPECT_EQ(text.find("About"), std::string::npos) << text;

  TDataModule dst(nullptr);
  ReadComponentFromText(text, &dst);
  auto* b = dynamic_cast<TKxSkinAlphaForm*>(dst.FindComponent("Alpha1"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->HitTestWidth(), 6);
  EXPECT_FALSE(b->EnabledMove());
  EXPECT_EQ(b->Background(), "KxSkinPreview_bkg");
}

TEST_F(AlphaFormTest, SizingBandsAnswerHitTestsOnANormalFormOnly) {
  TAlpha a = MakeAlpha(TRect{100, 100, 400, 300});  // 300 x 200
  struct Case {
    int X, Y, Expected;
  };
  const Case cases[] = {
      {5, 5, HTTOPLEFT},      {0, 0, HTTOPLEFT},       {9, 9, HTTOPLEFT},       {10, 5, HTTOP},
      {150, 5, HTTOP},        {289, 9, HTTOP},         {290, 0, HTTOPRIGHT},    {295, 5, HTTOPRIGHT},
      {295, 100, HTRIGHT},    {295, 195, HTBOTTOMRIGHT}, {150, 195, HTBOTTOM},  {5, 195, HTBOTTOMLEFT},
      {5, 100, HTLEFT},       {150, 100, HTCLIENT},    {10, 10, HTCLIENT},      {289, 189, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    EXPECT_EQ(HitTest(a.Handle, c.X, c.Y), c.Expected);
  }
  a.Alpha->SetHitTestWidth(20);
  EXPECT_EQ(HitTest(a.Handle, 15, 100), HTLEFT);

  // A maximised form keeps the normal answer everywhere.
  a.Form->SetWindowState(wsMaximized);
  Settle();
  for (const Case& c : cases) EXPECT_EQ(HitTest(a.Handle, c.X, c.Y), HTCLIENT);
}

TEST_F(AlphaFormTest, ComposesTheStretchedPictureWithItsCaptionButtons) {
  TAlpha a = MakeAlpha(TRect{200, 150, 500, 350}, [this](TForm* f, TKxSkinAlphaForm*) { AddClose(f); });
  ASSERT_EQ(a.Alpha->NCCtrlList().size(), 1u);
  TKxSkinNCCtrlBase* close = a.Alpha->NCCtrlList()[0];
  EXPECT_TRUE(close->Hooked());
  const TRect br = close->ClientRect();
  ASSERT_FALSE(br.IsEmpty());
  EXPECT_EQ(br.Right, 300 - 40 + br.Width());  // right-aligned, 40 pixels from the right edge

  TBitmap32 bare;
  Expected(300, 200, bare);
  ASSERT_EQ(Saved.Width(), 300);
  ASSERT_EQ(Saved.Height(), 200);
  // Away from the button the picture is the stretched background; on it the button is drawn.
  TBitmap32 outside;
  outside.Assign(Saved);
  for (int y = br.Top; y < br.Bottom; ++y)
    for (int x = br.Left; x < br.Right; ++x) {
      outside.SetPixelS(x, y, 0);
      bare.SetPixelS(x, y, 0);
    }
  EXPECT_EQ(Area(outside, outside.BoundsRect()), Area(bare, bare.BoundsRect()));
  TBitmap32 plain;
  Expected(300, 200, plain);
  EXPECT_NE(Area(Saved, br), Area(plain, br));

  // The layered window shows that picture over the desktop, with its own alpha.
  for (TPoint probe : {TPoint{150, 100}, TPoint{3, 3}, TPoint{296, 196}}) {
    SCOPED_TRACE(testing::Message() << probe.X << "," << probe.Y);
    EXPECT_LE(ColorDistance(Screen(200 + probe.X, 150 + probe.Y), OverDesktop(Saved.Pixel(probe.X, probe.Y))), 2);
  }

  // A new size composes a new picture of that size.
  a.Form->SetBounds(200, 150, 360, 260);
  Settle();
  EXPECT_EQ(Saved.Width(), 360);
  EXPECT_EQ(Saved.Height(), 260);
  SavePng(a.Handle, "alpha-form");
}

TEST_F(AlphaFormTest, AnUnknownBackgroundLeavesTheLastPicture) {
  TAlpha a = MakeAlpha();
  const int draws = TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha);
  const TColor32 before = Screen(350, 250);
  a.Alpha->SetBackground("no such picture");
  EXPECT_EQ(TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha), draws);
  EXPECT_EQ(Screen(350, 250), before);
  a.Form->SetBounds(200, 150, 320, 220);
  Settle();
  EXPECT_EQ(TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha), draws);
  // A known picture again is drawn at once.
  a.Alpha->SetBackground("KxSkinPreview_bkg");
  EXPECT_EQ(TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha), draws + 1);
}

TEST_F(AlphaFormTest, SeveralRegistrationsCauseOneRepaint) {
  TAlpha a = MakeAlpha();
  const int draws = TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha);
  for (int i = 0; i < 3; ++i) new TKxSkinNCCtrlBase(a.Form);
  Host->Step(20);
  EXPECT_EQ(a.Alpha->NCCtrlList().size(), 3u);
  EXPECT_EQ(TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha), draws);  // still waiting for timer 10
  Host->Step(60);
  EXPECT_EQ(TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha), draws + 1);
  Host->Step(200);
  EXPECT_EQ(TKxSkinAlphaFormTestProbe::DrawCount(*a.Alpha), draws + 1);  // the timer stopped

  // Forged and repeated registrations are ignored.
  PostMessage(a.Handle, MM_ADDNCCTRL, WPARAM(0x1234), 0);
  PostMessage(a.Handle, MM_ADDNCCTRL, WPARAM(a.Alpha->NCCtrlList()[0]), 0);
  Settle();
  EXPECT_EQ(a.Alpha->NCCtrlList().size(), 3u);

  // A control that asks to leave is freed and drops out of the list.
  a.Alpha->NCCtrlList()[1]->RemoveSelf();
  EXPECT_EQ(a.Alpha->NCCtrlList().size(), 2u);
}

TEST_F(AlphaFormTest, CaptionButtonsFollowTheMouseAndClicks) {
  TProbeButton* btn = nullptr;
  int clicks = 0;
  TAlpha a = MakeAlpha(TRect{200, 150, 500, 350}, [&](TForm* f, TKxSkinAlphaForm*) {
    btn = new TProbeButton(f);
    btn->Picture()->SetImage("KxSkinBtn_close");
    btn->Pos()->SetXValue(20);
    btn->Pos()->SetYValue(20);
    btn->OnClick = [&](TObject*) { ++clicks; };
  });
  const TRect br = btn->ClientRect();
  ASSERT_FALSE(br.IsEmpty());
  std::vector<TColor32> normal = Area(Saved, br);
  const TPoint c = ScreenCentre(a.Form, btn);

  Host->MouseMove(c.X, c.Y);
  Host->RunScript();
  EXPECT_EQ(btn->State(), bsHot);
  std::vector<TColor32> hot = Area(Saved, br);
  EXPECT_NE(hot, normal);

  std::vector<TColor32> pressed;
  Host->MouseDown(c.X, c.Y);
  Host->Call([&] { pressed = Area(Saved, br); });
  Host->MouseUp(c.X, c.Y);
  Host->RunScript();
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(pressed, hot);
  // A press on a button does not move the form.
  EXPECT_EQ(WindowRect(a.Handle), (TRect{200, 150, 500, 350}));

  // Leaving the form returns the button to its normal frame.
  Host->MouseMove(700, 600);
  Host->Wait(150);
  Host->RunScript();
  EXPECT_EQ(btn->State(), bsNormal);
  EXPECT_EQ(Area(Saved, br), normal);

  // A hidden button takes no press: the press drags the form instead (waiting first, so the press
  // is no double click).
  btn->SetVisible(false);
  Host->Wait(1000);
  Host->MouseMove(c.X, c.Y);
  Host->MouseDown(c.X, c.Y);
  Host->MouseMove(c.X + 10, c.Y + 10);
  Host->MouseUp(c.X + 10, c.Y + 10);
  Host->RunScript();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(WindowRect(a.Handle), (TRect{210, 160, 510, 360}));
}

TEST_F(AlphaFormTest, TheCloseButtonClosesTheForm) {
  TKxSkinSystemButton* close = nullptr;
  TAlpha a = MakeAlpha(TRect{200, 150, 500, 350}, [&](TForm* f, TKxSkinAlphaForm*) { close = AddClose(f); });
  const TPoint c = ScreenCentre(a.Form, close);
  Host->Click(c.X, c.Y);
  Host->RunScript();
  EXPECT_FALSE(IsWindowVisible(a.Handle));
}

TEST_F(AlphaFormTest, DraggingThePictureMovesTheForm) {
  struct Case {
    const char* Name;
    bool EnabledMove;
    TRect Expected;
  };
  const Case cases[] = {{"moves", true, {247, 182, 547, 382}}, {"fixed", false, {200, 150, 500, 350}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TAlpha a = MakeAlpha(TRect{200, 150, 500, 350},
                         [&](TForm*, TKxSkinAlphaForm* al) { al->SetEnabledMove(k.EnabledMove); });
    Host->MouseMove(350, 250);
    Host->MouseDown(350, 250);
    Host->MouseMove(370, 270);
    Host->MouseMove(397, 282);
    Host->MouseUp(397, 282);
    Host->RunScript();
    EXPECT_EQ(WindowRect(a.Handle), k.Expected);
    // The picture moved with the window.
    EXPECT_LE(ColorDistance(Screen(k.Expected.Left + 150, k.Expected.Top + 100), OverDesktop(Saved.Pixel(150, 100))),
              2);
    Owned.erase(std::find(Owned.begin(), Owned.end(), a.Form));
    delete a.Form;
  }
}

TEST_F(AlphaFormTest, ACaptionImageTakesPressesOnlyWhileItCapturesTheMouse) {
  TKxSkinNCImage* image = nullptr;
  int presses = 0;
  TAlpha a = MakeAlpha(TRect{200, 150, 500, 350}, [&](TForm* f, TKxSkinAlphaForm*) {
    image = new TKxSkinNCImage(f);
    image->SetPicture("KxSkinBtn_close");
    image->Pos()->SetXValue(40);
    image->Pos()->SetYValue(40);
    image->OnLMouseDown = [&](TObject*) { ++presses; };
  });
  ASSERT_FALSE(image->ClientRect().IsEmpty());
  const TPoint c = ScreenCentre(a.Form, image);
  struct Case {
    bool Capture, EnabledMove;
    int Presses;
    bool Moves;
  };
  // A refused press is the form's: it moves the form when EnabledMove is set.
  for (const Case& k : {Case{false, false, 0, false}, Case{false, true, 0, true}, Case{true, false, 1, false}}) {
    SCOPED_TRACE(testing::Message() << k.Capture << k.EnabledMove);
    image->SetCaptureMouse(k.Capture);
    a.Alpha->SetEnabledMove(k.EnabledMove);
    a.Form->SetBounds(200, 150, 300, 200);
    Settle();
    presses = 0;
    Host->MouseMove(c.X, c.Y);
    Host->MouseDown(c.X, c.Y);
    Host->MouseMove(c.X + 30, c.Y + 20);
    Host->MouseUp(c.X + 30, c.Y + 20);
    Host->Wait(1000);  // no double click next time
    Host->RunScript();
    EXPECT_EQ(presses, k.Presses);
    if (k.Presses == 0) {
      EXPECT_EQ(WindowRect(a.Handle), k.Moves ? (TRect{230, 170, 530, 370}) : (TRect{200, 150, 500, 350}));
    }
  }
}

TEST_F(AlphaFormTest, HandlersRunWhileComposingMayFreeControlsOrTheComponent) {
  TProbeButton *first = nullptr, *second = nullptr, *third = nullptr;
  TAlpha a = MakeAlpha(TRect{200, 150, 500, 350}, [&](TForm* f, TKxSkinAlphaForm*) {
    first = new TProbeButton(f);
    second = new TProbeButton(f);
    third = new TProbeButton(f);
  });
  ASSERT_EQ(a.Alpha->NCCtrlList().size(), 3u);

  // The first button's paint queues a message whose handler changes the form's components; the
  // composer pumps it before reaching the second button and must see the change. First the second
  // button is handed to another owner (it must then not be painted), then it is freed.
  TComponent elsewhere(nullptr);
  HWND sink = AllocateHWnd([&](TMessage& M) {
    if (M.Msg == WM_USER + 1) {
      a.Form->RemoveComponent(second);
      elsewhere.InsertComponent(second);
    }
    if (M.Msg == WM_USER + 2) delete second;
    if (M.Msg == WM_USER + 3) delete a.Alpha;
  });
  first->OnPaint = [&] { PostMessage(sink, WM_USER + 1, 0, 0); };
  const int secondBefore = second->Paints, thirdBefore = third->Paints;
  a.Alpha->Invalidate();
  EXPECT_EQ(second->Paints, secondBefore);
  EXPECT_EQ(third->Paints, thirdBefore + 1);

  elsewhere.RemoveComponent(second);
  a.Form->InsertComponent(second);
  first->OnPaint = [&] { PostMessage(sink, WM_USER + 2, 0, 0); };
  a.Alpha->Invalidate();
  EXPECT_EQ(third->Paints, thirdBefore + 2);
  EXPECT_EQ(a.Alpha->NCCtrlList().size(), 2u);
  EXPECT_EQ(std::count(a.Alpha->NCCtrlList().begin(), a.Alpha->NCCtrlList().end(), second), 0);

  // Freeing the component itself while it composes ends the composing quietly.
  first->OnPaint = [&] { PostMessage(sink, WM_USER + 3, 0, 0); };
  const int thirdPaints = third->Paints;
  a.Alpha->Invalidate();
  EXPECT_EQ(third->Paints, thirdPaints);
  EXPECT_FALSE(third->Hooked());  // the host unlinked it when it went
  first->OnPaint = nullptr;
  DeallocateHWnd(sink);
}
