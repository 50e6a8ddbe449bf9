// The image-strip animation control on the virtual clock: forward, reverse and back-and-forth runs,
// looping, pausing and stopping, the frame it paints, and lists without images.
#include <gtest/gtest.h>

#include <vector>

#include "uKxSkinAnimation.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

class AnimationTest : public ::testing::Test {
 protected:
  // A white 200 x 200 form holds a 16 x 16 image list and a 40 x 40 animation. OnProcess records
  // the frame current at each call, and OnFinish counts the ends of runs.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(clWhite);
    Form->SetBounds(100, 100, 200, 200);
    Form->Show();
    Images = new TImageList(Form, 16, 16);
    Anim = new TKxSkinAnimation(Form);
    Anim->SetParent(Form);
    Anim->SetBounds(10, 10, 40, 40);
    Anim->OnProcess = [this](TObject*) { Processed.push_back(Anim->CurrentFrame()); };
    Anim->OnFinish = [this](TObject*) { ++Finished; };
    kxwin::PumpMessages();
  }
  void TearDown() override {
    // The image list and the animation were both made with the form as owner, so deleting the form
    // is the only cleanup.
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  // Adds Count images, image i filled with the grey level 40 * i.
  void AddImages(int Count) {
    // Up to seven images keep the grey level within 255 (40 * 6 = 240), so a painted pixel shows
    // which frame was drawn.
    for (int i = 0; i < Count; ++i) {
      TBitmap32 b(16, 16);
      b.Clear(Color32(40 * i, 40 * i, 40 * i));
      Images->AddBitmap32(b);
    }
  }
  // The frames seen after each of Steps ticks.
  std::vector<int> Run(int Steps) {
    std::vector<int> frames;
    for (int i = 0; i < Steps; ++i) {
      // Each step waits one period, reading Delay again each time.
      kxwin::RunFor(std::uint64_t(Anim->Delay()));
      frames.push_back(Anim->CurrentFrame());
    }
    return frames;
  }
  TForm* Form = nullptr;
  TImageList* Images = nullptr;
  TKxSkinAnimation* Anim = nullptr;
  std::vector<int> Processed;
  int Finished = 0;
};

TEST_F(AnimationTest, DefaultsAndAutoSize) {
  // The default period is 68 ms. With AutoSize on, assigning the list resizes the control to the
  // 16 x 16 images.
  EXPECT_EQ(Anim->Delay(), 68);
  EXPECT_TRUE(Anim->Loop());
  EXPECT_FALSE(Anim->Reverse());
  EXPECT_TRUE(Anim->AutoSize());
  AddImages(2);
  Anim->SetImages(Images);
  EXPECT_EQ(Anim->Width(), 16);
  EXPECT_EQ(Anim->Height(), 16);
}

TEST_F(AnimationTest, ForwardSingleRunProcessesEachFrameThenFinishes) {
  AddImages(5);
  Anim->SetImages(Images);
  Anim->SetLoop(false);
  Anim->Start();
  EXPECT_EQ(Anim->CurrentFrame(), 0);
  // With five frames the run stops at the last frame, 4. OnProcess fires for frames 1 to 4 only,
  // and OnFinish fires once.
  EXPECT_EQ(Run(6), (std::vector<int>{1, 2, 3, 4, 4, 4}));
  EXPECT_EQ(Processed, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Finished, 1);
  EXPECT_FALSE(Anim->Running());
}

TEST_F(AnimationTest, ForwardLoopWrapsWithoutProcessing) {
  AddImages(3);
  Anim->SetImages(Images);
  Anim->Start();
  // Wrapping to frame 0 is not processed, so Processed skips every 0.
  EXPECT_EQ(Run(7), (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
  EXPECT_EQ(Processed, (std::vector<int>{1, 2, 1, 2, 1}));
  EXPECT_EQ(Finished, 0);
  EXPECT_TRUE(Anim->Running());
}

TEST_F(AnimationTest, ReverseSingleRunStartsPastTheEndAndFinishesAfterMinusOne) {
  AddImages(3);
  Anim->SetImages(Images);
  Anim->SetReverse(true);
  Anim->SetLoop(false);
  Anim->Start();
  // A reverse run starts at the frame count, 3, which is one past the last frame. It steps down
  // through 2, 1 and 0 and finishes on -1, and -1 is not processed.
  EXPECT_EQ(Anim->CurrentFrame(), 3);
  EXPECT_EQ(Run(5), (std::vector<int>{2, 1, 0, -1, -1}));
  EXPECT_EQ(Processed, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(Finished, 1);
}

TEST_F(AnimationTest, BackAndForthWithoutProcessing) {
  AddImages(5);
  Anim->SetImages(Images);
  Anim->SetReverse(true);
  Anim->SetLoop(true);
  Anim->Start();
  // Reverse with Loop bounces between 0 and 4 without ever calling OnProcess.
  EXPECT_EQ(Run(10), (std::vector<int>{1, 2, 3, 4, 3, 2, 1, 0, 1, 2}));
  EXPECT_TRUE(Processed.empty());
  EXPECT_EQ(Finished, 0);
}

TEST_F(AnimationTest, PauseKeepsTheFrameStopRewinds) {
  AddImages(5);
  Anim->SetImages(Images);
  Anim->Start();
  Run(2);
  Anim->Pause();
  // After two ticks, Pause holds frame 2. Stop then rewinds to 0 and ends the run.
  EXPECT_EQ(Run(3), (std::vector<int>{2, 2, 2}));
  Anim->Stop();
  EXPECT_EQ(Anim->CurrentFrame(), 0);
  EXPECT_FALSE(Anim->Running());
}

TEST_F(AnimationTest, DelayTakesEffectAtTheNextStart) {
  AddImages(5);
  Anim->SetImages(Images);
  Anim->Start();
  Anim->SetDelay(200);
  // The tick at 68 ms still uses the old period. Start rewinds to frame 0, and the new 200 ms
  // period then applies: frame 0 at 199 ms, frame 1 at 200 ms.
  kxwin::RunFor(68);
  EXPECT_EQ(Anim->CurrentFrame(), 1);  // still the old period
  Anim->Start();
  kxwin::RunFor(199);
  EXPECT_EQ(Anim->CurrentFrame(), 0);
  kxwin::RunFor(1);
  EXPECT_EQ(Anim->CurrentFrame(), 1);
}

TEST_F(AnimationTest, PaintsTheCurrentFrameCentred) {
  AddImages(4);
  Anim->SetAutoSize(false);
  Anim->SetImages(Images);
  Anim->SetBounds(10, 10, 40, 40);
  // Frames 9 and -1 lie outside the four-image list and are clamped to 3 and 0.
  for (int frame : {0, 2, 3, 9, -1}) {
    Anim->SetCurrentFrame(frame);
    Anim->Invalidate();
    kxwin::PumpMessages();
    const TBitmap32& b = *Anim->BackgroundPicture();
    const int shown = frame < 0 ? 0 : frame > 3 ? 3 : frame;  // clamped into the list
    SCOPED_TRACE(frame);
    EXPECT_EQ(b.Pixel(20, 20), Color32(40 * shown, 40 * shown, 40 * shown));
    EXPECT_EQ(b.Pixel(12, 12), Color32(40 * shown, 40 * shown, 40 * shown));  // (40 - 16) div 2 = 12
    EXPECT_EQ(b.Pixel(11, 20), Color32(255, 255, 255));                        // the form shows around it
  }
}

TEST_F(AnimationTest, NoImagesFinishesAtOnce) {
  // An empty list: nothing to count through, the run ends at once.
  Anim->SetImages(Images);
  Anim->SetLoop(true);
  Anim->Start();
  EXPECT_EQ(Finished, 1);
  EXPECT_FALSE(Anim->Running());
  Anim->SetReverse(true);
  Anim->Start();
  EXPECT_EQ(Finished, 2);
  Run(3);
  EXPECT_EQ(Finished, 2);
  EXPECT_TRUE(Processed.empty());
  Anim->Invalidate();
  kxwin::PumpMessages();  // painting an empty list draws nothing and reads nothing
  EXPECT_EQ(Anim->BackgroundPicture()->Pixel(8, 8), Color32(255, 255, 255));
}

TEST_F(AnimationTest, ListEmptiedWhileRunningFinishesOnTheNextTick) {
  AddImages(3);
  Anim->SetImages(Images);
  Anim->Start();
  Run(1);
  // Clearing the list mid-run ends the run on the next tick and rewinds to frame 0.
  Images->Clear();
  Run(1);
  EXPECT_EQ(Finished, 1);
  EXPECT_FALSE(Anim->Running());
  EXPECT_EQ(Anim->CurrentFrame(), 0);
}

TEST_F(AnimationTest, FreedListIsForgotten) {
  AddImages(3);
  Anim->SetImages(Images);
  // Deleting the list must clear the animation's reference, and painting afterwards shows only the
  // white form.
  delete Images;
  Images = nullptr;
  EXPECT_EQ(Anim->Images(), nullptr);
  Anim->Invalidate();
  kxwin::PumpMessages();
  EXPECT_EQ(Anim->BackgroundPicture()->Pixel(8, 8), Color32(255, 255, 255));
}

}  // namespace
