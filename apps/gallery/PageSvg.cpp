// The "SVG" page: the default skin's SVG icons from the resource manager at 16, 24, 32, 48 and
// 96 px, recoloured, greyed and at half opacity, and the animated ones playing live next to a
// strip of frames at fixed times (so the headless picture shows the motion).
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxSkinSvgAnimate.h"
#include "uKxSkinSvgImage.h"

namespace {

const char* const kIcons[] = {"KxSvg_home", "KxSvg_search", "KxSvg_settings", "KxSvg_folder",
                              "KxSvg_file", "KxSvg_user",   "KxSvg_mail",     "KxSvg_bell",
                              "KxSvg_star", "KxSvg_heart",  "KxSvg_trash",    "KxSvg_plus",
                              "KxSvg_check", "KxSvg_close", "KxSvg_spinner",  "KxSvg_pulse"};
constexpr int kPitch = 48;

TKxSkinSvgImage* Icon(TWinControl* form, const TRect& area, int x, int y, int size, const char* id) {
  auto* img = Place<TKxSkinSvgImage>(form, area, x, y, size, size);
  img->SetKxResID(id);
  return img;
}

TKxSkinSvgAnimate* Frame(TWinControl* form, const TRect& area, int x, int y, int size, const char* id, double t) {
  auto* a = Place<TKxSkinSvgAnimate>(form, area, x, y, size, size);
  a->SetKxResID(id);
  a->SetCurrentTime(t);
  return a;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  const int n = int(std::size(kIcons));
  GalleryHeading(form, area.Left, area.Top, "Sizes 16, 24, 32 and 48 px");
  int y = 24;
  for (int size : {16, 24, 32, 48}) {
    for (int i = 0; i < n; ++i) Icon(form, area, i * kPitch + (kPitch - size) / 2, y, size, kIcons[i]);
    y += size + 8;
  }

  GalleryHeading(form, area.Left, area.Top + y + 4, "Recoloured, greyed and at half opacity (32 px)");
  y += 28;
  for (int i = 0; i < n; ++i) Icon(form, area, i * kPitch + 8, y, 32, kIcons[i])->SetSvgColor(TColor(0x00D69626));
  y += 38;
  for (int i = 0; i < n; ++i) Icon(form, area, i * kPitch + 8, y, 32, kIcons[i])->Svg()->SetGrayScale(true);
  y += 38;
  for (int i = 0; i < n; ++i) Icon(form, area, i * kPitch + 8, y, 32, kIcons[i])->SetOpacity(128);
  y += 42;

  GalleryHeading(form, area.Left, area.Top + y, "96 px");
  GalleryHeading(form, area.Left + 430, area.Top + y, "Animated: live, then frames at fixed times");
  y += 24;
  const char* big[] = {"KxSvg_home", "KxSvg_settings", "KxSvg_folder", "KxSvg_star"};
  for (int i = 0; i < 4; ++i) Icon(form, area, i * 104, y, 96, big[i]);
  for (int i = 0; i < 2; ++i) {
    auto* live = Place<TKxSkinSvgAnimate>(form, area, 430 + i * 56, y, 48, 48);
    live->SetKxResID(i == 0 ? "KxSvg_spinner" : "KxSvg_pulse");
    live->Play();
  }
  // One second of the spinner in eighths, one and a half of the pulse in quarters of a second.
  for (int i = 0; i < 8; ++i) Frame(form, area, 430 + i * 40, y + 56, 32, "KxSvg_spinner", i * 0.125);
  for (int i = 0; i < 6; ++i) Frame(form, area, 430 + i * 40, y + 96, 32, "KxSvg_pulse", i * 0.25);
  (void)g;
}

std::vector<TGalleryShot> Shots() { return {GalleryPictureShot("svg-picture.png")}; }

const bool kRegistered = RegisterGalleryPage({"SVG", 40, Build, Shots()});

}  // namespace
