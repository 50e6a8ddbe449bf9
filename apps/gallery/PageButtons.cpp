// The "Buttons" page: every button of the toolkit in its normal, hot, pressed and disabled look,
// grouped buttons, switches, an animated button and link buttons.
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxSkinButton.h"
#include "uKxSkinColorButton.h"
#include "uKxSkinCornerButton.h"
#include "uKxSkinSwitchButton.h"

namespace {

// Lays out a grid where column i (x = 16 + 120*i) shows states[i] for six button kinds. Rows start
// at y 16 and 56, then run 40 px apart down to 216.
void Build(TGallery& g, TWinControl* form, const TRect& area) {
  const char* states[] = {"Normal", "Hot", "Pressed", "Disabled"};
  // Makes a new click handler for each caption, which writes "<caption> clicked" to the status
  // line. It holds the gallery by reference.
  auto clicked = [&g](const std::string& what) { return [&g, what](TObject*) { g.SetStatus(what + " clicked"); }; };
  int group = 100;  // a pressed button alone in its group, so the other pressed ones stay down
  for (int i = 0; i < 4; ++i) {
    const int x = 16 + i * 120;
    auto* sb = Place<THotShown<TKxSkinButton>>(form, area, x, 16, 100, 28, states[i]);
    auto* tb = Place<THotShown<TKxSkinToolButton>>(form, area, x, 56, 100, 28, states[i]);
    tb->SetCaptionVisible(true);
    tb->SetImage("KxSkinSearch_icon");
    tb->ImageOffset()->SetX(4);
    tb->ImageOffset()->SetY(5);
    auto* cb = Place<THotShown<TKxSkinColorButton>>(form, area, x, 96, 100, 30, states[i]);
    auto* rb = Place<THotShown<TKxSkinColorButton>>(form, area, x, 136, 100, 30, states[i]);
    rb->SetRoundSize(8);
    rb->SetRoundFrame(true);
    auto* kb = Place<THotShown<TKxSkinCornerButton>>(form, area, x, 176, 100, 30, states[i]);
    kb->SetCorners(TKxCorners{TopLeft, BottomRight});
    auto* ib = Place<THotShown<TKxSkinImageButton>>(form, area, x, 216, 100, 30, states[i]);
    ib->SetCaptionVisible(true);
    ib->Pictures()->SetImage("KxSkinButton");
    ib->Pictures()->SetCount(5);
    ib->Pictures()->SetDisable(3);
    ib->Pictures()->SetActive(true);
    ib->SetStreach(true);
    // Applies the column's state to one button. Column 1 is forced hot with MakeHot, column 2
    // pressed, column 3 disabled. In column 2, each of the six buttons gets the next group index,
    // 101 to 106.
    auto state = [i, &group, &clicked](auto* b, const char* kind) {
      b->OnClick = clicked(kind);
      if (i == 1) b->MakeHot();
      if (i == 2) {
        b->SetGroupIndex(++group);
        b->SetDown(true);
      }
      if (i == 3) b->SetEnabled(false);
    };
    state(sb, "Skinned button");
    state(tb, "Tool button");
    state(cb, "Colour button");
    state(rb, "Rounded colour button");
    state(kb, "Corner button");
    state(ib, "Image button");
  }
  // Grouped buttons: one of the three is down at a time.
  for (int i = 0; i < 3; ++i) {
    // The three grouped buttons share group index 1, and the middle one starts down.
    auto* b = Place<TKxSkinButton>(form, area, 516 + i * 80, 16, 76, 28, "Group " + std::to_string(i + 1));
    b->SetGroupIndex(1);
    b->SetDown(i == 1);
    b->OnClick = clicked("Group " + std::to_string(i + 1));
  }
  // This first switch keeps its defaults: unchecked and without a caption.
  Place<TKxSkinSwitchButton>(form, area, 516, 66, 34, 18);
  auto* sw2 = Place<TKxSkinSwitchButton>(form, area, 566, 66, 34, 18);
  sw2->SetChecked(true);
  auto* sw3 = Place<TKxSkinSwitchButton>(form, area, 516, 96, 120, 20);
  sw3->SetCaptionVisible(true);
  auto* sw4 = Place<TKxSkinSwitchButton>(form, area, 516, 126, 120, 20);
  sw4->SetCaptionVisible(true);
  sw4->SetChecked(true);
  // The fourth switch is checked and has its caption on the other side, unlike the third.
  sw4->SetCaptionAlign(sbcaRigth);
  auto* ab = Place<TKxSkinAnimateButton>(form, area, 516, 166, 75, 27, "Animated");
  ab->Animate()->SetPicture("KxSkinButton");
  ab->Animate()->SetCount(5);
  ab->OnClick = clicked("Animated button");
  Place<TKxURLButton>(form, area, 516, 216, 140, 20, "A link button");
  // Only one control can be under the real mouse, so the hot link's look is switched on directly.
  auto* hotLink = Place<THotShown<TKxURLButton>>(form, area, 516, 241, 140, 20, "A hot link");
  hotLink->MakeHot();
}

std::vector<TGalleryShot> Shots() {
  return {GalleryPictureShot("buttons-picture.png")};
}

// Order 10 places this page in the navigation list.
const bool kRegistered = RegisterGalleryPage({"Buttons", 10, Build, Shots()});

}  // namespace
