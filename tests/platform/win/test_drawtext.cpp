// DrawText and the DC text functions on a bitmap DC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/Bitmap32.h"
#include "gfx/Text.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// Every test draws onto a 300 by 120 white bitmap through a DC holding a Tahoma font of lfHeight
// -12. Desc and LineH describe that same font, so expected widths and heights come from TextWidth
// and GetFontMetrics rather than from fixed pixel counts.
class DrawTextTest : public ::testing::Test {
 protected:
  // The window system is reset before anything is created. The font is selected into the DC before
  // any test body runs, because every DrawText call measures with whatever font the DC holds.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Bmp.SetSize(300, 120);
    Bmp.Clear(clWhite32);
    Dc = CreateBitmap32DC(&Bmp);
    LOGFONT lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Tahoma");
    Font = CreateFontIndirect(&lf);
    SelectObject(Dc, Font);
    // Desc is built from the same LOGFONT that made Font, so a test can compare DC results with
    // TextWidth(Desc, ...) exactly.
    Desc = kxwin::LogFontToDesc(lf);
    LineH = GetFontMetrics(Desc).Height;
  }
  // The DC is deleted while it still holds Font, then Font itself is deleted. The reset comes last
  // so the next test starts from an empty window system.
  void TearDown() override {
    DeleteDC(Dc);
    DeleteObject(Font);
    kxwin::ResetWindowSystem();
  }
  // Bounding box of the non-white pixels.
  TRect Ink() const {
    // The box starts inverted, with Left and Top at the far edge and Right and Bottom at zero, so
    // the first inked pixel sets all four sides; with no ink it stays inverted, which
    // CalcRectMeasuresWithoutDrawing expects IsEmpty to report. Alpha is masked off, so only the
    // colour decides, and Right and Bottom are exclusive: one dark pixel at (3, 7) gives {3, 7, 4,
    // 8}.
    TRect r{Bmp.Width(), Bmp.Height(), 0, 0};
    for (int y = 0; y < Bmp.Height(); ++y)
      for (int x = 0; x < Bmp.Width(); ++x)
        if ((Bmp.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }
  TBitmap32 Bmp;
  HDC Dc = nullptr;
  HFONT Font = nullptr;
  TFontDesc Desc;
  int LineH = 0;
};

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
  // A zero-size rectangle at (10, 5): DT_CALCRECT keeps its top-left corner, grows it to the
  // text's extent and returns the height.
  RECT r = Rect(10, 5, 10, 5);
  int h = DrawText(Dc, "Hello world", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(h, LineH);
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 5);
  EXPECT_EQ(r.Width(), TextWidth(Desc, "Hello world"));
  EXPECT_EQ(r.Height(), LineH);
  EXPECT_TRUE(Ink().IsEmpty());  // nothing drawn
  // prefixes: '&' is not measured, '&&' is one '&'; DT_NOPREFIX measures it
  RECT a = Rect(0, 0, 0, 0), b = a, c = a;
  DrawText(Dc, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawText(Dc, "File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
  DrawText(Dc, "&File", -1, &c, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_GT(c.Width(), b.Width());
  // line feeds count without word breaks; count limits the text
  RECT m = Rect(0, 0, 0, 0);
  // '\n' and "\r\n" each end a line even without DT_WORDBREAK, so three lines come back as three
  // line heights.
  EXPECT_EQ(DrawText(Dc, "one\ntwo\r\nthree", -1, &m, DT_CALCRECT), 3 * LineH);
  RECT part = Rect(0, 0, 0, 0);
  DrawText(Dc, "Hello world", 5, &part, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(part.Width(), TextWidth(Desc, "Hello"));
}

TEST_F(DrawTextTest, WordBreakWrapsIntoLinesNoWiderThanTheRectangle) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  // With width 90 and no height, DT_CALCRECT wraps at word breaks and returns a whole number of
  // lines, at least three for this sentence. It also narrows the rectangle to the widest line.
  RECT r = Rect(0, 0, 90, 0);
  int h = DrawText(Dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(h, 3 * LineH);
  EXPECT_EQ(h % LineH, 0);
  EXPECT_LE(r.Width(), 90);
  // drawn: ink stays inside the rectangle's width, on as many lines
  RECT d = Rect(5, 5, 95, 115);
  // Drawn without DT_CALCRECT into the range 5 to 95 across, the ink must start and end inside
  // that range and span more than two line heights.
  DrawText(Dc, text, -1, &d, DT_WORDBREAK);
  TRect ink = Ink();
  EXPECT_GE(ink.Left, 5);
  EXPECT_LE(ink.Right, 95);
  EXPECT_GT(ink.Height(), 2 * LineH);
}

TEST_F(DrawTextTest, AlignmentAndVerticalCentring) {
  RECT r = Rect(0, 0, 300, 120);
  // Right-aligned and vertically centred in the full bitmap, the ink starts in the right third and
  // its middle lies within about half a line of y = 60. With LineH 15, for example, the line's top
  // is (120 - 15) / 2 = 52 and DrawText returns 52 + 15 = 67.
  int h = DrawText(Dc, "Right", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
  TRect ink = Ink();
  EXPECT_GT(ink.Left, 200);
  EXPECT_LE(ink.Right, 300);
  EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 60, LineH / 2 + 1);
  EXPECT_EQ(h, (120 - LineH) / 2 + LineH);  // offset from the top to the text's bottom
  // Cleared so that the second check sees only the new text's ink.
  Bmp.Clear(clWhite32);
  r = Rect(0, 0, 300, 120);
  // DT_BOTTOM puts the line's top at 120 - LineH, so no ink may start above that. DT_CENTER keeps
  // the ink's midpoint within 3 pixels of x = 150.
  DrawText(Dc, "Bottom", -1, &r, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
  ink = Ink();
  EXPECT_GT(ink.Top, 120 - LineH - 1);
  EXPECT_NEAR((ink.Left + ink.Right) / 2, 150, 3);
}

TEST_F(DrawTextTest, EllipsisAndModifyStringNeverOverrunTheBuffer) {
  // the buffer holds the text and a guard right after its terminator
  char buf[64];
  // The whole buffer is '#' first, then the text and its terminator are copied in. That makes
  // buf[n] the terminator and buf[n + 1] a '#' that DT_MODIFYSTRING must leave alone.
  std::memset(buf, '#', sizeof buf);
  const char* text = "A rather long caption that cannot fit";
  std::size_t n = std::strlen(text);
  std::memcpy(buf, text, n + 1);
  RECT r = Rect(0, 0, 80, 20);
  // DT_MODIFYSTRING with DT_END_ELLIPSIS writes the shortened, displayed text back into buf. It
  // must be shorter than the original, end in "..." and fit the 80-pixel width.
  DrawTextEx(Dc, buf, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  std::string shown = buf;
  EXPECT_LT(shown.size(), n);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LE(TextWidth(Desc, shown), 80);
  EXPECT_EQ(buf[n + 1], '#');  // nothing written past the original text
  // an explicit count: at most count bytes are rewritten
  char two[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'X', 'Y'};
  RECT tiny = Rect(0, 0, 3, 20);
  DrawTextEx(Dc, two, 6, &tiny, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_EQ(two[6], 'X');
  EXPECT_EQ(two[7], 'Y');
  // path ellipsis keeps the last component
  char path[80] = "C:\\Program Files\\Vendor\\Product\\settings.ini";
  // The rectangle is 2 pixels wider than one shortened form. Whatever part DT_PATH_ELLIPSIS drops,
  // the result must contain "..." and still end in the 13 characters of "\\settings.ini",
  // backslash included.
  RECT pr = Rect(0, 0, TextWidth(Desc, "C:\\Pro...\\settings.ini") + 2, 20);
  DrawTextEx(Dc, path, -1, &pr, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  std::string p = path;
  EXPECT_NE(p.find("..."), std::string::npos);
  EXPECT_EQ(p.substr(p.size() - 13), "\\settings.ini");
}

TEST_F(DrawTextTest, ClippingOpaqueBackgroundAndColour) {
  // The text colour is red and the rectangle is 30 pixels wide, so without DT_NOCLIP the ink stops
  // at its right edge, x = 40.
  SetTextColor(Dc, RGB(255, 0, 0));
  RECT r = Rect(10, 10, 40, 30);  // narrower than the text
  DrawText(Dc, "Clipped text here", -1, &r, DT_SINGLELINE);
  EXPECT_LE(Ink().Right, 40);
  bool red = false;
  // Any strongly red pixel shows the text colour was used; a pixel need only be mostly red, not
  // exactly RGB(255, 0, 0).
  for (int y = 0; y < Bmp.Height(); ++y)
    for (int x = 0; x < Bmp.Width(); ++x)
      if (RedComponent(Bmp.Pixel(x, y)) > 200 && GreenComponent(Bmp.Pixel(x, y)) < 60) red = true;
  EXPECT_TRUE(red);
  Bmp.Clear(clWhite32);
  // The same call with DT_NOCLIP lets the ink pass x = 40.
  DrawText(Dc, "Clipped text here", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(Ink().Right, 40);
  // opaque mode fills the line's cell with the background colour
  Bmp.Clear(clWhite32);
  // With a blue background in OPAQUE mode, the pixel at (1, 51), inside the text's line cell, must
  // be blue. The pixel two below that cell stays white, so only the line's cell is filled, not the
  // whole 50-pixel-high rectangle.
  SetBkMode(Dc, OPAQUE);
  SetBkColor(Dc, RGB(0, 0, 255));
  RECT o = Rect(0, 50, 300, 100);
  DrawText(Dc, "Opaque", -1, &o, DT_SINGLELINE);
  EXPECT_EQ(Bmp.Pixel(1, 51) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Bmp.Pixel(1, 50 + LineH + 2) & 0xFFFFFF, 0xFFFFFFu);
  // a DC clip rectangle also clips
  Bmp.Clear(clWhite32);
  // Transparent again so no fill adds ink. The clip from IntersectClipRect stays on the DC, so
  // even a rectangle as wide as the bitmap draws nothing right of x = 20.
  SetBkMode(Dc, TRANSPARENT);
  IntersectClipRect(Dc, 0, 0, 20, 120);
  RECT all = Rect(0, 0, 300, 120);
  DrawText(Dc, "Long line of text", -1, &all, DT_SINGLELINE);
  EXPECT_LE(Ink().Right, 20);
}

TEST_F(DrawTextTest, TextOutExtentsAndMetrics) {
  SIZE sz{};
  // GetTextExtentPoint32 and GetTextMetrics must agree with the fixture's Desc: the same width as
  // TextWidth, LineH as the height, and that height split exactly into ascent and descent.
  ASSERT_TRUE(GetTextExtentPoint32(Dc, "Sample", -1, &sz));
  EXPECT_EQ(sz.cx, TextWidth(Desc, "Sample"));
  EXPECT_EQ(sz.cy, LineH);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(Dc, &tm));
  EXPECT_EQ(tm.tmHeight, LineH);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  // TextOut places the cell's top-left at (100, 40), so all ink falls at x >= 100 and between y =
  // 40 and 40 + LineH.
  ASSERT_TRUE(TextOut(Dc, 100, 40, "Out", -1));
  TRect ink = Ink();
  EXPECT_GE(ink.Left, 100);
  EXPECT_GE(ink.Top, 40);
  EXPECT_LE(ink.Bottom, 40 + LineH);
  // a bold font is wider
  LOGFONT lf{};
  lf.lfHeight = -12;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Tahoma");
  HFONT bold = CreateFontIndirect(&lf);
  // SelectObject hands back the fixture's font, which is put back before the bold font is deleted,
  // so the DC never holds a deleted object.
  HGDIOBJ old = SelectObject(Dc, bold);
  SIZE bsz{};
  GetTextExtentPoint32(Dc, "Sample", -1, &bsz);
  EXPECT_GE(bsz.cx, sz.cx);
  SelectObject(Dc, old);
  DeleteObject(bold);
  // bad input fails softly
  EXPECT_EQ(DrawText(nullptr, "x", -1, nullptr, 0), 0);
  RECT r = Rect(0, 0, 10, 10);
  EXPECT_EQ(DrawText(reinterpret_cast<HDC>(std::uintptr_t(0x55)), "x", -1, &r, 0), 0);
  EXPECT_FALSE(GetTextExtentPoint32(Dc, "x", -1, nullptr));
}

}  // namespace
