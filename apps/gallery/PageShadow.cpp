// The "Drop shadow" page: a second skinned form casting its soft shadow over the main form's
// picture background, in the default black and in a tinted, wider variant; the pictures are of the
// whole desktop so the shadow's band shows over busy pixels.
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxSkinButton.h"
#include "uKxSkinForm.h"
#include "uKxSkinLabel.h"

namespace {

struct TShadowLook {
  TColor Color;
  int Size;
  std::uint8_t Alpha;
};
constexpr TShadowLook kDefaultLook{TColor(0), 20, 150};
constexpr TShadowLook kTintedLook{TColor(0x803010), 30, 220};  // dark blue ($00BBGGRR)

// The shadowed form, created on first use and kept for the rest of the run.
class TShadowedForm {
 public:
  void Show(const TShadowLook& Look, const TRect& Bounds) {
    if (!FForm) {
      Application->CreateForm(FForm);
      FForm->SetCaption("A form with a drop shadow");
      FSkin = SkinForm(FForm);
      auto* label = new TKxSkinLabel(FForm);
      label->SetParent(FForm);
      label->SetLeft(20);
      label->SetTop(20);
      label->SetCaption("Drag the shadow's band to size this form.");
    }
    FForm->Hide();
    FSkin->SetShadowEnabled(false);
    FSkin->SetShadowColor(Look.Color);
    FSkin->SetShadowSize(Look.Size);
    FSkin->SetShadowAlpha(Look.Alpha);
    FForm->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    FSkin->SetShadowEnabled(true);
    FForm->Show();
  }
  void Hide() {
    if (FForm) FForm->Hide();
  }

 private:
  TForm* FForm = nullptr;
  TKxSkinForm* FSkin = nullptr;
};

TShadowedForm& Shadowed() {
  static TShadowedForm f;
  return f;
}

// Over the right part of the main form (centred on a 1280 x 800 screen at (160, 80)). The
// shadow takes a new look at its next rebuild, which only a new size brings, so each look has
// its own size.
const TRect kShadowedBounds{520, 240, 980, 540};
const TRect kTintedBounds{480, 210, 1000, 570};

void Build(TGallery&, TWinControl* form, const TRect& area) {
  const int x = area.Left + 16;
  int y = area.Top + 8;
  GalleryHeading(form, x, y, "Drop shadow");
  y += 32;
  auto add = [&](int bx, const std::string& caption, std::function<void()> action) {
    auto* b = new TKxSkinButton(form);
    b->SetParent(form);
    b->SetBounds(bx, y, 170, 28);
    b->SetCaption(caption);
    b->OnClick = [action = std::move(action)](TObject*) { action(); };
  };
  add(x, "Black shadow", [] { Shadowed().Show(kDefaultLook, kShadowedBounds); });
  add(x + 180, "Tinted, wider shadow", [] { Shadowed().Show(kTintedLook, kTintedBounds); });
  add(x + 360, "Hide the form", [] { Shadowed().Hide(); });
}

TGalleryShot DesktopShot(const std::string& file, const TShadowLook& look, const TRect& bounds) {
  return GalleryPictureDesktopShot(
      file, [look, bounds] { Shadowed().Show(look, bounds); }, [] { Shadowed().Hide(); }, 300);
}

std::vector<TGalleryShot> Shots() {
  return {DesktopShot("shadow-black.png", kDefaultLook, kShadowedBounds),
          DesktopShot("shadow-tinted.png", kTintedLook, kTintedBounds)};
}

const bool kRegistered = RegisterGalleryPage({"Drop shadow", 2, Build, Shots()});

}  // namespace
