// The "Skinned form" page: theme switching on the main form (colour style, picture style with
// each fill, the hue/saturation/brightness shift, frame options) and a window of forms in every
// border style.
#include <array>
#include <filesystem>
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxFormSkinVar.h"
#include "uKxSkinButton.h"
#include "uKxSkinCheckBox.h"
#include "uKxSkinLabel.h"
#include "uKxSkinForm.h"
#include "uKxSkinRes.h"

namespace {

std::string PicturePath(const char* folder, const char* file) {
  return (std::filesystem::path(TGallery::ExeFolder()) / "Skin" / folder / file).string();
}

// Sets the fill on the skin first. The picture and the picture style are then changed inside one
// BeginUpdate/EndUpdate pair, so both changes take effect together.
void UsePicture(TGallery& g, TKxFillStyle fill, const char* folder, const char* file) {
  g.Skin()->SetFillStyle(fill);
  TKxFormSkinRes* f = g.Theme()->Form();
  f->BeginUpdate();
  f->SetCustomPicture(PicturePath(folder, file));
  f->SetStyle(ssPicture);
  f->EndUpdate();
}

// Only the style changes; any custom picture already set stays on the form resource.
void UseColours(TGallery& g) {
  g.Theme()->Form()->SetStyle(ssColor);
}

// Writes the shared gHSB values, then Apply re-applies the theme with them. Each button sets all
// three values, so "Hue +120" also puts saturation and brightness back to 0.
void SetHSB(TGallery& g, int h, int s, int b) {
  gHSB.H = h;
  gHSB.S = s;
  gHSB.B = b;
  g.Theme()->Apply();
}

// Puts the fill back to blur, the fill the picture shots expect, and restores the default theme.
void ResetTheme(TGallery& g) {
  g.Skin()->SetFillStyle(mfsBlur);
  g.Theme()->ApplyDefault();
}

// Six small skinned forms, one per border style, laid out in a grid.
class TBorderStyles {
 public:
  void Show() {
    // The loop below fills FForms in order, so a set first slot means the forms already exist;
    // later calls only show them again.
    if (FForms[0]) {
      for (TForm* f : FForms) f->Show();
      return;
    }
    // Each style is paired with its name, which is used both in the caption and in the form's
    // label.
    static const std::array<std::pair<TBorderStyle, const char*>, 6> styles = {{
        {bsSizeable, "bsSizeable"},
        {bsSingle, "bsSingle"},
        {bsDialog, "bsDialog"},
        {bsToolWindow, "bsToolWindow"},
        {bsSizeToolWin, "bsSizeToolWin"},
        {bsNone, "bsNone"},
    }};
    for (std::size_t i = 0; i < styles.size(); ++i) {
      TForm* f = nullptr;
      Application->CreateForm(f);
      f->SetBorderStyle(styles[i].first);
      f->SetCaption(std::string("Border style ") + styles[i].second);
      // Three forms per row. Column i % 3 steps 330 pixels and row i / 3 steps 250 pixels; for
      // example, i = 4 is placed at (370, 310).
      f->SetBounds(40 + int(i % 3) * 330, 60 + int(i / 3) * 250, 310, 220);
      SkinForm(f);
      auto* label = new TKxSkinLabel(f);
      label->SetParent(f);
      label->SetLeft(16);
      label->SetTop(16);
      label->SetCaption(styles[i].second);
      f->Show();
      FForms[i] = f;
    }
  }
  // Null slots are skipped, so Hide before the first Show does nothing.
  void Hide() {
    for (TForm* f : FForms)
      if (f) f->Hide();
  }

 private:
  std::array<TForm*, 6> FForms{};
};

}  // namespace

// The full-size leaf picture from the Default folder with the blurred fill, used by the shot
// helpers below.
void GalleryUseLeafPicture(TGallery& g) { UsePicture(g, mfsBlur, "Default", "skin_bk_leaf.jpg"); }
void GalleryUseDefaultTheme(TGallery& g) { ResetTheme(g); }

// Prepare applies the leaf picture and waits 300 ms for it to paint; Undo returns to the default
// theme.
TGalleryShot GalleryPictureShot(const std::string& file) {
  return {file,
          [](TGallery& g, kxhost::THeadlessHost& h) {
            GalleryUseLeafPicture(g);
            h.Wait(300);
          },
          [](TGallery& g, kxhost::THeadlessHost& h) {
            GalleryUseDefaultTheme(g);
            h.Wait(300);
          }};
}

// The windows are shown only after the picture is applied and settled, and then settleMs more is
// waited. Undo runs in the reverse order: it hides the windows before it restores the theme.
TGalleryShot GalleryPictureDesktopShot(const std::string& file, std::function<void()> show,
                                       std::function<void()> hide, std::uint64_t settleMs) {
  TGalleryShot s;
  s.File = file;
  // show, hide and settleMs are captured by value because the lambdas run after this function has
  // returned.
  s.Prepare = [show, settleMs](TGallery& g, kxhost::THeadlessHost& h) {
    GalleryUseLeafPicture(g);
    h.Wait(300);
    show();
    h.Wait(settleMs);
  };
  s.Undo = [hide](TGallery& g, kxhost::THeadlessHost& h) {
    hide();
    GalleryUseDefaultTheme(g);
    h.Wait(300);
  };
  s.Desktop = true;
  return s;
}

TKxSkinLabel* GalleryHeading(TWinControl* form, int x, int y, const std::string& text) {
  auto* l = new TKxSkinLabel(form);
  l->SetParent(form);
  l->SetLeft(x);
  l->SetTop(y);
  l->Font()->SetStyle({fsBold});
  l->SetCaption(text);
  return l;
}

namespace {

TBorderStyles& BorderStyles() {
  static TBorderStyles b;
  return b;
}

// Every button is 28 pixels high. The action is moved into the click handler, which owns it from
// then on.
TKxSkinButton* AddButton(TWinControl* form, int x, int y, int w, const std::string& caption,
                         std::function<void()> action) {
  auto* b = new TKxSkinButton(form);
  b->SetParent(form);
  b->SetBounds(x, y, w, 28);
  b->SetCaption(caption);
  b->OnClick = [action = std::move(action)](TObject*) { action(); };
  return b;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  const int x = area.Left + 16;
  // y moves down 24 pixels after a heading, 36 pixels between rows of buttons and 48 pixels before
  // the next heading.
  int y = area.Top + 8;
  GalleryHeading(form, x, y, "Background");
  y += 24;
  AddButton(form, x, y, 150, "Colour style", [&g] { UseColours(g); });
  AddButton(form, x + 160, y, 150, "Picture: blurred",
            [&g] { UsePicture(g, mfsBlur, "Custom", "skin_bk_leaf_small.jpg"); });
  AddButton(form, x + 320, y, 150, "Picture: tiled",
            [&g] { UsePicture(g, mfsTile, "Custom", "skin_bk_leaf_small.jpg"); });
  y += 36;
  AddButton(form, x, y, 150, "Picture: stretched",
            [&g] { UsePicture(g, mfsStretch, "Custom", "skin_bk_dusk.jpg"); });
  AddButton(form, x + 160, y, 150, "Picture: nine-block",
            [&g] { UsePicture(g, mfs9Block, "Custom", "skin_bk_leaf_small.jpg"); });
  y += 48;
  GalleryHeading(form, x, y, "Hue, saturation and brightness");
  y += 24;
  AddButton(form, x, y, 150, "Hue +120", [&g] { SetHSB(g, 120, 0, 0); });
  AddButton(form, x + 160, y, 150, "Saturation -60", [&g] { SetHSB(g, 0, -60, 0); });
  AddButton(form, x + 320, y, 150, "Brightness +40", [&g] { SetHSB(g, 0, 0, 40); });
  y += 48;
  GalleryHeading(form, x, y, "Frame");
  y += 24;
  auto* round = new TKxSkinCheckBox(form);
  round->SetParent(form);
  round->SetBounds(x, y + 3, 150, 17);
  round->SetCaption("Rounded corners");
  round->SetChecked(true);
  // Reads the box's state at click time. The Repaint is what makes the frame redraw with the new
  // setting.
  round->OnClick = [&g, round](TObject*) {
    g.Skin()->SetRoundWindow(round->Checked());
    g.Skin()->Repaint();
  };
  auto* grad = new TKxSkinCheckBox(form);
  grad->SetParent(form);
  grad->SetBounds(x + 160, y + 3, 150, 17);
  grad->SetCaption("Title gradient");
  grad->SetChecked(true);
  grad->OnClick = [&g, grad](TObject*) {
    g.Skin()->SetActiveGradient(grad->Checked());
    g.Skin()->Repaint();
  };
  y += 40;
  AddButton(form, x, y, 150, "Default theme", [&g] { ResetTheme(g); });
  AddButton(form, x + 160, y, 150, "Border styles...", [] { BorderStyles().Show(); });
}

// Screen point of a caption button of the main form, counted from the right edge of the window
// as the system buttons are (close at 40, maximise at 68, minimise at 96).
TPoint CaptionButton(TGallery& g, int fromRight) {
  TRect r;
  GetWindowRect(g.MainForm()->Handle(), &r);
  // x = right edge - fromRight + 12; for close (40), that is 28 pixels in from the right edge. y
  // is 10 pixels below the window's top.
  return Point(r.Right - fromRight + 12, r.Top + 10);
}

void Hover(TGallery& g, kxhost::THeadlessHost& host, int fromRight) {
  const TPoint p = CaptionButton(g, fromRight);
  // Starting 30 pixels left and 40 pixels below the button lets the button see the mouse move onto
  // it, rather than having the pointer simply appear on it.
  host.MouseMove(p.X - 30, p.Y + 40);
  host.MouseMove(p.X, p.Y);
  host.Wait(300);
}

void MoveAway(TGallery& g, kxhost::THeadlessHost& host) {
  TRect r;
  GetWindowRect(g.MainForm()->Handle(), &r);
  // MoveAway clears any hot caption button left over from the shot before.
  host.MouseMove(r.Left + 760, r.Top + 560);  // an empty part of the client area
  host.Wait(300);
}

std::vector<TGalleryShot> Shots() {
  std::vector<TGalleryShot> s;
  auto away = [](TGallery& g, kxhost::THeadlessHost& h) { MoveAway(g, h); };
  // No Prepare or Undo: the page is captured as it is.
  s.push_back({"form-colour.png", nullptr, nullptr});
  s.push_back({"form-close-hot.png", [](TGallery& g, kxhost::THeadlessHost& h) { Hover(g, h, 40); }, away});
  s.push_back({"form-maximise-hot.png", [](TGallery& g, kxhost::THeadlessHost& h) { Hover(g, h, 68); }, away});
  // The button is held down while the picture is taken; the Undo lets go of it.
  s.push_back({"form-minimise-pressed.png",
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 Hover(g, h, 96);
                 const TPoint p = CaptionButton(g, 96);
                 h.MouseDown(p.X, p.Y);
                 h.Wait(200);
               },
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 // Release away from the button: a press that leaves is no click.
                 const TPoint p = CaptionButton(g, 96);
                 h.MouseMove(p.X - 200, p.Y + 200);
                 h.MouseUp(p.X - 200, p.Y + 200);
                 MoveAway(g, h);
               }});
  s.push_back({"form-maximised.png",
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 g.MainForm()->SetWindowState(wsMaximized);
                 h.Wait(300);
               },
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 g.MainForm()->SetWindowState(wsNormal);
                 h.Wait(300);
               },
               true});
  struct TPic {
    const char* File;
    TKxFillStyle Fill;
    const char* Folder;
    const char* Picture;
  };
  // The array is static because each Prepare captures its entry by reference; static storage keeps
  // the entries alive after Shots returns.
  static const TPic pics[] = {{"form-picture-blur.png", mfsBlur, "Custom", "skin_bk_leaf_small.jpg"},
                              {"form-picture-tile.png", mfsTile, "Custom", "skin_bk_leaf_small.jpg"},
                              {"form-picture-stretch.png", mfsStretch, "Custom", "skin_bk_dusk.jpg"},
                              {"form-picture-9block.png", mfs9Block, "Custom", "skin_bk_leaf_small.jpg"}};
  for (const TPic& p : pics)
    s.push_back({p.File,
                 [&p](TGallery& g, kxhost::THeadlessHost& h) {
                   UsePicture(g, p.Fill, p.Folder, p.Picture);
                   h.Wait(300);
                 },
                 [](TGallery& g, kxhost::THeadlessHost& h) {
                   ResetTheme(g);
                   h.Wait(300);
                 }});
  s.push_back({"form-hue-shift.png",
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 // The hue shift is shown over the leaf picture, where a change of colour is easy
                 // to see.
                 UsePicture(g, mfsBlur, "Default", "skin_bk_leaf.jpg");
                 SetHSB(g, 120, 0, 0);
                 h.Wait(300);
               },
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 ResetTheme(g);
                 h.Wait(300);
               }});
  s.push_back({"form-border-styles.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 BorderStyles().Show();
                 h.Wait(300);
               },
               [](TGallery&, kxhost::THeadlessHost& h) {
                 BorderStyles().Hide();
                 h.Wait(300);
               },
               true});
  return s;
}

const bool kRegistered = RegisterGalleryPage({"Skinned form", 0, Build, Shots()});

}  // namespace
