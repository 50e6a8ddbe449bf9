// TScrollingWinControl's scroll bars (range from the children, position, WM_HSCROLL/WM_VSCROLL,
// the wheel), scaling of controls and forms (ScaleBy, PixelsPerInch on loading) and the canvas of
// a TBitmap.
#include <filesystem>

#include "gfx/Codecs.h"
#include "vcl/Canvas.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "vclctrl_fixture.h"

namespace {

class ScrollFormTest : public VclTest {
 protected:
  // A borderless 200 x 150 form with AutoScroll and a panel reaching down to y = 350.
  TForm* MakeScrollForm() {
    TForm* f = MakeForm(100, 100, 200, 150);
    f->SetAutoScroll(true);
    Far = new TPanel(f);
    Far->SetBounds(20, 300, 50, 50);
    Far->SetParent(f);
    Pump();
    return f;
  }
  static SCROLLINFO Info(TWinControl* c, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(c->Handle(), bar, &si);
    return si;
  }
  TPanel* Far = nullptr;
};

TEST_F(ScrollFormTest, BarsFollowTheChildrenAndDriveThePosition) {
  TForm* f = MakeScrollForm();
  HWND h = f->Handle();
  EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_HSCROLL, 0);  // the panel fits across
  SCROLLINFO si = Info(f, SB_VERT);
  EXPECT_EQ(si.nMax, 349);
  EXPECT_EQ(int(si.nPage), f->ClientRect().Height());
  const int maxPos = 350 - f->ClientRect().Height();

  struct TCase {
    WPARAM Code;
    int Expected;
  };
  const TCase cases[] = {{SB_LINEDOWN, 8}, {SB_LINEDOWN, 16}, {SB_LINEUP, 8}, {SB_PAGEDOWN, 8 + int(si.nPage)},
                         {SB_BOTTOM, maxPos}, {SB_LINEDOWN, maxPos}, {SB_TOP, 0}, {SB_LINEUP, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.Code);
    SendMessage(h, WM_VSCROLL, c.Code, 0);
    EXPECT_EQ(f->ScrollPos().Y, c.Expected);
    EXPECT_EQ(Far->Top(), 300 - c.Expected);  // the children move by the scrolled amount
    EXPECT_EQ(GetScrollPos(h, SB_VERT), c.Expected);
  }
  // The wheel scrolls three lines per notch.
  RECT wr;
  GetWindowRect(h, &wr);
  kxwin::InjectMouseMove(wr.Left + 50, wr.Top + 50);
  kxwin::InjectMouseWheel(-WHEEL_DELTA, wr.Left + 50, wr.Top + 50);
  Pump();
  EXPECT_EQ(f->ScrollPos().Y, 24);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 24);
  // A click on the bar's down arrow goes through the window layer to the form.
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
  ClickAt((sbi.rcScrollBar.Left + sbi.rcScrollBar.Right) / 2, sbi.rcScrollBar.Bottom - 3);
  EXPECT_EQ(f->ScrollPos().Y, 32);
  // Bringing the panel back up makes the content fit: the bar goes and the position returns to 0.
  Far->SetTop(Far->Top() - 250);
  Pump();
  EXPECT_EQ(f->ScrollPos().Y, 0);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
  // Without AutoScroll nothing scrolls.
  Far->SetTop(400);
  f->SetAutoScroll(false);
  Pump();
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
  SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(f->ScrollPos().Y, 0);
}

TEST_F(ScrollFormTest, ScrollInViewAndBothBars) {
  TForm* f = MakeScrollForm();
  auto* wide = new TPanel(f);
  wide->SetBounds(400, 10, 40, 40);
  wide->SetParent(f);
  Pump();
  HWND h = f->Handle();
  EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_HSCROLL, 0);
  EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
  f->ScrollInView(Far);
  TRect cr = f->ClientRect();
  EXPECT_EQ(Far->Top() + Far->Height(), cr.Height());  // its bottom edge at the client's bottom
  EXPECT_EQ(GetScrollPos(h, SB_VERT), f->ScrollPos().Y);
  f->ScrollInView(wide);  // above the view now: it comes down into it too
  EXPECT_EQ(wide->Left() + wide->Width(), cr.Width());
  EXPECT_EQ(wide->Top(), 0);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), f->ScrollPos().X);
  SendMessage(h, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(f->ScrollPos().X, 0);
  EXPECT_EQ(wide->Left(), 400);
  Pump();
  TBitmap32 pic;
  kxwin::ComposeWindow(h, pic);
  std::filesystem::create_directories("/tmp/platform");
  SavePNG(pic, "/tmp/platform/scroll_form.png");  // both bars, the vertical one a little down
}

// ----- scaling -----------------------------------------------------------------------------------

TEST_F(VclTest, ScaleByScalesBoundsAndOwnFontsOfTheWholeTree) {
  TForm* f = MakeForm(50, 60, 300, 200);
  auto* outer = new TPanel(f);
  outer->SetBounds(10, 20, 100, 60);
  outer->SetParent(f);
  auto* inner = new TPanel(f);
  inner->SetBounds(5, 7, 30, 11);
  inner->SetParent(outer);
  inner->SetParentFont(false);
  inner->Font()->SetHeight(-12);
  outer->ScaleBy(3, 2);
  EXPECT_EQ(outer->BoundsRect(), Rect(15, 30, 165, 120));
  EXPECT_EQ(inner->BoundsRect(), Rect(8, 11, 53, 27));  // edges scaled: 5*1.5 -> 8, (5+30)*1.5 -> 53
  EXPECT_EQ(inner->Font()->Height(), -18);
  outer->ScaleBy(1, 1);  // no change
  outer->ScaleBy(1, 0);  // ignored
  EXPECT_EQ(outer->BoundsRect(), Rect(15, 30, 165, 120));
}

TEST_F(VclTest, FormsReadAtAnotherPixelsPerInchAreScaledToTheScreen) {
  RegisterClass(TForm::StaticClass());
  RegisterClass(TPanel::StaticClass());
  const std::string text =
      "object ScaledForm: TForm\n"
      "  Left = 10\n"
      "  Top = 10\n"
      "  ClientWidth = 288\n"
      "  ClientHeight = 144\n"
      "  PixelsPerInch = 144\n"
      "  object P: TPanel\n"
      "    Left = 24\n"
      "    Top = 48\n"
      "    Width = 96\n"
      "    Height = 30\n"
      "  end\n"
      "end\n";
  for (bool scaled : {true, false}) {
    SCOPED_TRACE(scaled);
    TForm f(nullptr);
    f.SetBorderStyle(bsNone);
    f.SetScaled(scaled);
    ReadComponentFromText(text, &f);
    auto* p = dynamic_cast<TPanel*>(f.FindComponent("P"));
    ASSERT_NE(p, nullptr);
    if (scaled) {
      EXPECT_EQ(f.ClientWidth(), 192);  // 288 * 96 / 144
      EXPECT_EQ(f.ClientHeight(), 96);
      EXPECT_EQ(p->BoundsRect(), Rect(16, 32, 80, 52));
      EXPECT_EQ(f.Left(), 10);  // the form keeps its place
      EXPECT_EQ(f.PixelsPerInch(), Screen->PixelsPerInch());
    } else {
      EXPECT_EQ(f.ClientWidth(), 288);
      EXPECT_EQ(p->BoundsRect(), Rect(24, 48, 120, 78));
    }
  }
}

// ----- TBitmap's canvas ------------------------------------------------------------------------------

TEST_F(VclTest, BitmapCanvasDrawsIntoTheBitmapAndFollowsItsSize) {
  TBitmap bmp(20, 10);
  TCanvas* c = bmp.Canvas();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(bmp.Canvas(), c);  // one canvas per bitmap
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(2, 2, 6, 6));
  EXPECT_EQ(bmp.Bitmap32().Pixel(3, 3) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(bmp.Bitmap32().Pixel(7, 3) & 0xFFFFFFu, 0x000000u);
  bmp.SetSize(40, 30);
  c->Brush()->SetColor(clLime);
  c->FillRect(Rect(30, 20, 35, 25));  // outside the old size
  EXPECT_EQ(bmp.Bitmap32().Pixel(32, 22) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(bmp.Bitmap32().Pixel(3, 3) & 0xFFFFFFu, 0xFF0000u);  // kept
  c->Pen()->SetColor(clBlue);
  c->MoveTo(0, 29);
  c->LineTo(40, 29);
  EXPECT_EQ(bmp.Bitmap32().Pixel(39, 29) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_GT(c->TextWidth("abc"), 0);
}

}  // namespace
