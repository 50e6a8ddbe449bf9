// Helpers for the pages that show controls in every state at once: only one control can be
// under the mouse, so the hot look of the others is switched on directly.
#pragma once

#include <cstdint>
#include <functional>

#include <string>

#include "vcl/Controls.h"

// For controls whose hover flag is FMouseIn (buttons, switches, links).
template <class T>
struct THotShown : T {
  explicit THotShown(TComponent* AOwner) : T(AOwner) {}
  void MakeHot() {
    this->FMouseIn = true;
    this->Invalidate();
  }
};

// For controls whose hover flag is FMouseInControl (check and radio boxes).
template <class T>
struct THotShownBox : T {
  explicit THotShownBox(TComponent* AOwner) : T(AOwner) {}
  void MakeHot() {
    this->FMouseInControl = true;
    this->Invalidate();
  }
};

// Creates a control on `parent` at (x, y) of `area`'s origin.
template <class T>
T* Place(TWinControl* parent, const TRect& area, int x, int y, int w, int h, const std::string& caption = "") {
  T* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(area.Left + x, area.Top + y, w, h);
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

// Switches the main form to the leaf picture (blurred fill) for a picture, and back.
class TGallery;
class TKxSkinLabel;
struct TGalleryShot;
void GalleryUseLeafPicture(TGallery& g);
void GalleryUseDefaultTheme(TGallery& g);
// A bold heading label at (x, y) of the form's client area.
TKxSkinLabel* GalleryHeading(TWinControl* form, int x, int y, const std::string& text);
// A picture of the page over the leaf picture instead of the colour background.
TGalleryShot GalleryPictureShot(const std::string& file);
// A picture of the whole desktop over the leaf picture: Show puts the page's windows up (then
// the clock runs on for settleMs), Hide takes them down again.
TGalleryShot GalleryPictureDesktopShot(const std::string& file, std::function<void()> show,
                                       std::function<void()> hide, std::uint64_t settleMs);
