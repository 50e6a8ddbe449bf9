// The default skin: the data module created at start-up and its 84-image catalogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "uKxSkinLinkResDM.h"
#include "uKxSkinResDM.h"
#include "uKxSkinResManager.h"
#include "vcl/Streaming.h"

namespace {

// One row of the expected catalogue: resource ID, full image width and height, number of frames
// cut from it, and whether those frames run top to bottom instead of left to right.
struct Entry {
  const char* id;
  int w, h;
  int frames;  // 1: a single picture
  // When true, the height is split by frames rather than the width. For example, KxSkinBrower_up
  // at 29 x 120 with 3 frames gives 29 x 40 frames.
  bool stacked;
};

// The catalogue: names, sizes and frame layouts in collection order.
const Entry kCatalogue[] = {
    {"KxSkinCheckBox", 68, 17, 4, false},
    {"KxSkinButton", 340, 27, 5, false},
    {"KxSkinRadiobtn", 68, 17, 4, false},
    {"KxSkinDropdownMenu", 60, 32, 4, false},
    {"KxSkinFlatBtn", 66, 22, 3, false},
    {"KxSkinMsgIcon_Error", 40, 40, 1, false},
    {"KxSkinMsgIcon_Warn", 40, 40, 1, false},
    {"KxSkinMsgIcon_Info", 40, 40, 1, false},
    {"KxSkinMsgIcon_OK", 40, 40, 1, false},
    {"KxSkinMsgIcon_Question", 40, 40, 1, false},
    {"KxSkinBorderHot", 35, 35, 1, false},
    {"KxSkinBorderNormal", 35, 35, 1, false},
    {"KxSkinBtn_close", 117, 19, 3, false},
    {"KxSkinBtn_max", 84, 19, 3, false},
    {"KxSkinBtn_mini", 84, 19, 3, false},
    {"KxSkinBtn_restore", 84, 19, 3, false},
    {"KxSkinTips_close", 54, 18, 3, false},
    {"KxSkinSlider_dragBackground", 12, 21, 1, false},
    {"KxSkinPreview_bkg", 60, 134, 1, false},
    {"KxSkinSlider_Aio_light_bkg", 60, 134, 1, false},
    {"KxSkinPasswordchar", 6, 6, 1, false},
    {"KxSkinKeyboard", 20, 20, 1, false},
    {"KxSkinDrop_arrow_hot", 23, 24, 1, false},
    {"KxSkinDrop_arrow_normal", 23, 24, 1, false},
    {"KxSkinExpand_1", 17, 17, 1, false},
    {"KxSkinExpand_2", 17, 17, 1, false},
    {"KxSkinCancel_18_Normal", 18, 18, 1, false},
    {"KxSkinCancel_18_Hot", 18, 18, 1, false},
    {"KxSkinMenu_bk", 182, 59, 1, false},
    {"KxSkinMenu_hilight", 22, 22, 1, false},
    {"KxSkinMenu_sub_arrow", 21, 11, 3, false},
    {"KxSkinMenu_icon_check", 60, 20, 3, false},
    {"KxSkinMenu_icon_radio", 60, 20, 3, false},
    {"KxSkinTabDown", 10, 35, 1, false},
    {"KxSkinTabHover", 10, 35, 1, false},
    {"KxSkinTab_button_normal", 10, 25, 1, false},
    {"KxSkinTab_button_hot", 10, 25, 1, false},
    {"KxSkinTab_button_down", 10, 25, 1, false},
    {"KxSkinBar_base", 102, 13, 1, false},
    {"KxSkinBar_cur", 102, 13, 1, false},
    {"KxSkinScrollbar_bar_down", 10, 42, 1, false},
    {"KxSkinScrollbar_bar_highlight", 10, 42, 1, false},
    {"KxSkinScrollbar_bar_normal", 10, 42, 1, false},
    {"KxSkinScrollbar_bkg", 10, 62, 1, false},
    {"KxSkinScrollbar_arrowdown_normal", 10, 9, 1, false},
    {"KxSkinScrollbar_arrowup_normal", 10, 9, 1, false},
    {"KxSkinScrollbar_horz_bkg", 34, 10, 1, false},
    {"KxSkinScrollbar_horzbar_down", 34, 10, 1, false},
    {"KxSkinScrollbar_horzbar_highlight", 34, 10, 1, false},
    {"KxSkinScrollbar_horzbar_normal", 34, 10, 1, false},
    {"KxSkinScrollbar_arrowleft_normal", 9, 10, 1, false},
    {"KxSkinScrollbar_arrowright_normal", 9, 10, 1, false},
    {"KxSkinScrollbar_arrowdown_down", 10, 9, 1, false},
    {"KxSkinScrollbar_arrowdown_highlight", 10, 9, 1, false},
    {"KxSkinScrollbar_arrowleft_down", 9, 10, 1, false},
    {"KxSkinScrollbar_arrowleft_highlight", 9, 10, 1, false},
    {"KxSkinScrollbar_arrowright_down", 9, 10, 1, false},
    {"KxSkinScrollbar_arrowright_highlight", 9, 10, 1, false},
    {"KxSkinScrollbar_arrowup_down", 10, 9, 1, false},
    {"KxSkinScrollbar_arrowup_highlight", 10, 9, 1, false},
    {"KxSkinDrag_flag", 8, 8, 1, false},
    {"KxSkinSwitch_on", 102, 17, 3, false},
    {"KxSkinSwitch_off", 102, 17, 3, false},
    {"KxSkinMini_close_btn", 24, 12, 2, false},
    {"KxSkinColor_tabs", 360, 40, 3, false},
    {"KxSkinBrower_back", 120, 29, 3, false},
    {"KxSkinBrower_front", 120, 29, 3, false},
    {"KxSkinBrower_up", 29, 120, 3, true},
    {"KxSkinBrower_down", 29, 120, 3, true},
    {"KxSkinSearch_icon", 16, 14, 1, false},
    {"KxSkinCalendar_18_N", 25, 16, 1, false},
    {"KxSkinCalendar_18_H", 25, 16, 1, false},
    {"KxSkinSpin_normal_up", 23, 12, 1, false},
    {"KxSkinSpin_highlight_up", 23, 12, 1, false},
    {"KxSkinSpin_pushed_up", 23, 12, 1, false},
    {"KxSkinSpin_normal_down", 23, 12, 1, false},
    {"KxSkinSpin_highlight_down", 23, 12, 1, false},
    {"KxSkinSpin_pushed_down", 23, 12, 1, false},
    {"KxSkinToolbtn", 87, 29, 3, false},
    {"KxSkinCheckedCheckbox_18", 15, 15, 1, false},
    {"KxSkinCheckedCheckbox_h_18", 15, 15, 1, false},
    {"KxSkinUncheckedCheckbox_18", 15, 15, 1, false},
    {"KxSkinUncheckedCheckbox_h_18", 15, 15, 1, false},
    {"KxSkinSlides", 160, 69, 4, false},
};

// The test creates nothing itself, so the data module and its main list must already exist when
// the tests start.
TEST(DefaultSkin, DataModuleExistsAtStartUp) {
  ASSERT_TRUE(ExistsKxSkinResDM());
  TKxSkinResDM* dm = GetKxSkinResDM();
  EXPECT_EQ(dm->Name(), "KxSkinResDM");
  ASSERT_NE(dm->KxSkinImageListMain(), nullptr);
  EXPECT_EQ(dm->KxSkinImageListMain()->Name(), "KxSkinImageListMain");
  // The free getter must hand back the same list object the module exposes, not a second copy.
  EXPECT_EQ(GetKxSkinResDM_KxSkinImageListMain(), dm->KxSkinImageListMain());
  // Without kx_svgskin (not linked here) the module has no SVG list: the default form's SVG block
  // is passed over and the catalogue still loads. The SVG skin tests check the module with it.
  EXPECT_EQ(GetKxSkinResDM_KxSkinSvgImageListMain(), nullptr);
  EXPECT_EQ(dm->KxSkinImageListSvg(), nullptr);
  // The embedded default form still declares the SVG list object even though the module built here
  // has none.
  EXPECT_NE(KxSkinResDMDefaultFormText().find("object KxSkinImageListSvg: TKxSkinSvgImageList"), std::string::npos);
}

TEST(DefaultSkin, CatalogueNamesSizesAndFrameLayouts) {
  TKxSkinImageList* list = GetKxSkinResDM_KxSkinImageListMain();
  ASSERT_NE(list, nullptr);
  // n is the row count of kCatalogue. Because the list count must equal it, item i is compared
  // with row i, which checks the collection order as well as the contents.
  const int n = int(sizeof kCatalogue / sizeof kCatalogue[0]);
  ASSERT_EQ(list->Bitmaps()->Count(), n);
  for (int i = 0; i < n; ++i) {
    const Entry& e = kCatalogue[i];
    // Tags every failure in this iteration with the resource ID, so a bad row can be found among
    // the 84.
    SCOPED_TRACE(e.id);
    TKxSkinBitmapItem* it = list->Bitmaps()->Items(i);
    EXPECT_EQ(it->ResID(), e.id);
    TKxSkinImage* img = it->GetBitmap();
    EXPECT_EQ(img->Width(), e.w);
    EXPECT_EQ(img->Height(), e.h);
    EXPECT_EQ(img->DrawMode(), dmBlend);
    EXPECT_EQ(img->ResamplerClassName(), "TNearestResampler");
    // Straight alpha: no colour hides under a transparent pixel; something is drawn.
    int visible = 0, hiddenColour = 0;
    // Scans every pixel. A pixel with a zero alpha byte (c >> 24) but any non-zero colour bits
    // counts as hidden colour. An all-zero pixel counts as neither hidden nor visible.
    for (int k = 0; k < img->Width() * img->Height(); ++k) {
      TColor32 c = img->Bits()[k];
      if (c >> 24) ++visible;
      else if (c) ++hiddenColour;
    }
    EXPECT_EQ(hiddenColour, 0);
    EXPECT_GT(visible, 0);
    // Single pictures have no strip to cut, so only multi-frame rows go through TPngPictures.
    if (e.frames > 1) {
      TPngPictures p;
      p.SetImage(e.id);
      p.SetCount(e.frames);
      p.SetMultiLineMode(e.stacked);
      // Frame size follows the layout. For example, KxSkinButton at 340 x 27 with 5 frames gives
      // 68 x 27, and stacked KxSkinBrower_down at 29 x 120 with 3 frames gives 29 x 40.
      int fw = e.stacked ? e.w : e.w / e.frames, fh = e.stacked ? e.h / e.frames : e.h;
      // A non-zero remainder would leave trailing columns or rows that belong to no frame.
      EXPECT_EQ(e.stacked ? e.h % e.frames : e.w % e.frames, 0);  // frames split the image exactly
      EXPECT_EQ(p.GetSingleWidth(), fw);
      EXPECT_EQ(p.GetSingleHeight(), fh);
      for (int f = 0; f < e.frames; ++f) {
        TKxSkinImage frame;
        // Each frame must cut successfully; ASSERT stops the test at the first frame that cannot
        // be cut.
        ASSERT_TRUE(p.GetImageByIndex(f, &frame));
        EXPECT_EQ(frame.Width(), fw);
        EXPECT_EQ(frame.Height(), fh);
      }
    }
  }
}

// Reloads first so the items are in the fresh module's state, whatever earlier tests did with
// them.
TEST(DefaultSkin, CatalogueSitsInCacheModeUntilAsked) {
  ReloadKxSkinResDM();
  TKxSkinImageList* list = GetKxSkinResDM_KxSkinImageListMain();
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->Bitmaps()->Count(), 0);
  for (int i = 0; i < list->Bitmaps()->Count(); ++i) {
    EXPECT_TRUE(list->Bitmaps()->Items(i)->CacheMode());
    // No item may hold a bitmap object before any image has been asked for.
    EXPECT_FALSE(list->Bitmaps()->Items(i)->HasBitmapObject());
  }
  // The lookup ignores surrounding spaces and letter case, and returns the same object for the
  // exact spelling on the next call.
  TKxSkinImage* a = list->GetImageByResID(" kxskinbtn_CLOSE ");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(list->GetImageByResID("KxSkinBtn_close"), a);
  // The catalogue holds KxSkinCheckedCheckbox_h_18; the suffixes in the other order match nothing,
  // so the lookup gives null.
  EXPECT_EQ(list->GetImageByResID("KxSkinCheckedCheckbox_18_h"), nullptr);
}

TEST(DefaultSkin, EmbeddedFormMatchesTheResourceFileAndRoundTrips) {
  std::string_view embedded = KxSkinResDMDefaultFormText();
  ASSERT_FALSE(embedded.empty());
  // KX_SOURCE_DIR must be set in the environment; the test fails without it.
  const char* src = std::getenv("KX_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  // Opened in binary mode so line endings are compared byte for byte with the embedded text.
  std::ifstream f(std::string(src) + "/resources/KxSkinResDM.txt", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_TRUE(ss.str() == embedded) << "the embedded form is not the committed resources/KxSkinResDM.txt";

  // Writing a freshly loaded module gives back the stored form byte for byte, less the SVG list
  // block that core by itself passes over (the SVG skin tests compare the whole form).
  std::string expected(embedded);
  // Takes out the text of the SVG list object block, found by its header line, from the expected
  // form.
  std::string block = ExtractSkinListBlock(expected, "object KxSkinImageListSvg: TKxSkinSvgImageList");
  ASSERT_FALSE(block.empty());
  block.pop_back();
  ASSERT_NE(expected.find(block), std::string::npos);
  expected.erase(expected.find(block), block.size() + 1);
  // Writes a freshly loaded module, so edits made by earlier tests cannot change the written text.
  ReloadKxSkinResDM();
  EXPECT_TRUE(ComponentToText(GetKxSkinResDM()) == expected);
}

TEST(DefaultSkin, ReloadGivesAFreshModule) {
  TKxSkinImageList* list = GetKxSkinResDM_KxSkinImageListMain();
  ASSERT_NE(list, nullptr);
  // Removes the first item so the live module differs from the stored form before the reload.
  list->Bitmaps()->Delete(0);
  int shortened = list->Bitmaps()->Count();
  ReloadKxSkinResDM();
  ASSERT_TRUE(ExistsKxSkinResDM());
  EXPECT_EQ(GetKxSkinResDM()->Name(), "KxSkinResDM");
  // The reloaded list has exactly one item more than the shortened one, which shows it was rebuilt
  // from the form rather than kept.
  EXPECT_EQ(GetKxSkinResDM_KxSkinImageListMain()->Bitmaps()->Count(), shortened + 1);
}

}  // namespace
