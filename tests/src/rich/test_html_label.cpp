// The HTML label control: sizing to its markup, the layout rectangle of every alignment, hovering
// and clicking links (cursor, hot colour, the click event and its mouse buttons, leaving), the
// embossed disabled look without colour markup, and the stored sub/superscript ratio.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../controls/skinctrl_fixture.h"
#include "uKxSkinHtmlLabel.h"
#include "vcl/Canvas.h"
#include "vcl/Streaming.h"

namespace {

// A monospaced font makes every character A pixels wide, so each expected width below is a whole
// multiple of A.
const char* const kMono = "DejaVu Sans Mono";
constexpr int kSize = 12;

class HtmlLabelTest : public SkinCtrlTest {
 protected:
  // Builds a white form and a label at (10,10), then measures A and H on a separate canvas with
  // the same font and size, so expected sizes match the label's own measurements. The final Pump
  // lets creation and parenting messages settle before any test reads sizes.
  void SetUp() override {
    SkinCtrlTest::SetUp();
    Form = MakeForm(100, 100, 400, 300);
    Form->SetColor(clWhite);
    Label = new TKxSkinHtmlLabel(Form);
    Label->Font()->SetName(kMono);
    Label->Font()->SetSize(kSize);
    Label->Font()->SetColor(clBlack);
    Label->SetParent(Form);
    Label->SetLeft(10);
    Label->SetTop(10);
    TCanvas c;
    c.Font()->SetName(kMono);
    c.Font()->SetSize(kSize);
    A = c.TextWidth("M");
    H = CanvasMaxTextHeight(&c);
    Pump();
  }
  // Invalidates first so the paint reflects the current state. The returned reference is the
  // label's own background bitmap, so the next call repaints the same buffer; read the result
  // before calling this again.
  TBitmap32& Painted() {
    Label->Invalidate();
    Paint();
    return *Label->BackgroundPicture();
  }
  // Moves the mouse to a point of the label's client area.
  void Hover(int x, int y) {
    const TPoint p = Label->ClientToScreen(Point(x, y));
    MoveTo(p.X, p.Y);
  }
  // Moves the mouse before pressing so the hover state is current. Pumping after the press and
  // again after the release delivers them as separate messages.
  void Click(kxwin::MouseButton b, int x, int y) {
    const TPoint p = Label->ClientToScreen(Point(x, y));
    MoveTo(p.X, p.Y);
    kxwin::InjectMouseButton(b, true, p.X, p.Y);
    Pump();
    kxwin::InjectMouseButton(b, false, p.X, p.Y);
    Pump();
  }
  // Clamps the rectangle to the bitmap, so a rectangle partly outside it counts only the pixels
  // inside.
  static int CountPixels(const TBitmap32& b, const TRect& r, bool (*pred)(TColor32)) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x) n += pred(b.Pixel(x, y)) ? 1 : 0;
    return n;
  }
  // Blue matches the link's normal colour, Red its hot colour or red font markup. Ink matches any
  // pixel that is not near white, because the background is white (255 in every component).
  static bool Blue(TColor32 c) { return BlueComponent(c) > 150 && RedComponent(c) < 100; }
  static bool Red(TColor32 c) { return RedComponent(c) > 150 && BlueComponent(c) < 100 && GreenComponent(c) < 100; }
  static bool Ink(TColor32 c) { return RedComponent(c) < 200 || BlueComponent(c) < 200; }

  TForm* Form = nullptr;
  TKxSkinHtmlLabel* Label = nullptr;
  int A = 0, H = 0;
};

TEST_F(HtmlLabelTest, Defaults) {
  EXPECT_TRUE(Label->AutoSize());
  EXPECT_EQ(Label->HyperLinkMouseButtons(), TKxSkinHTLabelMouseButtons{mbLeft});
  EXPECT_EQ(Label->HyperLinkFontHotColor(), clRed);
  EXPECT_EQ(Label->SuperSubScriptRatio(), 2.0 / 3.0);
  EXPECT_FALSE(Label->HyperlinkHovered());
  EXPECT_EQ(Label->AlignmentHorizontal(), taLeftJustify);
  EXPECT_EQ(Label->AlignmentVertical(), taAlignTop);
}

TEST_F(HtmlLabelTest, AutoSizeMeasuresTheMarkup) {
  Label->SetCaption("abc<BR>abcdef");
  EXPECT_EQ(Label->Width(), 6 * A);
  // Each line is H tall and the label adds one pixel, so the single line below gives H + 1.
  EXPECT_EQ(Label->Height(), 2 * H + 1);
  Label->SetCaption("<B>ab</B>");
  EXPECT_EQ(Label->Width(), 2 * A);
  EXPECT_EQ(Label->Height(), H + 1);
  // Markup asking for the largest font and rules still gives a bounded label.
  std::string huge = "<FONT SIZE=100000>" + std::string(60, 'W');  // 60 x 115 px
  for (int k = 0; k < 60; ++k) huge += "<HR SIZE=999999>";  // 60 x 101 px
  Label->SetCaption(huge);
  // Width is clamped to KxHtmlMaxExtent, and height to the same bound plus the usual extra pixel.
  EXPECT_EQ(Label->Width(), KxHtmlMaxExtent);
  EXPECT_EQ(Label->Height(), KxHtmlMaxExtent + 1);
  // No sizing while AutoSize is off or the rounded background is on.
  Label->SetAutoSize(false);
  Label->SetCaption("x");
  // With AutoSize off, the clamped width from the huge caption stays; turning it back on
  // re-measures at once ("x" gives A).
  EXPECT_EQ(Label->Width(), KxHtmlMaxExtent);
  Label->SetAutoSize(true);
  EXPECT_EQ(Label->Width(), A);
  Label->SetRoundBackground(true);
  Label->SetCaption("xyz");
  // While the rounded background is on, the width stays at A from "x" even though the caption is
  // now "xyz"; switching it off re-measures to 3 * A.
  EXPECT_EQ(Label->Width(), A);
  Label->SetRoundBackground(false);
  EXPECT_EQ(Label->Width(), 3 * A);
}

TEST_F(HtmlLabelTest, LayoutRectFollowsTheAlignment) {
  Label->SetAutoSize(false);
  Label->SetBounds(10, 10, 200, 60);
  Label->SetCaption("abc");
  struct Case {
    TAlignment Horz;
    TVerticalAlignment Vert;
    int Left, Top;
  };
  // The text is 3 * A wide in a 200 by 60 client. With A = 7, right alignment gives left 179 and
  // centring gives (200 - 21) / 2 = 89 by integer division; vertical cases use the text height H +
  // 1.
  const Case cases[] = {
      {taLeftJustify, taAlignTop, 0, 0},
      {taRightJustify, taAlignTop, 200 - 3 * A, 0},
      {taCenter, taAlignTop, (200 - 3 * A) / 2, 0},
      {taLeftJustify, taAlignBottom, 0, 60 - (H + 1)},
      {taLeftJustify, taVerticalCenter, 0, (60 - (H + 1)) / 2},
  };
  for (const Case& c : cases) {
    Label->SetAlignmentHorizontal(c.Horz);
    Label->SetAlignmentVertical(c.Vert);
    // The layout rectangle is read after a paint so it reflects the alignment just set.
    Painted();
    EXPECT_EQ(Label->LayoutRect(), Rect(c.Left, c.Top, 200, 60)) << c.Horz << " " << c.Vert;
  }
  // Right alignment: the text ends at the client edge.
  Label->SetAlignmentHorizontal(taRightJustify);
  Label->SetAlignmentVertical(taAlignTop);
  const TBitmap32& b = Painted();
  // Columns are scanned left to right, so lastInk ends as the rightmost column with ink; it must
  // fall inside the last character cell.
  int lastInk = -1;
  for (int x = 0; x < b.Width(); ++x)
    for (int y = 0; y < b.Height(); ++y)
      if (Ink(b.Pixel(x, y))) lastInk = x;
  EXPECT_GT(lastInk, 200 - A);
  EXPECT_LT(lastInk, 200);
}

TEST_F(HtmlLabelTest, HoverAndClickALink) {
  Label->SetCaption("go <A HREF='page1'>here</A>");
  std::vector<std::string> clicks;
  Label->OnHyperLinkClick = [&](TObject* sender, const std::string& link) {
    EXPECT_EQ(sender, Label);
    clicks.push_back(link);
  };
  // "go " is three characters and "here" four, so the link spans columns 3 * A to 7 * A.
  const TRect link = Rect(3 * A, 0, 7 * A, H);
  EXPECT_GT(CountPixels(Painted(), link, Blue), 5);

  // Two pixels into the first letter of the link.
  Hover(3 * A + 2, H / 2);
  EXPECT_TRUE(Label->HyperlinkHovered());
  EXPECT_EQ(Label->Cursor(), crHandPoint);
  const TBitmap32& hot = Painted();
  EXPECT_GT(CountPixels(hot, link, Red), 5);
  EXPECT_EQ(CountPixels(hot, link, Blue), 0);

  Hover(A, H / 2);  // over "go"
  EXPECT_FALSE(Label->HyperlinkHovered());
  EXPECT_EQ(Label->Cursor(), crDefault);
  EXPECT_EQ(CountPixels(Painted(), link, Red), 0);

  // A click over "go" fires nothing; 5 * A lies inside "here".
  Click(kxwin::MouseButton::Left, A, H / 2);
  EXPECT_TRUE(clicks.empty());
  Click(kxwin::MouseButton::Left, 5 * A, H / 2);
  EXPECT_EQ(clicks, std::vector<std::string>{"page1"});

  // Only the chosen buttons activate links.
  Label->SetHyperLinkMouseButtons(TKxSkinHTLabelMouseButtons{mbRight});
  // Once only the right button is chosen, a left click leaves the count at one.
  Click(kxwin::MouseButton::Left, 5 * A, H / 2);
  EXPECT_EQ(clicks.size(), 1u);
  Click(kxwin::MouseButton::Right, 5 * A, H / 2);
  EXPECT_EQ(clicks, (std::vector<std::string>{"page1", "page1"}));

  // Leaving the label un-hovers it and forgets the mouse.
  Hover(5 * A, H / 2);
  EXPECT_TRUE(Label->HyperlinkHovered());
  // A point on the form well below the label, which is sized to its one-line caption.
  const TPoint outside = Form->ClientToScreen(Point(300, 250));
  MoveTo(outside.X, outside.Y);
  EXPECT_FALSE(Label->HyperlinkHovered());
  EXPECT_EQ(CountPixels(Painted(), link, Red), 0);
}

TEST_F(HtmlLabelTest, DisabledShowsNoColourMarkup) {
  Label->SetCaption("<FONT COLOR=clRed>red</FONT> <A HREF=a>link</A>");
  const TBitmap32& on = Painted();
  EXPECT_GT(CountPixels(on, Label->ClientRect(), Red), 5);
  EXPECT_GT(CountPixels(on, Label->ClientRect(), Blue), 5);
  Label->SetEnabled(false);
  const TBitmap32& off = Painted();
  EXPECT_EQ(CountPixels(off, Label->ClientRect(), Red), 0);
  EXPECT_EQ(CountPixels(off, Label->ClientRect(), Blue), 0);
  // With colour dropped, the text must still be drawn: more than ten non-white pixels.
  EXPECT_GT(CountPixels(off, Label->ClientRect(), Ink), 10);
}

TEST_F(HtmlLabelTest, RatioIsStoredOnlyWhenChanged) {
  Label->SetName("Html");
  Label->SetCaption("x<SUP>2</SUP>");
  // The default ratio of 2/3 is not streamed; a changed one is.
  EXPECT_EQ(ComponentToText(Label).find("SuperSubScriptRatio"), std::string::npos);
  Label->SetSuperSubScriptRatio(0.5);
  EXPECT_NE(ComponentToText(Label).find("SuperSubScriptRatio"), std::string::npos);
}

}  // namespace
