// The SVG brush, recolouring, grey, the SVG image list and its stored form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "uKxSkinSvgImageList.h"
#include "uKxSkinSvgLib.h"
#include "uKxSvgRender.h"
#include "vcl/Canvas.h"
#include "vcl/Streaming.h"

namespace {

const std::string kSquare =
    "<svg width=\"10\" height=\"10\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000\"/></svg>";
const std::string kRedHalf =  // a red square at half opacity
    "<svg width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\" fill=\"#ff0000\" fill-opacity=\"0.5\"/></svg>";

}  // namespace

// Each setter counts only when its value changes: the first source, the first override, grey,
// width and the first height give 5, while the repeated source, override and height add nothing.
TEST(SvgBrush, SettersFireOnlyOnChangeAndAssignFiresOnce) {
  TKxSvgBrush b;
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  b.SetSource("<svg/>");
  b.SetSource("<svg/>");
  b.SetOverrideColor(0xFF112233u);
  b.SetOverrideColor(0xFF112233u);
  b.SetGrayScale(true);
  b.SetWidth(5);
  b.SetHeight(7);
  b.SetHeight(7);
  EXPECT_EQ(changes, 5);

  TKxSvgBrush c;
  int cChanges = 0;
  c.OnChange = [&](TObject*) { ++cChanges; };
  // Assign copies all five values but raises the target's change event once, not once per value.
  c.Assign(&b);
  EXPECT_EQ(cChanges, 1);
  EXPECT_EQ(c.Source(), "<svg/>");
  EXPECT_EQ(c.OverrideColor(), 0xFF112233u);
  EXPECT_TRUE(c.GrayScale());
  EXPECT_EQ(c.Width(), 5);
  EXPECT_EQ(c.Height(), 7);
}

// With no source the original size reads as 24 x 24; with a viewBox of 0 0 30 20 it takes the
// box's width and height.
TEST(SvgBrush, OriginalSizeFallsBackTo24) {
  TKxSvgBrush b;
  float w = 0, h = 0;
  b.GetOriginalSize(w, h);
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 24);
  b.SetSource("<svg viewBox=\"0 0 30 20\"/>");
  b.GetOriginalSize(w, h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);
}

TEST(SvgRecolour, ColorTextsAndTheAttributeRule) {
  // TColor keeps red in its lowest byte, so 0x00FF901E is red 1E, green 90 and blue FF, written as
  // #1e90ff; the alpha form puts the given alpha on top with red, green and blue below it, giving
  // 0x801E90FF.
  EXPECT_EQ(ColorToHtmlColor(clRed), "#ff0000");
  EXPECT_EQ(ColorToHtmlColor(TColor(0x00FF901E)), "#1e90ff");
  EXPECT_EQ(ColorToAlphaColor(TColor(0x00FF901E), 0x80), 0x801E90FFu);

  struct Case {
    const char* In;
    const char* Out;
  };
  // Only fill and stroke attributes whose value is #000, #000000 or black, in any letter case,
  // turn red, and the attribute name is written back in lower case; style text, rgb() and
  // non-black colours keep their text.
  const Case cases[] = {
      // Double-quoted attribute forms, any letter case.
      {R"x(<path fill="#000" stroke='black'/>)x", R"x(<path fill="#ff0000" stroke='black'/>)x"},
      {R"x(<path FILL="Black" stroke="#000000"/>)x", R"x(<path fill="#ff0000" stroke="#ff0000"/>)x"},
      {R"x(<path fill="#000000"/><path stroke="#000"/>)x", R"x(<path fill="#ff0000"/><path stroke="#ff0000"/>)x"},
      // Other spellings of black stay black.
      {R"x(<path style="fill:#000" fill="rgb(0,0,0)"/>)x", R"x(<path style="fill:#000" fill="rgb(0,0,0)"/>)x"},
      {R"x(<path fill="#0000ff"/>)x", R"x(<path fill="#0000ff"/>)x"},
  };
  for (const Case& c : cases) {
    TKxSvgBrush b;
    b.SetSource(c.In);
    ApplyColorToSvg(&b, clRed);
    EXPECT_EQ(b.Source(), c.Out) << c.In;
  }
}

// The grey weights 77, 151 and 28 sum to 256, so each grey level is the weighted sum divided by
// 256, and alpha is kept, even 0.
TEST(SvgGrey, WeightsAndAlpha) {
  TBitmap32 bmp(3, 1);
  bmp.SetPixel(0, 0, Color32(255, 0, 0, 200));
  bmp.SetPixel(1, 0, Color32(0, 255, 0, 255));
  bmp.SetPixel(2, 0, Color32(10, 20, 30, 0));
  GrayscaleBitmap(bmp);
  EXPECT_EQ(bmp.Pixel(0, 0), Color32(76, 76, 76, 200));   // 77 * 255 div 256
  EXPECT_EQ(bmp.Pixel(1, 0), Color32(150, 150, 150, 255));  // 151 * 255 div 256
  EXPECT_EQ(bmp.Pixel(2, 0), Color32(18, 18, 18, 0));       // (770 + 3020 + 840) div 256
}

TEST(SvgToImage, SizesOverrideAndGrey) {
  TKxSvgBrush b;
  b.SetSource(kSquare);
  TKxSkinImage img;
  // A scale of 2 doubles the document's 10 x 10 to 20 x 20.
  ASSERT_TRUE(SvgBrushToKxSkinImage(&b, img, 2.0f, 1.0f));
  EXPECT_EQ(img.Width(), 20);
  EXPECT_EQ(img.Height(), 20);
  EXPECT_TRUE(img.IsFromSVG());
  EXPECT_EQ(img.Pixel(10, 10), Color32(0, 0, 0));
  // Setting only the width gives 6 x 10: the height still comes from the document.
  b.SetWidth(6);
  b.SetOverrideColor(0xFF00FF00u);
  ASSERT_TRUE(SvgBrushToKxSkinImage(&b, img, 1.0f, 1.0f));
  EXPECT_EQ(img.Width(), 6);
  EXPECT_EQ(img.Height(), 10);
  b.SetGrayScale(true);
  ASSERT_TRUE(SvgBrushToKxSkinImageSize(&b, img, 8, 8, 1.0f));
  // The green override turns the black square green, and grey of pure green is 151 * 255 div 256 =
  // 150.
  EXPECT_EQ(img.Pixel(4, 4), Color32(150, 150, 150));
  // An override with alpha 0 is no override.
  b.SetGrayScale(false);
  b.SetOverrideColor(0x0000FF00u);
  ASSERT_TRUE(SvgBrushToKxSkinImageSize(&b, img, 8, 8, 1.0f));
  EXPECT_EQ(img.Pixel(4, 4), Color32(0, 0, 0));
  // Blank sources draw nothing and leave the image alone.
  TKxSvgBrush blank;
  blank.SetSource("  \n");
  EXPECT_FALSE(SvgBrushToKxSkinImage(&blank, img, 1.0f, 1.0f));
  EXPECT_FALSE(SvgBrushToKxSkinImage(nullptr, img, 1.0f, 1.0f));
  // Width 8 is left from the last successful 8 x 8 render, so neither failing call touched the
  // image.
  EXPECT_EQ(img.Width(), 8);
}

TEST(SvgDraw, BlendsOverTheTargetAndSkipsEmptyRectangles) {
  TBitmap32 dst(6, 6);
  dst.Clear(Color32(0, 0, 255));
  TKxSvgBrush b;
  b.SetSource(kRedHalf);
  // The rectangle covers pixels 2 to 5, so (0, 0) stays blue, while (3, 3) mixes half red over
  // blue to about 128 red and 127 blue.
  DrawSvg(dst, Bounds(2, 2, 4, 4), &b, 1.0f);
  EXPECT_EQ(dst.Pixel(0, 0), Color32(0, 0, 255));
  TColor32 mixed = dst.Pixel(3, 3);
  EXPECT_NEAR(int(RedComponent(mixed)), 128, 2);
  EXPECT_NEAR(int(BlueComponent(mixed)), 127, 2);
  TBitmap32 before;
  before.Assign(dst);
  // A zero width or a zero height must leave every pixel as it was.
  DrawSvg(dst, Bounds(0, 0, 0, 5), &b, 1.0f);
  DrawSvg(dst, Bounds(0, 0, 5, 0), &b, 1.0f);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.Pixel(x, y), before.Pixel(x, y));
  // The canvas form lets the canvas's pixels show through as well.
  TBitmap32 target(6, 6);
  target.Clear(Color32(0, 0, 255));
  TCanvas canvas(&target);
  DrawSvg(&canvas, Bounds(2, 2, 4, 4), kRedHalf, 1.0f);
  // The canvas overload takes source text instead of a brush and must give the same mixed pixel as
  // the bitmap overload.
  EXPECT_EQ(target.Pixel(3, 3), mixed);
}

// ---- The list ----

class SvgListTest : public ::testing::Test {
 protected:
  // Each test gets a fresh list with no owner component, held and freed by the fixture.
  std::unique_ptr<TKxSkinSvgImageList> List = std::make_unique<TKxSkinSvgImageList>(nullptr);
  int Add(const std::string& Id, const std::string& Source, bool Grey = false) {
    TKxSvgBrush b;
    b.SetSource(Source);
    b.SetGrayScale(Grey);
    // Each item's description is d- plus its ID, which the first list test reads back.
    return List->AddSvg(Id, &b, "d-" + Id);
  }
};

TEST_F(SvgListTest, AddFindAndChangesMarkARefresh) {
  EXPECT_EQ(List->Width(), 16);
  EXPECT_EQ(List->Height(), 16);
  EXPECT_EQ(Add("icon_ok", kSquare), 0);
  EXPECT_EQ(Add("Other", kSquare), 1);
  // FindByResID ignores letter case but matches the whole ID, so icon does not find icon_ok.
  EXPECT_EQ(List->FindByResID("ICON_OK"), 0);
  EXPECT_EQ(List->FindByResID("icon"), -1);
  EXPECT_EQ(List->Images()->Items(1)->Description(), "d-Other");
  List->RefreshImages();
  EXPECT_FALSE(List->NeedsRefresh());
  // A description edit marks the list for refresh even though the item's stamp below stays the
  // same; a width change marks it as well.
  List->Images()->Items(0)->SetDescription("changed");
  EXPECT_TRUE(List->NeedsRefresh());
  List->RefreshImages();
  List->SetWidth(24);
  EXPECT_TRUE(List->NeedsRefresh());
  // Item stamps move with what the item renders, not with its description.
  TKxSkinSvgImageItem* item = List->Images()->Items(0);
  std::uint64_t s = item->Stamp();
  item->SetDescription("again");
  EXPECT_EQ(item->Stamp(), s);
  item->SVGData()->SetOverrideColor(0xFF0000FFu);
  EXPECT_NE(item->Stamp(), s);
}

TEST_F(SvgListTest, NativeImagesSkipBlankSourcesAndArePremultipliedCorrectly) {
  Add("A", "   ");
  Add("B", kRedHalf);
  Add("C", kSquare);
  List->SetWidth(4);
  List->SetHeight(4);
  List->RefreshImages();
  // Item A's blank source gives no image, so two images remain: index 0 is B and index 1 is C.
  ASSERT_EQ(List->Count(), 2);
  // B's half-transparent red comes back as it was rendered (straight alpha), not brightened by
  // reading straight pixels as premultiplied ones.
  TBitmap32 ref;
  // The reference renders the same document straight to a 4 x 4 bitmap, giving the alpha and red
  // the list's image must match.
  ASSERT_TRUE(RenderSvgToBitmap32(kRedHalf, &ref, 4, 4, 0, false, 1.0f));
  const TBitmap32* b = List->Image(0);
  ASSERT_NE(b, nullptr);
  TColor32 want = ref.Pixel(1, 1), got = b->Pixel(1, 1);
  EXPECT_EQ(AlphaComponent(got), AlphaComponent(want));
  EXPECT_NEAR(int(RedComponent(got)), int(RedComponent(want)), 1);
  EXPECT_EQ(GreenComponent(got), 0u);
  EXPECT_EQ(List->Image(1)->Pixel(2, 2), Color32(0, 0, 0));
  // All items gone: no stale pictures stay behind.
  List->Images()->Clear();
  List->RefreshImages();
  EXPECT_EQ(List->Count(), 0);
}

TEST_F(SvgListTest, AutoRefreshRebuildsOnceWithoutReentering) {
  int changes = 0;
  List->OnChange = [&](TObject*) { ++changes; };
  Add("B", kSquare);
  EXPECT_EQ(List->Count(), 0);  // lazy: nothing rendered yet
  List->SetAutoRefresh(true);   // a refresh was pending: done at once
  EXPECT_EQ(List->Count(), 1);
  EXPECT_FALSE(List->NeedsRefresh());
  EXPECT_FALSE(List->Refreshing());
  Add("C", kSquare);  // the change refreshes automatically; its own changes do not re-enter
  EXPECT_EQ(List->Count(), 2);
  EXPECT_FALSE(List->Refreshing());
  EXPECT_GT(changes, 0);
}

TEST_F(SvgListTest, DrawWithColorGreysByEnabledNotByTheItem) {
  Add("Plain", kSquare, false);
  Add("Grey", "<svg width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>", true);
  TBitmap32 target(40, 20);
  target.Clear(Color32(255, 255, 255));
  TCanvas canvas(&target);
  // Disabled draws the grey of the recoloured square: 77 * 255 div 256 = 76.
  List->DoDrawWithColor(0, &canvas, 0, 0, 0, clRed, false, 10, 10);  // disabled: grey of red
  EXPECT_EQ(target.Pixel(5, 5), Color32(76, 76, 76));
  List->DoDrawWithColor(0, &canvas, 10, 0, 0, clRed, true, 10, 10);  // recoloured
  EXPECT_EQ(target.Pixel(15, 5), Color32(255, 0, 0));
  List->DoDrawWithColor(1, &canvas, 20, 0, 0, clDefault, true, 10, 10);  // item's grey not used
  EXPECT_EQ(target.Pixel(25, 5), Color32(255, 0, 0));
  // Draw uses the list's own 16 x 16, so at x = 30 the red reaches (45, 15), and (39, 15) lies
  // inside it.
  List->Draw(&canvas, 30, 0, 1, true);  // the list's own 16 x 16
  EXPECT_EQ(target.Pixel(39, 15), Color32(255, 0, 0));
  // Out of range: nothing.
  TBitmap32 before;
  before.Assign(target);
  List->DoDrawWithColor(5, &canvas, 0, 0, 0, clRed, true, 10, 10);
  List->DoDrawWithColor(-1, &canvas, 0, 0, 0, clRed, true, 10, 10);
  EXPECT_EQ(target.Pixel(5, 5), before.Pixel(5, 5));
}

TEST_F(SvgListTest, StoredFormReadsBackByteForByte) {
  RegisterKxSkinSvgClasses();
  List->SetName("KxSkinImageListSvg");
  Add("one", "<svg width='2' height='2'>\n  <rect width='2' height='2'/>\n</svg>\n");
  TKxSvgBrush b;
  b.SetSource(kSquare);
  b.SetOverrideColor(0xFF2696D6u);
  b.SetGrayScale(true);
  b.SetWidth(32);
  List->AddSvg("two 'quoted'", &b, "");
  List->SetAutoRefresh(true);
  std::string text = ComponentToText(List.get());
  // The override is written as a decimal unsigned number: 0xFF2696D6 is 4280719062.
  EXPECT_NE(text.find("SVGData.OverrideColor = 4280719062"), std::string::npos) << text;
  TKxSkinSvgImageList copy(nullptr);
  ReadComponentFromText(text, &copy);
  ASSERT_EQ(copy.Images()->Count(), 2);
  EXPECT_EQ(copy.Images()->Items(0)->SVGData()->Source(), List->Images()->Items(0)->SVGData()->Source());
  EXPECT_EQ(copy.Images()->Items(1)->ResID(), "two 'quoted'");
  EXPECT_EQ(copy.Images()->Items(1)->SVGData()->Width(), 32);
  EXPECT_TRUE(copy.AutoRefresh());
  // Writing the read copy must give the original text exactly, including the quoted ID and the
  // multi-line source.
  EXPECT_EQ(ComponentToText(&copy), text);
}

TEST_F(SvgListTest, NameIndexFollowsRenamesMovesAndDeletes) {
  Add("A", kSquare);
  Add("B", kSquare);
  Add("C", kSquare);
  // Lookup trims spaces and ignores case, so " b " finds B at index 1.
  EXPECT_EQ(List->IndexOfResName(" b "), 1);
  List->Images()->Items(1)->SetResID("X");
  EXPECT_EQ(List->IndexOfResName("B"), -1);
  EXPECT_EQ(List->IndexOfResName("x"), 1);
  List->Images()->Items(2)->SetIndex(0);  // C moves to the front
  EXPECT_EQ(List->IndexOfResName("c"), 0);
  EXPECT_EQ(List->IndexOfResName("a"), 1);
  List->Images()->Delete(0);
  EXPECT_EQ(List->IndexOfResName("C"), -1);
  EXPECT_EQ(List->IndexOfResName("A"), 0);
  // Before this the list is A, X; the new a goes to index 2 and the earlier A is still the one
  // found, and once that A is deleted the list is X, a, so A is found at 1.
  Add("a", kSquare);  // a second item of the same name: the first one is found
  EXPECT_EQ(List->IndexOfResName("A"), 0);
  List->Images()->Delete(0);
  EXPECT_EQ(List->IndexOfResName("A"), 1);
}
