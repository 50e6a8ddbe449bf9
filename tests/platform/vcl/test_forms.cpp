// Forms: window styles from the border settings, modal showing with timers running, closing
// with its queries and actions (freeing deferred safely), positioning and the form image.
#include <gtest/gtest.h>

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "helpers_fixtures.h"
#include "vcl/Streaming.h"
#include "vclctrl_fixture.h"

namespace {
// Idle handler moving the virtual clock on in steps, so modal loops see timers fire; stops after a limit.
void ClockIdle(int stepMs, int maxSteps, int* steps) {
  kxwin::SetIdleHandler([=]() {
    // Returning false tells the loop there is no more idle work, so the clock stops moving once
    // the limit is reached.
    if (*steps >= maxSteps) return false;
    ++*steps;
    kxwin::AdvanceClock(std::uint64_t(stepMs));
    return true;
  });
}
}  // namespace

TEST_F(VclTest, ShowModalReturnsTheModalResultWhileTimersRun) {
  TForm* main = MakeForm(0, 0, 300, 200);
  Application->SetMainForm(main);
  auto* dlg = new TForm(nullptr);
  Owned.push_back(dlg);
  auto* timer = new TTimer(dlg);
  // With ClockIdle stepping 50 ms, this 100 ms timer fires every second idle step, so five ticks
  // need at least 500 ms of virtual time, as checked below.
  timer->SetInterval(100);
  int ticks = 0;
  bool mainDisabled = false;
  timer->OnTimer = [&](TObject*) {
    ++ticks;
    // Sampled inside the modal loop, because once ShowModal returns the main form is enabled
    // again.
    mainDisabled = !IsWindowEnabled(main->WindowHandle());
    // Setting ModalResult here ends the ShowModal loop, which returns this value.
    if (ticks == 5) dlg->SetModalResult(mrOk);
  };
  int steps = 0;
  ClockIdle(50, 1000, &steps);
  std::uint64_t start = kxwin::ClockNow();
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(ticks, 5);
  EXPECT_GE(kxwin::ClockNow() - start, 500u);
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(IsWindowEnabled(main->WindowHandle()));
  EXPECT_FALSE(dlg->Visible());
  EXPECT_FALSE(dlg->FormState().Contains(fsModal));
  // Showing a visible form modally is refused.
  EXPECT_THROW(main->ShowModal(), EInvalidOperation);
}

TEST_F(VclTest, ClosingAModalFormGivesCancel) {
  auto* dlg = new TForm(nullptr);
  Owned.push_back(dlg);
  auto* timer = new TTimer(dlg);
  timer->SetInterval(100);
  // The timer keeps posting WM_CLOSE until the loop ends; a modal form closed this way returns
  // mrCancel.
  timer->OnTimer = [&](TObject*) { PostMessage(dlg->WindowHandle(), WM_CLOSE, 0, 0); };
  // The same counter serves both ShowModal calls in this test, so the step limit covers them
  // together.
  int steps = 0;
  ClockIdle(50, 1000, &steps);
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  // A button's ModalResult ends the loop too, and OnCloseQuery may refuse once.
  auto* ok = new TButton(dlg);
  ok->SetModalResult(mrOk);
  ok->SetParent(dlg);
  int queries = 0;
  // The first query refuses and later ones allow, so the button click on the first tick is
  // ignored; the timer clicks again on a later tick and the second query lets the loop end.
  dlg->OnCloseQuery = [&](TObject*, bool& can) { can = ++queries > 1; };
  timer->OnTimer = [&](TObject*) { ok->Click(); };
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(queries, 2);
}

TEST_F(VclTest, CloseActionsHideMinimizeOrFreeLater) {
  TForm* main = MakeForm(0, 0, 100, 100);
  Application->SetMainForm(main);
  TForm* f = MakeForm(200, 0, 100, 100);
  TCloseAction action = caHide;
  bool can = true;
  f->OnCloseQuery = [&](TObject*, bool& c) { c = can; };
  f->OnClose = [&](TObject*, TCloseAction& a) { a = action; };
  // Each Close below first asks OnCloseQuery and then takes the action set in OnClose; a refused
  // query or caNone leaves the form visible.
  can = false;
  f->Close();
  EXPECT_TRUE(f->Visible());
  can = true;
  action = caNone;
  f->Close();
  EXPECT_TRUE(f->Visible());
  action = caHide;
  f->Close();
  EXPECT_FALSE(f->Visible());
  f->Show();
  action = caMinimize;
  f->Close();
  EXPECT_EQ(f->WindowState(), wsMinimized);
  EXPECT_TRUE(IsIconic(f->WindowHandle()));
  // caFree: the form survives the rest of the handler and goes when the queue is handled.
  bool destroyed = false;
  f->OnDestroy = [&](TObject*) { destroyed = true; };
  action = caFree;
  f->OnClose = [&](TObject* s, TCloseAction& a) {
    a = action;
    static_cast<TForm*>(s)->SetCaption("still here");
  };
  Forget(f);
  f->Close();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(f->Caption(), "still here");
  // Handling the queue is what runs the deferred free, so OnDestroy only fires here, and
  // afterwards only the main form is left on the screen.
  Pump();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Screen->FormCount(), 1);
  // Closing the main form ends the application.
  main->Close();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(VclTest, BorderSettingsGiveTheWindowStyles) {
  struct Case {
    TBorderStyle Border;
    TFormStyle Style;
    DWORD WantStyle, NoStyle, WantEx;
  };
  // Each row gives style bits that must be set, style bits that must be clear, and extended bits
  // that must be set for one border and form style.
  const Case cases[] = {
      {bsNone, fsNormal, WS_POPUP, WS_CAPTION | WS_THICKFRAME, 0},
      {bsSingle, fsNormal, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_THICKFRAME, 0},
      {bsSizeable, fsStayOnTop, WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX, WS_POPUP, WS_EX_TOPMOST},
      {bsDialog, fsNormal, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_THICKFRAME, WS_EX_DLGMODALFRAME},
      {bsToolWindow, fsNormal, WS_CAPTION, WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_TOOLWINDOW},
      {bsSizeToolWin, fsNormal, WS_CAPTION | WS_THICKFRAME, WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW},
  };
  for (const Case& c : cases) {
    TForm f(nullptr);
    f.SetBorderStyle(c.Border);
    f.SetFormStyle(c.Style);
    // Handle() creates the window, so the styles read next come from the border and form style set
    // just before.
    HWND h = f.Handle();
    DWORD st = DWORD(GetWindowLongPtr(h, GWL_STYLE)), ex = DWORD(GetWindowLongPtr(h, GWL_EXSTYLE));
    // The border value is streamed into any failure message to show which row failed.
    EXPECT_EQ(st & c.WantStyle, c.WantStyle) << int(c.Border);
    EXPECT_EQ(st & c.NoStyle, 0u) << int(c.Border);
    EXPECT_EQ(ex & c.WantEx, c.WantEx) << int(c.Border);
  }
  // Alpha blending makes the form layered with the constant alpha.
  TForm* f = MakeForm();
  f->SetAlphaBlend(true);
  f->SetAlphaBlendValue(128);
  BYTE alpha = 0;
  DWORD flags = 0;
  // The alpha value and LWA_ALPHA flag come back from the layered window itself.
  EXPECT_TRUE(GetLayeredWindowAttributes(f->WindowHandle(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_TRUE(flags & LWA_ALPHA);
}

TEST_F(VclTest, PositionClientSizeAndFormImage) {
  auto* f = new TForm(nullptr);
  Owned.push_back(f);
  f->SetBorderStyle(bsSingle);
  // The client size is asked for under a single border; the checks after showing expect it
  // unchanged, whatever frame the border adds.
  f->SetClientWidth(200);
  f->SetClientHeight(100);
  f->SetPosition(poScreenCenter);
  f->SetColor(clLime);
  int shows = 0, activations = 0;
  f->OnShow = [&](TObject*) { ++shows; };
  f->OnActivate = [&](TObject*) { ++activations; };
  f->Show();
  Pump();
  EXPECT_EQ(f->ClientWidth(), 200);
  EXPECT_EQ(f->ClientHeight(), 100);
  TRect wa = Screen->WorkAreaRect();
  // Centring halves integer sizes, so the form's centre may be one pixel off the work area's; for
  // example, an odd width of 207 puts its centre at Left + 103.
  EXPECT_NEAR(f->Left() + f->Width() / 2, (wa.Left + wa.Right) / 2, 1);
  EXPECT_NEAR(f->Top() + f->Height() / 2, (wa.Top + wa.Bottom) / 2, 1);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(Screen->ActiveForm(), f);
  // The owner-centred dialog sits in the middle of its owner.
  auto* child = new TForm(f);
  child->SetBorderStyle(bsNone);
  child->SetBounds(0, 0, 50, 40);
  child->SetPosition(poOwnerFormCenter);
  child->Show();
  // A 50 by 40 form centred on its owner has its own centre at Left + 25 and Top + 20, which must
  // fall on the owner's centre.
  EXPECT_EQ(child->Left() + 25, f->Left() + f->Width() / 2);
  EXPECT_EQ(child->Top() + 20, f->Top() + f->Height() / 2);
  // The returned bitmap is owned by the caller, hence the unique_ptr; it covers only the 200 by
  // 100 client area, and its middle pixel is the lime form colour once the top byte is masked off.
  std::unique_ptr<TBitmap> img(f->GetFormImage());
  ASSERT_EQ(img->Width(), 200);
  ASSERT_EQ(img->Height(), 100);
  EXPECT_EQ(img->Bitmap32().Pixel(100, 50) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(VclTest, KeyPreviewLetsTheFormSeeKeysFirst) {
  TForm* f = MakeForm();
  auto* b = new TButton(f);
  b->SetParent(f);
  std::string trace;
  // With KeyPreview on, the form sees the key first, and setting the key to 0 swallows it: 'Q'
  // reaches the form but never the button, giving "form button form ".
  f->OnKeyDown = [&](TObject*, WORD& k, TShiftState) {
    trace += "form ";
    if (k == 'Q') k = 0;
  };
  b->OnKeyDown = [&](TObject*, WORD&, TShiftState) { trace += "button "; };
  b->SetFocus();
  Pump();
  Key('A');
  EXPECT_EQ(trace, "button ");
  f->SetKeyPreview(true);
  trace.clear();
  Key('A');
  Key('Q');
  EXPECT_EQ(trace, "form button form ");
}

TEST_F(VclTest, AFormFileStoresTheFormsNonVisualComponentsBeforeItsControls) {
  RegisterTestClasses();
  // Registers the classes that the reader must create when it reads the text back into a new form.
  RegisterClasses({TButton::StaticClass()});
  TForm src(nullptr);
  src.SetName("Form1");
  auto* button = new TButton(&src);
  button->SetName("Button1");
  button->SetParent(&src);
  auto* comp = new TTestComponent(&src);
  // The counter lives in the caller and is read through the captured pointer, so it must outlive
  // every modal loop that runs while this handler is set. At 50 ms a step with a limit of 1000, a
  // loop that never ends stops getting clock steps after 50 s of virtual time.
  comp->SetName("Comp1");
  comp->SetCount(5);
  const std::string text = ComponentToText(&src);
  const std::size_t compAt = text.find("object Comp1: TTestComponent");
  const std::size_t buttonAt = text.find("object Button1: TButton");
  ASSERT_NE(compAt, std::string::npos) << text;
  ASSERT_NE(buttonAt, std::string::npos) << text;
  EXPECT_LT(compAt, buttonAt) << text;
  // The button is owned by the form and is also its child control, yet it is written only once.
  EXPECT_EQ(text.find("object Button1", buttonAt + 1), std::string::npos) << text;  // written once

  TForm dst(nullptr);
  ReadComponentFromText(text, &dst);
  auto* c = dynamic_cast<TTestComponent*>(dst.FindComponent("Comp1"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Owner(), &dst);
  EXPECT_EQ(c->Count(), 5);
  auto* b = dynamic_cast<TButton*>(dst.FindComponent("Button1"));
  ASSERT_NE(b, nullptr);
  // Reading back restores both links: the component's Owner and the button's Parent are the new
  // form.
  EXPECT_EQ(b->Parent(), &dst);
}
