// What the skinned form paints, read back from the composed window: the colour style's gradient
// title continuing into the client, the frame lines, the rounded window region, the picture style
// with each fill, and the hue/saturation/brightness shift. Pictures of each case go to /tmp/form/.
#include <cmath>
#include <cstdint>
#include <memory>

#include "gfx/Color32.h"
#include "helpers_form.h"
#include "uKxFormSkinVar.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinResManager.h"
#include "vcl/ExtCtrls.h"

namespace {

// Row i of the title-to-client gradient of n rows (the integer rule of the gradient fill).
TColor32 GradientRow(TColor32 s, TColor32 e, int i, int n) {
  // Works in 8.24 fixed point: step is 2^24 / n rounded, and each channel moves by step * i * (end
  // - start) >> 24. For n = 168, step = 99864; at row 14 red goes 70 to 225, p = 99864 * 14 * 155
  // = 216704880, and 216704880 >> 24 = 12, giving 82.
  std::int64_t step = std::llround(16777216.0 / n);
  auto ch = [&](int a, int b) {
    std::int64_t p = step * i * (b - a);
    // Both branches give floor(p / 2^24) without right-shifting a negative number. Blue at row 14
    // falls 255 to 242: p = -18175248, ceil(18175248 / 2^24) = 2, so the channel is 253, not 254.
    return a + int(p >= 0 ? p >> 24 : -((-p + 16777215) >> 24));
  };
  return Color32(ch(RedComponent(s), RedComponent(e)), ch(GreenComponent(s), GreenComponent(e)),
                 ch(BlueComponent(s), BlueComponent(e)));
}

// Start and end colours of the colour style's default gradient; the expectations below are
// computed from these two, so they must match the form's defaults.
const TColor32 kTitle = Color32(70, 196, 255);
const TColor32 kClient = Color32(225, 236, 242);

// A 160 x 120 picture with distinct rows and columns (no two pixels alike in a period).
std::unique_ptr<TBitmap32> MakePicture() {
  // The channels stay in range without wrapping: red 40..199, green 60..179, blue 200 - 92 = 108
  // up to 200, so a pixel's value tells its position within one 160 x 120 period.
  auto p = std::make_unique<TBitmap32>(160, 120);
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x)
      p->SetPixel(x, y, Color32(40 + x, 60 + y, 200 - (x + y) / 3));
  // A ring so the fills are easy to tell apart when looking at the pictures.
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) {
      // Pixels whose squared distance from (80, 60) lies strictly between 900 and 1296 (radius 30
      // to 36) become the ring.
      int dx = x - 80, dy = y - 60, d2 = dx * dx + dy * dy;
      if (d2 > 30 * 30 && d2 < 36 * 36) p->SetPixel(x, y, Color32(250, 240, 220));
    }
  return p;
}

// Only the construction on the form and the kind matter; the pointers are not kept, and tests
// reach the buttons through the host list.
void AddCaptionButtons(TForm* f) {
  auto* close = new TKxSkinSystemButton(f);
  close->SetKind(bkClose);
  auto* max = new TKxSkinSystemButton(f);
  max->SetKind(bkMaximize);
  auto* min = new TKxSkinSystemButton(f);
  min->SetKind(bkMinimize);
}

}  // namespace

// The window is 400 x 300 and the gradient spans 168 rows in window coordinates, so it starts in
// the title and ends inside the client.
TEST_F(FormTest, ColourStyleTitleFadesIntoTheClientColour) {
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
  TBitmap32 w;
  Capture(s.Handle, w);
  SavePng(s.Handle, "colour_default");
  Host->SaveDesktopPNG("/tmp/form/desktop_colour_default.png");
  // Rows 26 and 27 straddle the title/client boundary, so they show that the gradient runs on
  // across it instead of restarting.
  for (int y : {3, 14, 26, 27, 60, 120, 167}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(w.Pixel(200, y) & 0xFFFFFF, GradientRow(kTitle, kClient, y, 168) & 0xFFFFFF);
  }
  // Below the gradient height the client colour itself.
  EXPECT_EQ(w.Pixel(200, 200) & 0xFFFFFF, kClient & 0xFFFFFF);
  // The outer frame line darkens, the inner one lightens.
  TColor32 bg = GradientRow(kTitle, kClient, 150, 168);
  // Only the red channel is compared for the darker lines: with red 70 in the title and 225 in the
  // client, a drop of more than 60 stands out at every sampled row.
  EXPECT_LT(RedComponent(w.Pixel(0, 150)), RedComponent(bg) - 60);
  EXPECT_GT(ColorDistance(w.Pixel(1, 150), bg), 0);
  EXPECT_LT(RedComponent(w.Pixel(399, 150)), RedComponent(bg) - 60);
  EXPECT_LT(RedComponent(w.Pixel(200, 299)), RedComponent(kClient) - 60);
  EXPECT_LT(RedComponent(w.Pixel(200, 0)), RedComponent(GradientRow(kTitle, kClient, 0, 168)) - 30);
}

// With the gradient off, row 26 is still the flat title colour and row 27 is already the flat
// client colour.
TEST_F(FormTest, WithoutGradientTitleAndClientAreFlat) {
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400},
                           [](TForm*, TKxSkinForm* k) { k->SetActiveGradient(false); });
  TBitmap32 w;
  Capture(s.Handle, w);
  EXPECT_EQ(w.Pixel(200, 14) & 0xFFFFFF, kTitle & 0xFFFFFF);
  EXPECT_EQ(w.Pixel(200, 26) & 0xFFFFFF, kTitle & 0xFFFFFF);
  EXPECT_EQ(w.Pixel(200, 27) & 0xFFFFFF, kClient & 0xFFFFFF);
  EXPECT_EQ(w.Pixel(200, 100) & 0xFFFFFF, kClient & 0xFFFFFF);
}

TEST_F(FormTest, FrameLinesFollowFlatFrameAndKeepTitlerColor) {
  struct Case {
    const char* Name;
    std::function<void(TKxSkinForm*)> Setup;
    bool SideLines, TitleLines;
  };
  // Each case names which frame lines must differ from the background by a colour distance above
  // 20: side lines at row 150, title lines at row 14.
  const Case cases[] = {
      {"flat frame", [](TKxSkinForm* k) { k->SetFlatFrame(true); }, false, false},
      {"keep title colour", [](TKxSkinForm* k) { k->SetKeepTitlerColor(true); }, true, false},
      {"frame colour", [](TKxSkinForm* k) { k->SetKeepFrameColor(true); k->SetFrameColor(TColor(0x0000FF)); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400},
                             [&](TForm*, TKxSkinForm* k) { c.Setup(k); });
    TBitmap32 w;
    Capture(s.Handle, w);
    TColor32 side = GradientRow(kTitle, kClient, 150, 168);
    TColor32 title = GradientRow(kTitle, kClient, 14, 168);
    EXPECT_EQ(ColorDistance(w.Pixel(0, 150), side) > 20, c.SideLines);
    EXPECT_EQ(ColorDistance(w.Pixel(0, 14), title) > 20, c.TitleLines);
    if (s.Skin->KeepFrameColor()) {
      // TColor 0x0000FF keeps red in its low byte, so as a 32-bit pixel it reads 0xFF0000.
      EXPECT_EQ(w.Pixel(0, 150) & 0xFFFFFF, 0xFF0000u);
    }
    // Dropped from the fixture's Owned list before deleting, so the fixture holds no pointer to
    // the freed form.
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, WindowRegionRoundsTheCornersUnlessMaximisedOrSquare) {
  struct Case {
    const char* Name;
    int FramWidth;
    bool Round;
    bool Maximize;
    bool TopCut, BottomCut;
  };
  // TopCut and BottomCut say whether the corner pixels on that edge fall outside the window
  // region. A frame width of 1 cuts only the top corners, and a maximised window is cut nowhere.
  const Case cases[] = {
      {"default", 2, true, false, true, true},
      {"frame width 1 rounds only the top", 1, true, false, true, false},
      {"square", 2, false, false, false, false},
      {"maximised", 2, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm*, TKxSkinForm* k) {
      k->SetFramWidth(c.FramWidth);
      k->SetRoundWindow(c.Round);
    });
    if (c.Maximize) {
      SendMessage(s.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      Settle();
    }
    TRect r = WindowRect(s.Handle);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR when no region is set, so every case, the square and maximised
    // ones included, must still install a region.
    ASSERT_NE(GetWindowRgn(s.Handle, rgn), ERROR);
    EXPECT_EQ(!PtInRegion(rgn, 0, 0), c.TopCut);
    EXPECT_EQ(!PtInRegion(rgn, r.Width() - 1, 0), c.TopCut);
    EXPECT_EQ(!PtInRegion(rgn, 0, r.Height() - 1), c.BottomCut);
    EXPECT_EQ(!PtInRegion(rgn, r.Width() - 1, r.Height() - 1), c.BottomCut);
    // Points just inside the corner and the middle of the bottom row stay inside the region
    // whatever the rounding.
    EXPECT_TRUE(PtInRegion(rgn, 2, 2));
    EXPECT_TRUE(PtInRegion(rgn, r.Width() / 2, r.Height() - 1));
    DeleteObject(rgn);
    if (c.Maximize) SavePng(s.Handle, "colour_maximized");
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, PictureStyleFillsTheBackgroundFromThePicture) {
  std::unique_ptr<TBitmap32> pic = MakePicture();
  TKxSkinResManagerObj()->AddRes(pic.get(), "FormTestPicture");
  struct Case {
    const char* Name;
    TKxFillStyle Fill;
  };
  const Case cases[] = {{"blur", mfsBlur}, {"tile", mfsTile}, {"stretch", mfsStretch}, {"9block", mfs9Block}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm* f, TKxSkinForm* k) {
      k->SetStyle(ssPicture);
      k->SetFillStyle(c.Fill);
      k->SetCustomPicture("FormTestPicture");
      AddCaptionButtons(f);
    });
    Settle(300);
    TBitmap32 w;
    Capture(s.Handle, w);
    SavePng(s.Handle, std::string("picture_") + c.Name);
    const TBitmap32* bg = s.Skin->GetBackgroundPicture();
    ASSERT_TRUE(bg && !bg->Empty());
    switch (c.Fill) {
      case mfsBlur: {
        // The picture sits at the window's top-left (its top-left block is not faded); outside
        // it the average colour shows.
        EXPECT_EQ(w.Pixel(30, 10) & 0xFFFFFF, pic->Pixel(30, 10) & 0xFFFFFF);
        // The blur fill paints outside the picture in PictureBgColor; the tile case expects that
        // colour to stay white.
        TColor32 avg = Color32(ColorToRGB(s.Skin->PictureBgColor()));
        EXPECT_EQ(w.Pixel(300, 250) & 0xFFFFFF, avg & 0xFFFFFF);
        EXPECT_NE(s.Skin->PictureBgColor(), TColor(0xFFFFFF));
        break;
      }
      case mfsTile:
        EXPECT_EQ(w.Pixel(30, 60) & 0xFFFFFF, pic->Pixel(30, 60) & 0xFFFFFF);
        // (190, 180) is (30, 60) moved by exactly one 160 x 120 period, so tiling from the
        // window's top-left shows the same picture pixel there.
        EXPECT_EQ(w.Pixel(190, 180) & 0xFFFFFF, pic->Pixel(30, 60) & 0xFFFFFF);
        EXPECT_EQ(s.Skin->PictureBgColor(), TColor(0xFFFFFF));
        break;
      case mfsStretch:
        // The stretched background is 10 pixels wider than the width it was built for (410 against
        // 400), the same margin the resize test expects (531 against 521).
        EXPECT_EQ(bg->Width(), 410);
        EXPECT_EQ(s.Skin->StretchBuiltW(), 400);
        // Covered edge to edge: no white background anywhere in the client.
        EXPECT_NE(w.Pixel(10, 290) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NE(w.Pixel(390, 40) & 0xFFFFFF, 0xFFFFFFu);
        break;
      case mfs9Block:
        EXPECT_EQ(bg->Width(), 400);
        EXPECT_EQ(bg->Height(), 300);
        // The corners keep their pixels.
        EXPECT_EQ(w.Pixel(396, 294) & 0xFFFFFF, pic->Pixel(156, 114) & 0xFFFFFF);
        break;
    }
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, StretchedPictureIsRebuiltForANewSize) {
  std::unique_ptr<TBitmap32> pic = MakePicture();
  TKxSkinResManagerObj()->AddRes(pic.get(), "FormTestPicture");
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm*, TKxSkinForm* k) {
    k->SetStyle(ssPicture);
    k->SetFillStyle(mfsStretch);
    k->SetCustomPicture("FormTestPicture");
  });
  EXPECT_EQ(s.Skin->StretchBuiltW(), 400);
  // Sizing by the mouse ends with a rebuild for the final size.
  Host->MouseMove(499, 250);
  Host->MouseDown(499, 250);
  Host->MouseMove(560, 250);
  Host->MouseMove(620, 250);
  Host->MouseUp(620, 250);
  Host->RunScript();
  Settle();
  EXPECT_EQ(WindowRect(s.Handle).Width(), 521);
  EXPECT_EQ(s.Skin->StretchBuiltW(), 521);
  EXPECT_EQ(s.Skin->GetBackgroundPicture()->Width(), 531);
}

TEST_F(FormTest, PictureStyleWithoutPictureFallsBackToTheColours) {
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400},
                           [](TForm*, TKxSkinForm* k) { k->SetStyle(ssPicture); });
  TBitmap32 w;
  Capture(s.Handle, w);
  // -1 means no stretched picture was built, because no custom picture was set.
  EXPECT_EQ(s.Skin->StretchBuiltW(), -1);
  EXPECT_EQ(w.Pixel(200, 200) & 0xFFFFFF, kClient & 0xFFFFFF);
}

TEST_F(FormTest, HueSaturationBrightnessShiftRecoloursTheForm) {
  // The global shift is changed only while the form is built and captured, and restored before the
  // checks so the tests after this one see the saved value.
  THSBRec saved = gHSB;
  gHSB = THSBRec{120, 0, 0};
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
  AddCaptionButtons(s.Form);
  Settle(300);
  s.Skin->RefreshSkin();
  TBitmap32 w;
  Capture(s.Handle, w);
  SavePng(s.Handle, "colour_hsb_hue120");
  gHSB = saved;
  EXPECT_NE(s.Skin->NCBkColor(), s.Skin->TitlerColor());
  // Row 200 lies below the gradient's 168 rows, so it shows the shifted client colour unblended.
  EXPECT_EQ(w.Pixel(200, 300 - 100) & 0xFFFFFF, Color32(ColorToRGB(s.Skin->ClientBkColor())) & 0xFFFFFF);
  EXPECT_GT(ColorDistance(w.Pixel(200, 3), GradientRow(kTitle, kClient, 3, 168)), 40);
}

TEST_F(FormTest, PicturesOfEachBorderStyle) {
  const std::pair<TBorderStyle, const char*> styles[] = {
      {bsSizeable, "sizeable"}, {bsSingle, "single"}, {bsDialog, "dialog"}, {bsToolWindow, "toolwindow"},
      {bsSizeToolWin, "sizetoolwin"}, {bsNone, "none"}};
  for (auto [style, name] : styles) {
    SCOPED_TRACE(name);
    TSkinned s = MakeSkinned(style, TRect{100, 100, 420, 340}, [](TForm* f, TKxSkinForm*) { AddCaptionButtons(f); });
    Settle(300);
    SavePng(s.Handle, std::string("border_") + name);
    RECT cr;
    GetClientRect(s.Handle, &cr);
    if (style == bsNone) {
      // Without a border the client takes the whole 320-pixel width. Otherwise the expectations
      // below need 2-pixel side frames, a 27-row title and a 2-row bottom frame.
      EXPECT_EQ(cr.Width(), 320);
    } else {
      EXPECT_EQ(cr.Width(), 316);
      EXPECT_EQ(cr.Height(), 240 - 27 - 2);
      // Every caption button was taken in and painted into the title.
      EXPECT_EQ(s.Skin->NCCtrlList().size(), 3u);
      TBitmap32 w;
      Capture(s.Handle, w);
      // Column 320 - 40 + 19 = 299 falls in the close button, which takes the rightmost 40
      // columns, the same placement as 360..399 on a 400-wide form. Row 8 is inside the title.
      EXPECT_GT(ColorDistance(w.Pixel(320 - 40 + 19, 8), GradientRow(kTitle, kClient, 8, 168)), 10);
    }
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, WindowlessChildrenAreComposedOverTheBackground) {
  TPaintBox* box = nullptr;
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm* f, TKxSkinForm*) {
    box = new TPaintBox(f);
    box->SetParent(f);
    box->SetBounds(20, 30, 50, 40);
    box->OnPaint = [&](TObject*) {
      // Half the box is painted; the other half shows the form's background through it.
      box->Canvas()->Brush()->SetColor(TColor(0x0000FF));
      box->Canvas()->FillRect(TRect{0, 0, 25, 40});
    };
  });
  // RDW_UPDATENOW makes the paint box's OnPaint run before the capture.
  RedrawWindow(s.Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  TBitmap32 w;
  Capture(s.Handle, w);
  // Client (x, y) is window (x + 2, y + 27).
  EXPECT_EQ(w.Pixel(2 + 30, 27 + 50) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(w.Pixel(2 + 60, 27 + 50) & 0xFFFFFF, GradientRow(kTitle, kClient, 27 + 50, 168) & 0xFFFFFF);
  EXPECT_EQ(w.Pixel(2 + 100, 27 + 50) & 0xFFFFFF, GradientRow(kTitle, kClient, 27 + 50, 168) & 0xFFFFFF);
}
