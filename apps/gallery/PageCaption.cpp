// The "Caption controls" page: a skinned window whose title is a glowing caption label next to a
// caption image, with a marquee scrolling through its title bar; and a dialog-style window whose
// long title is cut to a maximum width with an ellipsis.
#include <cmath>
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "gfx/Polygons.h"
#include "uKxSkinButton.h"
#include "uKxSkinForm.h"
#include "uKxSkinLabel.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"
#include "uKxSkinNCMessage.h"
#include "uKxSkinResManager.h"

namespace {

// The caption image: an 18 x 18 application badge added to the resource manager once.
constexpr const char* kBadgeRes = "GalleryCaption_badge";

// A static flag keeps the badge from being added twice; it is set before drawing, so every later
// call returns at once.
void AddBadge() {
  static bool added = false;
  if (added) return;
  added = true;
  TBitmap32 badge(18, 18);
  // Clear(0) zeroes every pixel, alpha included, so only the shapes drawn below show.
  badge.Clear(0);
  // The rounded square sits on half-pixel edges so that the 1-pixel outline drawn next lands on
  // whole pixels.
  PolygonFS(badge, RoundRect(FloatRect(0.5f, 0.5f, 17.5f, 17.5f), 4.f), Color32(0x1E, 0x5A, 0xB4));
  // The closed outline is white at alpha 160, so it is partly see-through over the blue.
  PolylineFS(badge, RoundRect(FloatRect(0.5f, 0.5f, 17.5f, 17.5f), 4.f), Color32(255, 255, 255, 160), true, 1.f);
  // A white star.
  TArrayOfFloatPoint star;
  // Ten points alternate between an outer radius of 7 and an inner one of 3.2, which gives five
  // tips. The angle starts at -pi/2, which is straight up because y grows downwards, and steps by
  // pi/5 (36 degrees). For example, i = 0 gives the top tip at (9, 2.5).
  for (int i = 0; i < 10; ++i) {
    const float a = -3.14159265f / 2 + float(i) * 3.14159265f / 5;
    const float r = i % 2 ? 3.2f : 7.f;
    star.push_back(FloatPoint(9.f + r * std::cos(a), 9.5f + r * std::sin(a)));
  }
  PolygonFS(badge, star, Color32(255, 255, 255));
  // The badge is registered under kBadgeRes, the name that image->SetPicture looks up in Build.
  TKxSkinResManagerObj()->AddRes(&badge, kBadgeRes, "gallery caption badge");
}

// A wrapped paragraph of text at (x, y) of `parent`'s client area.
TKxSkinLabel* Note(TWinControl* parent, int x, int y, int w, int h, const std::string& text) {
  // With auto-size off and word wrap on, the text wraps inside the w x h box instead of growing
  // the label.
  auto* l = new TKxSkinLabel(parent);
  l->SetParent(parent);
  l->SetAutoSize(false);
  l->SetWordWap(true);
  l->SetBounds(x, y, w, h);
  l->SetCaption(text);
  return l;
}

// A white glow of the given strength behind a caption label's text.
void WhiteGlow(TKxSkinNCLabel* Label, int Radius) {
  Label->Light()->SetActive(true);
  Label->Light()->SetColor(clWhite);
  Label->Light()->SetBlurRadius(Radius);
}

// Builds the main caption window and the dialog together on the first Show and keeps them for
// later calls. The one instance is shared through Windows().
class TCaptionWindows {
 public:
  void Show() {
    // Build creates both forms, so FDialog is set whenever FMain is.
    if (!FMain) Build();
    FMain->Show();
    FDialog->Show();
  }
  // Before the first Show both pointers are null and this does nothing.
  void Hide() {
    if (FMain) FMain->Hide();
    if (FDialog) FDialog->Hide();
  }
  // Returns null until the first Show, so callers must check the result.
  TKxSkinNCMessage* Marquee() const { return FMarquee; }

 private:
  void Build() {
    // The badge must be in the resource manager before SetPicture below refers to it by name.
    AddBadge();

    Application->CreateForm(FMain);
    FMain->SetCaption("Caption controls");
    FMain->SetBounds(500, 290, 600, 210);
    SkinForm(FMain);
    auto* image = new TKxSkinNCImage(FMain);
    image->SetPicture(kBadgeRes);
    image->Pos()->SetXValue(7);
    image->Pos()->SetYValue(5);
    image->SetHint("Drag the window by its badge");
    auto* title = new TKxSkinNCLabel(FMain);  // starts with the form's caption
    // x = 31 puts the label just right of the badge: 7 (badge left) + 18 (badge width) + 6 (gap).
    title->Pos()->SetXValue(31);
    title->Pos()->SetYValue(6);
    title->Font()->SetSize(10);
    title->Font()->SetStyle({fsBold});
    title->Font()->SetColor(TColor(0x202020));
    WhiteGlow(title, 3);
    FMarquee = new TKxSkinNCMessage(FMain);
    FMarquee->SetText("Marquee: the news of the day scrolls through the title bar from right to left");
    // The marquee covers x = 132 to 382 of the title bar, between the title and the caption
    // buttons.
    FMarquee->SetWidth(250);
    FMarquee->Pos()->SetXValue(132);
    FMarquee->Pos()->SetYValue(7);
    FMarquee->Font()->SetColor(TColor(0x503010));
    // Moves 3 pixels per 40 ms tick, so 1.2 s makes 30 steps, or 90 pixels.
    FMarquee->SetStep(3);
    FMarquee->SetSpeed(40);
    Note(FMain, 20, 20, 540, 60,
         "The title is a caption label with a white glow; the badge left of it and the label drag the "
         "window. The marquee in the title bar moves 3 pixels every 40 ms and starts over when the text "
         "has left.");

    Application->CreateForm(FDialog);
    FDialog->SetBorderStyle(bsDialog);
    FDialog->SetCaption("Export settings for the quarterly report of the accounting department");
    FDialog->SetBounds(500, 530, 330, 160);
    SkinForm(FDialog);
    auto* dlgTitle = new TKxSkinNCLabel(FDialog);
    dlgTitle->Pos()->SetXValue(10);
    dlgTitle->Pos()->SetYValue(6);
    dlgTitle->Font()->SetSize(10);
    dlgTitle->Font()->SetColor(TColor(0x202020));
    // The dialog's caption is far wider than 230 pixels, so the label shows its start followed by
    // an ellipsis.
    dlgTitle->SetMaxWidth(230);
    dlgTitle->SetEllipsisPosition(epEndEllipsis);
    WhiteGlow(dlgTitle, 2);
    Note(FDialog, 16, 16, 290, 60,
         "A dialog title: the caption label is at most 230 pixels wide and ends in an ellipsis.");
  }

  TForm* FMain = nullptr;
  TForm* FDialog = nullptr;
  TKxSkinNCMessage* FMarquee = nullptr;
};

// A function-local static, built on the first call and shared by the buttons and the shots.
TCaptionWindows& Windows() {
  static TCaptionWindows w;
  return w;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  auto* heading = Place<TKxSkinLabel>(form, area, 16, 8, 400, 20);
  heading->Font()->SetStyle({fsBold});
  heading->SetCaption("Caption-bar label, image and marquee");
  Note(form, area.Left + 16, area.Top + 36, 600, 60,
       "Caption controls live in a skinned window's title bar. The window opened here shows a glowing "
       "title label, a badge image that drags the window and a scrolling marquee; the dialog shows a "
       "title cut with an ellipsis.");
  auto* show = Place<TKxSkinButton>(form, area, 16, 110, 200, 28, "Show the caption windows");
  show->OnClick = [](TObject*) { Windows().Show(); };
  auto* hide = Place<TKxSkinButton>(form, area, 226, 110, 200, 28, "Hide them");
  hide->OnClick = [](TObject*) { Windows().Hide(); };
  auto* toggle = Place<TKxSkinButton>(form, area, 16, 150, 200, 28, "Pause or run the marquee");
  // This handler captures g by reference, so the gallery must outlive the button. Before the
  // windows are first shown, Marquee() is null and a click does nothing.
  toggle->OnClick = [&g](TObject*) {
    if (TKxSkinNCMessage* m = Windows().Marquee()) {
      // Toggles the scrolling first, then reads the new state back for the status text.
      m->SetActiveScroll(!m->ActiveScroll());
      g.SetStatus(m->ActiveScroll() ? "Marquee running" : "Marquee paused");
    }
  };
}

std::vector<TGalleryShot> Shots() {
  std::vector<TGalleryShot> s;
  // The marquee at two times: shown, then 1.2 s later (30 steps of 3 pixels further left).
  s.push_back({"caption-controls.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 // The first shot has no undo, so the windows stay open for the second shot, which
                 // hides them after its picture.
                 Windows().Show();
                 h.Wait(1000);
               },
               nullptr, true});
  s.push_back({"caption-marquee-later.png",
               [](TGallery&, kxhost::THeadlessHost& h) { h.Wait(1200); },
               [](TGallery&, kxhost::THeadlessHost& h) {
                 Windows().Hide();
                 h.Wait(100);
               },
               true});
  return s;
}

// The registration runs during static initialisation, and Shots() is called at that point.
const bool kRegistered = RegisterGalleryPage({"Caption controls", 35, Build, Shots()});

}  // namespace
