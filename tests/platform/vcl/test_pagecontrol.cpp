// The page control: pages and their tabs, the page area, clicks and Ctrl+Tab asking OnChanging
// alike, pages without a tab skipped, and pages leaving and joining.
#include <string>
#include <vector>

#include "vcl/StdCtrls.h"
#include "vcl/TabControls.h"
#include "vclctrl_fixture.h"

namespace {

// Builds a form holding a page control and records the order of OnChanging and OnChange calls in
// Log; Veto lets a test make OnChanging refuse.
class PageControlTest : public VclTest {
 protected:
  // The tab sheets are owned by Form and only join pc through SetPageControl, so they can outlive
  // the page control. The handlers are attached after the pages, so no event fired while building
  // reaches Log.
  TPageControl* Make(int Pages) {
    Form = MakeForm(100, 100, 400, 300);
    auto* pc = new TPageControl(Form);
    pc->SetParent(Form);
    pc->SetBounds(10, 10, 300, 200);
    for (int i = 0; i < Pages; ++i) {
      auto* p = new TTabSheet(Form);
      p->SetPageControl(pc);
      p->SetCaption("Page " + std::to_string(i));
    }
    pc->OnChange = [this](TObject*) { Log.push_back("change"); };
    // Every request is logged, even a vetoed one. Veto is read at call time, so a test may flip it
    // after Make.
    pc->OnChanging = [this](TObject*, bool& allow) {
      Log.push_back("changing");
      allow = !Veto;
    };
    Pump();
    return pc;
  }
  // Screen centre of tab i.
  TPoint TabCentre(TPageControl* pc, int i) {
    const TRect r = pc->TabRect(i);
    // TabRect is converted with ClientToScreen, so the result can be passed straight to ClickAt.
    return pc->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
  // Keys go down as Ctrl, then Shift, then Tab and come up in reverse order; pumping afterwards
  // lets the control handle them before the test checks.
  static void CtrlTab(bool shift) {
    kxwin::InjectKey(VK_CONTROL, true);
    if (shift) kxwin::InjectKey(VK_SHIFT, true);
    kxwin::InjectKeyPress(VK_TAB);
    if (shift) kxwin::InjectKey(VK_SHIFT, false);
    kxwin::InjectKey(VK_CONTROL, false);
    kxwin::PumpMessages();
  }
  TForm* Form = nullptr;
  std::vector<std::string> Log;
  // Read by the OnChanging handler at each request.
  bool Veto = false;
};

TEST_F(PageControlTest, PagesFillTheDisplayAreaOneAtATime) {
  TPageControl* pc = Make(3);
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->TabCount(), 3);
  EXPECT_EQ(pc->ActivePageIndex(), 0) << "the first page shows";
  const TRect area = pc->DisplayRect();
  TTabSheet* p0 = pc->Pages(0);
  EXPECT_EQ(p0->BoundsRect(), area);
  EXPECT_TRUE(p0->Visible());
  EXPECT_FALSE(pc->Pages(1)->Visible());
  EXPECT_GT(area.Top, pc->TabRect(0).Bottom) << "the pages lie below the tabs";
  pc->SetActivePageIndex(2);
  EXPECT_TRUE(pc->Pages(2)->Visible());
  EXPECT_FALSE(p0->Visible());
  EXPECT_EQ(pc->TabIndex(), 2);
  // Only changes made by the user go through OnChanging and OnChange; SetActivePageIndex from code
  // fires neither.
  EXPECT_TRUE(Log.empty()) << "setting the page asks nobody";
}

TEST_F(PageControlTest, ClicksAndCtrlTabAskOnChangingAlike) {
  TPageControl* pc = Make(3);
  const TPoint t1 = TabCentre(pc, 1);
  ClickAt(t1.X, t1.Y);
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  // A click asks first and reports afterwards: "changing" then "change".
  EXPECT_EQ(Log, (std::vector<std::string>{"changing", "change"}));
  Log.clear();
  CtrlTab(false);
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  CtrlTab(false);
  EXPECT_EQ(pc->ActivePageIndex(), 0) << "wrapping round";
  CtrlTab(true);
  EXPECT_EQ(pc->ActivePageIndex(), 2) << "Ctrl+Shift+Tab goes back";
  // Each of the three Ctrl+Tab moves adds one "changing" and "change" pair.
  EXPECT_EQ(Log, (std::vector<std::string>{"changing", "change", "changing", "change", "changing", "change"}));
  Veto = true;
  Log.clear();
  const TPoint t0 = TabCentre(pc, 0);
  ClickAt(t0.X, t0.Y);
  EXPECT_EQ(pc->ActivePageIndex(), 2) << "vetoed click";
  CtrlTab(false);
  EXPECT_EQ(pc->ActivePageIndex(), 2) << "vetoed Ctrl+Tab";
  // A vetoed request still logs "changing" but neither moves the page nor logs "change".
  EXPECT_EQ(Log, (std::vector<std::string>{"changing", "changing"}));
}

TEST_F(PageControlTest, PagesWithoutATabAreSkipped) {
  TPageControl* pc = Make(4);
  // Hiding page 1's tab shifts the tab numbers: page 2 takes tab 1, and page 1 gets -1.
  pc->Pages(1)->SetTabVisible(false);
  EXPECT_EQ(pc->TabCount(), 3);
  EXPECT_EQ(pc->Pages(2)->TabIndex(), 1);
  EXPECT_EQ(pc->Pages(1)->TabIndex(), -1);
  pc->SetFocus();
  CtrlTab(false);
  // From page 0, Ctrl+Tab passes over page 1 because it has no tab.
  EXPECT_EQ(pc->ActivePageIndex(), 2) << "page 1 has no tab";
  const TPoint t = TabCentre(pc, 2);  // the third tab is page 3
  ClickAt(t.X, t.Y);
  EXPECT_EQ(pc->ActivePageIndex(), 3);
}

TEST_F(PageControlTest, PagesLeaveAndJoin) {
  TPageControl* pc = Make(3);
  pc->SetActivePageIndex(1);
  // Page 2 becomes index 1 after the deletion, so the shown page is both the next one and
  // Pages(1).
  delete pc->Pages(1);  // the active page goes: the next one shows
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
  EXPECT_EQ(pc->TabCount(), 2);
  pc->Pages(1)->SetPageIndex(0);
  // Moving page index 1 to index 0 puts the former "Page 2" first.
  EXPECT_EQ(pc->Pages(0)->Caption(), "Page 2");
  EXPECT_EQ(pc->TabIndex(), 0) << "the tab follows its page";
  auto* moved = pc->Pages(0);
  // Detaching with SetPageControl(nullptr) removes the page from pc without destroying it, so it
  // must be deleted here.
  moved->SetPageControl(nullptr);
  EXPECT_EQ(pc->PageCount(), 1);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
  delete moved;
  delete pc;  // pages owned by the form outlive it
  Pump();
}

}  // namespace
