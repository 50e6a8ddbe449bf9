// Controls: notifications for state changes, mouse enter/leave bubbling, alignment, clicks and
// capture, the window procedure chain, focus and tab order, dialog keys and accelerators.
#include <gtest/gtest.h>

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vclctrl_fixture.h"

using Seq = std::vector<std::string>;

namespace {
// Sets owner, name and bounds first and the parent last, so the control joins its parent already
// placed.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, TRect r) {
  T* c = new T(owner);
  c->SetName(name);
  c->SetBoundsRect(r);
  c->SetParent(parent);
  return c;
}
}  // namespace

TEST_F(VclTest, FontAndColourChangesReachChildrenThatFollowTheirParent) {
  TForm* f = MakeForm();
  f->SetName("Form");
  auto* follower = Make<TPanel>(f, f, "Follower", Rect(0, 0, 50, 50));
  auto* own = Make<TPanel>(f, f, "Own", Rect(60, 0, 110, 50));
  // Changing the child's own font makes it stop following the parent's font.
  own->Font()->SetSize(20);  // no longer follows the parent's font
  own->SetColor(clRed);
  follower->SetParentColor(true);
  TMsgLog log;
  log.Watch(follower);
  log.Watch(own);
  const std::vector<UINT> keep{CM_FONTCHANGED, CM_PARENTFONTCHANGED, CM_COLORCHANGED, CM_PARENTCOLORCHANGED};

  f->Font()->SetName("Arial");
  // Both children get the parent-font notice, but only the follower, which still follows its
  // parent, goes on to change its font and report FONTCHANGED.
  EXPECT_EQ(log.Seq(keep), (Seq{"Follower:PARENTFONTCHANGED", "Follower:FONTCHANGED", "Own:PARENTFONTCHANGED"}));
  EXPECT_EQ(follower->Font()->Name(), "Arial");
  EXPECT_TRUE(follower->ParentFont());
  EXPECT_NE(own->Font()->Name(), "Arial");
  EXPECT_FALSE(own->ParentFont());

  log.Clear();
  f->SetColor(clYellow);
  EXPECT_EQ(log.Seq(keep), (Seq{"Follower:PARENTCOLORCHANGED", "Follower:COLORCHANGED", "Own:PARENTCOLORCHANGED"}));
  EXPECT_EQ(follower->Color(), clYellow);
  EXPECT_TRUE(follower->ParentColor());
  EXPECT_EQ(own->Color(), clRed);
}

TEST_F(VclTest, EnableShowAndTextNotificationsFollowTheWindow) {
  TForm* f = MakeForm();
  auto* p = Make<TPanel>(f, f, "P", Rect(10, 10, 100, 100));
  Pump();
  ASSERT_TRUE(p->HandleAllocated());
  TMsgLog log;
  log.Watch(p);
  const std::vector<UINT> keep{CM_ENABLEDCHANGED, CM_VISIBLECHANGED, CM_SHOWINGCHANGED, CM_TEXTCHANGED};

  p->SetEnabled(false);
  // The second call changes nothing, so it sends no notice; the same holds for the repeated
  // caption below.
  p->SetEnabled(false);  // no change, no notice
  EXPECT_FALSE(IsWindowEnabled(p->WindowHandle()));
  p->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(p->WindowHandle()));
  EXPECT_FALSE(p->Showing());
  p->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(p->WindowHandle()));
  p->SetCaption("Hello");
  p->SetCaption("Hello");
  EXPECT_EQ(GetWindowTextStr(p->WindowHandle()), "Hello");
  // Each visibility change sends VISIBLECHANGED and then SHOWINGCHANGED, since showing depends on
  // visibility.
  EXPECT_EQ(log.Seq(keep), (Seq{"P:ENABLEDCHANGED", "P:VISIBLECHANGED", "P:SHOWINGCHANGED", "P:VISIBLECHANGED",
                                "P:SHOWINGCHANGED", "P:TEXTCHANGED"}));
}

TEST_F(VclTest, ControlListChangeAndHandlesFollowParenting) {
  TForm* f = MakeForm();
  f->SetName("Form");
  auto* b = new TButton(f);
  {
    TMsgLog log;
    log.Watch(f);
    b->SetName("B");
    b->SetParent(f);
    Pump();
    ASSERT_TRUE(b->HandleAllocated());
    EXPECT_EQ(GetParent(b->WindowHandle()), f->WindowHandle());
    // A button's window gets WS_TABSTOP once it has a parent.
    EXPECT_TRUE(GetWindowLongPtr(b->WindowHandle(), GWL_STYLE) & WS_TABSTOP);
    b->SetParent(nullptr);
    // Removing the parent destroys the window handle.
    EXPECT_FALSE(b->HandleAllocated());
    int inserts = 0, removes = 0;
    for (auto& e : log.Log)
      if (e.Msg == CM_CONTROLLISTCHANGE) (e.LParam ? inserts : removes)++;
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(removes, 1);
  }
  // A control may not parent itself, and freeing a parent frees what it still holds.
  auto* p = new TPanel(nullptr);
  EXPECT_THROW(p->SetParent(p), EInvalidOperation);
  // b is owned by f but parented by p, which f does not own.
  b->SetParent(p);
  bool freed = false;
  b->OnResize = nullptr;
  struct TWatch : TComponent {
    bool* Flag;
    TWatch(bool* f) : TComponent(nullptr), Flag(f) {}
    void Notification(TComponent* c, TOperation op) override {
      // The watcher ignores notices about itself and sets the flag for any other component being
      // removed.
      if (op == opRemove && c != this) *Flag = true;
    }
  } watch(&freed);
  b->FreeNotification(&watch);
  delete f;  // b is owned by f: freed with it
  Forget(f);
  EXPECT_TRUE(freed);
  // Freeing b through its owner also takes it out of p's control list, though p is still alive.
  EXPECT_EQ(p->ControlCount(), 0);
  delete p;
}

TEST_F(VclTest, MouseEnterAndLeaveBubbleToTheParents) {
  TForm* f = MakeForm(100, 100, 400, 300);
  f->SetName("Form");
  auto* panel = Make<TPanel>(f, f, "Panel", Rect(50, 50, 250, 250));
  auto* label = Make<TLabel>(f, panel, "Label", Rect(20, 20, 120, 60));
  label->SetAutoSize(false);
  label->SetBoundsRect(Rect(20, 20, 120, 60));
  Pump();
  std::vector<std::string> events;
  for (TControl* c : std::vector<TControl*>{f, panel, label}) {
    c->OnMouseEnter = [&events, c](TObject*) { events.push_back("enter " + c->Name()); };
    c->OnMouseLeave = [&events, c](TObject*) { events.push_back("leave " + c->Name()); };
  }
  TMsgLog log;
  log.Watch(f);
  log.Watch(panel);
  log.Watch(label);
  const std::vector<UINT> keep{CM_MOUSEENTER, CM_MOUSELEAVE};

  MoveTo(10, 10);            // desktop
  // The form sits at (100, 100) and the panel at (50, 50) in it, so (160, 160) lies inside the
  // panel but left of the label, which starts at screen x 170.
  MoveTo(100 + 60, 100 + 60);  // panel, outside the label
  // The control the pointer entered gets the notice first, and each parent then receives it with
  // that control's name.
  EXPECT_EQ(log.Seq(keep), (Seq{"Panel:MOUSEENTER", "Form:MOUSEENTER(Panel)"}));
  log.Clear();
  MoveTo(100 + 50 + 30, 100 + 50 + 30);  // into the label (windowless)
  // The label has no window of its own, yet entering it counts as leaving the panel, and its enter
  // notice bubbles up as well.
  EXPECT_EQ(log.Seq(keep), (Seq{"Panel:MOUSELEAVE", "Form:MOUSELEAVE(Panel)", "Label:MOUSEENTER",
                                "Panel:MOUSEENTER(Label)", "Form:MOUSEENTER(Label)"}));
  EXPECT_TRUE(label->MouseInClient());
  EXPECT_FALSE(panel->MouseInClient());
  log.Clear();
  MoveTo(5, 5);  // out of every window
  EXPECT_EQ(log.Seq(keep), (Seq{"Label:MOUSELEAVE", "Panel:MOUSELEAVE(Label)", "Form:MOUSELEAVE(Label)"}));
  // OnMouseEnter and OnMouseLeave fire only on the control the pointer itself entered or left; the
  // bubbled notices do not fire the form's events.
  EXPECT_EQ(events, (Seq{"enter Panel", "leave Panel", "enter Label", "leave Label"}));
}

TEST_F(VclTest, AlignLaysOutEdgesThenClientWithMargins) {
  TForm* f = MakeForm(0, 0, 300, 200);
  ASSERT_EQ(f->ClientWidth(), 300);
  auto* top = Make<TPanel>(f, f, "Top", Rect(0, 0, 10, 30));
  auto* bottom = Make<TPanel>(f, f, "Bottom", Rect(0, 0, 10, 20));
  auto* left = Make<TPanel>(f, f, "Left", Rect(0, 0, 40, 10));
  auto* client = Make<TPanel>(f, f, "Client", Rect(0, 0, 10, 10));
  // While alignment is disabled the settings below are stored but nothing is laid out until
  // EnableAlign.
  f->DisableAlign();
  top->SetAlign(alTop);
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  client->SetAlign(alClient);
  client->SetAlignWithMargins(true);
  client->Margins()->SetMargins(5, 6, 7, 8);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 10, 30)) << "no layout while alignment is disabled";
  f->EnableAlign();
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 30));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 180, 300, 200));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 40, 180));
  // Top takes rows 0 to 30, bottom rows 180 to 200 and left columns 0 to 40 between them; the
  // rest, (40, 30, 300, 180), shrinks by margins 5, 6, 7, 8 to (45, 36, 293, 172).
  EXPECT_EQ(client->BoundsRect(), Rect(45, 36, 293, 172));
  // Hiding an aligned control gives its space to the others; resizing the parent reflows.
  top->Hide();
  EXPECT_EQ(left->BoundsRect(), Rect(0, 0, 40, 180));
  f->SetBounds(0, 0, 200, 100);
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 80, 200, 100));
  // The form is now 200x100 and top is hidden, so the client area is (40, 0, 200, 80) and the
  // margins leave (45, 6, 193, 72).
  EXPECT_EQ(client->BoundsRect(), Rect(45, 6, 193, 72));
}

TEST_F(VclTest, AnchorsAndConstraintsFollowTheParentSize) {
  TForm* f = MakeForm(0, 0, 300, 200);
  auto* right = Make<TPanel>(f, f, "R", Rect(250, 10, 290, 30));
  right->SetAnchors({akTop, akRight});
  auto* stretch = Make<TPanel>(f, f, "S", Rect(10, 10, 290, 190));
  stretch->SetAnchors({akLeft, akTop, akRight, akBottom});
  auto* limited = Make<TPanel>(f, f, "L", Rect(0, 0, 10, 10));
  limited->Constraints()->SetMinWidth(20);
  limited->Constraints()->SetMaxHeight(15);
  // MinWidth takes effect at once, widening the 10-pixel panel to 20.
  EXPECT_EQ(limited->Width(), 20);
  limited->SetHeight(100);
  EXPECT_EQ(limited->Height(), 15);
  f->SetBounds(0, 0, 400, 250);
  // The right anchor keeps the 10-pixel gap to the parent's right edge: 400 - 10 = 390.
  EXPECT_EQ(right->BoundsRect(), Rect(350, 10, 390, 30));
  EXPECT_EQ(stretch->BoundsRect(), Rect(10, 10, 390, 240));
}

TEST_F(VclTest, ClicksNeedPressAndReleaseInsideAndFollowTheStyle) {
  TForm* f = MakeForm(100, 100, 300, 200);
  auto* p = Make<TPanel>(f, f, "P", Rect(10, 10, 110, 110));
  Pump();
  int clicks = 0, dbl = 0, downs = 0;
  p->OnClick = [&](TObject*) { ++clicks; };
  p->OnDblClick = [&](TObject*) { ++dbl; };
  p->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  // The panel covers screen (110, 110) to (210, 210), so (150, 150) is inside it.
  ClickAt(150, 150);
  EXPECT_EQ(clicks, 1);
  // Pressed inside, released outside: the control captured the mouse, and there is no click.
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, 150, 150);
  Pump();
  EXPECT_TRUE(p->MouseCapture());
  kxwin::InjectMouseMove(350, 250);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, 350, 250);
  Pump();
  EXPECT_FALSE(p->MouseCapture());
  EXPECT_EQ(clicks, 1);
  // A double click with csDoubleClicks; without it the second press is a plain press.
  kxwin::AdvanceClock(1000);
  downs = 0, dbl = 0;
  ClickAt(150, 150);
  ClickAt(150, 150);
  EXPECT_EQ(dbl, 1);
  kxwin::AdvanceClock(1000);
  p->SetControlStyle(p->ControlStyle() - TControlStyle{csDoubleClicks, csClickEvents});
  dbl = 0, clicks = 0;
  ClickAt(150, 150);
  ClickAt(150, 150);
  EXPECT_EQ(dbl, 0);
  EXPECT_EQ(clicks, 0);
  // Mouse-down events still fire without the click styles, once for each of the four presses.
  EXPECT_EQ(downs, 4);
}

TEST_F(VclTest, WindowProcHooksUnhookInAnyOrder) {
  TForm* f = MakeForm();
  auto* p = Make<TPanel>(f, f, "P", Rect(0, 0, 10, 10));
  std::string trace;
  int base = 0;
  TWndMethod original = p->WindowProc;
  p->WindowProc = [&, original](TMessage& M) {
    if (M.Msg == WM_USER + 1) ++base;
    original(M);
  };
  auto hook = [&](char c) {
    return p->HookWindowProc([&, c](TMessage& M, const TWndMethod& Next) {
      if (M.Msg == WM_USER + 1) trace += c;
      Next(M);
    });
  };
  int a = hook('a'), b = hook('b'), c = hook('c');
  p->Perform(WM_USER + 1);
  // Hooks run from the newest to the oldest, each passing the message on through Next.
  EXPECT_EQ(trace, "cba");
  p->UnhookWindowProc(b);
  trace.clear();
  p->Perform(WM_USER + 1);
  EXPECT_EQ(trace, "ca");
  p->UnhookWindowProc(a);
  trace.clear();
  p->Perform(WM_USER + 1);
  EXPECT_EQ(trace, "c");
  // Unhooking from inside the chain: the message still reaches the base procedure.
  int d = 0;
  d = p->HookWindowProc([&](TMessage& M, const TWndMethod& Next) {
    if (M.Msg == WM_USER + 1) p->UnhookWindowProc(c);
    Next(M);
  });
  trace.clear();
  p->Perform(WM_USER + 1);
  p->UnhookWindowProc(d);
  trace.clear();
  p->Perform(WM_USER + 1);
  EXPECT_EQ(trace, "");
  // The replaced WindowProc is reached by every one of the five messages, including the one during
  // which c was unhooked: 3 + 1 + 1 = 5.
  EXPECT_EQ(base, 5);
}

TEST_F(VclTest, TabMovesFocusInTabOrderWithEnterAndExit) {
  TForm* f = MakeForm(100, 100, 300, 200);
  f->SetName("Form");
  auto* a = Make<TButton>(f, f, "A", Rect(10, 10, 80, 35));
  auto* b = Make<TButton>(f, f, "B", Rect(10, 40, 80, 65));
  auto* c = Make<TButton>(f, f, "C", Rect(10, 70, 80, 95));
  auto* off = Make<TButton>(f, f, "Off", Rect(10, 100, 80, 125));
  off->SetEnabled(false);
  // Moving C to tab order 0 shifts the others up by one, so A is now 1.
  c->SetTabOrder(0);  // C, A, B, Off
  EXPECT_EQ(a->TabOrder(), 1);
  std::string trace;
  for (TButton* x : {a, b, c}) {
    x->OnEnter = [&trace, x](TObject*) { trace += "+" + x->Name(); };
    x->OnExit = [&trace, x](TObject*) { trace += "-" + x->Name(); };
  }
  c->SetFocus();
  Pump();
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(f->ActiveControl(), c);
  Key(VK_TAB);
  EXPECT_TRUE(a->Focused());
  Key(VK_TAB);
  EXPECT_TRUE(b->Focused());
  Key(VK_TAB);  // Off is disabled: back to C
  EXPECT_TRUE(c->Focused());
  kxwin::InjectKey(VK_SHIFT, true);
  Key(VK_TAB);
  kxwin::InjectKey(VK_SHIFT, false);
  Pump();
  EXPECT_TRUE(b->Focused());
  // Each move runs the old control's OnExit before the new control's OnEnter, and Shift+Tab steps
  // backwards from C to B.
  EXPECT_EQ(trace, "+C-C+A-A+B-B+C-C+B");
  EXPECT_EQ(Screen->ActiveControl(), b);
  // Hiding the focused control moves the form's active control away from it.
  b->Hide();
  EXPECT_NE(f->ActiveControl(), b);
}

TEST_F(VclTest, DialogKeysAndAcceleratorsReachTheButtons) {
  TForm* f = MakeForm(100, 100, 300, 200);
  auto* ok = Make<TButton>(f, f, "Ok", Rect(10, 10, 80, 35));
  auto* cancel = Make<TButton>(f, f, "Cancel", Rect(90, 10, 160, 35));
  auto* other = Make<TButton>(f, f, "Other", Rect(170, 10, 240, 35));
  ok->SetDefault(true);
  cancel->SetCancel(true);
  other->SetCaption("&Xtra");
  std::string trace;
  ok->OnClick = [&](TObject*) { trace += "ok "; };
  cancel->OnClick = [&](TObject*) { trace += "cancel "; };
  other->OnClick = [&](TObject*) { trace += "xtra "; };
  cancel->SetFocus();
  Pump();
  // Enter clicks the default button even though Cancel has the focus.
  Key(VK_RETURN);  // the default button answers Enter
  Key(VK_ESCAPE);
  kxwin::InjectKey(VK_MENU, true);
  // With Alt held down, X selects the button whose caption has the accelerator &X.
  Key('X');
  kxwin::InjectKey(VK_MENU, false);
  Pump();
  EXPECT_EQ(trace, "ok cancel xtra ");
  // A control that wants the key keeps it from the dialog.
  trace.clear();
  int id = cancel->HookWindowProc([](TMessage& M, const TWndMethod& Next) {
    // Setting the result to 1 claims Escape for the control, so the dialog does not click the
    // cancel button.
    if (M.Msg == CM_WANTSPECIALKEY && M.WParam == VK_ESCAPE) {
      M.Result = 1;
      return;
    }
    Next(M);
  });
  Key(VK_ESCAPE);
  cancel->UnhookWindowProc(id);
  EXPECT_EQ(trace, "");
  EXPECT_TRUE(IsAccel('x', "&Xtra"));
  // A doubled && is a literal ampersand, so "X&&tra" has no accelerator at all.
  EXPECT_FALSE(IsAccel('X', "X&&tra"));
  EXPECT_FALSE(IsAccel('t', "X&&tra"));
}

TEST_F(VclTest, GraphicControlsPaintOnTheParentCanvas) {
  TForm* f = MakeForm(100, 100, 200, 150);
  f->SetColor(clWhite);
  auto* box = new TPaintBox(f);
  box->SetBounds(20, 30, 40, 50);
  box->SetParent(f);
  box->OnPaint = [box](TObject*) {
    box->Canvas()->Brush()->SetColor(clRed);
    // The paint box covers form pixels (20, 30) to (59, 79), and the oversized fill must stop at
    // those edges.
    box->Canvas()->FillRect(Rect(-100, -100, 1000, 1000));  // clipped to the control
  };
  f->Repaint();
  HDC dc = GetDC(f->WindowHandle());
  EXPECT_EQ(GetPixel(dc, 20, 30), COLORREF(RGB(255, 0, 0)));
  EXPECT_EQ(GetPixel(dc, 59, 79), COLORREF(RGB(255, 0, 0)));
  EXPECT_EQ(GetPixel(dc, 60, 80), COLORREF(RGB(255, 255, 255)));
  EXPECT_EQ(GetPixel(dc, 19, 30), COLORREF(RGB(255, 255, 255)));
  ReleaseDC(f->WindowHandle(), dc);
}

TEST_F(VclTest, OpaqueWindowlessChildrenAreNotPaintedUnder) {
  TForm* f = MakeForm(100, 100, 200, 150);
  f->SetColor(clWhite);
  f->OnPaint = [f](TObject*) {
    f->Canvas()->Brush()->SetColor(clRed);
    f->Canvas()->FillRect(f->ClientRect());
  };
  auto* box = new TPaintBox(f);  // paints nothing itself
  box->SetBounds(20, 20, 30, 30);
  box->SetParent(f);
  auto pixelUnderBox = [&] {
    f->Repaint();
    HDC dc = GetDC(f->WindowHandle());
    // The box covers form pixels 20 to 49 in each direction, so (30, 30) lies under it.
    COLORREF c = GetPixel(dc, 30, 30);
    ReleaseDC(f->WindowHandle(), dc);
    return c;
  };
  EXPECT_EQ(pixelUnderBox(), COLORREF(RGB(255, 0, 0)));
  // With csOpaque the form leaves the box's area out of its own painting, so only the erased white
  // background shows there.
  box->SetControlStyle(box->ControlStyle() + TControlStyle{csOpaque});
  EXPECT_EQ(pixelUnderBox(), COLORREF(RGB(255, 255, 255)));  // only the background was erased there
}
