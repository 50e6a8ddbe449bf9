// Item sizes of the popup-menu skin: heights from the highlight image and the border offset with
// the first/last/only margins, widths from the caption and shortcut text plus the margins and the
// glyph column; the sizes the open menu really gets; items taken over and released.
#include <gtest/gtest.h>

#include "gfx/Text.h"
#include "helpers_skinmenu.h"
#include "vcl/Canvas.h"
#include "vcl/ImgList.h"

namespace {

TFontDesc MenuFont(const TKxSkinMenu* Skin, bool Bold) {
  TFontDesc d;
  d.Name = Skin->Font()->Name();
  d.Height = Skin->Font()->Height();
  d.Bold = Bold;
  return d;
}

class SkinMenuMeasureTest : public SkinMenuTest {
 protected:
  // Measures through the item (the platform's own values first, then the skin's handler).
  struct TWH {
    int Width, Height;
  };
  static TWH Measure(TMenuItem* Item) {
    TCanvas c;
    HDC dc = GetDC(nullptr);
    c.SetHandle(dc);
    int w = 0, h = 0;
    Item->MeasureItem(&c, w, h);
    c.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    return TWH{w, h};
  }
};

}  // namespace

TEST_F(SkinMenuMeasureTest, ItemHeightsAndWidths) {
  TMenuItem* hidden = AddItem("Hidden");
  hidden->SetVisible(false);
  TMenuItem* first = AddItem("&Open");
  TMenuItem* middle = AddItem("Open");
  TMenuItem* sep = AddItem("-");
  TMenuItem* shortcut = AddItem("Save");
  shortcut->SetShortCut(TShortCut('S' | scCtrl));
  TMenuItem* icon = AddItem("Open");
  icon->SetImageIndex(0);
  TMenuItem* bold = AddItem("Open");
  bold->SetDefault(true);
  TMenuItem* sub = AddItem("Sub");
  TMenuItem* only = AddItem("Open", sub);
  TMenuItem* last = AddItem("Open");
  TImageList images(Form, 16, 16);
  Menu->SetImages(&images);
  MakeSkin();

  const int plain = TextWidth(MenuFont(Skin, false), "Open") + 2 * 6 + 31;
  struct TCase {
    const char* Name;
    TMenuItem* Item;
    int Width;  // -1: the platform's width stays
    int Height;
  };
  const int sepPlatformWidth = Measure(sep).Width;  // separators keep the platform's width
  const TCase cases[] = {
      {"first visible (a hidden item before it)", first, plain, 22 + 3 + 3},
      {"middle", middle, plain, 22 + 3},
      {"separator", sep, sepPlatformWidth, 3},
      {"shortcut right after the caption", shortcut, TextWidth(MenuFont(Skin, false), "SaveCtrl+S") + 43, 25},
      {"icon (in the glyph column)", icon, plain, 25},
      {"default item in bold", bold, TextWidth(MenuFont(Skin, true), "Open") + 43, 25},
      {"last visible", last, plain, 28},
      {"only item of its menu", only, plain, 22 + 3 + 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWH s = Measure(c.Item);
    EXPECT_EQ(s.Width, c.Width);
    EXPECT_EQ(s.Height, c.Height);
  }
  EXPECT_GT(Measure(bold).Width, plain);
  EXPECT_GT(Measure(shortcut).Width, TextWidth(MenuFont(Skin, false), "Save") + 43);
}

TEST_F(SkinMenuMeasureTest, TheOpenMenuGetsTheMeasuredHeights) {
  AddItem("One");
  AddItem("Two");
  AddItem("Three");
  AddItem("Four");
  MakeSkin();
  HMENU h = Menu->Handle();
  std::vector<int> heights;
  int menuHeight = 0;
  Step([&] {
    for (int i = 0; i < 4; ++i) {
      RECT r{};
      GetMenuItemRect(nullptr, h, UINT(i), &r);
      heights.push_back(r.Height());
    }
    RECT wr{};
    GetWindowRect(MenuWindows().front(), &wr);
    menuHeight = wr.Height();
  });
  Popup();
  EXPECT_EQ(heights, (std::vector<int>{28, 25, 25, 28}));
  EXPECT_EQ(menuHeight, 28 + 25 + 25 + 28 + 2 * 3);  // the items and the window frame
}

TEST_F(SkinMenuMeasureTest, WithoutTheHighlightImageTheHeightIsThePlatformsPlusTheMargins) {
  TMenuItem* a = AddItem("One");
  TMenuItem* b = AddItem("Two");
  TMenuItem* c = AddItem("Three");
  MakeSkin();
  Skin->SetMenu_hilight("NoSuchImage");
  const int platformHeight = [&] {
    Skin->CleanupMenuItem(b);
    int h = Measure(b).Height;
    Skin->DrawMenuItem(b);
    return h;
  }();
  EXPECT_EQ(Measure(a).Height, platformHeight + 3);
  EXPECT_EQ(Measure(b).Height, platformHeight);
  EXPECT_EQ(Measure(c).Height, platformHeight + 3);
}

TEST_F(SkinMenuMeasureTest, MainMenuBarEntriesKeepThePlatformsSize) {
  auto* bar = new TMainMenu(Form);
  auto* top = new TMenuItem(Form);
  top->SetCaption("File");
  bar->Items()->Add(top);
  auto* inner = new TMenuItem(Form);
  inner->SetCaption("Open");
  top->Add(inner);
  MakeSkin();
  ASSERT_TRUE(top->OnMeasureItem);  // taken over, but the bar entry is measured by the platform
  TCanvas c;
  HDC dc = GetDC(nullptr);
  c.SetHandle(dc);
  int w = 77, h = 33;
  top->OnMeasureItem(top, &c, w, h);
  c.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(w, 77);
  EXPECT_EQ(h, 33);
  EXPECT_EQ(Measure(inner).Height, 22 + 3 + 6);
}

TEST_F(SkinMenuMeasureTest, ItemsAreTakenOverUnlessTheyHaveTheirOwnDrawingAndReleasedWithTheSkin) {
  TMenuItem* plain = AddItem("Plain");
  TMenuItem* own = AddItem("Own");
  bool ownDrawn = false;
  own->OnAdvancedDrawItem = [&](TObject*, TCanvas*, TRect, TOwnerDrawState) { ownDrawn = true; };
  MakeSkin();
  EXPECT_TRUE(plain->OnAdvancedDrawItem);
  EXPECT_TRUE(plain->OnMeasureItem);
  EXPECT_FALSE(own->OnMeasureItem);
  EXPECT_EQ(TKxSkinMenuTestProbe::MenuItemCount(*Skin), 1);

  // An item made later is left to the platform until DrawMenuItem takes it over.
  TMenuItem* late = AddItem("Late");
  EXPECT_FALSE(late->OnAdvancedDrawItem);
  Skin->DrawMenuItem(late);
  EXPECT_TRUE(late->OnAdvancedDrawItem);

  // A freed item leaves the list without being touched.
  delete late;
  EXPECT_EQ(TKxSkinMenuTestProbe::MenuItemCount(*Skin), 1);

  // An item whose handlers the application replaced keeps them when the skin goes.
  TMenuItem* replaced = AddItem("Replaced");
  Skin->DrawMenuItem(replaced);
  int mine = 0;
  replaced->OnMeasureItem = [&](TObject*, TCanvas*, int&, int&) { ++mine; };
  replaced->OnAdvancedDrawItem = [&](TObject*, TCanvas*, TRect, TOwnerDrawState) { ++mine; };
  delete Skin;
  Skin = nullptr;
  EXPECT_FALSE(plain->OnAdvancedDrawItem);
  EXPECT_FALSE(plain->OnMeasureItem);
  EXPECT_TRUE(own->OnAdvancedDrawItem);
  EXPECT_TRUE(replaced->OnAdvancedDrawItem);
  EXPECT_TRUE(replaced->OnMeasureItem);
  EXPECT_FALSE(ownDrawn);
}
