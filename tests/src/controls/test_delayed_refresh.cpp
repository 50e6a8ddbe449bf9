// Delayed refresh across the skinned controls: while a live resize goes on, every control shows
// only the picture behind it; its own look returns once, 10 ms after the last size change.
#include <gtest/gtest.h>

#include "controls_probe.h"
#include "plainform_fixture.h"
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

namespace {

constexpr TColor kFormColor = 0xE0D0C0;

class DelayedRefreshTest : public PlainFormTest {
 protected:
  DelayedRefreshTest() : PlainFormTest(kFormColor) {}
  // Pixels of B that differ from the form colour behind the control.
  static int Drawn(const TBitmap32& B) {
    int n = 0;
    for (int y = 0; y < B.Height(); ++y)
      for (int x = 0; x < B.Width(); ++x) n += B.Pixel(x, y) != Color32(kFormColor);
    return n;
  }
};

// A control of class T with a caption, on the form (the caption shows on the controls that draw one).
template <class T>
TKxSkinCustomControl* Create(TForm* F) {
  auto* c = new T(F);
  c->SetCaption("Text");
  return c;
}

TKxSkinCustomControl* CreateGroup(TForm* F) {
  auto* c = new TKxSkinGroupControls(F);
  c->Items()->SetCommaText("One,Two");
  return c;
}

struct Kind {
  const char* Name;
  TKxSkinCustomControl* (*New)(TForm*);
};

}  // namespace

TEST_F(DelayedRefreshTest, EveryControlDrawsOnlyItsBackgroundWhileBeingResized) {
  const Kind kinds[] = {
      {"check box", Create<TKxSkinCheckBox>},
      {"radio box", Create<TKxSkinRadioBox>},
      {"group controls", CreateGroup},
      {"panel", Create<TKxSkinPanel>},
      {"label", Create<TKxSkinLabel>},
      {"expand box", Create<TKxSkinExpandBox>},
      {"button", Create<TKxSkinButton>},
      {"colour button", Create<TKxSkinColorButton>},
      {"corner button", Create<TKxSkinCornerButton>},
      {"switch button", Create<TKxSkinSwitchButton>},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.Name);
    TKxSkinCustomControl* c = k.New(Form);
    c->SetParent(Form);
    c->SetBounds(10, 10, 120, 40);
    kxwin::PumpMessages();
    ASSERT_GT(Drawn(Painted(c)), 0);  // the control has a look of its own
    const int bodies = TKxSkinCustomControlTestProbe::BodiesDrawn(*c);

    c->SetDelayRefresh(true);
    c->SetBounds(10, 10, 130, 44);  // one step of a live resize
    EXPECT_EQ(Drawn(Painted(c)), 0);
    kxwin::RunFor(9);  // the last moment of the delay
    EXPECT_EQ(Drawn(Painted(c)), 0);
    EXPECT_EQ(TKxSkinCustomControlTestProbe::BodiesDrawn(*c), bodies);
    kxwin::RunFor(2);  // past it
    EXPECT_GT(Drawn(Painted(c)), 0);
    EXPECT_GT(TKxSkinCustomControlTestProbe::BodiesDrawn(*c), bodies);
    delete c;
    kxwin::PumpMessages();
  }
}
