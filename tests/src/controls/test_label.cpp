// The skinned label: sizing to its caption, the text rectangle and DrawText flags of every
// alignment with and without word wrap and ellipsis, where the wrapped text block lands, and the
// rounded background.
#include <gtest/gtest.h>

#include "uKxSkinLabel.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/TextDraw.h"
#include "win/Windows.h"

namespace {

// White makes text easy to find: black ink is any pixel whose low byte is below 0x80, and pixels
// showing the form are compared with this colour.
constexpr TColor kFormColor = clWhite;

class LabelTest : public ::testing::Test {
 protected:
  // Each test starts from a reset window system, with a borderless shown form and a label placed
  // at (10, 10) with black text.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(kFormColor);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    Label = new TKxSkinLabel(Form);
    Label->SetParent(Form);
    Label->SetLeft(10);
    Label->SetTop(10);
    Label->Font()->SetColor(clBlack);
    // Pumping lets the show and first paint finish before the test reads anything.
    kxwin::PumpMessages();
  }
  // The label is created with Form as its owner and is not deleted on its own; it goes with the
  // form.
  void TearDown() override {
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  // Invalidating and then pumping forces a fresh paint. The returned bitmap is the label's own
  // picture, so it changes on the next call; keep a copy (as GlowUnderTheCaption does) to compare
  // two states.
  TBitmap32& Painted() {
    Label->Invalidate();
    kxwin::PumpMessages();
    return *Label->BackgroundPicture();
  }
  // First and last rows holding a dark (text) pixel, -1 when none.
  static std::pair<int, int> InkRows(const TBitmap32& B) {
    int first = -1, last = -1;
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x)
        if ((B.Pixel(x, y) & 0xFF) < 0x80) {
          if (first < 0) first = y;
          last = y;
          // One dark pixel settles a row, so the scan moves to the next row.
          break;
        }
    return {first, last};
  }
  TForm* Form = nullptr;
  TKxSkinLabel* Label = nullptr;
};

TEST_F(LabelTest, Defaults) {
  EXPECT_TRUE(Label->AutoSize());
  EXPECT_EQ(Label->Alpha(), 0);
  EXPECT_TRUE(Label->BorderSides().Empty());
  EXPECT_EQ(Label->RoundSize(), 5);
  EXPECT_TRUE(Label->AutoInvalidate());
  EXPECT_EQ(Label->AlignmentHorizontal(), taLeftJustify);
  EXPECT_EQ(Label->AlignmentVertical(), taAlignTop);
}

// Setting an ellipsis turns AutoSize off, so later captions keep the width; switching AutoSize
// back on resizes at once.
TEST_F(LabelTest, AutoSizeFollowsTheCaptionUntilEllipsisIsSet) {
  Label->SetCaption("Hello");
  const SIZE small = KxTextExtent(Label->Font(), "Hello");
  EXPECT_EQ(Label->Width(), small.cx);
  EXPECT_EQ(Label->Height(), small.cy);
  Label->SetCaption("Hello, wider world");
  EXPECT_EQ(Label->Width(), KxTextExtent(Label->Font(), "Hello, wider world").cx);
  EXPECT_GT(Label->Width(), small.cx);
  Label->SetEllipsisPosition(epEndEllipsis);
  EXPECT_FALSE(Label->AutoSize());
  const int w = Label->Width();
  Label->SetCaption("Hi");
  EXPECT_EQ(Label->Width(), w);
  Label->SetAutoSize(true);  // sizes at once
  EXPECT_EQ(Label->Width(), KxTextExtent(Label->Font(), "Hi").cx);
}

// A font change alone leaves the size as it was; only a caption change measures again.
TEST_F(LabelTest, RunTimeFontChangeDoesNotResize) {
  Label->SetCaption("Hello");
  const int w = Label->Width();
  Label->Font()->SetSize(20);
  kxwin::PumpMessages();
  EXPECT_EQ(Label->Width(), w);
  // The next caption change sizes with the new font.
  Label->SetCaption("Hello!");
  EXPECT_EQ(Label->Width(), KxTextExtent(Label->Font(), "Hello!").cx);
}

// KxLabelTextLayout is checked directly with a label of 100 x 40 and a line height of 14.
TEST_F(LabelTest, TextLayoutByAlignment) {
  struct Case {
    TAlignment H;
    TVerticalAlignment V;
    bool Wrap;
    TEllipsisPosition E;
    TRect R;
    unsigned Flags;
  };
  // Worked cases: wrapped centred text gets top (40 - 14) / 2 = 13 and bottom 13 + 14 = 27;
  // wrapped bottom text gets top 40 - 14 = 26.
  const int W = 100, H = 40, line = 14;
  // Without wrapping, centre and bottom alignment use the whole rectangle with DT_SINGLELINE,
  // since DrawText honours DT_VCENTER and DT_BOTTOM only in single-line mode; with wrapping, the
  // rectangle itself is moved. Left and top alignment add no flag because DT_LEFT and DT_TOP are
  // zero.
  const Case cases[] = {
      {taLeftJustify, taAlignTop, false, epNone, Rect(0, 0, W, H), DT_LEFT},
      {taRightJustify, taAlignTop, false, epNone, Rect(0, 0, W, H), DT_RIGHT},
      {taCenter, taAlignBottom, false, epNone, Rect(0, 0, W, H), DT_CENTER | DT_BOTTOM | DT_SINGLELINE},
      {taLeftJustify, taVerticalCenter, false, epNone, Rect(0, 0, W, H), DT_VCENTER | DT_SINGLELINE},
      {taLeftJustify, taAlignTop, true, epNone, Rect(0, 0, W, H), DT_WORDBREAK},
      {taLeftJustify, taVerticalCenter, true, epNone, Rect(0, 13, W, 27), DT_VCENTER | DT_WORDBREAK},
      {taRightJustify, taAlignBottom, true, epNone, Rect(0, 26, W, H), DT_RIGHT | DT_BOTTOM | DT_WORDBREAK},
      {taLeftJustify, taAlignTop, false, epEndEllipsis, Rect(0, 0, W, H), DT_END_ELLIPSIS},
      {taCenter, taAlignTop, false, epPathEllipsis, Rect(0, 0, W, H), DT_CENTER | DT_PATH_ELLIPSIS},
      {taLeftJustify, taAlignTop, true, epWordEllipsis, Rect(0, 0, W, H), DT_WORDBREAK | DT_WORD_ELLIPSIS},
  };
  for (const Case& c : cases) {
    const TKxLabelTextLayout l = KxLabelTextLayout(W, H, c.H, c.V, c.Wrap, c.E, line);
    EXPECT_EQ(l.R, c.R) << c.H << " " << c.V << " " << c.Wrap << " " << c.E;
    EXPECT_EQ(l.Flags, c.Flags) << c.H << " " << c.V << " " << c.Wrap << " " << c.E;
  }
}

// The setter is spelled SetWordWap here.
TEST_F(LabelTest, WrappedCentredTextStartsAtTheMiddleLine) {
  Label->SetAutoSize(false);
  Label->SetBounds(10, 10, 200, 60);
  Label->SetCaption("Mmm");
  Label->SetWordWap(true);
  Label->SetAlignmentVertical(taVerticalCenter);
  const int h = KxTextExtent(Label->Font(), "Mmm").cy;
  const auto [first, last] = InkRows(Painted());
  ASSERT_GE(first, 0);
  // The single line of text must lie within the middle band, from (60 - h) / 2 to that plus h.
  EXPECT_GE(first, (60 - h) / 2);
  EXPECT_LT(last, (60 - h) / 2 + h);
  // Bottom alignment puts the line on the bottom of the label.
  Label->SetAlignmentVertical(taAlignBottom);
  const auto [bfirst, blast] = InkRows(Painted());
  EXPECT_GE(bfirst, 60 - h);
  EXPECT_LT(blast, 60);
}

// The label is 60 pixels wide. Ink past column 30 shows the text was drawn, not clipped away, and
// ink before 60 shows the ellipsis kept it inside the label.
TEST_F(LabelTest, EllipsisKeepsTheTextInsideANarrowLabel) {
  Label->SetCaption("A rather long caption for a small label");
  Label->SetEllipsisPosition(epEndEllipsis);
  Label->SetBounds(10, 10, 60, 20);
  const TBitmap32& b = Painted();
  EXPECT_GE(InkRows(b).first, 0);
  // The text ends in dots inside the label: the last inked column lies inside, and the pixels
  // right of it are background.
  int lastInk = -1;
  for (int x = 0; x < b.Width(); ++x)
    for (int y = 0; y < b.Height(); ++y)
      if ((b.Pixel(x, y) & 0xFF) < 0x80) lastInk = x;
  EXPECT_GT(lastInk, 30);
  EXPECT_LT(lastInk, 60);
  EXPECT_EQ(Label->Caption(), "A rather long caption for a small label");  // the caption itself is kept
}

// Turning the rounded background on raises Alpha from 0 to 255 so the colour shows.
TEST_F(LabelTest, RoundBackground) {
  Label->SetCaption("");
  Label->SetAutoSize(false);
  Label->SetBounds(10, 10, 60, 30);
  Label->SetColor(clNavy);
  Label->SetRoundBackground(true);
  EXPECT_EQ(Label->Alpha(), 255);  // made visible
  const TBitmap32& b = Painted();
  EXPECT_EQ(b.Pixel(30, 15), Color32(clNavy));
  // The corner pixel falls outside the rounding, whose default size is 5, so the form shows
  // through; the mid-left edge at (0, 15) is filled.
  EXPECT_EQ(b.Pixel(0, 0), Color32(kFormColor));  // outside the rounded corner
  EXPECT_EQ(b.Pixel(0, 15), Color32(clNavy));
  // Switching it off sizes the label to its caption again.
  Label->SetCaption("Text");
  // While the rounded background is on, neither a new caption nor AutoSize changes the width;
  // turning it off measures the caption right away.
  EXPECT_EQ(Label->Width(), 60);
  Label->SetAutoSize(true);
  EXPECT_EQ(Label->Width(), 60);  // no sizing while the rounded background is on
  Label->SetRoundBackground(false);
  EXPECT_EQ(Label->Width(), KxTextExtent(Label->Font(), "Text").cx);
}

TEST_F(LabelTest, GlowUnderTheCaption) {
  Label->SetCaption("Glow");
  Label->Font()->SetSize(14);
  // The caption is set again because a font change alone does not resize.
  Label->SetCaption("Glow!");
  TBitmap32 plain;
  plain.Assign(Painted());
  Label->Light()->SetColor(clRed);
  Label->Light()->SetBlurRadius(3);
  Label->Light()->SetActive(true);
  const TBitmap32& glow = Painted();
  int reddish = 0;
  for (int y = 0; y < glow.Height(); ++y)
    for (int x = 0; x < glow.Width(); ++x) {
      const TColor32 c = glow.Pixel(x, y), p = plain.Pixel(x, y);
      // A pixel counts as red glow when it differs from the plain paint and its red byte exceeds
      // its low byte by more than 20.
      if (c != p && ((c >> 16) & 0xFF) > (c & 0xFF) + 20) ++reddish;
    }
  EXPECT_GT(reddish, 5);
}

}  // namespace
