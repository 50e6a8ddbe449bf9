// The skinned splitter: drags in every alignment against the sizes they must give (MinSize,
// AutoSnap, the room the parent leaves), the ways a drag ends without resizing (Escape, a lost
// capture, a cancelled mode, the control going away) leaving no inverted line and no drawing
// objects behind, and the grip.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "uKxSkinSplitter.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxwin::ResetWindowSystem();
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetColor(TColor(0x00E0C0A0));
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    kxwin::PumpMessages();
  }
  void TearDown() override {
    delete Form;
    kxwin::PumpMessages();
    kxwin::ResetWindowSystem();
  }

  // A panel of size 100 on side A and the bar next to it.
  void Build(TAlign A) {
    Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Bar = new TKxSkinSplitter(Form);
    Bar->SetAlign(alNone);
    Bar->SetParent(Form);
    switch (A) {
      case alLeft: Panel->SetBounds(0, 0, 100, 300); Bar->SetBounds(150, 0, 3, 300); break;
      case alRight: Panel->SetBounds(300, 0, 100, 300); Bar->SetBounds(250, 0, 3, 300); break;
      case alTop: Panel->SetBounds(0, 0, 400, 100); Bar->SetBounds(0, 150, 400, 3); break;
      default: Panel->SetBounds(0, 200, 400, 100); Bar->SetBounds(0, 150, 400, 3); break;
    }
    Panel->SetAlign(A);
    Bar->SetAlign(A);
    kxwin::PumpMessages();
    kxwin::PumpMessages();
  }
  bool Vertical() const { return Bar->Align() == alLeft || Bar->Align() == alRight; }
  int PanelSize() const { return Vertical() ? Panel->Width() : Panel->Height(); }
  TPoint BarCentre() const { return Bar->ClientToScreen(TPoint{Bar->Width() / 2, Bar->Height() / 2}); }
  TPoint Moved(TPoint P, int D) const { return Vertical() ? TPoint{P.X + D, P.Y} : TPoint{P.X, P.Y + D}; }

  void Press() {
    const TPoint p = BarCentre();
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
    kxwin::PumpMessages();
  }
  void DragBy(int D) {
    const TPoint p = Moved(BarCentre(), D);
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::PumpMessages();
  }
  void Release(int D) {
    const TPoint p = Moved(BarCentre(), D);
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, p.X, p.Y);
    kxwin::PumpMessages();
  }
  void Drag(int D) {
    Press();
    DragBy(D);
    Release(D);
  }
  // The form's pixels (its children composed over it).
  TBitmap32 FormPixels() {
    kxwin::PumpMessages();
    TBitmap32 out;
    kxwin::ComposeWindow(Form->Handle(), out);
    return out;
  }
  static bool SamePixels(const TBitmap32& A, const TBitmap32& B) {
    if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
    for (int y = 0; y < A.Height(); ++y)
      for (int x = 0; x < A.Width(); ++x)
        if (A.Pixel(x, y) != B.Pixel(x, y)) return false;
    return true;
  }


 public:
  TForm* Form = nullptr;
  TPanel* Panel = nullptr;
  TKxSkinSplitter* Bar = nullptr;
};

TEST_F(SplitterTest, DragResizesTheNeighbourWithinItsLimits) {
  struct Case {
    TAlign A;
    int Delta;
    bool AutoSnap;
    int WantSize;
    int WantPos;  // the panel's left (alLeft/alRight) or top (alTop/alBottom)
  };
  // Room: 400 - (100 + 3) = 297, so the largest size is 297 - MinSize (30) + 100 = 367.
  const Case cases[] = {
      {alLeft, 40, true, 140, 0},     {alLeft, -69, true, 31, 0},     {alLeft, -70, true, 0, 0},
      {alLeft, -70, false, 30, 0},    {alLeft, -95, false, 30, 0},    {alLeft, 266, true, 366, 0},
      {alLeft, 267, true, 367, 0},    {alLeft, 290, true, 367, 0},    {alRight, -20, true, 120, 280},
      {alRight, 30, true, 70, 330},   {alRight, 70, true, 0, 400},    {alTop, 30, true, 130, 0},
      {alTop, -70, true, 0, 0},       {alBottom, -30, true, 130, 170}, {alBottom, 69, true, 31, 269},
      {alBottom, -167, true, 267, 33}, {alBottom, -168, true, 267, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << int(c.A) << " delta " << c.Delta << " snap " << c.AutoSnap);
    Build(c.A);
    Bar->SetAutoSnap(c.AutoSnap);
    int moved = 0;
    Bar->OnMoved = [&](TObject*) { ++moved; };
    Drag(c.Delta);
    EXPECT_EQ(PanelSize(), c.WantSize);
    EXPECT_EQ(Vertical() ? Panel->Left() : Panel->Top(), c.WantPos);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Bar->SizingControl(), nullptr);
    delete Bar;
    delete Panel;
  }
}

TEST_F(SplitterTest, ClampedLineStaysAtTheLimit) {
  Build(alLeft);
  Press();
  DragBy(-90);  // 10 would be below MinSize: the line stops where the control is MinSize wide
  EXPECT_EQ(Bar->NewSize(), 0);  // AutoSnap collapses it on release
  EXPECT_EQ(Bar->Split(), -70);
  DragBy(400);
  EXPECT_EQ(Bar->NewSize(), 367);
  EXPECT_EQ(Bar->Split(), 267);
  EXPECT_EQ(Bar->MaxSize(), 367);
  Release(400);
}

TEST_F(SplitterTest, CanResizeMayRefuseOrChangeTheSize) {
  Build(alLeft);
  Bar->OnCanResize = [](TObject*, int&, bool& Accept) { Accept = false; };
  Press();
  DragBy(40);
  EXPECT_EQ(Bar->Split(), 0);  // the line stays where it was
  Release(40);
  EXPECT_EQ(Panel->Width(), 100);

  Bar->OnCanResize = [](TObject*, int& NewSize, bool&) { NewSize = 50; };
  Drag(40);
  EXPECT_EQ(Panel->Width(), 50);
}

TEST_F(SplitterTest, NoNeighbourNoDrag) {
  Build(alLeft);
  Panel->SetAlign(alNone);
  Panel->SetBounds(200, 0, 50, 50);
  kxwin::PumpMessages();
  const kxwin::HandleCounts before = kxwin::CountHandles();
  Press();
  EXPECT_EQ(Bar->SizingControl(), nullptr);
  EXPECT_FALSE(Bar->LineVisible());
  EXPECT_EQ(kxwin::CountHandles().DCs, before.DCs);
  Release(0);
}

// The ways a drag ends without resizing.
TEST_F(SplitterTest, DragEndsCleanlyWithoutResizing) {
  struct Case {
    const char* Name;
    std::function<void(SplitterTest&)> End;
  };
  const Case cases[] = {
      {"Escape", [](SplitterTest&) { kxwin::InjectKeyPress(VK_ESCAPE); kxwin::PumpMessages(); }},
      {"capture taken", [](SplitterTest& t) { SetCapture(t.Form->Handle()); kxwin::PumpMessages(); }},
      {"capture released", [](SplitterTest&) { ReleaseCapture(); kxwin::PumpMessages(); }},
      {"cancel mode", [](SplitterTest& t) { SendMessage(t.Bar->Handle(), WM_CANCELMODE, 0, 0); }},
      {"control freed", [](SplitterTest& t) { delete t.Panel; t.Panel = nullptr; kxwin::PumpMessages(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReleaseCapture();
    kxwin::PumpMessages();
    Build(alLeft);
    int moved = 0;
    Bar->OnMoved = [&](TObject*) { ++moved; };
    const TBitmap32 clean = FormPixels();
    const kxwin::HandleCounts before = kxwin::CountHandles();
    Press();
    DragBy(40);
    ASSERT_NE(Bar->SizingControl(), nullptr);
    EXPECT_TRUE(Bar->LineVisible());
    // The line DC and the pattern brush, nothing more.
    EXPECT_EQ(kxwin::CountHandles().DCs, before.DCs + 1);
    EXPECT_EQ(kxwin::CountHandles().GdiObjects, before.GdiObjects + 1);
    EXPECT_FALSE(SamePixels(FormPixels(), clean));  // the inverted line shows
    c.End(*this);
    EXPECT_EQ(Bar->SizingControl(), nullptr);
    EXPECT_FALSE(Bar->LineVisible());
    const kxwin::HandleCounts after = kxwin::CountHandles();
    EXPECT_EQ(after.DCs, before.DCs);
    EXPECT_EQ(after.GdiObjects, before.GdiObjects);
    if (Panel) {
      EXPECT_TRUE(SamePixels(FormPixels(), clean));  // no inverted line left behind
    }
    Release(40);
    if (Panel) {
      EXPECT_EQ(Panel->Width(), 100);
    }
    EXPECT_EQ(moved, 0);
    delete Bar;
    delete Panel;
  }
}

TEST_F(SplitterTest, EscapeIsTheBarsOnlyWhileDragging) {
  Build(alLeft);
  Form->SetKeyPreview(true);
  int escapes = 0;
  Form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE) ++escapes;
  };
  Press();
  DragBy(20);
  kxwin::InjectKeyPress(VK_ESCAPE);
  kxwin::PumpMessages();
  EXPECT_EQ(escapes, 0);  // ended the drag, went nowhere else
  Release(20);
  kxwin::InjectKeyPress(VK_ESCAPE);
  kxwin::PumpMessages();
  EXPECT_EQ(escapes, 1);  // after the drag the key reaches the focus again
  // A new drag after an Escape applies normally.
  Drag(20);
  EXPECT_EQ(Panel->Width(), 120);
}

TEST_F(SplitterTest, GripDotsAndCursorFollowTheAlignment) {
  Build(alLeft);
  Bar->SetDotColor(TColor(0x0000FF));  // red
  Bar->Invalidate();
  kxwin::PumpMessages();
  TBitmap32* b = Bar->BackgroundPicture();
  // Columns 0 and 2, rows from (300 - 30) / 2 = 135 by 3, ten times.
  EXPECT_EQ(b->Pixel(0, 135) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b->Pixel(2, 162) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b->Pixel(0, 136) & 0xFFFFFF, 0xF0F0F0u);
  EXPECT_NE(b->Pixel(0, 165) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(b->Pixel(0, 132) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Bar->Cursor(), crHSplit);

  Bar->SetResizeType(rtNone);
  kxwin::PumpMessages();
  EXPECT_NE(Bar->BackgroundPicture()->Pixel(0, 135) & 0xFFFFFF, 0xFF0000u);

  Bar->SetResizeType(rtDot);
  Bar->SetAlign(alTop);
  Bar->SetBounds(0, 0, 400, 3);
  kxwin::PumpMessages();
  EXPECT_EQ(Bar->Cursor(), crVSplit);
  Bar->Invalidate();
  kxwin::PumpMessages();
  b = Bar->BackgroundPicture();
  // Rows 0 and 2, columns from (400 - 30) / 2 = 185 by 3.
  EXPECT_EQ(b->Pixel(185, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b->Pixel(186, 2) & 0xFFFFFF, 0xF0F0F0u);
  EXPECT_EQ(b->Pixel(212, 2) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(b->Pixel(215, 0) & 0xFFFFFF, 0xFF0000u);

  Bar->SetCursor(crArrow);  // a cursor of the application's choice stays
  Bar->SetAlign(alLeft);
  EXPECT_EQ(Bar->Cursor(), crArrow);
}

TEST_F(SplitterTest, Defaults) {
  TKxSkinSplitter s(nullptr);
  EXPECT_EQ(s.Align(), alLeft);
  EXPECT_EQ(s.Width(), 3);
  EXPECT_EQ(s.Height(), 100);
  EXPECT_EQ(s.MinSize(), 30);
  EXPECT_TRUE(s.AutoSnap());
  EXPECT_EQ(s.ResizeType(), rtDot);
  EXPECT_EQ(s.DotColor(), TColor(14781481));
  EXPECT_EQ(s.Cursor(), crHSplit);
  EXPECT_FALSE(s.ControlStyle().Contains(csAcceptsControls));
}

}  // namespace
