/*
 * Builds one skinned main form with a navigation button per registered page, a status line at the
 * bottom, and a caption button that cycles the theme. The constructor copies the page registry,
 * sorts it by Order, and runs each page's Build in turn. Any controls a Build adds directly to the
 * main form are recorded as that page's controls and hidden. After that, ShowPage only toggles the
 * visibility of those recorded sets and keeps FPageIndex, the held-down navigation button and the
 * status text in step.
 */
#include "Gallery.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "gfx/Polygons.h"
#include "uKxFormSkinVar.h"
#include "uKxSkinButton.h"
#include "uKxSkinForm.h"
#include "uKxSkinLabel.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinRes.h"
#include "uKxSkinResManager.h"

namespace {
// The vector is a function-local static, so it is constructed on first call. That lets
// RegisterGalleryPage run from other files' static initialisers whatever order those files are
// initialised in.
std::vector<TGalleryPage>& Registry() {
  static std::vector<TGalleryPage> pages;
  return pages;
}

// Width of the navigation column: page areas start at this x, and the status label sits 16 px to
// its right.
constexpr int kNavWidth = 168;

// The theme caption button's picture: three 28 x 19 frames (normal, hot, pressed) of a palette
// glyph, drawn once and added to the resource manager under its own name.
constexpr const char* kThemeButtonRes = "GalleryBtn_theme";

// Frame f covers x from 28*f to 28*f+28. Frame 0 has no wash because backs[0] is zero and the test
// skips it; frame 1 gets a light wash and frame 2 a dark one. The same glyph is drawn on all
// three.
void DrawThemeButtonStrip(TBitmap32& strip) {
  strip.SetSize(84, 19);
  strip.Clear(0);
  const TColor32 backs[] = {0, Color32(255, 255, 255, 60), Color32(0, 0, 0, 40)};
  for (int f = 0; f < 3; ++f) {
    const float ox = f * 28.f;
    if (backs[f]) PolygonFS(strip, Rectangle(FloatRect(ox, 0, ox + 28, 19)), backs[f]);
    const float cx = ox + 14, cy = 9.5f;
    // A contrast disc: a ring with its left half filled.
    PolylineFS(strip, Circle(cx, cy, 6.f), Color32(255, 255, 255), true, 1.5f);
    TArrayOfFloatPoint half;  // from the bottom round the left side to the top; the chord closes it
    for (int i = 0; i <= 24; ++i) {
      // The angle runs from pi/2 to 3pi/2 in 24 steps (25 points). With y pointing down, that goes
      // from the bottom (cy+6) through the left (cx-6) to the top.
      const float a = 3.14159265f * (0.5f + float(i) / 24.f);
      half.push_back(FloatPoint(cx + 6.f * std::cos(a), cy + 6.f * std::sin(a)));
    }
    PolygonFS(strip, half, Color32(255, 255, 255));
  }
}
}  // namespace

// The skin component is always created. Caption buttons are added only when the form has a border
// and a system menu: Close always, Maximize and Minimize only for sizeable or single borders whose
// icons ask for them.
TKxSkinForm* SkinForm(TForm* form) {
  auto* skin = new TKxSkinForm(form);
  const TBorderIcons icons = form->BorderIcons();
  const TBorderStyle style = form->BorderStyle();
  if (style == bsNone || !icons.Contains(biSystemMenu)) return skin;
  auto add = [form](TSystemButtonKind kind) {
    auto* b = new TKxSkinSystemButton(form);
    b->SetKind(kind);
  };
  add(bkClose);
  const bool sizeButtons = style == bsSizeable || style == bsSingle;
  if (sizeButtons && icons.Contains(biMaximize)) add(bkMaximize);
  if (sizeButtons && icons.Contains(biMinimize)) add(bkMinimize);
  return skin;
}

// Returns a bool so a namespace-scope constant can be initialised from it. Pages are appended in
// call order, unsorted.
bool RegisterGalleryPage(TGalleryPage page) {
  Registry().push_back(std::move(page));
  return true;
}

// Reads the Linux /proc/self/exe link. If that fails it returns ".", so paths built on it resolve
// from the current directory.
std::string TGallery::ExeFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

TGallery::TGallery() {
  // The registry is copied, so later registrations do not change this gallery. stable_sort keeps
  // registration order among pages with equal Order.
  FPages = Registry();
  std::stable_sort(FPages.begin(), FPages.end(),
                   [](const TGalleryPage& a, const TGalleryPage& b) { return a.Order < b.Order; });

  Application->SetTitle("KxSkin Gallery");
  Application->CreateForm(FMain);
  FMain->SetCaption("KxSkin Gallery");
  FMain->SetBounds(0, 0, 960, 640);
  FMain->SetPosition(poScreenCenter);

  // The theme first, so the skinned form picks it up as it is attached.
  FTheme = new TKxSkinRes(FMain);
  FSkin = SkinForm(FMain);
  FSkin->SetSkinRes(FTheme);
  AddThemeButton();

  FStatus = new TKxSkinLabel(FMain);
  FStatus->SetParent(FMain);
  FStatus->SetLeft(kNavWidth + 16);
  FStatus->SetTop(FMain->ClientHeight() - 22);
  FStatus->SetAnchors({akLeft, akBottom});

  // The page area leaves 8 px on the right and 28 px at the bottom, which is room for the status
  // label placed 22 px above the client bottom.
  const TRect area(kNavWidth, 8, FMain->ClientWidth() - 8, FMain->ClientHeight() - 28);
  int y = 16;
  for (std::size_t i = 0; i < FPages.size(); ++i) {
    auto* b = new TKxSkinButton(FMain);
    b->SetParent(FMain);
    b->SetBounds(12, y, kNavWidth - 24, 30);
    b->SetCaption(FPages[i].Name);
    b->SetGroupIndex(1);  // the page shown is the button held down
    b->SetDown(i == 0);
    b->OnClick = [this, i](TObject*) { ShowPage(int(i)); };
    FNavButtons.push_back(b);
    y += 36;

    // Takes a snapshot of the form's controls before Build. Controls the page adds are exactly
    // those missing from the snapshot. Only controls parented straight to FMain are caught this
    // way.
    std::set<TControl*> before;
    for (int c = 0; c < FMain->ControlCount(); ++c) before.insert(FMain->Controls(c));
    FPages[i].Build(*this, FMain, area);
    std::vector<TControl*> made;
    for (int c = 0; c < FMain->ControlCount(); ++c)
      if (!before.count(FMain->Controls(c))) made.push_back(FMain->Controls(c));
    for (TControl* c : made) c->SetVisible(false);
    FPageControls.push_back(std::move(made));
  }
  // FPageIndex is still -1 here, so ShowPage(0) does not return early: it shows the first page and
  // sets the status.
  if (!FPages.empty()) ShowPage(0);
}

TGallery::~TGallery() { delete FMain; }

// Returns nullptr for an index outside the navigation buttons.
TControl* TGallery::PageSwitch(int index) const {
  if (index < 0 || index >= int(FNavButtons.size())) return nullptr;
  return FNavButtons[std::size_t(index)];
}

void TGallery::ShowPage(int index) {
  // Out-of-range indexes and the page already shown are ignored, so clicking the current page's
  // button does nothing.
  if (index < 0 || index >= int(FPageControls.size()) || index == FPageIndex) return;
  if (FPageIndex >= 0)
    for (TControl* c : FPageControls[FPageIndex]) c->SetVisible(false);
  FPageIndex = index;
  // Sets the button down here too, so a call from a script, not only a click, leaves the held-down
  // button matching the page.
  FNavButtons[index]->SetDown(true);
  for (TControl* c : FPageControls[index]) c->SetVisible(true);
  SetStatus(FPages[index].Name);
}

void TGallery::SetStatus(const std::string& text) { FStatus->SetCaption(text); }

void TGallery::AddThemeButton() {
  TBitmap32 strip;
  DrawThemeButtonStrip(strip);
  // The strip is added under kThemeButtonRes before the button refers to it by that name.
  // SetCount(3) splits it into its three 28 px frames.
  TKxSkinResManagerObj()->AddRes(&strip, kThemeButtonRes, "gallery theme button");
  auto* b = new TKxSkinNCButton(FMain);
  b->Picture()->SetImage(kThemeButtonRes);
  b->Picture()->SetCount(3);
  b->Pos()->SetAlign(caRight);
  b->Pos()->SetXValue(124);
  b->Pos()->SetYValue(-1);
  // Width and height match one frame of the strip.
  b->Pos()->SetWidth(28);
  b->Pos()->SetHeight(19);
  b->SetHint("Next theme");
  b->OnClick = [this](TObject*) { NextTheme(); };
}

// Colour style, the leaf picture, the dusk picture stretched, and back.
void TGallery::NextTheme() {
  // Cycles through 0, 1, 2 and back to 0.
  FThemeIndex = (FThemeIndex + 1) % 3;
  TKxFormSkinRes* f = FTheme->Form();
  const std::string skin = (std::filesystem::path(ExeFolder()) / "Skin").string();
  f->BeginUpdate();
  if (FThemeIndex == 0) {
    f->SetStyle(ssColor);
  } else {
    // For the picture themes, the fill style and picture are set before the style switches to
    // ssPicture, all within one BeginUpdate/EndUpdate pair.
    FSkin->SetFillStyle(FThemeIndex == 1 ? mfsBlur : mfsStretch);
    // The pictures are looked up under the Skin folder next to the executable.
    f->SetCustomPicture(FThemeIndex == 1 ? skin + "/Default/skin_bk_leaf.jpg" : skin + "/Custom/skin_bk_dusk.jpg");
    f->SetStyle(ssPicture);
  }
  f->EndUpdate();
  SetStatus(FThemeIndex == 0 ? "Theme: colours" : FThemeIndex == 1 ? "Theme: leaves, blurred" : "Theme: dusk, stretched");
}
