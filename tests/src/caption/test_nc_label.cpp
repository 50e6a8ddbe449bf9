// The caption label in a host window: its starting caption, its measured size and the pixels it
// paints into the title bitmap (plain and anti-aliased text, maximum width with and without an
// ellipsis), the glow behind it, and re-measuring after changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "helpers_nchost.h"
#include "uKxSkinNCLabel.h"
#include "vcl/Canvas.h"
#include "vcl/Graphics.h"
#include "vcl/Streaming.h"
#include "win/TextDraw.h"

namespace {

constexpr TColor kTextColor = 0x00FFFFFF;  // white text on the dark test title

// Size of Text in Font as the canvas measures one line.
SIZE Extent(TFont* Font, const std::string& Text) {
  // The 1 x 1 bitmap only gives the canvas a surface; nothing is drawn, only the line is measured.
  TBitmap32 scratch(1, 1);
  TCanvas c(&scratch);
  c.SetFont(Font);
  return c.TextExtent(Text);
}

// The text a DrawText call would show in Width pixels with an end ellipsis.
std::string EndEllipsized(TFont* Font, const std::string& Text, int Width) {
  TBitmap32 scratch(Width, 40);
  TCanvas c(&scratch);
  c.SetFont(Font);
  c.Brush()->SetStyle(bsClear);
  TRect r{0, 0, Width, 40};
  std::string s = Text;
  // tfModifyString makes TextRect write the shortened text back into s, which is what is returned.
  // The clear brush leaves the scratch bitmap unfilled.
  c.TextRect(r, s, TTextFormat{tfEndEllipsis, tfModifyString});
  return s;
}

// Bounding box of the pixels that differ from the title colour (empty when none).
TRect InkBounds(const TBitmap32& B) {
  // The rect starts inverted, with Left at the width and Right at 0. If no pixel differs, Right
  // never passes Left, and an empty rect is returned.
  TRect r{B.Width(), B.Height(), 0, 0};
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x)
      if (B.Pixel(x, y) != TNCTestHost::TitleColor) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r.Right > r.Left ? r : TRect{};
}

// Walks A's size only, so B must be at least as large as A.
int CountDiffering(const TBitmap32& A, const TBitmap32& B) {
  int n = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) n += A.Pixel(x, y) != B.Pixel(x, y);
  return n;
}

class NCLabelTest : public NCTest {
 protected:
  // Sets the caption and white font, then pumps pending messages before returning the label to the
  // test.
  TKxSkinNCLabel* MakeLabel(TNCTestHost* Host, const std::string& Caption) {
    auto* l = new TKxSkinNCLabel(Host->Form());
    l->SetCaption(Caption);
    l->Font()->SetColor(kTextColor);
    Pump();
    return l;
  }
};

TEST_F(NCLabelTest, StartsWithTheOwnerFormsCaptionOrItsOwnName) {
  TNCTestHost* host = MakeHost();
  host->Form()->SetCaption("Document - Editor");
  auto* onForm = new TKxSkinNCLabel(host->Form());
  EXPECT_EQ(onForm->Caption(), "Document - Editor");
  EXPECT_EQ(onForm->Pos()->XValue(), 5);
  EXPECT_EQ(onForm->Pos()->YValue(), 5);
  // On a form the label starts with the form's caption, at (5, 5), capturing the mouse.
  EXPECT_TRUE(onForm->CaptureMouse());

  TComponent owner(nullptr);
  auto* loose = new TKxSkinNCLabel(&owner);
  // When the owner is not a form, or there is no owner, the caption falls back to "NCLabel".
  EXPECT_EQ(loose->Caption(), "NCLabel");
  auto* orphan = new TKxSkinNCLabel(nullptr);
  EXPECT_EQ(orphan->Caption(), "NCLabel");
  // With no owner, nothing else frees this label.
  delete orphan;
}

struct PaintCase {
  const char* Name;
  const char* Caption;
  int MaxWidth;
  // A MaxWidth of 0 means no maximum; RenderText chooses the renderer path instead of plain text
  // drawing.
  TEllipsisPosition Ellipsis;
  bool RenderText;
};

TEST_F(NCLabelTest, MeasuresAndPaintsInsideItsRectangle) {
  const std::string longText = "A rather long dialog title that will not fit";
  const PaintCase cases[] = {
      {"plain", "Caption text", 0, epNone, false},
      {"renderer", "Caption text", 0, epNone, true},
      {"end ellipsis", longText.c_str(), 100, epEndEllipsis, false},
      {"end ellipsis, renderer", longText.c_str(), 100, epEndEllipsis, true},
      {"cut without ellipsis", longText.c_str(), 100, epNone, false},
      {"wider than the text", "Short", 120, epEndEllipsis, false},
  };
  for (const PaintCase& pc : cases) {
    SCOPED_TRACE(pc.Name);
    TNCTestHost* host = MakeHost(100, 100, 400, 300);
    TKxSkinNCLabel* l = MakeLabel(host, pc.Caption);
    l->SetMaxWidth(pc.MaxWidth);
    l->SetEllipsisPosition(pc.Ellipsis);
    l->SetRenderText(pc.RenderText);
    // Measured in the label's own font, so the expected size matches what the label computes.
    const SIZE text = Extent(l->Font(), pc.Caption);
    ASSERT_GT(text.cx, 0);
    EXPECT_EQ(l->Width(), pc.MaxWidth ? pc.MaxWidth : text.cx);
    EXPECT_EQ(l->Height(), text.cy);
    EXPECT_EQ(l->ClientRect(), (TRect{5, 5, 5 + l->Width(), 5 + text.cy}));

    host->PaintTitle();
    const TRect ink = InkBounds(host->Title);
    ASSERT_FALSE(ink.IsEmpty()) << "the text is painted";
    // All painted pixels must lie inside the label's rectangle starting at (5, 5).
    EXPECT_GE(ink.Left, 5);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Right, 5 + l->Width());
    EXPECT_LE(ink.Bottom, 5 + text.cy);
    // Only cases where the text is wider than the maximum reach this check: here the long title
    // against 100 pixels.
    if (pc.MaxWidth != 0 && text.cx > pc.MaxWidth) {
      // Shortened: the picture is that of the shortened text (with dots) or of the text cut at the
      // right edge (without), never the full caption.
      TBitmap32 cut;
      cut.Assign(host->Title);
      const std::string shown =
          pc.Ellipsis == epEndEllipsis ? EndEllipsized(l->Font(), pc.Caption, pc.MaxWidth) : pc.Caption;
      if (pc.Ellipsis == epEndEllipsis) {
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_LT(shown.size(), std::string(pc.Caption).size());
      }
      // The same label without a maximum width, showing `shown`, clipped to the label's width.
      l->SetMaxWidth(0);
      l->SetCaption(shown);
      host->PaintTitle();
      host->Title.FillRect(5 + pc.MaxWidth, 0, host->Title.Width(), host->Title.Height(), TNCTestHost::TitleColor);
      EXPECT_EQ(CountDiffering(cut, host->Title), 0);
    }
  }
}

TEST_F(NCLabelTest, PlainAndRendererTextStandAtTheSamePlace) {
  TNCTestHost* host = MakeHost();
  TKxSkinNCLabel* l = MakeLabel(host, "Glyphs");
  host->PaintTitle();
  const TRect plain = InkBounds(host->Title);
  l->SetRenderText(true);
  host->PaintTitle();
  const TRect rendered = InkBounds(host->Title);
  // Each edge of the rendered text may differ from the plain text by at most one pixel.
  EXPECT_LE(std::abs(plain.Left - rendered.Left), 1);
  EXPECT_LE(std::abs(plain.Top - rendered.Top), 1);
  EXPECT_LE(std::abs(plain.Right - rendered.Right), 1);
  EXPECT_LE(std::abs(plain.Bottom - rendered.Bottom), 1);
  // The text colour is the font's: the most covered pixels are (near) white.
  int brightest = 0;
  for (int y = rendered.Top; y < rendered.Bottom; ++y)
    for (int x = rendered.Left; x < rendered.Right; ++x) {
      const TColor32 c = host->Title.Pixel(x, y);
      // The smallest of the three channels measures whiteness: a pixel counts as white only if
      // red, green and blue are all high.
      brightest = std::max(brightest, std::min({RedComponent(c), GreenComponent(c), BlueComponent(c)}));
    }
  EXPECT_GE(brightest, 0xE0);
}

TEST_F(NCLabelTest, GlowPullsTheLabelsBackgroundTowardsItsColourAndStaysInside) {
  TNCTestHost* host = MakeHost();
  TKxSkinNCLabel* l = MakeLabel(host, "Glow");
  // Black glyphs keep the text apart from the yellow glow counted below.
  l->Font()->SetColor(clBlack);
  host->PaintTitle();
  TBitmap32 plain;
  plain.Assign(host->Title);

  TKxLightClass light;
  light.SetActive(true);
  light.SetColor(clYellow);
  l->SetLight(&light);
  l->Light()->SetBlurRadius(4);
  EXPECT_TRUE(l->Light()->Active());
  host->PaintTitle();
  const TRect r = l->ClientRect();
  int changed = 0, yellowish = 0, outside = 0;
  for (int y = 0; y < plain.Height(); ++y)
    for (int x = 0; x < plain.Width(); ++x) {
      const TColor32 before = plain.Pixel(x, y), after = host->Title.Pixel(x, y);
      // Pixels outside the label's rect are only counted, and that count must stay zero.
      if (!r.Contains(TPoint{x, y})) {
        outside += before != after;
        continue;
      }
      if (before != after) ++changed;
      // Away from the black glyphs the title turns yellow: red and green rise over blue.
      if (before == TNCTestHost::TitleColor && RedComponent(after) > BlueComponent(after) + 40 &&
          GreenComponent(after) > BlueComponent(after) + 40)
        ++yellowish;
    }
  EXPECT_EQ(outside, 0) << "the glow is painted inside the label only";
  EXPECT_GT(changed, 0);
  EXPECT_GT(yellowish, 0);

  // A stronger glow (more passes) pulls further.
  TBitmap32 soft;
  soft.Assign(host->Title);
  l->Light()->SetBlurRadius(12);
  host->PaintTitle();
  int stronger = 0;
  // Compared with the radius-4 picture, a pixel counts as pulled further if it lost blue or gained
  // red.
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      stronger += BlueComponent(host->Title.Pixel(x, y)) < BlueComponent(soft.Pixel(x, y)) ||
                  RedComponent(host->Title.Pixel(x, y)) > RedComponent(soft.Pixel(x, y));
  EXPECT_GT(stronger, 0);

  // Switched off, the label paints as before.
  l->Light()->SetActive(false);
  host->PaintTitle();
  // With the light inactive, the picture must match the one painted before any glow.
  EXPECT_EQ(CountDiffering(plain, host->Title), 0);
}

TEST_F(NCLabelTest, ChangesMeasureAgainAndRepaint) {
  TNCTestHost* host = MakeHost();
  TKxSkinNCLabel* l = MakeLabel(host, "Size");
  const int w0 = l->Width(), h0 = l->Height();
  struct Step {
    const char* Name;
    std::function<void()> Change;
    bool Repaints;
  } const steps[] = {
      {"longer caption", [&] { l->SetCaption("Size and more"); }, true},
      {"bigger font", [&] { l->Font()->SetHeight(-20); }, true},
      {"maximum width", [&] { l->SetMaxWidth(60); }, true},
      {"ellipsis", [&] { l->SetEllipsisPosition(epEndEllipsis); }, true},
      {"same ellipsis again", [&] { l->SetEllipsisPosition(epEndEllipsis); }, false},
      {"negative maximum width counts as none", [&] { l->SetMaxWidth(-5); }, true},
      {"render text only stores", [&] { l->SetRenderText(true); }, false},
      {"capture only stores", [&] { l->SetCaptureMouse(false); }, false},
  };
  for (const Step& s : steps) {
    const int before = host->Invalidates;
    s.Change();
    EXPECT_EQ(host->Invalidates > before, s.Repaints) << s.Name;
  }
  // The -5 step leaves no maximum, so the width falls back to the measured text.
  EXPECT_EQ(l->MaxWidth(), 0);
  // The measurement uses the final caption and the -20 font height; the earlier maximum width of
  // 60 no longer applies.
  const SIZE big = Extent(l->Font(), "Size and more");
  EXPECT_EQ(l->Width(), big.cx);
  EXPECT_EQ(l->Height(), big.cy);
  EXPECT_GT(l->Width(), w0);
  EXPECT_GT(l->Height(), h0);
  l->SetMaxWidth(60);
  EXPECT_EQ(l->Width(), 60);
}

// A stored label comes back with its settings.
TEST_F(NCLabelTest, RoundTripsThroughTheStoredText) {
  // Registration lets the reader rebuild the label by class name. The light's Active flag and the
  // font height are nested properties, and they must come back as well.
  RegisterKxSkinNCLabelClasses();
  TDataModule module(nullptr);
  module.SetName("Module");
  auto* l = new TKxSkinNCLabel(&module);
  l->SetName("Title");
  l->SetCaption("Stored title");
  l->SetMaxWidth(80);
  l->SetEllipsisPosition(epPathEllipsis);
  l->SetCaptureMouse(false);
  l->SetRenderText(true);
  l->Light()->SetActive(true);
  l->Font()->SetHeight(-15);
  const std::string text = ComponentToText(&module);

  TDataModule copy(nullptr);
  ReadComponentFromText(text, &copy);
  auto* back = dynamic_cast<TKxSkinNCLabel*>(copy.FindComponent("Title"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Caption(), "Stored title");
  EXPECT_EQ(back->MaxWidth(), 80);
  EXPECT_EQ(back->EllipsisPosition(), epPathEllipsis);
  EXPECT_FALSE(back->CaptureMouse());
  EXPECT_TRUE(back->RenderText());
  EXPECT_TRUE(back->Light()->Active());
  EXPECT_EQ(back->Font()->Height(), -15);
}

}  // namespace
