// The SVG image and animation controls on a plain form: placement, recolouring, resources, and
// frames at chosen times of the window system's clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "gfx/Bitmap32.h"
#include "gfx/Color32.h"
#include "uKxSkinResManager.h"
#include "uKxSkinSvgAnimate.h"
#include "uKxSkinSvgImage.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// A 10 x 10 document: a black bar 5 units wide sliding from x = 0 to x = 5 in 2 s.
const char* const kSlide =
    "<svg width=\"10\" height=\"10\"><rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#000\">"
    "<animate attributeName=\"x\" from=\"0\" to=\"5\" dur=\"2s\" fill=\"freeze\"/></rect></svg>";
const char* const kIcon24 = "<svg width=\"24\" height=\"24\"><rect width=\"24\" height=\"24\" fill=\"#000\"/></svg>";

class SvgControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(clWhite);
    Form->SetBounds(100, 100, 300, 200);
    Form->Show();
    kxwin::PumpMessages();
  }
  void TearDown() override {
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  template <class T>
  T* Make(int X, int Y, int W, int H) {
    T* c = new T(Form);
    c->SetParent(Form);
    c->SetBounds(X, Y, W, H);
    kxwin::PumpMessages();
    return c;
  }
  // The form's pixels after pending paints.
  TColor32 At(int X, int Y) {
    kxwin::PumpMessages();
    TBitmap32 out;
    kxwin::ComposeWindow(Form->Handle(), out);
    return out.Pixel(X, Y) | 0xFF000000u;
  }
  TForm* Form = nullptr;
};

const TColor32 kWhite = Color32(255, 255, 255);
const TColor32 kBlack = Color32(0, 0, 0);

}  // namespace

TEST_F(SvgControlTest, ImagePlacementRecolourAndResources) {
  auto* img = Make<TKxSkinSvgImage>(10, 10, 64, 40);
  EXPECT_TRUE(img->IsEmpty());
  TKxSvgBrush b;
  b.SetSource(kIcon24);
  img->SetSvg(&b);
  EXPECT_FALSE(img->IsEmpty());
  img->SetStretch(false);
  bool owned = false;
  TKxSvgBrush* active = img->ActiveBrush(owned);
  EXPECT_FALSE(owned);
  EXPECT_EQ(img->DestRect(active), Bounds(20, 8, 24, 24));
  EXPECT_EQ(At(10 + 20, 10 + 8), kBlack);
  EXPECT_EQ(At(10 + 19, 10 + 8), kWhite);
  EXPECT_EQ(At(10 + 43, 10 + 31), kBlack);
  EXPECT_EQ(At(10 + 44, 10 + 31), kWhite);
  img->SetCenter(false);
  EXPECT_EQ(img->DestRect(active), Bounds(0, 0, 24, 24));
  EXPECT_EQ(At(10, 10), kBlack);

  // Recoloured through the override; clNone gives the icon's own colours back.
  img->SetSvgColor(clRed);
  EXPECT_EQ(At(12, 12), Color32(255, 0, 0));
  img->SetSvgColor(clNone);
  EXPECT_EQ(At(12, 12), kBlack);
  // Half opacity over the white form.
  img->SetOpacity(128);
  TColor32 half = At(12, 12);
  EXPECT_NEAR(int(RedComponent(half)), 127, 2);
  img->SetOpacity(255);

  // A resource of the skin's SVG list wins over the own SVG.
  TKxSkinResManagerObj()->Reload();
  ASSERT_GE(TKxSkinResManagerObj()->AddSvgRes(
                "<svg width=\"12\" height=\"12\"><rect width=\"12\" height=\"12\" fill=\"#00ff00\"/></svg>", "TestGreen"),
            0);
  img->SetCenter(true);
  img->SetKxResID(" testgreen ");
  active = img->ActiveBrush(owned);
  ASSERT_TRUE(owned);
  EXPECT_NE(active->Source().find("#00ff00"), std::string::npos);
  delete active;
  EXPECT_EQ(At(10 + 26, 10 + 14), Color32(0, 255, 0));  // 12 x 12, centre of (26, 14)
  img->SetAutoSize(true);
  EXPECT_EQ(img->Width(), 12);
  EXPECT_EQ(img->Height(), 12);
  TKxSkinResManagerObj()->Reload();
}

TEST_F(SvgControlTest, AnimationFramesAtChosenTimes) {
  auto* a = Make<TKxSkinSvgAnimate>(0, 0, 40, 40);
  TKxSvgBrush b;
  b.SetSource(kSlide);
  a->SetSvg(&b);
  ASSERT_TRUE(a->IsAnimated());
  EXPECT_DOUBLE_EQ(a->Duration(), 2.0);
  EXPECT_FALSE(a->TimerRunning());  // not active
  // The bar covers [0, 20) px at t = 0 and [10, 30) at t = 1.
  EXPECT_EQ(At(5, 20), kBlack);
  EXPECT_EQ(At(25, 20), kWhite);
  a->SetCurrentTime(1.0);
  EXPECT_EQ(At(5, 20), kWhite);
  EXPECT_EQ(At(10, 20), kBlack);
  EXPECT_EQ(At(29, 20), kBlack);
  EXPECT_EQ(At(30, 20), kWhite);
  a->Rewind();
  EXPECT_EQ(a->CurrentTime(), 0);
  EXPECT_EQ(At(5, 20), kBlack);

  // Playing on the clock: a looping 2 s animation sampled 4.5 s later shows t = 0.5.
  a->Play();
  EXPECT_TRUE(a->TimerRunning());
  kxwin::RunFor(4500);
  EXPECT_NEAR(a->CurrentTime(), 0.5, 0.02);
  EXPECT_TRUE(a->Active());
  // Stop keeps the time; Play resumes from it.
  a->Stop();
  EXPECT_FALSE(a->TimerRunning());
  double t = a->CurrentTime();
  kxwin::RunFor(1000);
  EXPECT_EQ(a->CurrentTime(), t);
  a->Play();
  kxwin::RunFor(500);
  EXPECT_NEAR(a->CurrentTime(), t + 0.5, 0.02);
}

TEST_F(SvgControlTest, NonLoopingAnimationCompletesOnce) {
  auto* a = Make<TKxSkinSvgAnimate>(0, 0, 40, 40);
  TKxSvgBrush b;
  b.SetSource(kSlide);
  a->SetSvg(&b);
  a->SetLoop(false);
  int completed = 0;
  a->OnComplete = [&](TObject*) { ++completed; };
  a->Play();
  kxwin::RunFor(3000);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(a->Active());
  EXPECT_FALSE(a->TimerRunning());
  EXPECT_DOUBLE_EQ(a->CurrentTime(), 2.0);
  // The last frame: the bar at x = 5 units, [20, 40) px.
  EXPECT_EQ(At(19, 20), kWhite);
  EXPECT_EQ(At(20, 20), kBlack);
}

TEST_F(SvgControlTest, SpeedAndFrameRateRules) {
  auto* a = Make<TKxSkinSvgAnimate>(0, 0, 40, 40);
  TKxSvgBrush b;
  b.SetSource(kSlide);
  a->SetSvg(&b);
  a->SetLoop(false);
  a->Play();
  kxwin::RunFor(500);
  // Speed 2 doubles the rate from now on, without a jump.
  a->SetSpeed(2);
  EXPECT_NEAR(a->CurrentTime(), 0.5, 0.001);
  kxwin::RunFor(250);
  EXPECT_NEAR(a->CurrentTime(), 1.0, 0.04);
  // Zero and negative speeds and frame rates are ignored.
  a->SetSpeed(0);
  a->SetSpeed(-1);
  EXPECT_EQ(a->Speed(), 2.0f);
  a->SetFPS(0);
  a->SetFPS(-5);
  EXPECT_EQ(a->FPS(), 60);
  a->SetFPS(10);
  EXPECT_EQ(a->FPS(), 10);
}

TEST_F(SvgControlTest, TickCountWrapAround) {
  auto* a = Make<TKxSkinSvgAnimate>(0, 0, 40, 40);
  TKxSvgBrush b;
  b.SetSource(kSlide);
  a->SetSvg(&b);
  // 100 ms before the 32-bit tick count wraps.
  std::uint64_t now = kxwin::ClockNow();
  std::uint64_t target = ((now >> 32) + 1) * (std::uint64_t(1) << 32) - 100;
  kxwin::AdvanceClock(target - now);
  ASSERT_GT(GetTickCount(), 0xFFFFFF00u);
  a->Play();
  kxwin::RunFor(300);
  ASSERT_LT(GetTickCount(), 1000u);
  EXPECT_NEAR(a->CurrentTime(), 0.3, 0.02);
}

TEST_F(SvgControlTest, FreedByItsOwnCompletionHandler) {
  auto* a = Make<TKxSkinSvgAnimate>(0, 0, 40, 40);
  TKxSvgBrush b;
  b.SetSource(kSlide);
  a->SetSvg(&b);
  a->SetLoop(false);
  int completed = 0;
  a->OnComplete = [&](TObject* Sender) {
    ++completed;
    delete static_cast<TKxSkinSvgAnimate*>(Sender);
  };
  a->Play();
  kxwin::RunFor(3000);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Form->ControlCount(), 0);
  kxwin::RunFor(500);  // no tick reaches the freed control
  EXPECT_EQ(completed, 1);
}
