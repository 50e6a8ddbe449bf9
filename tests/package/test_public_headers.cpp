// An application's view of the toolkit: every public header at once, and a few symbols of each
// layer used together.
#include "kx_public_headers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

// The shift-state flags of the component library keep their plain names; the bitmap helper's
// sides are scoped, so the two never meet.
TEST(PublicHeaders, ShiftStateFlagsAndSmoothSidesLiveSideBySide) {
  static_assert(!std::is_convertible_v<TSmoothSide, int>, "the sides must stay a scoped enumeration");
  const TShiftState shift{ssLeft};
  EXPECT_TRUE(shift.Contains(ssLeft));
  EXPECT_FALSE(shift.Contains(ssRight));
  const TSmoothSides sides{TSmoothSide::ssRight, TSmoothSide::ssBottom};
  EXPECT_TRUE(sides.Contains(TSmoothSide::ssRight));
  EXPECT_TRUE(sides.Contains(TSmoothSide::ssBottom));
  EXPECT_FALSE(sides.Contains(TSmoothSide::ssLeft));
  EXPECT_FALSE(sides.Contains(TSmoothSide::ssTop));
}

TEST(PublicHeaders, SvgDocumentRendersToABitmap) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6">)"
                          R"(<rect width="8" height="6" fill="#ff0000"/></svg>)";
  float w = 0, h = 0;
  ASSERT_TRUE(GetSvgOriginalSize(svg, w, h));
  EXPECT_EQ(w, 8.f);
  EXPECT_EQ(h, 6.f);
  TBitmap32 bmp;
  ASSERT_TRUE(RenderSvgToBitmap32(svg, &bmp, 8, 6, 0, false, 1.f));
  EXPECT_EQ(bmp.Width(), 8);
  EXPECT_EQ(bmp.Pixel(4, 3), Color32(255, 0, 0));
}

// Linking the umbrella target is all it takes for the skin's SVG icons: the data module has its
// SVG list and the resource manager rasterises its items.
TEST(PublicHeaders, SkinSvgIconsResolveWithoutAnySetUp) {
  auto* list = dynamic_cast<TKxSkinSvgImageList*>(TKxSkinResManagerObj()->SvgImageList());
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->FindByResID("KxSvg_home"), 0);
  TKxSkinImage* img = TKxSkinResManagerObj()->GetSvgImageBySize("KxSvg_home", 32, 32);
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(img->IsFromSVG());
  EXPECT_EQ(img->Width(), 32);
}

// The HTML markup engine measures on a plain canvas: a line break makes two lines.
TEST(PublicHeaders, HtmlMarkupMeasures) {
  TCanvas canvas;
  const int one = HTMLTextHeight(&canvas, "a");
  EXPECT_GT(one, 1);
  EXPECT_EQ(HTMLTextHeight(&canvas, "a<BR>b"), 2 * one - 1);
  EXPECT_EQ(HTMLTextWidth(&canvas, TRect{}, TOwnerDrawState{}, "ab<BR>a"), canvas.TextWidth("ab"));
}

// A skinned form with controls, built from the public headers only, on the headless desktop: the
// title bar drags the window, the button's place is client area, and the title is painted.
TEST(PublicHeaders, SkinnedFormWithControlsOnTheHeadlessDesktop) {
  kxwin::ResetWindowSystem();
  kxhost::TDesktopOptions options;
  options.Background = Color32(0, 0, 255);
  auto host = std::make_unique<kxhost::THeadlessHost>(options);
  TKxSkinResManagerObj();
  auto* form = new TForm(nullptr);
  form->SetBounds(100, 100, 400, 300);
  new TKxSkinForm(form);
  auto* button = new TKxSkinButton(form);
  button->SetParent(form);
  button->SetBounds(20, 20, 100, 30);
  button->SetCaption("OK");
  auto* check = new TKxSkinCheckBox(form);
  check->SetParent(form);
  check->SetBounds(20, 60, 120, 17);
  form->Show();
  host->Step(300);

  const HWND h = form->Handle();
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(300, 110)), HTCAPTION);
  const TPoint inButton = button->ClientToScreen(Point(50, 15));
  EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(inButton.X, inButton.Y)), HTCLIENT);
  EXPECT_NE(host->PixelAt(300, 110), options.Background);

  check->SetChecked(true);
  EXPECT_TRUE(check->Checked());
  delete form;
  kxwin::PumpMessages();
  host.reset();
  kxwin::ResetWindowSystem();
}

}  // namespace
