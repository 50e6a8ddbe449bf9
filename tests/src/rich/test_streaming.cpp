// The components of the unit in form files: what a new component writes (the drop target's two
// declared colour defaults differ from its start colours, so both colours are always written) and
// what reading gives back, the drop target bound once the form is read.
#include <gtest/gtest.h>

#include <string>

#include "uKxSkinDragFiles.h"
#include "uKxSkinPng.h"
#include "uKxSkinSplitter.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "win/Desktop.h"
#include "win/DragDrop.h"

namespace {

bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

class RichStreamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    RegisterKxSkinDragFileClasses();
    RegisterKxSkinSplitterClasses();
    RegisterKxSkinPngClasses();
    RegisterClasses({TPanel::StaticClass()});
  }
  void TearDown() override {
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }
};

TEST_F(RichStreamingTest, WritesAndReadsBack) {
  TForm src(nullptr);
  src.SetName("Form1");
  auto* panel = new TPanel(&src);
  panel->SetName("Zone");
  panel->SetParent(&src);
  auto* drop = new TKxSkinDragFile(&src);
  drop->SetName("Drop1");
  drop->SetBindingControl(panel);
  drop->SetTipText("Files here");
  auto* plain = new TKxSkinDragFile(&src);
  plain->SetName("Drop2");
  auto* bar = new TKxSkinSplitter(&src);
  bar->SetName("Bar1");
  bar->SetParent(&src);
  bar->SetResizeType(rtNone);
  bar->SetMinSize(12);
  bar->SetAutoSnap(false);
  auto* png = new TKxSkinPng(&src);
  png->SetName("Png1");

  const std::string text = ComponentToText(&src);
  EXPECT_TRUE(Has(text, "BindingControl = Zone")) << text;
  EXPECT_TRUE(Has(text, "TipText = 'Files here'"));
  EXPECT_TRUE(Has(text, "ResizeType = rtNone"));
  EXPECT_TRUE(Has(text, "object Png1: TKxSkinPng"));
  // The untouched drop target still writes both colours (start values differ from the declared
  // defaults $A09EA1 and $CCBD43).
  const std::size_t at = text.find("object Drop2");
  ASSERT_NE(at, std::string::npos);
  const std::string block = text.substr(at, text.find("end", at) - at);
  EXPECT_TRUE(Has(block, "HighLightDotLineNormalColor")) << block;
  EXPECT_TRUE(Has(block, "HighLightDotLineHotColor")) << block;

  TForm dst(nullptr);
  ReadComponentFromText(text, &dst);
  auto* d2 = dynamic_cast<TKxSkinDragFile*>(dst.FindComponent("Drop1"));
  auto* z2 = dynamic_cast<TPanel*>(dst.FindComponent("Zone"));
  auto* b2 = dynamic_cast<TKxSkinSplitter*>(dst.FindComponent("Bar1"));
  ASSERT_TRUE(d2 && z2 && b2);
  ASSERT_NE(dynamic_cast<TKxSkinPng*>(dst.FindComponent("Png1")), nullptr);
  EXPECT_EQ(d2->BindingControl(), z2);
  EXPECT_EQ(d2->TipText(), "Files here");
  EXPECT_EQ(d2->HighLightDotLineHotColor(), TColor(7457839));
  EXPECT_EQ(b2->ResizeType(), rtNone);
  EXPECT_EQ(b2->MinSize(), 12);
  EXPECT_FALSE(b2->AutoSnap());
  // The read drop target is bound: its control's window holds it.
  EXPECT_EQ(RevokeDragDrop(z2->Handle()), S_OK);
}

}  // namespace
