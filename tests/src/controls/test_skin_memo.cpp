// The skinned memo: its scroll state mirrored into linked skinned bars (memo -> bar on every kind
// of scrolling, bar -> memo on drag and position), native bars that only keep their data, one line
// per wheel notch, read-only filtering, freed references, the border frame following focus and
// mouse, and the composed background (colour or parent pixels).
#include <gtest/gtest.h>

#include <string>

#include "skinctrl_fixture.h"
#include "uKxSkinMemo.h"
#include "win/Edit.h"

namespace {

// Each test gets a fresh form, and the null image lookup makes the bars use the default skin's
// images.
class SkinMemoTest : public SkinCtrlTest {
 protected:
  void SetUp() override {
    SkinCtrlTest::SetUp();
    SetKxImageLookup(nullptr);  // the default skin's bar images
    Form = MakeForm();
  }
  TKxSkinMemoEx* MakeEx(int Lines) {
    auto* ex = new TKxSkinMemoEx(Form);
    ex->SetParent(Form);
    ex->SetBounds(10, 10, 300, 200);
    std::string t;
    for (int i = 0; i < Lines; ++i) t += "line " + std::to_string(i) + (i + 1 < Lines ? "\r\n" : "");
    ex->Memo()->SetText(t);
    Pump();
    return ex;
  }
  // The first visible line is the memo's own vertical scroll position, counted in lines.
  static int FirstVisible(TWinControl* m) { return int(SendMessage(m->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0)); }
  // Reads the native scroll data, which the window keeps even though its native bars are never
  // shown. SIF_ALL asks for range, page, position and track position.
  static SCROLLINFO Native(TWinControl* m, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(m->Handle(), bar, &si);
    return si;
  }
  // Holds Control down around a single key press, then pumps so the memo has handled the chord
  // before the caller checks.
  static void Ctrl(int vk) {
    kxwin::InjectKey(VK_CONTROL, true);
    kxwin::InjectKeyPress(vk);
    kxwin::InjectKey(VK_CONTROL, false);
    kxwin::PumpMessages();
  }
  TForm* Form = nullptr;
};

// For 100 lines the native range ends at 99, and the skinned bar copies that range and page.
// Ctrl+End leaves 100 - page as the first visible line, which is also the bar's largest position.
// EM_LINESCROLL, Ctrl+keys and PageDown each move the memo, and the bar follows every one of them.
TEST_F(SkinMemoTest, BarTakesTheMemosRangeAndFollowsEveryScroll) {
  TKxSkinMemoEx* ex = MakeEx(100);
  TKxSkinMemo* m = ex->Memo();
  TKxSkinScrollBar* v = ex->VScrollBar();
  const SCROLLINFO si = Native(m, SB_VERT);
  EXPECT_EQ(si.nMax, 99);
  EXPECT_GT(si.nPage, 0u);
  EXPECT_EQ(v->Max(), 99);
  EXPECT_EQ(v->PageSize(), int(si.nPage));
  EXPECT_EQ(v->Position(), 0);
  EXPECT_TRUE(v->Visible());
  EXPECT_TRUE(v->Enabled());
  // scrolled by a message, by the keyboard, by the wheel: the bar is where the memo is
  SendMessage(m->Handle(), EM_LINESCROLL, 0, 10);
  EXPECT_EQ(v->Position(), 10);
  m->SetFocus();
  Pump();
  Ctrl(VK_END);
  EXPECT_EQ(FirstVisible(m), 100 - int(si.nPage));
  EXPECT_EQ(v->Position(), FirstVisible(m));
  EXPECT_EQ(v->Position(), v->MaxPosition());
  Ctrl(VK_HOME);
  EXPECT_EQ(v->Position(), 0);
  for (int i = 0; i < 5; ++i) Key(VK_NEXT);
  EXPECT_GT(FirstVisible(m), 0);
  EXPECT_EQ(v->Position(), FirstVisible(m));
  // the horizontal bar: nothing wide to scroll, so it hides
  EXPECT_FALSE(ex->HScrollBar()->Visible());
  EXPECT_EQ(ex->HScrollBar()->PageSize(), 0);
}

// Setting the bar's position scrolls the memo, updates the native position and reports the bar as
// the sender of OnScrollBarChange. CalcRects refreshes the thumb rectangle after the position
// change, so the drag starts on the thumb's current middle and moves 40 pixels down.
TEST_F(SkinMemoTest, MovingTheBarScrollsTheMemoAndReports) {
  TKxSkinMemoEx* ex = MakeEx(100);
  TKxSkinMemo* m = ex->Memo();
  TKxSkinScrollBar* v = ex->VScrollBar();
  std::vector<TObject*> senders;
  m->OnScrollBarChange = [&](TObject* s) { senders.push_back(s); };
  v->SetPosition(20);
  EXPECT_EQ(FirstVisible(m), 20);
  EXPECT_EQ(senders, (std::vector<TObject*>{v}));
  EXPECT_EQ(Native(m, SB_VERT).nPos, 20);
  // dragging the thumb
  senders.clear();
  v->CalcRects();
  const TRect thumb = v->ThumbRect();
  const TPoint from = v->ClientToScreen(TPoint{(thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2});
  MoveTo(from.X, from.Y);
  Down(from.X, from.Y);
  MoveTo(from.X, from.Y + 40);
  Up(from.X, from.Y + 40);
  EXPECT_GT(v->Position(), 20);
  EXPECT_EQ(FirstVisible(m), v->Position());
  ASSERT_FALSE(senders.empty());
  EXPECT_EQ(senders.back(), v);
}

// Three lines fit in the 300 x 200 memo, so the page and Max are 0 and the bar is disabled; the
// composite also hides it. A standalone linked bar stays visible but is disabled until the text
// overflows. Nine lines then give Max = 9 - 1 = 8.
TEST_F(SkinMemoTest, FittingTextGivesAnEmptyDisabledBar) {
  TKxSkinMemoEx* ex = MakeEx(3);
  EXPECT_EQ(ex->VScrollBar()->PageSize(), 0);
  EXPECT_EQ(ex->VScrollBar()->Max(), 0);
  EXPECT_FALSE(ex->VScrollBar()->Enabled());
  EXPECT_FALSE(ex->VScrollBar()->Visible());  // it hides itself in the composite
  // a bar that does not hide stays, empty and disabled
  auto* m = new TKxSkinMemo(Form);
  m->SetParent(Form);
  m->SetBounds(10, 220, 200, 60);
  auto* bar = new TKxSkinScrollBar(Form);
  bar->SetKind(sbVertical);
  bar->SetParent(Form);
  bar->SetBounds(212, 220, 19, 60);
  m->SetVScrollBar(bar);
  m->SetText("one");
  Pump();
  EXPECT_TRUE(bar->Visible());
  EXPECT_FALSE(bar->Enabled());
  EXPECT_EQ(bar->Max(), 0);
  // growing past the height enables it
  m->SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  EXPECT_TRUE(bar->Enabled());
  EXPECT_EQ(bar->Max(), 8);
}

// The native bar styles stay on, so the window keeps its scroll data. The client rectangle still
// equals the window rectangle, so the bars take no room. A hit test at the right edge, where a
// native bar would sit, answers HTCLIENT.
TEST_F(SkinMemoTest, NativeBarsOnlyKeepTheirData) {
  TKxSkinMemoEx* ex = MakeEx(60);
  TKxSkinMemo* m = ex->Memo();
  const DWORD st = DWORD(GetWindowLongPtr(m->Handle(), GWL_STYLE));
  EXPECT_TRUE(st & WS_VSCROLL);
  EXPECT_TRUE(st & WS_HSCROLL);
  EXPECT_FALSE(GetWindowLongPtr(m->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT c{}, w{};
  GetClientRect(m->Handle(), &c);
  GetWindowRect(m->Handle(), &w);
  EXPECT_EQ(c.Width(), w.Width());  // no room taken by bars or a border
  EXPECT_EQ(c.Height(), w.Height());
  EXPECT_EQ(Native(m, SB_VERT).nMax, 59);
  const TPoint edge = m->ClientToScreen(TPoint{m->Width() - 1, m->Height() / 2});
  EXPECT_EQ(SendMessage(m->Handle(), WM_NCHITTEST, 0, MAKELPARAM(edge.X, edge.Y)), HTCLIENT);
}

TEST_F(SkinMemoTest, OneWheelNotchScrollsOneLine) {
  TKxSkinMemoEx* ex = MakeEx(100);
  TKxSkinMemo* m = ex->Memo();
  SendMessage(m->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(FirstVisible(m), 1);
  EXPECT_EQ(ex->VScrollBar()->Position(), 1);
  SendMessage(m->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -3 * WHEEL_DELTA), 0);
  EXPECT_EQ(FirstVisible(m), 2);
  SendMessage(m->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(FirstVisible(m), 1);
}

// With everything selected, typing, Delete, the Ctrl+X and Ctrl+V chords and the cut, paste, clear
// and undo messages are all expected to leave the text unchanged. The clipboard still holds
// "pasted" afterwards, so no cut reached it. Ctrl+C still copies the selection.
TEST_F(SkinMemoTest, ReadOnlyLetsCopyButNothingElse) {
  TKxSkinMemoEx* ex = MakeEx(2);
  TKxSkinMemo* m = ex->Memo();
  m->SetReadOnly(true);
  m->SetFocus();
  Pump();
  m->SelectAll();
  SetClipboardText("pasted");
  kxwin::InjectText("x");
  Pump();
  Key(VK_DELETE);
  Ctrl('X');
  Ctrl('V');
  SendMessage(m->Handle(), WM_CUT, 0, 0);
  SendMessage(m->Handle(), WM_PASTE, 0, 0);
  SendMessage(m->Handle(), WM_CLEAR, 0, 0);
  SendMessage(m->Handle(), WM_UNDO, 0, 0);
  EXPECT_EQ(m->Text(), "line 0\r\nline 1");
  EXPECT_EQ(GetClipboardText(), "pasted");
  Ctrl('C');
  EXPECT_EQ(GetClipboardText(), "line 0\r\nline 1");
}

// Deleting the bar clears the memo's link to it, and the EM_LINESCROLL that follows checks that
// scrolling no longer reaches the freed bar. Deleting the memo clears the second bar's binding,
// and that bar then takes a range and a position on its own.
TEST_F(SkinMemoTest, FreedBarsAreForgottenAndAFreedMemoLetsGoOfItsBar) {
  auto* m = new TKxSkinMemo(Form);
  m->SetParent(Form);
  m->SetBounds(10, 10, 200, 60);
  auto* bar = new TKxSkinScrollBar(Form);
  bar->SetKind(sbVertical);
  bar->SetParent(Form);
  m->SetVScrollBar(bar);
  EXPECT_EQ(bar->BindingWinControl(), m);
  delete bar;
  EXPECT_EQ(m->VScrollBar(), nullptr);
  m->SetText("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng");
  SendMessage(m->Handle(), EM_LINESCROLL, 0, 2);
  // the other way: the memo goes first, the bar keeps working on its own
  auto* bar2 = new TKxSkinScrollBar(Form);
  bar2->SetKind(sbVertical);
  bar2->SetParent(Form);
  m->SetVScrollBar(bar2);
  delete m;
  EXPECT_EQ(bar2->BindingWinControl(), nullptr);
  bar2->SetRange(0, 10, 2, 0);
  bar2->SetPosition(3);
  EXPECT_EQ(bar2->Position(), 3);
}

// The hot frame shows while the memo has focus and goes when another edit takes it. OverControl
// follows the mouse, turning on over the memo's centre and off at a point away from it.
TEST_F(SkinMemoTest, FocusAndMouseDriveTheBorderFrame) {
  TKxSkinMemoEx* ex = MakeEx(5);
  EXPECT_FALSE(ex->CMMouse());
  EXPECT_FALSE(ex->HotFrameShown());
  ex->Memo()->SetFocus();
  Pump();
  EXPECT_TRUE(ex->InControl());
  EXPECT_TRUE(ex->HotFrameShown());
  auto* other = new TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(10, 250, 80, 20);
  other->SetFocus();
  Pump();
  EXPECT_FALSE(ex->InControl());
  EXPECT_FALSE(ex->HotFrameShown());
  const TPoint c = Centre(ex->Memo());
  MoveTo(c.X, c.Y);
  EXPECT_TRUE(ex->OverControl());
  MoveTo(5, 5);
  EXPECT_FALSE(ex->OverControl());
}

// The sample point (110, 50) lies inside the 120 x 60 memo, so it shows the yellow fill. Once
// transparent, the form's WM_CTLCOLOREDIT answers the null brush, and after a repaint the form's
// lime shows at the same pixel.
TEST_F(SkinMemoTest, BackgroundIsTheColourOrTheParentsPixels) {
  Form->SetColor(clLime);
  auto* m = new TKxSkinMemo(Form);
  m->SetParent(Form);
  m->SetBounds(20, 20, 120, 60);
  m->SetColor(clYellow);
  m->SetText("text");
  m->Repaint();
  Pump();
  HDC dc = GetDC(m->Handle());
  EXPECT_EQ(GetPixel(dc, 110, 50), RGB(255, 255, 0));
  ReleaseDC(m->Handle(), dc);
  // transparent: the colour requests answer the null brush and the form shows through
  m->SetTransparent(true);
  HDC probe = GetDC(m->Handle());
  EXPECT_EQ(SendMessage(Form->Handle(), WM_CTLCOLOREDIT, WPARAM(probe), LPARAM(m->Handle())),
            LRESULT(GetStockObject(NULL_BRUSH)));
  ReleaseDC(m->Handle(), probe);
  m->Repaint();
  Pump();
  dc = GetDC(m->Handle());
  EXPECT_EQ(GetPixel(dc, 110, 50), RGB(0, 255, 0));
  ReleaseDC(m->Handle(), dc);
}

}  // namespace
