// The "Picture border" page: skinned forms framed by the layered picture border, transparent
// (decorative, the form keeps its own title bar) and opaque (the border is the frame and its top
// side the title bar, hosting the caption buttons), each with the picture stretched as a nine-block
// or tiled. The pictures are of the whole desktop, where the four side windows live.
#include <algorithm>
#include <array>
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "gfx/Color32.h"
#include "uKxFormBorder.h"
#include "uKxSkinResManager.h"
#include "uKxSkinButton.h"
#include "uKxSkinForm.h"
#include "uKxSkinLabel.h"
#include "uKxSkinNCButton.h"

namespace {

// The catalogue's frame pictures are a faint glow and white boxes (the caption buttons' white
// glyphs vanish on those), so the opaque frame and the tiled looks use pictures drawn here: a
// 12 x 12 cell with a diagonal stripe in two blues, and a 30 x 30 frame in a blue gradient with a
// dark outer line and a light inner one.
constexpr const char* kTileID = "GalleryBorderTile";
constexpr const char* kFrameID = "GalleryBorderFrame";

void EnsurePictures() {
  TKxSkinResManager* m = TKxSkinResManagerObj();
  if (m->IndexOfRes(kTileID) < 0) {
    TBitmap32 tile;
    tile.SetSize(12, 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const int d = (x + y) % 12;
        tile.SetPixel(x, y, d < 4 ? Color32(40, 110, 190) : (d < 6 ? Color32(150, 200, 240) : Color32(70, 150, 220)));
      }
    m->AddRes(&tile, kTileID);
  }
  if (m->IndexOfRes(kFrameID) < 0) {
    const int n = 30;
    TBitmap32 frame;
    frame.SetSize(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int edge = std::min(std::min(x, y), std::min(n - 1 - x, n - 1 - y));
        TColor32 c = Color32(30 + 2 * y, 90 + 2 * y, 170 + y);
        if (edge == 0) c = Color32(20, 50, 100);
        else if (edge == 1) c = Color32(160, 200, 240);
        frame.SetPixel(x, y, c);
      }
    m->AddRes(&frame, kFrameID);
  }
}

struct TBorderLook {
  const char* Name;
  bool Transparent;
  TKxStretchKind Kind;
  const char* Image;  // nil: the border's default picture (a soft blue glow)
};
constexpr std::array<TBorderLook, 4> kLooks{{
    {"Transparent, nine-block", true, skAuto, nullptr},
    {"Transparent, tiled", true, skTile, kTileID},
    {"Opaque, nine-block", false, skAuto, kFrameID},
    {"Opaque, tiled", false, skTile, kTileID},
}};

// Over the right part of the main form (centred on a 1280 x 800 screen at (160, 80)).
const TRect kBorderedBounds{540, 250, 960, 530};

// One framed form per look, created on first use and kept for the rest of the run.
class TBorderedForms {
 public:
  void Show(std::size_t Index) {
    HideAll();
    if (!FForms[Index]) Make(Index);
    FForms[Index]->SetBounds(kBorderedBounds.Left, kBorderedBounds.Top, kBorderedBounds.Width(),
                             kBorderedBounds.Height());
    FForms[Index]->Show();
  }
  void HideAll() {
    for (TForm* f : FForms)
      if (f) f->Hide();
  }

 private:
  void Make(std::size_t Index) {
    const TBorderLook& look = kLooks[Index];
    TForm* f = nullptr;
    Application->CreateForm(f);
    f->SetCaption(look.Name);
    TKxSkinForm* skin = SkinForm(f);
    EnsurePictures();
    auto* border = new TKxFormLayerBorder(f);
    border->SetTransparent(look.Transparent);
    border->SetStretchKind(look.Kind);
    if (look.Image) border->SetImage(look.Image);
    if (look.Transparent && look.Kind == skAuto) {
      // A wider glow.
      border->Size()->SetLeft(14);
      border->Size()->SetTop(14);
      border->Size()->SetRight(14);
      border->Size()->SetBottom(14);
    }
    if (!look.Transparent) {
      // The top side is the title bar: tall enough for the caption buttons, which move onto it.
      // Their right offsets lose the border's left and right size there, so they are given that
      // much more here and land inside the picture's edge.
      border->Size()->SetTop(28);
      for (int i = 0; i < f->ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TKxSkinSystemButton*>(f->Components(i))) {
          b->Pos()->SetUseDefault(false);
          b->Pos()->SetXValue(b->Pos()->XValue() + border->Size()->Width() + 8);
          b->Pos()->SetYValue(8);
        }
    }
    skin->SetImageBorder(border);
    auto* label = new TKxSkinLabel(f);
    label->SetParent(f);
    label->SetLeft(20);
    label->SetTop(20);
    label->SetCaption(std::string(look.Name) + (look.Transparent ? ": the picture frames the form"
                                                                   : ": drag the frame to move the form"));
    FForms[Index] = f;
  }

  std::array<TForm*, 4> FForms{};
};

TBorderedForms& Bordered() {
  static TBorderedForms f;
  return f;
}

void Build(TGallery&, TWinControl* form, const TRect& area) {
  const int x = area.Left + 16;
  int y = area.Top + 8;
  GalleryHeading(form, x, y, "Picture border");
  y += 32;
  for (std::size_t i = 0; i < kLooks.size(); ++i) {
    auto* b = new TKxSkinButton(form);
    b->SetParent(form);
    b->SetBounds(x + int(i % 2) * 190, y + int(i / 2) * 36, 180, 28);
    b->SetCaption(kLooks[i].Name);
    b->OnClick = [i](TObject*) { Bordered().Show(i); };
  }
  auto* hide = new TKxSkinButton(form);
  hide->SetParent(form);
  hide->SetBounds(x, y + 80, 180, 28);
  hide->SetCaption("Hide the form");
  hide->OnClick = [](TObject*) { Bordered().HideAll(); };
}

TGalleryShot DesktopShot(const std::string& file, std::size_t index) {
  return GalleryPictureDesktopShot(
      file, [index] { Bordered().Show(index); }, [] { Bordered().HideAll(); }, 700);
}

std::vector<TGalleryShot> Shots() {
  return {DesktopShot("border-transparent-9block.png", 0), DesktopShot("border-transparent-tiled.png", 1),
          DesktopShot("border-opaque-9block.png", 2), DesktopShot("border-opaque-tiled.png", 3)};
}

const bool kRegistered = RegisterGalleryPage({"Picture border", 3, Build, Shots()});

}  // namespace
