// The stored form of the panels, labels, selection controls and buttons: changed properties are
// written and read back, unchanged ones are left out (each class with its own start values).
#include <gtest/gtest.h>

#include <string>

#include "uKxSkinButton.h"
#include "uKxSkinCheckBox.h"
#include "uKxSkinCornerButton.h"
#include "uKxSkinExpandBox.h"
#include "uKxSkinGroupControls.h"
#include "uKxSkinLabel.h"
#include "uKxSkinRadioBox.h"
#include "uKxSkinSwitchButton.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "win/Desktop.h"

namespace {

// Fixture for the round-trip test. Each test starts and ends with a reset window layer, and SetUp
// registers every control class the test writes, plus the popup menu, so that reading the text
// back can create them by name.
class StreamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    RegisterClasses({TKxSkinPanel::StaticClass(), TKxSkinBorderPanel::StaticClass(), TKxSkinLabel::StaticClass(),
                     TKxSkinExpandBox::StaticClass(), TKxSkinCheckBox::StaticClass(), TKxSkinRadioBox::StaticClass(),
                     TKxSkinGroupControls::StaticClass(), TKxSkinButton::StaticClass(),
                     TKxSkinColorButton::StaticClass(), TKxSkinCornerButton::StaticClass(),
                     TKxSkinSwitchButton::StaticClass(), TPopupMenu::StaticClass()});
  }
  void TearDown() override { kxwin::ResetWindowSystem(); }
  // A plain substring search, not a whole-line match: "Alpha = 100" would also be found inside
  // "Alpha = 1000".
  static bool Has(const std::string& Text, const std::string& Line) { return Text.find(Line) != std::string::npos; }
};

// Constructs a T with the form as owner, gives it the name that the text and FindComponent use,
// and parents it to the form.
template <class T>
T* Add(TForm* F, const char* Name) {
  T* c = new T(F);
  c->SetName(Name);
  c->SetParent(F);
  return c;
}

// Each control gets one or more values that differ from its class's start values. The form is
// written to text and the present and absent lines are checked. The text is then read into a fresh
// form, and every value is compared there.
TEST_F(StreamingTest, ChangedValuesRoundTripAndStartValuesAreLeftOut) {
  TForm src(nullptr);
  src.SetName("Form1");
  auto* panel = Add<TKxSkinPanel>(&src, "Panel1");
  panel->SetAlpha(100);
  panel->SetBorderSides(TSides{sdLeft, sdTop});
  panel->SetGradientAlign(gaRight);
  auto* label = Add<TKxSkinLabel>(&src, "Label1");
  label->SetEllipsisPosition(epPathEllipsis);
  // A property of the nested Light object, so the round trip covers sub-objects as well as plain
  // values.
  label->Light()->SetActive(true);
  // Label2 and Check2 keep every start value; they exist only so their blocks in the text can be
  // checked for omitted lines.
  auto* plainLabel = Add<TKxSkinLabel>(&src, "Label2");
  (void)plainLabel;
  auto* group = Add<TKxSkinGroupControls>(&src, "Group1");
  group->SetKind(gckCheckBox);
  group->Items()->SetCommaText("a,b");
  group->Offset()->SetX(7);
  group->SetBiDiMode(bdRightToLeft);
  auto* radio = Add<TKxSkinRadioBox>(&src, "Radio1");
  radio->SetGroupIndex(3);
  radio->SetChecked(true);
  auto* check = Add<TKxSkinCheckBox>(&src, "Check1");
  check->SetBiDiMode(bdRightToLeft);
  check->SetPictures("KxSkinRadiobtn");
  auto* plainCheck = Add<TKxSkinCheckBox>(&src, "Check2");
  (void)plainCheck;
  // The menu has an owner but no parent. The corner button refers to it by name, so the text holds
  // "DropdownMenu = Menu1", and reading resolves that name inside the new form.
  auto* menu = new TPopupMenu(&src);
  menu->SetName("Menu1");
  auto* corner = Add<TKxSkinCornerButton>(&src, "Corner1");
  corner->SetCorners(TKxCorners{TopLeft});
  corner->SetDropdownMenu(menu);
  auto* sw = Add<TKxSkinSwitchButton>(&src, "Switch1");
  sw->SetCaptionON("On");
  auto* box = Add<TKxSkinExpandBox>(&src, "Box1");
  box->SetTitle("Things");

  const std::string text = ComponentToText(&src);
  EXPECT_TRUE(Has(text, "Alpha = 100"));
  EXPECT_TRUE(Has(text, "EllipsisPosition = epPathEllipsis"));
  EXPECT_TRUE(Has(text, "Title = 'Things'"));
  // The plain label keeps its start opacity 0, so no Alpha line follows its header.
  const std::size_t l2 = text.find("object Label2");
  ASSERT_NE(l2, std::string::npos);
  // The block runs from the header to the first "end" after it. If no "end" were found, npos minus
  // l2 is still a length that substr clamps to the rest of the text.
  const std::string l2Block = text.substr(l2, text.find("end", l2) - l2);
  EXPECT_FALSE(Has(l2Block, "Alpha")) << l2Block;
  EXPECT_FALSE(Has(l2Block, "AutoSize"));
  // The check box's own strip is its start value: not written.
  const std::size_t c2At = text.find("object Check2");
  ASSERT_NE(c2At, std::string::npos);
  const std::string c2Block = text.substr(c2At, text.find("end", c2At) - c2At);
  EXPECT_FALSE(Has(c2Block, "Pictures")) << c2Block;
  // A check box that was never checked writes no Checked line.
  EXPECT_FALSE(Has(c2Block, "Checked")) << c2Block;
  EXPECT_TRUE(Has(text, "DropdownMenu = Menu1"));

  // A separate empty form, so every value checked below can only have come from the text.
  TForm dst(nullptr);
  ReadComponentFromText(text, &dst);
  auto* p2 = dynamic_cast<TKxSkinPanel*>(dst.FindComponent("Panel1"));
  auto* lb2 = dynamic_cast<TKxSkinLabel*>(dst.FindComponent("Label1"));
  auto* g2 = dynamic_cast<TKxSkinGroupControls*>(dst.FindComponent("Group1"));
  auto* r2 = dynamic_cast<TKxSkinRadioBox*>(dst.FindComponent("Radio1"));
  auto* c2 = dynamic_cast<TKxSkinCornerButton*>(dst.FindComponent("Corner1"));
  auto* ch2 = dynamic_cast<TKxSkinCheckBox*>(dst.FindComponent("Check1"));
  auto* plainCh2 = dynamic_cast<TKxSkinCheckBox*>(dst.FindComponent("Check2"));
  auto* s2 = dynamic_cast<TKxSkinSwitchButton*>(dst.FindComponent("Switch1"));
  auto* b2 = dynamic_cast<TKxSkinExpandBox*>(dst.FindComponent("Box1"));
  auto* plain2 = dynamic_cast<TKxSkinLabel*>(dst.FindComponent("Label2"));
  // dynamic_cast gives null for a missing name or a different class, so this single assert stops
  // the test before any of the pointers below is dereferenced.
  ASSERT_TRUE(p2 && lb2 && g2 && r2 && c2 && s2 && b2 && plain2 && ch2 && plainCh2);
  EXPECT_EQ(p2->Alpha(), 100);
  EXPECT_EQ(p2->BorderSides(), (TSides{sdLeft, sdTop}));
  EXPECT_EQ(p2->GradientAlign(), gaRight);
  EXPECT_EQ(lb2->EllipsisPosition(), epPathEllipsis);
  EXPECT_TRUE(lb2->Light()->Active());
  // No Alpha line was written for Label2, so its 0 comes from the start value the new label is
  // constructed with.
  EXPECT_EQ(plain2->Alpha(), 0);
  EXPECT_EQ(g2->Kind(), gckCheckBox);
  EXPECT_EQ(g2->Items()->CommaText(), "a,b");
  EXPECT_EQ(g2->Offset()->X(), 7);
  EXPECT_EQ(g2->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(r2->GroupIndex(), 3);
  EXPECT_TRUE(r2->Checked());
  // Radio1's Pictures was never set, so this is the radio box's start value. Check1 was given that
  // same name (see 126) and Check2 kept "KxSkinCheckBox" (see 127). This shows that each class
  // compares against its own start value when deciding what to write.
  EXPECT_EQ(r2->Pictures(), "KxSkinRadiobtn");
  EXPECT_EQ(ch2->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(ch2->Pictures(), "KxSkinRadiobtn");
  EXPECT_EQ(plainCh2->Pictures(), "KxSkinCheckBox");
  EXPECT_FALSE(plainCh2->Checked());
  EXPECT_EQ(c2->Corners(), (TKxCorners{TopLeft}));
  // The reference points into dst, at the menu created while reading, and not at src's menu.
  EXPECT_EQ(c2->DropdownMenu(), dst.FindComponent("Menu1"));
  EXPECT_NE(c2->DropdownMenu(), nullptr);
  EXPECT_EQ(c2->RoundSize(), 10);  // its own start value, not the colour button's
  EXPECT_EQ(s2->CaptionON(), "On");
  // CaptionOFF was never set, so it reads back its start value.
  EXPECT_EQ(s2->CaptionOFF(), "关闭");
  EXPECT_EQ(b2->Title(), "Things");
}

}  // namespace
