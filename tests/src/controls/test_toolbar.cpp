// The tool bar: item widths, the face of each state, groups and momentary buttons, drop-down
// arrows and menus, scrolling with the held scroll buttons on the virtual clock, arrow keys, and
// what deleting items and freeing menus leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinctrl_fixture.h"
#include "uKxSkinToolbar.h"
#include "vcl/Menus.h"

namespace {

// These are the three face colours of the flat-button strip, one frame each for normal, hot and
// pressed. The face checks compare sampled pixels against them.
const TColor32 kNormal = Color32(220, 220, 220);
const TColor32 kHot = Color32(180, 220, 250);
const TColor32 kPressed = Color32(90, 150, 210);

class ToolbarTest : public SkinCtrlTest {
 protected:
  // Each strip gets its frame size and one solid colour per frame, so a single sampled pixel tells
  // which frame was drawn.
  void SetUp() override {
    SkinCtrlTest::SetUp();
    AddStrip("KxSkinFlatBtn", 12, 12, {kNormal, kHot, kPressed});
    // scroll buttons 16 x 20: back normal, hot, pressed, disabled; front the other way round
    AddStrip("KxSkinBrower_back", 16, 20, {Color32(1, 0, 0), Color32(2, 0, 0), Color32(3, 0, 0), Color32(4, 0, 0)});
    AddStrip("KxSkinBrower_front", 16, 20, {Color32(0, 0, 4), Color32(0, 0, 3), Color32(0, 0, 2), Color32(0, 0, 1)});
    AddStrip("KxSkinDropdownMenu", 16, 40, {Color32(9, 9, 9), Color32(8, 8, 8), Color32(7, 7, 7), Color32(6, 6, 6)});
    Form = MakeForm(100, 100, 400, 200);
  }
  // Each bar is 52 high. A button width of 0 asks for the shared width that the width cases use.
  // The closing Paint makes sure the item rectangles are laid out before the caller reads them.
  TKxSkinToolbar* Bar(int Width, int Items, int ButtonWidth = 48) {
    auto* t = new TKxSkinToolbar(Form);
    t->SetParent(Form);
    t->SetAlign(alNone);
    t->SetBounds(0, 0, Width, 52);
    t->SetButtonWidth(ButtonWidth);
    for (int i = 0; i < Items; ++i) t->Items()->Add()->Text()->SetText("Item " + std::to_string(i));
    Paint(t);
    return t;
  }
  // After the delayed refresh a resize starts (the tool bar keeps resizing smooth that way).
  static TBitmap32& Paint(TKxSkinCustomControl* C) {
    kxwin::RunFor(KxDelayRefreshInterval + 10);
    C->Invalidate();
    SkinCtrlTest::Paint();
    return *C->BackgroundPicture();
  }
  static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen(TPoint{X, Y}); }
  // Picks a point 5 pixels in from the item's left edge at half its height, which stays clear of a
  // drop-down arrow on the right.
  static TPoint Mid(TKxSkinToolbar* T, int Item) {
    const TRect& r = T->Items()->Items(Item)->ItemRect();
    return At(T, r.Left + 5, (r.Top + r.Bottom) / 2);
  }
  void Press(TKxSkinToolbar* T, int Item) {
    const TPoint p = Mid(T, Item);
    MoveTo(p.X, p.Y);
    Down(p.X, p.Y);
  }
  void Release(TKxSkinToolbar* T, int Item) {
    const TPoint p = Mid(T, Item);
    Up(p.X, p.Y);
  }
  // Hidden items are skipped, so the result lists only the items that take part in the layout.
  std::vector<int> Widths(TKxSkinToolbar* T) {
    std::vector<int> w;
    for (int i = 0; i < T->Items()->Count(); ++i)
      if (T->Items()->Items(i)->Visible()) w.push_back(T->Items()->Items(i)->ItemRect().Width());
    return w;
  }
  std::vector<bool> Downs(TKxSkinToolbar* T) {
    std::vector<bool> d;
    for (int i = 0; i < T->Items()->Count(); ++i) d.push_back(T->Items()->Items(i)->Down());
    return d;
  }
  TForm* Form = nullptr;
};

// The shared width is the bar width divided among the visible items, and the last item takes the
// remainder. For example, 203 / 3 gives 67 with 2 left over, so the last item is 69, and 10 / 3
// gives 3, 3, 4. The first item always starts at 3, one space in.
TEST_F(ToolbarTest, SharedWidthGivesTheRemainderToTheLastItem) {
  struct Case {
    int Width, Items, Hidden;
    std::vector<int> Widths;
  } cases[] = {
      {202, 4, -1, {50, 50, 50, 52}},  // the remainder of 202 / 4
      {200, 4, -1, {50, 50, 50, 50}},
      {203, 4, 1, {67, 67, 69}},       // a hidden item takes no share
      {10, 3, -1, {3, 3, 4}},
  };
  for (const Case& c : cases) {
    auto* t = Bar(c.Width, c.Items, 0);
    if (c.Hidden >= 0) t->Items()->Items(c.Hidden)->SetVisible(false);
    Paint(t);
    EXPECT_EQ(Widths(t), c.Widths) << c.Width << " / " << c.Items;
    EXPECT_EQ(t->Items()->Items(0)->ItemRect().Left, 3) << "one space before the first item";
    delete t;
  }
  // fixed widths and separators
  auto* t = Bar(400, 3, 48);
  t->Items()->Insert(1)->SetKind(tkSpacer);
  Paint(t);
  EXPECT_EQ(t->Items()->Items(0)->ItemRect(), (TRect{3, 2, 51, 50}));
  EXPECT_EQ(t->Items()->Items(1)->ItemRect().Width(), 6) << "a separator takes two spaces";
  EXPECT_EQ(t->Items()->Items(2)->ItemRect().Left, 3 + 48 + 3 + 6);
}

// Auto width sizes each button from its caption. A maximum of 60 cuts only the wider button, and
// the short one keeps its width. With no maximum, OnButtonWidthChanged may override every width
// (33 here). A single repaint asks once per item: two items give 2.
TEST_F(ToolbarTest, AutoWidthIsCappedByMaxButtonWidth) {
  auto* t = Bar(400, 2, 48);
  t->SetAutoButtonWidth(true);
  t->Items()->Items(0)->Text()->SetText("A rather long caption for one button");
  t->Items()->Items(1)->Text()->SetText("Ok");
  Paint(t);
  const int longW = t->Items()->Items(0)->ItemRect().Width();
  const int shortW = t->Items()->Items(1)->ItemRect().Width();
  EXPECT_GT(longW, 100);
  EXPECT_LT(shortW, 40);
  t->SetMaxButtonWidth(60);
  Paint(t);
  EXPECT_EQ(t->Items()->Items(0)->ItemRect().Width(), 60);
  EXPECT_EQ(t->Items()->Items(1)->ItemRect().Width(), shortW) << "a narrower caption keeps its width";
  int asked = 0;
  t->OnButtonWidthChanged = [&](TObject*, int& w) {
    ++asked;
    w = 33;
  };
  t->SetMaxButtonWidth(0);
  Paint(t);
  EXPECT_EQ(Widths(t), (std::vector<int>{33, 33}));
  asked = 0;
  t->Invalidate();
  SkinCtrlTest::Paint();
  EXPECT_EQ(asked, 2) << "once per item and paint";
}

// The face is sampled 2 pixels inside the item's corner. Hovering shows the hot frame and pressing
// shows the pressed frame. Moving over the disabled item 2 leaves no hot item, and the press that
// began on item 1 is released over item 2.
TEST_F(ToolbarTest, FacesFollowHotAndDown) {
  auto* t = Bar(400, 3, 48);
  auto face = [&](int item) {
    const TRect& r = t->Items()->Items(item)->ItemRect();
    return Paint(t).Pixel(r.Left + 2, r.Top + 2);
  };
  EXPECT_EQ(face(0), kNormal);
  const TPoint p = Mid(t, 1);
  MoveTo(p.X, p.Y);
  EXPECT_EQ(t->HotItemIndex(), 1);
  EXPECT_EQ(face(1), kHot);
  Down(p.X, p.Y);
  EXPECT_EQ(face(1), kPressed);
  t->Items()->Items(2)->SetEnabled(false);
  const TPoint q = Mid(t, 2);
  MoveTo(q.X, q.Y);
  EXPECT_EQ(t->HotItemIndex(), -1) << "a disabled item never gets hot";
  Up(q.X, q.Y);
}

// Items 0 and 1 share group 2, so pressing one releases the other. Setting item 3 down in code
// also raises OnItemDown, which is why downs reads 0, 1, 3, 2. Only the three mouse releases count
// as clicks. A plain press on group-0 item 2 releases item 3, and item 2 stays down only while it
// is held.
TEST_F(ToolbarTest, GroupsAndMomentaryButtons) {
  auto* t = Bar(400, 4, 48);
  t->Items()->Items(0)->SetGroupIndex(2);
  t->Items()->Items(1)->SetGroupIndex(2);
  std::vector<int> downs;
  int clicks = 0;
  t->OnItemDown = [&](TObject*, int i) { downs.push_back(i); };
  t->OnItemClick = [&](TObject*, int) { ++clicks; };
  Press(t, 0);
  Release(t, 0);
  EXPECT_EQ(Downs(t), (std::vector<bool>{true, false, false, false}));
  Press(t, 1);
  Release(t, 1);
  EXPECT_EQ(Downs(t), (std::vector<bool>{false, true, false, false})) << "group 2 keeps one down";
  t->Items()->Items(3)->SetDown(true);  // a group-0 item down by code
  EXPECT_EQ(Downs(t), (std::vector<bool>{false, true, false, true}));
  Press(t, 2);
  EXPECT_EQ(Downs(t), (std::vector<bool>{false, true, true, false})) << "a plain press releases group 0";
  Release(t, 2);
  EXPECT_EQ(Downs(t), (std::vector<bool>{false, true, false, false})) << "down only while pressed";
  EXPECT_EQ(downs, (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(clicks, 3);
  // a press released elsewhere is no click
  Press(t, 2);
  const TPoint away = At(t, 399, 10);
  MoveTo(away.X, away.Y);
  Up(away.X, away.Y);
  EXPECT_EQ(clicks, 3);
  // AllowAllUp toggles
  t->Items()->Items(3)->SetAllowAllUp(true);
  Press(t, 3);
  Release(t, 3);
  EXPECT_TRUE(t->Items()->Items(3)->Down());
  Press(t, 3);
  Release(t, 3);
  EXPECT_FALSE(t->Items()->Items(3)->Down());
}

// The menu button is the item's rightmost 16 pixels. Clicking it pops the menu at the item's left
// - 4 and bottom - 4, in screen coordinates. Elsewhere on an item, OnClick runs if one is set, and
// the menu opens only if it is not. An item with neither raises just OnItemClick. Freeing the menu
// clears both references, and the final Paint runs with none left.
TEST_F(ToolbarTest, DropDownArrowOpensTheMenuAndPlainClicksRunOnClick) {
  auto* t = Bar(400, 3, 60);
  auto* menu = new TPopupMenu(Form);
  menu->Items()->Add(new TMenuItem(menu));
  std::vector<TPoint> popups;
  menu->OnPopup = [&](TObject*) { popups.push_back(menu->PopupPoint()); };
  TKxSkinToolbarItem* withMenu = t->Items()->Items(0);
  withMenu->SetDropdownMenu(menu);
  int clicks = 0;
  t->Items()->Items(1)->SetDropdownMenu(menu);
  t->Items()->Items(1)->OnClick = [&](TObject*) { ++clicks; };
  Paint(t);
  const TRect r0 = withMenu->ItemRect();
  EXPECT_EQ(withMenu->MenuButtonRect(), (TRect{r0.Right - 16, r0.Top, r0.Right, r0.Bottom}));
  // the arrow part: the menu below the item, shifted by (-4, -4)
  const TPoint arrow = At(t, r0.Right - 8, r0.Top + 10);
  MoveTo(arrow.X, arrow.Y);
  EXPECT_EQ(t->HotOtherBtn(), gbMenu);
  Down(arrow.X, arrow.Y);
  Up(arrow.X, arrow.Y);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], At(t, r0.Left - 4, r0.Bottom - 4));
  // elsewhere on an item with OnClick: OnClick, no menu
  Press(t, 1);
  Release(t, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(popups.size(), 1u);
  // elsewhere on an item without OnClick: its menu
  Press(t, 0);
  Release(t, 0);
  EXPECT_EQ(popups.size(), 2u);
  // neither a menu nor OnClick: nothing happens
  int itemClicks = 0;
  t->OnItemClick = [&](TObject*, int) { ++itemClicks; };
  Press(t, 2);
  Release(t, 2);
  EXPECT_EQ(popups.size(), 2u);
  EXPECT_EQ(itemClicks, 1);
  // a freed menu is forgotten
  delete menu;
  EXPECT_EQ(withMenu->DropdownMenu(), nullptr);
  EXPECT_EQ(t->Items()->Items(1)->DropdownMenu(), nullptr);
  Paint(t);
}

// Ten items need 3 + 10 * 51 = 513 pixels, more than 200, so scrolling is enabled. The front and
// back buttons sit at the right edge, 20 high. Holding front scrolls 15 pixels every 10 ms tick,
// and 25 ticks are enough to see it stop at -315. The expected stopped colour is the first frame
// of the front strip.
TEST_F(ToolbarTest, HeldFrontButtonScrollsUntilTheLastItemShows) {
  auto* t = Bar(200, 10, 48);
  EXPECT_TRUE(t->EnabledScroll());
  EXPECT_EQ(t->GoFrontBtnRect(), (TRect{183, 2, 199, 22}));
  EXPECT_EQ(t->GoBackBtnRect(), (TRect{166, 2, 182, 22}));
  const TBitmap32& start = Paint(t);
  EXPECT_EQ(start.Pixel(166, 5), Color32(4, 0, 0)) << "back disabled at the start";
  const TPoint front = At(t, 190, 10);
  MoveTo(front.X, front.Y);
  EXPECT_EQ(t->HotOtherBtn(), gbFront);
  Down(front.X, front.Y);
  // items end at 3 + 10 * 51 + offset; the front button stops once 200 >= that end
  std::vector<int> offsets;
  for (int i = 0; i < 25; ++i) {
    kxwin::RunFor(10);
    SkinCtrlTest::Paint();
    offsets.push_back(t->DispOffset().X);
  }
  EXPECT_EQ(offsets[0], -15);
  EXPECT_EQ(offsets[1], -30);
  EXPECT_EQ(offsets.back(), -315) << "21 steps: 3 + 510 - 315 = 198 <= 200";
  EXPECT_EQ(Paint(t).Pixel(183, 5), Color32(0, 0, 4)) << "front shows its disabled frame";
  Up(front.X, front.Y);
  // Back again: the stop set at the end holds until a paint shows the back button live.
  t->ScrollBack();
  EXPECT_EQ(t->DispOffset().X, -315);
  Paint(t);
  t->ScrollBack();
  EXPECT_EQ(t->DispOffset().X, -300);
  // a resize starts from the beginning
  t->SetWidth(201);
  EXPECT_EQ(t->DispOffset().X, 0);
}

// There is no Paint between the deletes, so the offset is checked again on each Delete. It resets
// only when the remaining items fit within the 200-pixel width.
TEST_F(ToolbarTest, DeletingWhileScrolledResetsOnceTheRestFits) {
  auto* t = Bar(200, 6, 48);  // 6 * 51 + 3 = 309 > 200
  t->ScrollFront();
  Paint(t);
  ASSERT_EQ(t->DispOffset().X, -15);
  t->Items()->Delete(5);  // the rest needs 5 * 48 + 6 * 3 = 258
  EXPECT_EQ(t->DispOffset().X, -15);
  t->Items()->Delete(4);  // 4 * 48 + 5 * 3 = 207
  EXPECT_EQ(t->DispOffset().X, -15);
  t->Items()->Delete(3);  // 3 * 48 + 4 * 3 = 156 < 200
  EXPECT_EQ(t->DispOffset().X, 0);
}

// Allowing arrow keys also makes the bar a tab stop. Each arrow move presses the new focus item,
// and setting item 0 counts as one press and one focus change too. So three moves that act give 0,
// 1, 2, 1 and four changes. WM_GETDLGCODE answers DLGC_WANTARROWS, so dialog navigation leaves the
// arrows to the bar.
TEST_F(ToolbarTest, ArrowKeysMoveTheFocusItem) {
  auto* t = Bar(400, 3, 48);
  t->SetAllowArrowKeys(true);
  EXPECT_TRUE(t->TabStop());
  std::vector<int> downs;
  int focusChanges = 0;
  t->OnItemDown = [&](TObject*, int i) { downs.push_back(i); };
  t->OnItemFocusChanged = [&](TObject*) { ++focusChanges; };
  t->SetFocus();
  t->SetFocusItemIndex(0);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_RIGHT);  // the last item: nothing
  Key(VK_LEFT);
  EXPECT_EQ(downs, (std::vector<int>{0, 1, 2, 1}));
  EXPECT_EQ(focusChanges, 4);
  EXPECT_EQ(t->FocusItemIndex(), 1);
  EXPECT_EQ(Downs(t), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(SendMessage(t->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

}  // namespace
