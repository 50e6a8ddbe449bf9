// Delayed refresh across the skinned controls: while a live resize goes on, every control shows
// only the picture behind it; its own look returns once, 10 ms after the last size change.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls_probe.h"
#include "uKxSkinButton.h"
#include "uKxSkinCheckBox.h"
#include "uKxSkinColorButton.h"
#include "uKxSkinCornerButton.h"
#include "uKxSkinExpandBox.h"
#include "uKxSkinGroupControls.h"
#include "uKxSkinLabel.h"
#include "uKxSkinPanel.h"
#include "uKxSkinRadioBox.h"
#include "uKxSkinSwitchButton.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

constexpr TColor kFormColor = 0xE0D0C0;

class DelayedRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(kFormColor);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    kxwin::PumpMessages();
  }
  void TearDown() override {
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
  static const TBitmap32& Painted(TKxSkinCustomControl* C) {
    C->Invalidate();
    kxwin::PumpMessages();
    return *C->BackgroundPicture();
  }
  // Pixels of B that differ from the form colour behind the control.
  static int Drawn(const TBitmap32& B) {
    int n = 0;
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x) n += B.Pixel(x, y) != Color32(kFormColor);
    return n;
  }
  TForm* Form = nullptr;
};

template <class T>
TKxSkinCustomControl* Make(TForm* F) {
  return new T(F);
}

struct Kind {
  const char* Name;
  std::function<TKxSkinCustomControl*(TForm*)> Create;
};

}  // namespace

TEST_F(DelayedRefreshTest, EveryControlDrawsOnlyItsBackgroundWhileBeingResized) {
  const Kind kinds[] = {
      {"check box",
       [](TForm* F) {
         auto* c = new TKxSkinCheckBox(F);
         c->SetCaption("Check");
         return c;
       }},
      {"radio box",
       [](TForm* F) {
         auto* c = new TKxSkinRadioBox(F);
         c->SetCaption("Radio");
         return c;
       }},
      {"group controls",
       [](TForm* F) {
         auto* c = new TKxSkinGroupControls(F);
         c->Items()->SetCommaText("One,Two");
         return c;
       }},
      {"panel", Make<TKxSkinPanel>},
      {"label",
       [](TForm* F) {
         auto* c = new TKxSkinLabel(F);
         c->SetCaption("Label");
         return c;
       }},
      {"expand box", Make<TKxSkinExpandBox>},
      {"button",
       [](TForm* F) {
         auto* c = new TKxSkinButton(F);
         c->SetCaption("OK");
         return c;
       }},
      {"colour button", Make<TKxSkinColorButton>},
      {"corner button", Make<TKxSkinCornerButton>},
      {"switch button", Make<TKxSkinSwitchButton>},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.Name);
    TKxSkinCustomControl* c = k.Create(Form);
    c->SetParent(Form);
    c->SetBounds(10, 10, 120, 40);
    kxwin::PumpMessages();
    ASSERT_GT(Drawn(Painted(c)), 0);  // the control has a look of its own
    const int bodies = KxTestProbe::BodiesDrawn(*c);

    c->SetDelayRefresh(true);
    c->SetBounds(10, 10, 130, 44);  // one step of a live resize
    EXPECT_EQ(Drawn(Painted(c)), 0);
    kxwin::RunFor(9);  // the last moment of the delay
    EXPECT_EQ(Drawn(Painted(c)), 0);
    EXPECT_EQ(KxTestProbe::BodiesDrawn(*c), bodies);
    kxwin::RunFor(2);  // past it
    EXPECT_GT(Drawn(Painted(c)), 0);
    EXPECT_GT(KxTestProbe::BodiesDrawn(*c), bodies);
    delete c;
    kxwin::PumpMessages();
  }
}
