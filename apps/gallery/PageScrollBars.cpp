// The "Scroll bars" page: horizontal and vertical skinned scroll bars at rest, with a page,
// under the mouse, with the thumb hot and pressed, an arrow pressed and disabled, and a scroll box
// whose tiles run past its view, scrolled part-way with its two linked bars.
#include <iterator>
#include <string>
#include <vector>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxSkinLabel.h"
#include "uKxSkinPanel.h"
#include "uKxSkinScrollBar.h"
#include "uKxSkinScrollBox.h"

namespace {

// A bar whose hover and press states are switched on directly (only one control can be under the
// mouse at a time).
struct TShownBar : TKxSkinScrollBar {
  explicit TShownBar(TComponent* AOwner) : TKxSkinScrollBar(AOwner) {}
  // The mouse over the bar; Part (or none, -1) hot and, with Down, pressed.
  void ShowState(int Part, bool Down) {
    FMouseInClientRect = true;
    if (Part >= 0) {
      FButtons[Part].MouseIn = true;
      FButtons[Part].Down = Down;
    }
    Invalidate();
  }
};

struct TBarState {
  const char* Name;
  int Part;  // -1: none
  bool Over, Down, Paged, Enabled;
};

const TBarState kStates[] = {
    {"At rest", -1, false, false, false, true},
    {"With a page", -1, false, false, true, true},
    {"Mouse over", -1, true, false, true, true},
    {"Thumb hot", KxScrollThumb, true, false, true, true},
    {"Thumb pressed", KxScrollThumb, true, true, true, true},
    {"Arrow pressed", KxScrollIncArrow, true, true, true, true},
    {"Disabled", -1, false, false, true, false},
};

void SetUpBar(TShownBar* b, const TBarState& s, int Index) {
  if (s.Paged)
    b->SetRange(0, 99, 20 + Index * 5, 15 + Index * 8);
  else
    b->SetPosition(30);
  if (s.Over) b->ShowState(s.Part, s.Down);
  b->SetEnabled(s.Enabled);
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  (void)g;
  GalleryHeading(form, area.Left + 16, area.Top + 8, "Horizontal");
  const int n = int(std::size(kStates));
  for (int i = 0; i < n; ++i) {
    auto* b = Place<TShownBar>(form, area, 16, 40 + i * 28, 240, 19);
    SetUpBar(b, kStates[i], i);
    Place<TKxSkinLabel>(form, area, 268, 36 + i * 28, 0, 0, kStates[i].Name);
  }

  GalleryHeading(form, area.Left + 400, area.Top + 8, "Vertical");
  for (int i = 0; i < n; ++i) {
    auto* b = Place<TShownBar>(form, area, 410 + i * 44, 40, 19, 200);
    b->SetKind(sbVertical);
    b->SetBounds(area.Left + 410 + i * 44, area.Top + 40, 10, 200);
    SetUpBar(b, kStates[i], i);
    Place<TKxSkinLabel>(form, area, 400 + i * 44, 246, 0, 0, std::to_string(i + 1));
  }
  Place<TKxSkinLabel>(form, area, 400, 266, 0, 0, "1 at rest, 2 page, 3 over, 4 thumb hot,");
  Place<TKxSkinLabel>(form, area, 400, 284, 0, 0, "5 thumb pressed, 6 arrow pressed, 7 disabled");

  GalleryHeading(form, area.Left + 16, area.Top + 246, "Scroll box");
  auto* box = Place<TKxSkinScrollBox>(form, area, 16, 276, 260, 150);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      auto* tile = new TKxSkinPanel(form);
      tile->SetParent(box);
      tile->SetBounds(8 + c * 100, 8 + r * 60, 90, 50);
      tile->SetAlpha(110 + (r + c) * 20);
      tile->SetCaption("Tile " + std::to_string(r + 1) + "." + std::to_string(c + 1));
      tile->SetCaptionVisible(true);
    }
  auto* hbar = Place<TKxSkinScrollBar>(form, area, 16, 430, 260, 10);
  auto* vbar = Place<TKxSkinScrollBar>(form, area, 280, 276, 10, 150);
  vbar->SetKind(sbVertical);
  vbar->SetBounds(area.Left + 280, area.Top + 276, 10, 150);
  box->SetHScrollBar(hbar);
  box->SetVScrollBar(vbar);
  box->UpDateScrollRange();
  hbar->SetPosition(60);
  vbar->SetPosition(40);
}

std::vector<TGalleryShot> Shots() { return {GalleryPictureShot("lists-scroll-bars-picture.png")}; }

const bool kRegistered = RegisterGalleryPage({"Scroll bars", 32, Build, Shots()});

}  // namespace
