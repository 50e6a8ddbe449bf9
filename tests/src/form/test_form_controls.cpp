// Transparent skinned controls placed straight on a skinned form copy the form's own background
// (colour or picture, at the client's position in it) and pick up a theme change at once.
#include <gtest/gtest.h>

#include "helpers_form.h"
#include "uKxSkinPanel.h"
#include "uKxSkinResManager.h"

namespace {

// A picture whose every pixel differs from its neighbours, so an offset shows.
void PutPicture(const char* name) {
  TBitmap32 p(600, 500);
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) p.SetPixel(x, y, Color32((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
  TKxSkinResManagerObj()->AddRes(&p, name);
}

TEST_F(FormTest, TransparentControlsShowTheFormBackgroundAcrossStyleChanges) {
  PutPicture("FormControlsPicture");
  TKxSkinPanel* panel = nullptr;
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm* f, TKxSkinForm* k) {
    k->SetFillStyle(mfsTile);
    k->SetCustomPicture("FormControlsPicture");
    panel = new TKxSkinPanel(f);
    panel->SetParent(f);
    panel->SetBounds(40, 30, 120, 60);
    panel->SetAlpha(0);  // fully see-through: the buffer is the parent's pixels
  });
  Settle(300);

  // The pixel of the form's background picture under a point of the panel.
  auto expected = [&](int x, int y) {
    const TBitmap32* bg = s.Skin->GetBackgroundPicture();
    TPoint off{0, 0};
    if (s.Skin->Style() == ssPicture) {
      TPoint origin{0, 0};
      ClientToScreen(s.Handle, &origin);
      const TRect wr = WindowRect(s.Handle);
      off = TPoint{origin.X - wr.Left, origin.Y - wr.Top};
    }
    return bg->Pixel(panel->Left() + x + off.X, panel->Top() + y + off.Y);
  };
  struct Probe {
    int X, Y;
  };
  const Probe probes[] = {{5, 5}, {60, 30}, {110, 50}};

  for (const Probe& p : probes) EXPECT_EQ(panel->BackgroundPicture()->Pixel(p.X, p.Y), expected(p.X, p.Y));

  // To the picture style: the panel refills from the picture at the client's offset.
  s.Skin->SetStyle(ssPicture);
  s.Skin->Repaint();
  Settle(300);
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.X);
    EXPECT_EQ(panel->BackgroundPicture()->Pixel(p.X, p.Y), expected(p.X, p.Y));
  }
  // The picture's pixel, not the colour style's: a tile of the picture starts at the window's
  // top-left, so the panel's first pixel is the picture's pixel at the client offset plus (40, 30).
  const TColor32 pic = panel->BackgroundPicture()->Pixel(0, 0);
  EXPECT_NE(pic & 0xFFFFFF, Color32(ColorToRGB(s.Skin->Color())) & 0xFFFFFF);

  // And back to colours.
  s.Skin->SetStyle(ssColor);
  s.Skin->Repaint();
  Settle(300);
  for (const Probe& p : probes) EXPECT_EQ(panel->BackgroundPicture()->Pixel(p.X, p.Y), expected(p.X, p.Y));
}

}  // namespace
