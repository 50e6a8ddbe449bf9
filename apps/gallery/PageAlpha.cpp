// The "Alpha form and docking" page: a picture-shaped layered form with caption buttons, a form
// docked at the top edge of the work area (hidden, then revealed by the mouse), and a form with a
// size grip in its corner.
#include <algorithm>
#include <cmath>
#include <string>

#include "Gallery.h"
#include "gfx/Bitmap32.h"
#include "uKxSkinResManager.h"
#include "uKxQQAlign.h"
#include "uKxSkinAlphaForm.h"
#include "uKxSkinButton.h"
#include "uKxSkinForm.h"
#include "uKxSkinLabel.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCLabel.h"
#include "uKxSkinSizeGrip.h"

namespace {

// A rounded panel picture with soft edges, a blue-to-teal gradient and a light rim: the alpha
// form's look. Its corners fit inside the thirds the nine-block stretch keeps.
const char* PanelPicture() {
  // The picture is built only once: if the resource manager already holds the name, that name is
  // returned without redrawing.
  static const char* kName = "GalleryAlphaPanel";
  TKxSkinResManager* res = TKxSkinResManagerObj();
  if (res->IndexOfRes(kName) >= 0) return kName;
  const int w = 90, h = 120;
  const double radius = 16;
  TBitmap32 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance from the rounded rectangle's outline (negative inside).
      const double cx = std::clamp(x + 0.5, radius, w - radius), cy = std::clamp(y + 0.5, radius, h - radius);
      // This is a signed distance to the outline, negative inside. For pixel (0,0) the core point
      // is (16,16), hypot is about 21.9 and d is about 5.9, so the corner stays transparent. Deep
      // inside, d is -16.
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
      // Coverage ramps across one pixel: d = 0 gives 0.5, d <= -0.5 gives full and d >= 0.5 gives
      // none, which softens the edge.
      const double cover = std::clamp(0.5 - d, 0.0, 1.0);
      // t goes from 0 on the top row to 1 on the bottom row. The colour moves from (36,92,170) at
      // the top to (24,140,154) at the bottom.
      const double t = double(y) / (h - 1);
      int r = int(36 + (24 - 36) * t), g = int(92 + (140 - 92) * t), b = int(170 + (154 - 170) * t);
      // The rim peaks at d = -1.5, that is 1.5 px inside the edge, and fades to zero 1 px to
      // either side. At its peak it moves the colour 55 % toward white.
      const double rim = std::clamp(1.0 - std::abs(d + 1.5), 0.0, 1.0) * 0.55;
      r = int(r + (255 - r) * rim);
      g = int(g + (255 - g) * rim);
      b = int(b + (255 - b) * rim);
      // Alpha tops out at 240, so even the interior stays slightly translucent.
      bmp.SetPixel(x, y, Color32(r, g, b, int(std::lround(cover * 240))));
    }
  // The bitmap is switched to the blend draw mode before it is handed to the resource manager.
  bmp.SetDrawMode(dmBlend);
  res->AddRes(&bmp, kName, "gallery alpha form");
  return kName;
}

// The page's three windows, made on first use.
class TAlphaWindows {
 public:
  // Each window is created on first call and cached; later calls return the same form.
  TForm* Alpha() {
    if (FAlpha) return FAlpha;
    Application->CreateForm(FAlpha);
    FAlpha->SetBounds(560, 140, 260, 340);
    auto* a = new TKxSkinAlphaForm(FAlpha);
    a->SetBackground(PanelPicture());
    a->SetHitTestWidth(8);
    auto* title = new TKxSkinNCLabel(FAlpha);
    title->SetCaption("Alpha form");
    title->Font()->SetColor(clWhite);
    title->Font()->SetSize(11);
    title->Pos()->SetXValue(16);
    title->Pos()->SetYValue(12);
    auto* close = new TKxSkinSystemButton(FAlpha);
    close->SetKind(bkClose);
    // Turns off the default position so the explicit X 52 and Y 12 apply. The hot-button shot
    // below computes its mouse point from these two numbers.
    close->Pos()->SetUseDefault(false);
    close->Pos()->SetXValue(52);
    close->Pos()->SetYValue(12);
    auto* pin = new TKxSkinNCButton(FAlpha);
    pin->Picture()->SetImage("KxSkinBtn_mini");
    pin->Pos()->SetAlign(caRight);
    pin->Pos()->SetXValue(80);
    pin->Pos()->SetYValue(12);
    return FAlpha;
  }

  TForm* Docked() {
    if (FDocked) return FDocked;
    Application->CreateForm(FDocked);
    FDocked->SetCaption("Docked at the top");
    FDocked->SetBounds(140, 0, 360, 220);
    SkinForm(FDocked);
    auto* l = new TKxSkinLabel(FDocked);
    l->SetParent(FDocked);
    l->SetBounds(16, 16, 320, 40);
    l->SetCaption("Slides up when the mouse leaves");
    // The label says the docked form slides up when the mouse leaves. The revealed and hidden
    // shots below move the mouse into and away from it to show both states.
    new TKxQQAlign(FDocked);
    return FDocked;
  }

  TForm* Gripped() {
    if (FGripped) return FGripped;
    Application->CreateForm(FGripped);
    FGripped->SetCaption("Size grip");
    FGripped->SetBounds(160, 300, 340, 240);
    SkinForm(FGripped);
    auto* grip = new TKxSkinSizeGrip(FGripped);
    grip->SetParent(FGripped);
    // Puts the grip flush in the bottom-right corner of the client area, using the grip's own
    // size.
    grip->SetLeft(FGripped->ClientWidth() - grip->Width());
    grip->SetTop(FGripped->ClientHeight() - grip->Height());
    auto* l = new TKxSkinLabel(FGripped);
    l->SetParent(FGripped);
    l->SetBounds(16, 16, 300, 40);
    l->SetCaption("Drag the corner mark to size");
    return FGripped;
  }

  // Hides only the windows created so far.
  void HideAll() {
    for (TForm* f : {FAlpha, FDocked, FGripped})
      if (f) f->Hide();
  }

 private:
  TForm* FAlpha = nullptr;
  TForm* FDocked = nullptr;
  TForm* FGripped = nullptr;
};

// A function-local static, so the three windows are made at most once and kept for the rest of the
// run.
TAlphaWindows& Windows() {
  static TAlphaWindows w;
  return w;
}

TKxSkinButton* AddButton(TWinControl* form, int x, int y, const std::string& caption, std::function<void()> action) {
  auto* b = new TKxSkinButton(form);
  b->SetParent(form);
  b->SetBounds(x, y, 200, 28);
  b->SetCaption(caption);
  // The action is moved into the click handler.
  b->OnClick = [action = std::move(action)](TObject*) { action(); };
  return b;
}

// The buttons sit straight on the main form, so the gallery counts them as this page's controls.
// The windows they open are separate forms and are not hidden along with the page.
void Build(TGallery&, TWinControl* form, const TRect& area) {
  const int x = area.Left + 16;
  int y = area.Top + 12;
  auto* l = new TKxSkinLabel(form);
  l->SetParent(form);
  l->SetLeft(x);
  l->SetTop(y);
  l->SetCaption("Windows of their own: an alpha form, a form docked at the top edge, a size grip.");
  y += 32;
  AddButton(form, x, y, "Alpha form", [] { Windows().Alpha()->Show(); });
  AddButton(form, x + 210, y, "Docked form", [] { Windows().Docked()->Show(); });
  AddButton(form, x + 420, y, "Form with a size grip", [] { Windows().Gripped()->Show(); });
  y += 40;
  AddButton(form, x, y, "Close them", [] { Windows().HideAll(); });
}

// Integer halves of the width and height, in screen coordinates.
TPoint Centre(TForm* f) { return TPoint{f->Left() + f->Width() / 2, f->Top() + f->Height() / 2}; }

std::vector<TGalleryShot> Shots() {
  std::vector<TGalleryShot> s;
  // The shared Undo hides every window, parks the mouse at (900, 700) away from them, and lets the
  // clock run 300 ms.
  auto hideAll = [](TGallery&, kxhost::THeadlessHost& h) {
    Windows().HideAll();
    h.MouseMove(900, 700);
    h.Wait(300);
  };
  // No Prepare, no Undo and Desktop left false: a plain picture of the page itself.
  s.push_back({"alpha-page.png", nullptr, nullptr});
  s.push_back({"alpha-form.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 TForm* f = Windows().Alpha();
                 f->Show();
                 h.MouseMove(900, 700);
                 h.Wait(300);
               },
               hideAll, true});
  s.push_back({"alpha-form-button-hot.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 TForm* f = Windows().Alpha();
                 f->Show();
                 h.Wait(100);
                 // The close button: 52 pixels from the right edge, 12 down.
                 const int bx = f->Left() + f->Width() - 52 + 10, by = f->Top() + 12 + 8;
                 // The mouse starts below and to the left of the button, then moves onto it, so
                 // the button sees the mouse enter.
                 h.MouseMove(bx - 40, by + 60);
                 h.MouseMove(bx, by);
                 h.Wait(300);
               },
               hideAll, true});
  s.push_back({"alpha-docked-revealed.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 TForm* f = Windows().Docked();
                 f->Show();
                 const TPoint c = Centre(f);
                 h.MouseMove(c.X, c.Y);
                 h.Wait(300);
               },
               hideAll, true});
  s.push_back({"alpha-docked-hidden.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 TForm* f = Windows().Docked();
                 f->Show();
                 const TPoint c = Centre(f);
                 h.MouseMove(c.X, c.Y);
                 h.Wait(100);
                 // After entering the form, the mouse moves 400 px away on both axes so the form
                 // hides again.
                 h.MouseMove(c.X + 400, c.Y + 400);
                 h.Wait(300);
               },
               hideAll, true});
  s.push_back({"alpha-size-grip.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 TForm* f = Windows().Gripped();
                 f->Show();
                 h.MouseMove(900, 700);
                 h.Wait(300);
               },
               hideAll, true});
  s.push_back({"alpha-size-grip-dragged.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 TForm* f = Windows().Gripped();
                 // The bounds are reset first, so the drag always starts from the same 340 x 240
                 // size.
                 f->SetBounds(160, 300, 340, 240);
                 f->Show();
                 h.Wait(100);
                 // A point 12 px inside the bottom-right corner, on the grip: (488, 528) for the
                 // reset bounds.
                 const TPoint p{f->Left() + f->Width() - 12, f->Top() + f->Height() - 12};
                 h.MouseMove(p.X, p.Y);
                 h.MouseDown(p.X, p.Y);
                 // The drag goes in two steps and ends 120 px right and 80 px down of where it
                 // started, before the button is released.
                 h.MouseMove(p.X + 60, p.Y + 40);
                 h.MouseMove(p.X + 120, p.Y + 80);
                 h.MouseUp(p.X + 120, p.Y + 80);
                 h.MouseMove(900, 700);
                 h.Wait(300);
               },
               hideAll, true});
  return s;
}

// Order 4 places this page in the navigation list.
const bool kRegistered = RegisterGalleryPage({"Alpha form and docking", 4, Build, Shots()});

}  // namespace
