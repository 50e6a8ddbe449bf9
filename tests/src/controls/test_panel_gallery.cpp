// The two gallery pages of these controls ("Buttons", "Panels and labels") in every state over a
// plain colour and over a picture: transparent parts show exactly the parent's pixels. With
// KX_GALLERY_DIR set, each page is also written there as a PNG for looking at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/Codecs.h"
#include "uKxSkinAnimation.h"
#include "uKxSkinButton.h"
#include "uKxSkinCheckBox.h"
#include "uKxSkinCornerButton.h"
#include "uKxSkinExpandBox.h"
#include "uKxSkinGroupControls.h"
#include "uKxSkinLabel.h"
#include "uKxSkinRadioBox.h"
#include "uKxSkinSwitchButton.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// Controls that show their hot look without the mouse (only one control can be under it).
template <class T>
struct Hot : T {
  // Hot sets the hover flag the button would set on mouse entry and invalidates, so the next paint
  // shows the hot look without moving the mouse.
  explicit Hot(TComponent* AOwner) : T(AOwner) {}
  void MakeHot() {
    this->FMouseIn = true;
    this->Invalidate();
  }
};
template <class T>
struct HotBox : T {
  // Same as Hot, for the check and radio boxes, whose hover flag is FMouseInControl.
  explicit HotBox(TComponent* AOwner) : T(AOwner) {}
  void MakeHot() {
    this->FMouseInControl = true;
    this->Invalidate();
  }
};

// A picture: a diagonal colour ramp with rings, so misplaced pixels show.
TBitmap32 MakePicture(int W, int H) {
  TBitmap32 p(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Distance from a point at 30% of the width and 60% of the height; every 12 pixels of
      // distance the ring term toggles between 0 and 40, shifting the first and third channels in
      // opposite directions; each channel wraps with % 256 to stay a byte.
      const double d = std::hypot(x - W * 0.3, y - H * 0.6);
      const int ring = (int(d) / 12) % 2 ? 40 : 0;
      p.SetPixel(x, y, Color32((x * 255 / W + ring) % 256, (y * 255 / H) % 256, (200 - ring + x / 4) % 256));
    }
  return p;
}

// The parameter selects the background: false paints the form in the plain colour 0xF0E8E0, true
// draws a 760x560 picture filling the form.
class GalleryTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(0xF0E8E0);
    Form->SetBounds(20, 20, 760, 560);
    if (GetParam()) {
      Picture = MakePicture(760, 560);
      // The picture is drawn at the form's origin, so form pixel (x, y) equals Picture.Pixel(x,
      // y), which Parent relies on.
      Form->OnPaint = [this](TObject*) { Form->Canvas()->DrawBitmap32(0, 0, Picture); };
    }
    Form->Show();
    kxwin::PumpMessages();
  }
  void TearDown() override {
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  template <class T>
  T* Make(int X, int Y, int W, int H, const std::string& Caption = "") {
    // The form owns each control, so deleting it in TearDown frees them; an empty caption leaves
    // the control's own default.
    T* c = new T(Form);
    c->SetParent(Form);
    c->SetBounds(X, Y, W, H);
    if (!Caption.empty()) c->SetCaption(Caption);
    return c;
  }
  // The parent's pixel at a form point.
  TColor32 Parent(int X, int Y) const { return GetParam() ? Picture.Pixel(X, Y) : Color32(Form->Color()); }
  void Save(const std::string& Page) {
    // Pumping first lets pending paints land before the compare checks below and before any
    // capture.
    kxwin::PumpMessages();
    const char* dir = std::getenv("KX_GALLERY_DIR");
    if (!dir) return;
    TBitmap32 out;
    kxwin::ComposeWindow(Form->Handle(), out);
    // One file per page and background, e.g. "buttons_colour.png" and "buttons_picture.png".
    SavePNG(out, std::string(dir) + "/" + Page + (GetParam() ? "_picture" : "_colour") + ".png");
  }
  TForm* Form = nullptr;
  TBitmap32 Picture;
};

TEST_P(GalleryTest, ButtonsPage) {
  const char* states[] = {"Normal", "Hot", "Pressed", "Disabled"};
  for (int i = 0; i < 4; ++i) {
    // Each state gets a column 120 pixels wide: x is 10, 130, 250 and 370.
    const int x = 10 + i * 120;
    auto* sb = Make<Hot<TKxSkinButton>>(x, 10, 100, 28, states[i]);
    auto* tb = Make<Hot<TKxSkinToolButton>>(x, 50, 100, 28, states[i]);
    tb->SetCaptionVisible(true);
    tb->SetImage("KxSkinSearch_icon");
    tb->ImageOffset()->SetX(4);
    tb->ImageOffset()->SetY(5);
    auto* cb = Make<Hot<TKxSkinColorButton>>(x, 90, 100, 30, states[i]);
    auto* rb = Make<Hot<TKxSkinColorButton>>(x, 130, 100, 30, states[i]);
    rb->SetRoundSize(8);
    rb->SetRoundFrame(true);
    auto* kb = Make<Hot<TKxSkinCornerButton>>(x, 170, 100, 30, states[i]);
    kb->SetCorners(TKxCorners{TopLeft, BottomRight});
    auto* ib = Make<Hot<TKxSkinImageButton>>(x, 210, 100, 30, states[i]);
    ib->SetCaptionVisible(true);
    ib->Pictures()->SetImage("KxSkinButton");
    ib->Pictures()->SetCount(5);
    ib->Pictures()->SetDisable(3);
    ib->Pictures()->SetActive(true);
    ib->SetStreach(true);
    int group = 100;  // each pressed button alone in its group, so the others stay down too
    // The generic lambda serves every button type; state 0 stays normal, 1 is hot, 2 pressed, 3
    // disabled.
    auto state = [i, &group](auto* b) {
      if (i == 1) b->MakeHot();
      if (i == 2) {
        // Indices from 101 up give each pressed button a group of its own, apart from group 1 used
        // below.
        b->SetGroupIndex(++group);
        b->SetDown(true);
      }
      if (i == 3) b->SetEnabled(false);
    };
    state(sb);
    state(tb);
    state(cb);
    state(rb);
    state(kb);
    state(ib);
  }
  // Grouped buttons: the middle one is down.
  for (int i = 0; i < 3; ++i) {
    auto* g = Make<TKxSkinButton>(500 + i * 80, 10, 76, 28, "Group " + std::to_string(i + 1));
    // The three buttons share group 1, so only the middle one shows down.
    g->SetGroupIndex(1);
    if (i == 1) g->SetDown(true);
  }
  auto* sw1 = Make<TKxSkinSwitchButton>(500, 60, 34, 18);
  auto* sw2 = Make<TKxSkinSwitchButton>(550, 60, 34, 18);
  sw2->SetChecked(true);
  auto* sw3 = Make<TKxSkinSwitchButton>(500, 90, 120, 20);
  sw3->SetCaptionVisible(true);
  auto* sw4 = Make<TKxSkinSwitchButton>(500, 120, 120, 20);
  sw4->SetCaptionVisible(true);
  sw4->SetChecked(true);
  sw4->SetCaptionAlign(sbcaRigth);
  auto* ab = Make<TKxSkinAnimateButton>(500, 160, 75, 27);
  ab->Animate()->SetPicture("KxSkinButton");
  ab->Animate()->SetCount(5);
  auto* link = Make<TKxURLButton>(500, 210, 100, 20, "A link button");
  auto* hotLink = Make<Hot<TKxURLButton>>(500, 235, 100, 20, "A hot link");
  hotLink->MakeHot();
  (void)sw1;
  (void)link;
  Save("buttons");
  // The transparent surroundings of a switch show the parent exactly.
  const TBitmap32& b = *sw3->BackgroundPicture();
  // sw3 sits at (500, 90), so its pixel (110, 1) is form pixel (610, 91).
  EXPECT_EQ(b.Pixel(110, 1), Parent(500 + 110, 90 + 1));
  // So does the outside of a rounded colour button's corner.
  EXPECT_EQ(b.Pixel(0, 0), Parent(500, 90));
}

TEST_P(GalleryTest, PanelsAndLabelsPage) {
  // Panels: clear, half, opaque, gradients, image.
  const int alphas[] = {0, 128, 255};
  TKxSkinPanel* clearPanel = nullptr;
  for (int i = 0; i < 3; ++i) {
    // Panels at alpha 0, 128 and 255, 130 pixels apart; only the clear one is kept for the pixel
    // check.
    auto* p = Make<TKxSkinPanel>(10 + i * 130, 10, 120, 70, "Alpha " + std::to_string(alphas[i]));
    p->SetAlpha(alphas[i]);
    p->SetCaptionVisible(true);
    if (i == 0) clearPanel = p;
  }
  auto* gv = Make<TKxSkinPanel>(400, 10, 120, 70, "Gradient");
  gv->SetAlpha(255);
  gv->SetBackgroundFillType(ftGradient);
  gv->SetCaptionVisible(true);
  auto* gh = Make<TKxSkinPanel>(530, 10, 120, 70);
  gh->SetAlpha(200);
  gh->SetBackgroundFillType(ftGradient);
  gh->SetGradientDirection(gdHorizontal);
  gh->SetGradientAlign(gaLeft);
  gh->SetDoubleBorder(false);
  auto* bpn = Make<TKxSkinBorderPanel>(10, 90, 150, 26);
  auto* bph = Make<TKxSkinBorderPanel>(170, 90, 150, 26);
  // Shows the in-control frame without moving the focus there.
  bph->SetInControl(true);
  auto* eb = Make<TKxSkinExpandBox>(10, 130, 200, 110);
  eb->SetTransparent(false);
  eb->SetTitle("Expanded");
  auto* ec = Make<TKxSkinExpandBox>(220, 130, 200, 110);
  ec->SetTransparent(false);
  ec->SetTitle("Collapsed");
  ec->SetExpand(false);
  // Labels.
  auto* l1 = Make<TKxSkinLabel>(440, 100, 0, 0, "A plain label");
  auto* l2 = Make<TKxSkinLabel>(440, 125, 0, 0);
  l2->Font()->SetSize(11);
  l2->SetCaption("A glowing label");  // sizes with the font set before
  l2->Light()->SetColor(clYellow);
  l2->Light()->SetBlurRadius(2);
  l2->Light()->SetActive(true);
  auto* l3 = Make<TKxSkinLabel>(440, 150, 0, 0, "Rounded");
  // Auto-size is turned off first so the 90x22 bounds set next are kept.
  l3->SetAutoSize(false);
  l3->SetBounds(440, 150, 90, 22);
  l3->SetColor(0xC08040);
  l3->Font()->SetColor(clWhite);
  l3->SetAlignmentHorizontal(taCenter);
  l3->SetAlignmentVertical(taVerticalCenter);
  l3->SetRoundBackground(true);
  auto* l4 = Make<TKxSkinLabel>(440, 180, 0, 0, "An ellipsis cuts this long caption short");
  l4->SetEllipsisPosition(epEndEllipsis);
  l4->SetBounds(440, 180, 120, 18);
  auto* l5 = Make<TKxSkinLabel>(580, 100, 0, 0, "Word wrap keeps long captions inside the label");
  l5->SetAutoSize(false);
  l5->SetWordWap(true);
  l5->SetBounds(580, 100, 150, 60);
  // Check and radio boxes in every state.
  const char* names[] = {"Unchecked", "Checked", "Hot", "Disabled"};
  for (int i = 0; i < 4; ++i) {
    auto* cb = Make<HotBox<TKxSkinCheckBox>>(10 + i * 120, 260, 113, 17, names[i]);
    auto* rb = Make<HotBox<TKxSkinRadioBox>>(10 + i * 120, 285, 113, 17, names[i]);
    rb->SetGroupIndex(10 + i);  // each in its own group, so several show checked
    if (i >= 1) {
      // States 1 and 2 are checked; state 3 stays unchecked and is disabled.
      cb->SetChecked(i != 3);
      rb->SetChecked(i != 3);
    }
    if (i == 2) {
      cb->MakeHot();
      rb->MakeHot();
    }
    if (i == 3) {
      cb->SetEnabled(false);
      rb->SetEnabled(false);
    }
  }
  auto* rtl = Make<TKxSkinCheckBox>(500, 260, 150, 17, "Right to left");
  rtl->SetBiDiMode(bdRightToLeft);
  rtl->SetChecked(true);
  auto* gr = Make<TKxSkinGroupControls>(10, 320, 260, 80);
  gr->Items()->SetCommaText("Apples,Pears,Plums,Cherries,Grapes");
  gr->SetColumns(2);
  gr->SetItemIndex(2);
  auto* gc = Make<TKxSkinGroupControls>(280, 320, 260, 80);
  gc->SetKind(gckCheckBox);
  gc->SetAlpha(0);
  gc->Items()->SetCommaText("Red,Green,Blue,Alpha");
  gc->SetColumns(2);
  gc->SetItemChecked(0, true);
  gc->SetItemChecked(3, true);
  auto* images = new TImageList(Form, 24, 24);
  // Four 24x24 frames, each cleared to 0 with a 6-pixel strip that moves 6 pixels right per frame;
  // frame 2 shows the strip at x 12..17.
  for (int i = 0; i < 4; ++i) {
    TBitmap32 f(24, 24);
    f.Clear(0);
    f.FillRectS(i * 6, 0, i * 6 + 6, 24, Color32(40, 90, 200));
    images->AddBitmap32(f);
  }
  auto* anim = Make<TKxSkinAnimation>(560, 320, 24, 24);
  anim->SetImages(images);
  anim->SetCurrentFrame(2);
  (void)bpn;
  (void)l1;
  Save("panels");
  // Transparent parts show exactly the parent's pixels: inside the clear panel, around a label's
  // text, between the items of a clear group control.
  EXPECT_EQ(clearPanel->BackgroundPicture()->Pixel(60, 55), Parent(10 + 60, 10 + 55));
  // Column 119 is the rightmost of the 120-pixel-wide label placed at (440, 180).
  EXPECT_EQ(l4->BackgroundPicture()->Pixel(119, 0), Parent(440 + 119, 180));
  EXPECT_EQ(gc->BackgroundPicture()->Pixel(130, 70), Parent(280 + 130, 320 + 70));
}

// Names the two instances "Colour" and "Picture" instead of numeric indices.
INSTANTIATE_TEST_SUITE_P(Backgrounds, GalleryTest, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Picture" : "Colour"; });

}  // namespace
