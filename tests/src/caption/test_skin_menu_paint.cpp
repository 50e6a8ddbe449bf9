// The composed picture of a skinned pop-up menu: the layered window, the background shape, the
// highlight, the check, radio and arrow glyphs, disabled and default items, separators, shortcuts
// and keyboard navigation into a sub-menu.
#include <gtest/gtest.h>

#include "helpers_skinmenu.h"
#include "uKxSkinIntf.h"
#include "gfx/Text.h"
#include "uKxComm.h"
#include "vcl/ImgList.h"

namespace {

constexpr TColor32 kDisabledText = 0xFFBAC5CEu;  // RGB 186, 197, 206

class SkinMenuPaintTest : public SkinMenuTest {
 protected:
  void SetUp() override {
    SkinMenuTest::SetUp();
    Open = AddItem("&Open");
    Checked = AddItem("Word wrap");
    Checked->SetChecked(true);
    Radio = AddItem("Large icons");
    Radio->SetRadioItem(true);
    Radio->SetChecked(true);
    Off = AddItem("Small icons");
    Off->SetGroupIndex(2);
    Off->SetRadioItem(true);
    Off->SetChecked(true);
    Off->SetEnabled(false);
    AddItem("-");
    Deflt = AddItem("Properties");
    Deflt->SetDefault(true);
    Save = AddItem("Save");
    Save->SetShortCut(TShortCut('S' | scCtrl));
    More = AddItem("More");
    AddItem("First inner", More);
    AddItem("Second inner", More);
    MakeSkin();
  }

  TMenuItem *Open, *Checked, *Radio, *Off, *Deflt, *Save, *More;
};

// Where a glyph frame goes for a middle item's rectangle (window coordinates): centred in the
// 31-pixel glyph column, one pixel right and down.
TPoint GlyphPos(const TRect& Item, const TBitmap32& Frame) {
  return TPoint{Item.Left + (31 - Frame.Width()) / 2 + 1, Item.Top + (Item.Height() - Frame.Height() + 1) / 2 + 1};
}
TPoint ArrowPos(const TRect& Item, const TBitmap32& Frame) {
  return TPoint{Item.Right - Frame.Width() - 4 - 6, Item.Top + (Item.Height() - Frame.Height() + 1) / 2};
}
// Pixels of the row band of R that differ from the background picture's pixels.
bool InkBetween(const TBitmap32& Pic, const TRect& R, int X1, int X2, TColor32 Ink) {
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = X1; x < X2; ++x)
      if (Pic.Pixel(x, y) == Ink) return true;
  return false;
}

}  // namespace

TEST_F(SkinMenuPaintTest, TheMenuWindowShowsTheComposedLayeredPicture) {
  TBitmap32 pic;
  HWND wnd = nullptr;
  bool layered = false, perPixel = false;
  Step([&] {
    wnd = MenuWindows().front();
    pic = Picture(wnd);
    for (auto& t : kxwin::EnumTopLevel())
      if (t.Handle == wnd) {
        layered = t.Layered;
        perPixel = t.PerPixelAlpha;
      }
  });
  Popup();
  ASSERT_TRUE(wnd);
  EXPECT_TRUE(layered);
  EXPECT_TRUE(perPixel);
  SavePicture(pic, "popup_closed_selection");
  ASSERT_FALSE(pic.Empty());
  // The background's corner pixels keep their transparency (no stray opaque corners).
  TKxSkinImage* bk = KxLookupImage("KxSkinMenu_bk", false);
  ASSERT_TRUE(bk);
  const int W = pic.Width(), H = pic.Height();
  const std::pair<TPoint, TPoint> corners[] = {{{0, 0}, {0, 0}},
                                               {{W - 1, 0}, {bk->Width() - 1, 0}},
                                               {{0, H - 1}, {0, bk->Height() - 1}},
                                               {{W - 1, H - 1}, {bk->Width() - 1, bk->Height() - 1}}};
  for (auto& [p, s] : corners) {
    SCOPED_TRACE(testing::Message() << "corner " << p.X << "," << p.Y);
    EXPECT_LT(bk->Pixel(s.X, s.Y) >> 24, 0xFFu);  // the skin's corner is (partly) transparent
    EXPECT_EQ(pic.Pixel(p.X, p.Y) >> 24, bk->Pixel(s.X, s.Y) >> 24);
  }
}

TEST_F(SkinMenuPaintTest, GlyphsHighlightAndTextOfEachKindOfItem) {
  const auto check = StripFrames("KxSkinMenu_icon_check");
  const auto radio = StripFrames("KxSkinMenu_icon_radio");
  const auto arrow = StripFrames("KxSkinMenu_sub_arrow");
  ASSERT_EQ(check.size(), 3u);
  ASSERT_EQ(radio.size(), 3u);
  ASSERT_EQ(arrow.size(), 3u);
  TBitmap32 idle, onChecked, onRadio, onMore, sub;
  HWND wnd = nullptr, subWnd = nullptr;
  bool subLayered = false;
  // Positions among the shown entries: Open 0, Word wrap 1, Large icons 2, Small icons 3,
  // separator 4, Properties 5, Save 6, More 7.
  TRect rChecked, rRadio, rOff, rDefault, rMore;
  Step([&] {
    wnd = MenuWindows().front();
    idle = Picture(wnd);
    rChecked = ItemRectInWindow(wnd, 1);
    rRadio = ItemRectInWindow(wnd, 2);
    rOff = ItemRectInWindow(wnd, 3);
    rDefault = ItemRectInWindow(wnd, 5);
    rMore = ItemRectInWindow(wnd, 7);
    rMore.Bottom -= 3;  // the last item's content leaves the bottom margin
  });
  Key(VK_DOWN);  // Open
  Key(VK_DOWN);  // Word wrap
  Step([&] { onChecked = Picture(wnd); });
  Key(VK_DOWN);  // Large icons
  Step([&] { onRadio = Picture(wnd); });
  for (int i = 0; i < 4; ++i) Key(VK_DOWN);  // Small icons (disabled), Properties, Save, More
  Key(VK_RIGHT);
  Step([&] {
    auto w = MenuWindows();
    if (w.size() < 2) return;
    subWnd = w.back();
    sub = Picture(subWnd);
    onMore = Picture(wnd);
    EXPECT_TRUE(kxskinmenu::IsSubclassed(subWnd));
    for (auto& t : kxwin::EnumTopLevel())
      if (t.Handle == subWnd) subLayered = t.Layered && t.PerPixelAlpha;
  });
  Popup();
  ASSERT_TRUE(wnd);
  SavePicture(idle, "popup_idle");
  SavePicture(onChecked, "popup_checked_item_hot");
  SavePicture(onRadio, "popup_radio_item_hot");
  SavePicture(onMore, "popup_submenu_parent");

  ASSERT_EQ(rChecked.Height(), 25);
  {
    SCOPED_TRACE("not selected: normal check and radio frames, disabled radio frame, normal arrow");
    TPoint p = GlyphPos(rChecked, check[0]);
    EXPECT_GT(ExpectFrameAt(idle, check[0], p.X, p.Y), 0);
    p = GlyphPos(rRadio, check[0]);
    EXPECT_GT(ExpectFrameAt(idle, radio[0], p.X, p.Y), 0);
    p = GlyphPos(rOff, check[0]);
    EXPECT_GT(ExpectFrameAt(idle, radio[2], p.X, p.Y), 0);
    p = ArrowPos(rMore, arrow[0]);
    EXPECT_GT(ExpectFrameAt(idle, arrow[0], p.X, p.Y), 0);
  }
  {
    SCOPED_TRACE("the disabled item's text colour");
    TRect text = rOff;
    text.Left += 32;
    EXPECT_GT(CountColor(idle, text, kDisabledText), 0);
    EXPECT_EQ(CountColor(idle, rRadio, kDisabledText), 0);
  }
  {
    SCOPED_TRACE("the default item is bold: ink reaches past the regular caption's width");
    TFontDesc regular;
    regular.Name = Skin->Font()->Name();
    regular.Height = Skin->Font()->Height();
    TFontDesc bold = regular;
    bold.Bold = true;
    const int left = rDefault.Left + 31 + 1;
    const int wRegular = TextWidth(regular, "Properties"), wBold = TextWidth(bold, "Properties");
    ASSERT_GT(wBold, wRegular + 2);
    EXPECT_TRUE(InkBetween(idle, rDefault, left + wRegular + 1, left + wBold - 1, Color32(Skin->Font()->Color())));
  }
  {
    SCOPED_TRACE("the hovered checked item: highlight, hot check frame, hot font");
    TPoint p = GlyphPos(rChecked, check[0]);
    EXPECT_GT(ExpectFrameAt(onChecked, check[1], p.X, p.Y), 0);
    EXPECT_GT(CountColor(onChecked, rChecked, 0xFFFFFFFFu), 0);  // white text of the hot font
    TRect H = rChecked;
    H.Left += 3 + 1;
    H.Right -= 3 + 1;
    H.Top += 1;
    H.Bottom -= 1;
    TKxSkinImage* hi = KxLookupImage("KxSkinMenu_hilight", false);
    ASSERT_TRUE(hi);
    std::unique_ptr<TKxSkinImage> want = ResizeImg(hi, H.Width(), H.Height());
    // Right of the caption nothing covers the highlight.
    int compared = 0, wrong = 0;
    for (int y = H.Top; y < H.Bottom; ++y)
      for (int x = H.Right - 8; x < H.Right; ++x) {
        TColor32 c = want->Pixel(x - H.Left, y - H.Top);
        if ((c >> 24) != 0xFF) continue;
        ++compared;
        if (onChecked.Pixel(x, y) != c) ++wrong;
      }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(wrong, 0);
    // Left the highlight, the item is back to the normal frame in the next picture.
    EXPECT_GT(ExpectFrameAt(onRadio, check[0], p.X, p.Y), 0);
  }
  {
    SCOPED_TRACE("the hovered radio item: hot radio frame");
    TPoint p = GlyphPos(rRadio, check[0]);
    EXPECT_GT(ExpectFrameAt(onRadio, radio[1], p.X, p.Y), 0);
  }
  {
    SCOPED_TRACE("keyboard into the sub-menu: hot arrow on the parent, the sub-menu skinned");
    ASSERT_TRUE(subWnd);
    TPoint p = ArrowPos(rMore, arrow[0]);
    EXPECT_GT(ExpectFrameAt(onMore, arrow[1], p.X, p.Y), 0);
    SavePicture(sub, "popup_submenu");
    EXPECT_TRUE(subLayered);
    ASSERT_FALSE(sub.Empty());
    EXPECT_LT(sub.Pixel(0, 0) >> 24, 0xFFu);
    // its first item was selected by the keyboard: white hot text on the highlight
    const TRect first{3, 3, sub.Width() - 3, 3 + 28};
    EXPECT_GT(CountColor(sub, first, 0xFFFFFFFFu), 0);
  }
}

TEST_F(SkinMenuPaintTest, AnIconStandsForTheCheckMarkUnlessTheItemHasNone) {
  auto* images = new TImageList(Form, 16, 16);
  TBitmap32 icon(16, 16);
  icon.Clear(0xFFD02020u);  // an opaque red square
  ASSERT_EQ(images->AddBitmap32(icon), 0);
  Menu->SetImages(images);
  Checked->SetImageIndex(0);  // checked, with an icon
  Radio->SetImageIndex(-1);   // checked radio, no icon, although the menu has images
  Open->SetImageIndex(0);     // an icon on an unchecked item
  const auto check = StripFrames("KxSkinMenu_icon_check");
  const auto radio = StripFrames("KxSkinMenu_icon_radio");
  TBitmap32 pic;
  TRect rOpen, rChecked, rRadio;
  Step([&] {
    HWND wnd = MenuWindows().front();
    pic = Picture(wnd);
    rOpen = ItemRectInWindow(wnd, 0);
    rOpen.Top += 3;  // the first item's content leaves the top margin
    rChecked = ItemRectInWindow(wnd, 1);
    rRadio = ItemRectInWindow(wnd, 2);
  });
  Popup();
  SavePicture(pic, "popup_icons");
  ASSERT_FALSE(pic.Empty());
  auto iconAt = [&](const TRect& R) {
    // centred in the 31-pixel glyph column
    const int x = R.Left + (31 - 16 + 1) / 2, y = R.Top + (R.Height() - 16 + 1) / 2;
    return CountColor(pic, TRect{x, y, x + 16, y + 16}, 0xFFD02020u);
  };
  EXPECT_EQ(iconAt(rOpen), 16 * 16);
  EXPECT_EQ(iconAt(rChecked), 16 * 16);  // the whole icon, no check mark over it
  EXPECT_EQ(iconAt(rRadio), 0);
  const TPoint p = GlyphPos(rRadio, check[0]);
  EXPECT_GT(ExpectFrameAt(pic, radio[0], p.X, p.Y), 0);
}

TEST_F(SkinMenuPaintTest, ANewStripNameIsCutAfreshAndMissingImagesDrawNothing) {
  const auto radio = StripFrames("KxSkinMenu_icon_radio");
  auto openAndTake = [&](TRect& Item) {
    TBitmap32 pic;
    Step([&] {
      HWND wnd = MenuWindows().front();
      pic = Picture(wnd);
      Item = ItemRectInWindow(wnd, 1);
    });
    Popup();
    return pic;
  };
  TRect r;
  TBitmap32 first = openAndTake(r);  // the check strip's frames are cached now
  Skin->SetMenu_Check("KxSkinMenu_icon_radio");
  TBitmap32 swapped = openAndTake(r);
  ASSERT_FALSE(swapped.Empty());
  const TPoint p = GlyphPos(r, radio[0]);
  EXPECT_GT(ExpectFrameAt(swapped, radio[0], p.X, p.Y), 0);

  // Unknown names: no glyphs, no highlight, no background; the texts are still drawn.
  Skin->SetMenu_Check("NoSuchStrip");
  Skin->SetMenu_Radio("NoSuchStrip");
  Skin->SetMenu_bk("NoSuchBackground");
  TBitmap32 bare = openAndTake(r);
  ASSERT_FALSE(bare.Empty());
  TRect glyphs{r.Left, r.Top, r.Left + 31, r.Bottom};
  EXPECT_EQ(CountColor(bare, glyphs, 0), glyphs.Width() * glyphs.Height());  // fully transparent
  TRect text{r.Left + 32, r.Top, r.Right, r.Bottom};
  EXPECT_GT(text.Width() * text.Height() - CountColor(bare, text, 0), 0);
  SavePicture(bare, "popup_without_skin_images");
}

TEST(SkinMenuDefaults, PublishedDefaults) {
  kxwin::ResetWindowSystem();
  {
    TKxSkinMenu m(nullptr);
    EXPECT_EQ(m.Font()->Size(), 9);
    EXPECT_EQ(m.HotFont()->Size(), 9);
    EXPECT_EQ(m.HotFont()->Color(), clWhite);
    EXPECT_EQ(m.LineColor(), 12895428);
    EXPECT_EQ(m.Menu_bk(), "KxSkinMenu_bk");
    EXPECT_EQ(m.Menu_hilight(), "KxSkinMenu_hilight");
    EXPECT_EQ(m.Menu_Check(), "KxSkinMenu_icon_check");
    EXPECT_EQ(m.Menu_Radio(), "KxSkinMenu_icon_radio");
    EXPECT_EQ(m.Menu_SubArrow(), "KxSkinMenu_sub_arrow");
    EXPECT_EQ(m.BorderOffset(), 6);
    EXPECT_EQ(m.BorderWidth(), 0);
    EXPECT_EQ(m.GlyphBarWidth(), 31);
  }
  kxwin::ResetWindowSystem();
}
