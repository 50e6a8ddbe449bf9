// Frame strips: geometry, state frames, the frame cache and re-resolution after gResVersion moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/Color32.h"
#include "helpers_core.h"
#include "uKxSkinImageList.h"
#include "uKxSkinIntf.h"

namespace {

// Strips resolve through a list of the test's own, installed as the image lookup.
class FrameStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetKxImageLookup([this](const TKxResID& id, bool) { return list.GetImageByResID(id); });
  }
  void TearDown() override { SetKxImageLookup(nullptr); }

  void Put(const std::string& id, int w, int h, int tag = 0) {
    TBitmap32 b = kxtest::CoordBitmap(w, h, tag);
    b.SetDrawMode(dmBlend);
    int i = list.IndexOfResID(id);
    TKxSkinBitmapItem* it = i < 0 ? list.Bitmaps()->Add() : list.Bitmaps()->Items(i);
    it->SetResID(id);
    it->SetBitmap(&b);
  }

  // True when img holds the w x h block of the source at (x0, y0) (CoordColor pixels).
  static bool IsBlock(const TBitmap32& img, int x0, int y0, int w, int h, int tag = 0) {
    if (img.Width() != w || img.Height() != h) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (img.Pixel(x, y) != kxtest::CoordColor(x0 + x, y0 + y, tag)) return false;
    return true;
  }

  TKxSkinImageList list{nullptr};
};

TEST_F(FrameStripTest, DefaultsAndStateFramesOfAHorizontalStrip) {
  Put("Strip", 90, 30);
  TPngPictures p;
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Normal(), 0);
  EXPECT_EQ(p.Hot(), 1);
  EXPECT_EQ(p.Pressed(), 2);
  EXPECT_EQ(p.Disable(), 0);
  EXPECT_FALSE(p.MultiLineMode());
  EXPECT_FALSE(p.Active());
  EXPECT_EQ(p.DPIScale(), 1.0);
  p.SetImage("  strip ");
  ASSERT_NE(p.SourceImage(), nullptr);
  EXPECT_EQ(p.SourceSize(), (TKxSize{90, 30}));
  EXPECT_EQ(p.GetSingleWidth(), 30);
  EXPECT_EQ(p.GetSingleHeight(), 30);

  TKxSkinImage img;
  ASSERT_TRUE(p.GetNormalImage(&img));
  EXPECT_TRUE(IsBlock(img, 0, 0, 30, 30));
  EXPECT_EQ(img.DrawMode(), dmBlend);  // the source's drawing properties come along
  ASSERT_TRUE(p.GetHotImage(&img));
  EXPECT_TRUE(IsBlock(img, 30, 0, 30, 30));
  ASSERT_TRUE(p.GetPressedImage(&img));
  EXPECT_TRUE(IsBlock(img, 60, 0, 30, 30));
  ASSERT_TRUE(p.GetDisableImage(&img));
  EXPECT_TRUE(IsBlock(img, 0, 0, 30, 30));
}

TEST_F(FrameStripTest, FrameGeometryTable) {
  struct Case {
    const char* what;
    int w, h, count;
    bool stacked;
    int index;
    bool ok;
    int fx, fy, fw, fh;  // the frame's block in the source
  };
  const Case cases[] = {
      {"remainder column never shown", 100, 30, 3, false, 2, true, 66, 0, 33, 30},
      {"stacked frames top to bottom", 30, 90, 3, true, 1, true, 0, 30, 30, 30},
      {"stacked last frame", 30, 90, 3, true, 2, true, 0, 60, 30, 30},
      {"index equal to Count", 90, 30, 3, false, 3, false, 0, 0, 0, 0},
      {"negative index", 90, 30, 3, false, -1, false, 0, 0, 0, 0},
      {"Count 0", 90, 30, 0, false, 0, false, 0, 0, 0, 0},
      {"negative Count", 90, 30, -2, false, 0, false, 0, 0, 0, 0},
      {"frames narrower than a pixel", 2, 30, 3, false, 0, false, 0, 0, 0, 0},
      {"source wider than the cutter accepts", 10001, 1, 1, false, 0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("S", c.w, c.h);
    TPngPictures p;
    p.SetImage("S");
    p.SetCount(c.count);
    p.SetMultiLineMode(c.stacked);
    TKxSkinImage img(4, 4);
    img.Clear(0xFF123456u);
    EXPECT_EQ(p.GetImageByIndex(c.index, &img), c.ok);
    if (c.ok) {
      EXPECT_TRUE(IsBlock(img, c.fx, c.fy, c.fw, c.fh));
    } else {
      EXPECT_EQ(img.Width(), 4);  // the caller's image is left as it was
      EXPECT_EQ(img.Pixel(0, 0), 0xFF123456u);
    }
    if (c.count < 1) {
      EXPECT_EQ(p.GetSingleWidth(), 0);
      EXPECT_EQ(p.GetSingleHeight(), 0);
    }
  }
  TPngPictures p;
  p.SetImage("S");
  EXPECT_FALSE(p.GetImageByIndex(0, nullptr));
}

TEST_F(FrameStripTest, UnresolvedNameGivesNothing) {
  TPngPictures p;
  p.SetImage("NoSuchImage");
  EXPECT_EQ(p.SourceImage(), nullptr);
  TKxSkinImage img;
  EXPECT_FALSE(p.GetNormalImage(&img));
  EXPECT_EQ(p.GetSingleWidth(), 0);
  EXPECT_EQ(p.GetSingleHeight(), 0);
  EXPECT_EQ(p.SourceSize(), (TKxSize{0, 0}));
  // The source is looked for again on the next access once it exists.
  Put("NoSuchImage", 9, 3);
  EXPECT_TRUE(p.GetNormalImage(&img));
  EXPECT_TRUE(IsBlock(img, 0, 0, 3, 3));
}

TEST_F(FrameStripTest, StripIsRecutAfterResVersionMoves) {
  Put("Btn", 90, 30, 1);
  TPngPictures p;
  p.SetImage("Btn");
  TKxSkinImage img;
  ASSERT_TRUE(p.GetHotImage(&img));
  EXPECT_TRUE(IsBlock(img, 30, 0, 30, 30, 1));

  // The list replaces the image (a new object with other pixels and another size) and the
  // version moves, as the resource manager does after a replace.
  Put("Btn", 120, 40, 2);
  ++gResVersion;
  ASSERT_TRUE(p.GetHotImage(&img));
  EXPECT_TRUE(IsBlock(img, 40, 0, 40, 40, 2));
  EXPECT_EQ(p.ResVersion(), gResVersion);
  EXPECT_EQ(p.GetSingleWidth(), 40);
}

// Asking for a frame by index re-resolves too: the old source image object is gone by then.
TEST_F(FrameStripTest, FrameByIndexFollowsAReplacedImage) {
  Put("Btn", 90, 30, 1);
  TPngPictures p;
  p.SetImage("Btn");
  TKxSkinImage img;
  ASSERT_TRUE(p.GetImageByIndex(2, &img));
  EXPECT_TRUE(IsBlock(img, 60, 0, 30, 30, 1));
  Put("Btn", 120, 40, 2);  // frees the old image object
  ++gResVersion;
  ASSERT_TRUE(p.GetImageByIndex(2, &img));
  EXPECT_TRUE(IsBlock(img, 80, 0, 40, 40, 2));
}

TEST_F(FrameStripTest, CacheFollowsCountAndOrientation) {
  Put("Sq", 60, 60);
  TPngPictures p;
  p.SetImage("Sq");
  TKxSkinImage img;
  ASSERT_TRUE(p.GetImageByIndex(1, &img));
  EXPECT_TRUE(IsBlock(img, 20, 0, 20, 60));
  p.SetCount(2);
  ASSERT_TRUE(p.GetImageByIndex(1, &img));
  EXPECT_TRUE(IsBlock(img, 30, 0, 30, 60));
  p.SetMultiLineMode(true);
  ASSERT_TRUE(p.GetImageByIndex(1, &img));
  EXPECT_TRUE(IsBlock(img, 0, 30, 60, 30));
  // Pixels changed in place on the same object and size are not noticed: frames are cached.
  TKxSkinImage* src = p.SourceImage();
  src->SetPixel(0, 30, 0xFF000000u);
  ASSERT_TRUE(p.GetImageByIndex(1, &img));
  EXPECT_TRUE(IsBlock(img, 0, 30, 60, 30));
  // A size change of the same object is.
  src->SetSize(60, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 60; ++x) src->SetPixel(x, y, kxtest::CoordColor(x, y));
  ASSERT_TRUE(p.GetImageByIndex(1, &img));
  EXPECT_TRUE(IsBlock(img, 0, 45, 60, 45));
}

TEST_F(FrameStripTest, PicturesChangedRules) {
  TPngPictures p;
  int calls = 0;
  p.SetPicturesChanged([&](TObject* sender) {
    EXPECT_EQ(sender, &p);
    ++calls;
  });
  EXPECT_EQ(calls, 1);  // a new handler is called at once
  struct Step {
    const char* what;
    std::function<void()> act;
    int raised;
  };
  const Step steps[] = {
      {"Pressed", [&] { p.SetPressed(5); }, 0},
      {"MultiLineMode", [&] { p.SetMultiLineMode(true); }, 0},
      {"Normal unchanged", [&] { p.SetNormal(p.Normal()); }, 1},
      {"Hot", [&] { p.SetHot(2); }, 1},
      {"Disable", [&] { p.SetDisable(3); }, 1},
      {"Count unchanged", [&] { p.SetCount(p.Count()); }, 1},
      {"Active", [&] { p.SetActive(true); }, 1},
      {"Image", [&] { p.SetImage("X"); }, 1},
      {"Image unchanged", [&] { p.SetImage("X"); }, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    calls = 0;
    s.act();
    EXPECT_EQ(calls, s.raised);
  }
  calls = 0;
  p.Lock();
  p.SetCount(7);
  p.SetActive(false);
  p.UnLock();
  EXPECT_EQ(calls, 0);
}

TEST_F(FrameStripTest, AssignCopiesEverySetting) {
  Put("A", 80, 20);
  TPngPicturesEx src;
  src.SetActive(true);
  src.SetImage("A");
  src.SetCount(4);
  src.SetNormal(3);
  src.SetHot(2);
  src.SetPressed(1);
  src.SetDisable(3);
  src.SetMultiLineMode(true);
  TPngPictures dst;
  dst.Assign(&src);
  EXPECT_TRUE(dst.Active());
  EXPECT_EQ(dst.Image(), "A");
  EXPECT_EQ(dst.SourceImage(), src.SourceImage());
  EXPECT_EQ(dst.Count(), 4);
  EXPECT_EQ(dst.Normal(), 3);
  EXPECT_EQ(dst.Hot(), 2);
  EXPECT_EQ(dst.Pressed(), 1);
  EXPECT_EQ(dst.Disable(), 3);
  EXPECT_TRUE(dst.MultiLineMode());
  EXPECT_STREQ(src.ClassName().c_str(), "TPngPicturesEx");
}

// Without an installed lookup the strip finds the default skin's images.
TEST(FrameStripDefaultLookup, ResolvesInTheDataModule) {
  TPngPictures p;
  p.SetImage("KxSkinBtn_close");
  ASSERT_NE(p.SourceImage(), nullptr);
  EXPECT_EQ(p.GetSingleWidth(), 39);
  EXPECT_EQ(p.GetSingleHeight(), 19);
  TKxSkinImage img;
  EXPECT_TRUE(p.GetPressedImage(&img));
  EXPECT_EQ(img.Width(), 39);
}

}  // namespace
