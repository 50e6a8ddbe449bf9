// The "Panels and labels" page: translucent and gradient panels, border panels, expand boxes,
// labels, check and radio boxes in every state, group controls and the image-strip animation.
#include <cmath>
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "gfx/Polygons.h"
#include "uKxSkinAnimation.h"
#include "uKxSkinCheckBox.h"
#include "uKxSkinExpandBox.h"
#include "uKxSkinGroupControls.h"
#include "uKxSkinLabel.h"
#include "uKxSkinPanel.h"
#include "uKxSkinRadioBox.h"
#include "vcl/ImgList.h"

namespace {

// Eight frames of a small spinner for the animation control.
TImageList* SpinnerFrames(TComponent* owner) {
  // The list is created with the caller's owner and 24x24 frames, and it is returned to the
  // caller, which hands it to the animation control.
  auto* images = new TImageList(owner, 24, 24);
  // Every frame draws the same eight dots on a ring. Only which dot is faint or bright shifts with
  // i, so playing the frames in order makes the brightness turn around the ring.
  for (int i = 0; i < 8; ++i) {
    TBitmap32 f(24, 24);
    f.Clear(0);
    for (int d = 0; d < 8; ++d) {
      // Dot d sits at angle d times 45 degrees. For example, d = 2 gives pi/2, which places the
      // dot at (12, 20).
      const float a = 3.14159265f * 2.f * float(d) / 8.f;
      // Alpha runs from 40 to 229. For i = 3, dot 3 gets 40 and dot 2 gets 40 + 7*27 = 229. The +8
      // keeps the left operand of % non-negative when d < i.
      const int alpha = 40 + ((d - i + 8) % 8) * 27;
      // A ring radius of 8 around (12, 12) plus a dot radius of 2.5 reaches at most 22.5, so every
      // dot stays inside the 24x24 frame.
      PolygonFS(f, Circle(12.f + 8.f * std::cos(a), 12.f + 8.f * std::sin(a), 2.5f), Color32(38, 150, 214, alpha));
    }
    images->AddBitmap32(f);
  }
  return images;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  const int alphas[] = {0, 128, 255};
  // The panels step 130 pixels apart with width 120, giving x = 16, 146 and 276 with 10-pixel
  // gaps.
  for (int i = 0; i < 3; ++i) {
    auto* p = Place<TKxSkinPanel>(form, area, 16 + i * 130, 16, 120, 70, "Alpha " + std::to_string(alphas[i]));
    p->SetAlpha(alphas[i]);
    p->SetCaptionVisible(true);
  }
  // x = 406 continues the same 130-pixel step after the three alpha panels.
  auto* gv = Place<TKxSkinPanel>(form, area, 406, 16, 120, 70, "Gradient");
  gv->SetAlpha(255);
  gv->SetBackgroundFillType(ftGradient);
  gv->SetCaptionVisible(true);
  // This panel has no caption and differs from the one before it by a horizontal, left-aligned
  // gradient, alpha 200 and a single border.
  auto* gh = Place<TKxSkinPanel>(form, area, 536, 16, 120, 70);
  gh->SetAlpha(200);
  gh->SetBackgroundFillType(ftGradient);
  gh->SetGradientDirection(gdHorizontal);
  gh->SetGradientAlign(gaLeft);
  gh->SetDoubleBorder(false);
  Place<TKxSkinBorderPanel>(form, area, 16, 96, 150, 26);
  auto* hot = Place<TKxSkinBorderPanel>(form, area, 176, 96, 150, 26);
  // This panel matches its neighbour except for SetInControl(true).
  hot->SetInControl(true);
  auto* eb = Place<TKxSkinExpandBox>(form, area, 16, 136, 200, 110);
  eb->SetTransparent(false);
  eb->SetTitle("Expanded (click me)");
  auto* ec = Place<TKxSkinExpandBox>(form, area, 226, 136, 200, 110);
  ec->SetTransparent(false);
  ec->SetTitle("Collapsed");
  ec->SetExpand(false);

  Place<TKxSkinLabel>(form, area, 446, 106, 0, 0, "A plain label");
  auto* glow = Place<TKxSkinLabel>(form, area, 446, 131, 0, 0);
  glow->Font()->SetSize(11);
  glow->SetCaption("A glowing label");
  glow->Light()->SetColor(clYellow);
  glow->Light()->SetBlurRadius(2);
  glow->Light()->SetActive(true);
  auto* round = Place<TKxSkinLabel>(form, area, 446, 156, 0, 0, "Rounded");
  // Auto-size is switched off before SetBounds so the fixed 90x22 box holds. The bounds repeat
  // Place's offset from area.
  round->SetAutoSize(false);
  round->SetBounds(area.Left + 446, area.Top + 156, 90, 22);
  round->SetColor(0xC08040);
  round->Font()->SetColor(clWhite);
  round->SetAlignmentHorizontal(taCenter);
  round->SetAlignmentVertical(taVerticalCenter);
  round->SetRoundBackground(true);
  auto* ell = Place<TKxSkinLabel>(form, area, 446, 186, 0, 0, "An ellipsis cuts this long caption short");
  ell->SetEllipsisPosition(epEndEllipsis);
  // The 120-pixel width is narrower than the caption, so the end ellipsis appears.
  ell->SetBounds(area.Left + 446, area.Top + 186, 120, 18);
  auto* wrap = Place<TKxSkinLabel>(form, area, 586, 106, 0, 0, "Word wrap keeps long captions inside the label");
  wrap->SetAutoSize(false);
  wrap->SetWordWap(true);
  wrap->SetBounds(area.Left + 586, area.Top + 106, 150, 60);

  const char* names[] = {"Unchecked", "Checked", "Hot", "Disabled"};
  for (int i = 0; i < 4; ++i) {
    auto* cb = Place<THotShownBox<TKxSkinCheckBox>>(form, area, 16 + i * 120, 266, 113, 17, names[i]);
    auto* rb = Place<THotShownBox<TKxSkinRadioBox>>(form, area, 16 + i * 120, 291, 113, 17, names[i]);
    rb->SetGroupIndex(10 + i);  // each in its own group, so several show checked
    // Index 0 keeps its default state, indices 1 and 2 are checked, and index 3 is set unchecked
    // before being disabled.
    if (i >= 1) {
      cb->SetChecked(i != 3);
      rb->SetChecked(i != 3);
    }
    if (i == 2) {
      cb->MakeHot();
      rb->MakeHot();
    }
    if (i == 3) {
      cb->SetEnabled(false);
      rb->SetEnabled(false);
    }
  }
  auto* rtl = Place<TKxSkinCheckBox>(form, area, 506, 266, 150, 17, "Right to left");
  rtl->SetBiDiMode(bdRightToLeft);
  rtl->SetChecked(true);
  auto* fruit = Place<TKxSkinGroupControls>(form, area, 16, 326, 260, 80);
  // Five items in two columns take three rows. The zero-based index 2 selects "Plums".
  fruit->Items()->SetCommaText("Apples,Pears,Plums,Cherries,Grapes");
  fruit->SetColumns(2);
  fruit->SetItemIndex(2);
  auto* channels = Place<TKxSkinGroupControls>(form, area, 286, 326, 260, 80);
  channels->SetKind(gckCheckBox);
  channels->SetAlpha(0);
  channels->Items()->SetCommaText("Red,Green,Blue,Alpha");
  channels->SetColumns(2);
  // Indices 0 and 3 check "Red" and "Alpha".
  channels->SetItemChecked(0, true);
  channels->SetItemChecked(3, true);
  auto* anim = Place<TKxSkinAnimation>(form, area, 566, 336, 24, 24);
  anim->SetImages(SpinnerFrames(form));
  anim->SetLoop(true);
  anim->SetDelay(80);
  anim->Start();
  (void)g;
}

std::vector<TGalleryShot> Shots() {
  return {GalleryPictureShot("panels-picture.png")};
}

// kRegistered exists only so that RegisterGalleryPage runs during static initialisation, and
// Shots() is evaluated at that same time.
const bool kRegistered = RegisterGalleryPage({"Panels and labels", 20, Build, Shots()});

}  // namespace
