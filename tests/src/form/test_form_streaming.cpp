// A skinned form stored in a form file with its form: every published setting comes back,
// including the sub-objects (options, menu-bar settings) and the references to the skin resource
// and the picture border, and defaults are not written.
#include "helpers_form.h"
#include "uKxFormBorder.h"
#include "uKxSkinMainMenu.h"
#include "uKxSkinRes.h"
#include "vcl/Menus.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

namespace {

void RegisterStoredClasses() {
  RegisterClasses({TKxSkinForm::StaticClass(), TKxSkinRes::StaticClass(), TKxFormLayerBorder::StaticClass(),
                   TMainMenu::StaticClass()});
}

}  // namespace

TEST_F(FormTest, ASkinnedFormIsStoredWithItsForm) {
  RegisterStoredClasses();
  TForm src(nullptr);
  src.SetName("Form1");
  auto* res = new TKxSkinRes(&src);
  res->SetName("SkinRes1");
  auto* border = new TKxFormLayerBorder(&src);
  border->SetName("Border1");
  auto* skin = new TKxSkinForm(&src);
  skin->SetName("Skin1");
  {
    const std::string defaults = ComponentToText(&src);
    for (const char* name : {"\n    Style =", "FillStyle", "ShadowAlpha", "DragFullWindows", "HotColor",
                             "ImageBorder", "SkinRes ="})
      EXPECT_EQ(defaults.find(name), std::string::npos) << name << " written at its default:\n" << defaults;
  }
  skin->SetStyle(ssPicture);
  skin->SetFillStyle(mfs9Block);
  skin->SetShadowAlpha(90);
  skin->Options()->SetHideInTaskbar(true);
  skin->Options()->SetDragFullWindows(wkDisable);
  skin->MainMenu()->SetHotColor(TColor(0x123456));
  skin->MainMenu()->SetSpace(12);
  skin->SetImageBorder(border);
  std::string text = ComponentToText(&src);

  TForm dst(nullptr);
  ReadComponentFromText(text, &dst);
  auto* back = dynamic_cast<TKxSkinForm*>(dst.FindComponent("Skin1"));
  ASSERT_NE(back, nullptr) << text;
  EXPECT_EQ(back->Style(), ssPicture);
  EXPECT_EQ(back->FillStyle(), mfs9Block);
  EXPECT_EQ(back->ShadowAlpha(), 90);
  EXPECT_TRUE(back->Options()->HideInTaskbar());
  EXPECT_EQ(back->Options()->DragFullWindows(), wkDisable);
  EXPECT_EQ(back->MainMenu()->HotColor(), TColor(0x123456));
  EXPECT_EQ(back->MainMenu()->Space(), 12);
  EXPECT_EQ(back->ImageBorder(), dst.FindComponent("Border1"));
  EXPECT_NE(back->ImageBorder(), nullptr);

  // A theme reference comes back too (the theme then supplies the look).
  skin->SetSkinRes(res);
  text = ComponentToText(&src);
  TForm themed(nullptr);
  ReadComponentFromText(text, &themed);
  back = dynamic_cast<TKxSkinForm*>(themed.FindComponent("Skin1"));
  ASSERT_NE(back, nullptr) << text;
  EXPECT_EQ(back->SkinRes(), themed.FindComponent("SkinRes1"));
  EXPECT_NE(back->SkinRes(), nullptr);
}
