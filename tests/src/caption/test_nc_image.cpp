// The caption image in a host window: its size follows the named image, it is painted blended at
// its place (shifted left by the saved frame width while a skinned form is maximized); and the
// drag handles (image, label, marquee): a press moves the window by the mouse's way, with
// injected input.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "helpers_nchost.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"
#include "uKxSkinNCMessage.h"
#include "vcl/Streaming.h"

namespace {

class NCImageTest : public NCTest {
 protected:
  void SetUp() override {
    NCTest::SetUp();
    // A 20 x 10 image: opaque red on the left half, half-transparent white on the right.
    Half.SetSize(20, 10);
    Half.FillRect(0, 0, 10, 10, Red);
    Half.FillRect(10, 0, 20, 10, 0x80FFFFFFu);
    SetKxImageLookup([this](const TKxResID& Id, bool) -> TKxSkinImage* {
      if (Id == "half") return &Half;
      if (Id == "wide") return &Wide;
      return nullptr;
    });
  }
  void TearDown() override {
    // Clears the saved-frame-width function before the base tear-down, so a wrapper installed by
    // the maximize test, which holds a reference to a local of that test, is not left behind for
    // later tests.
    SetKxNCSavedFrameWidthFunc(nullptr);
    NCTest::TearDown();
  }
  // The lookup hands out this member's address, so the image must live as long as the fixture; the
  // tests compare painted pixels against it and check that its draw mode is unchanged.
  TKxSkinImage Half;
};

// Leftmost title column whose pixel in row Y differs from the title colour; -1 when none.
int FirstPainted(const TBitmap32& Title, int Y) {
  // Scans left to right, so it finds the left edge of whatever the caption control painted in that
  // row: an image placed at XValue 20 yields 20 for row 5.
  for (int x = 0; x < Title.Width(); ++x)
    if (Title.Pixel(x, Y) != TNCTestHost::TitleColor) return x;
  return -1;
}

// The client rect is the picture size laid at (2, 2): "half" is 20 x 10, giving {2, 2, 22, 12}. An
// id the lookup does not know, or an empty one, leaves a zero-size rect at (2, 2).
TEST_F(NCImageTest, SizeFollowsThePicture) {
  TNCTestHost* host = MakeHost();
  auto* img = new TKxSkinNCImage(host->Form());
  // A new image captures the mouse by default; the drag test relies on this.
  EXPECT_TRUE(img->CaptureMouse());
  struct {
    const char* Picture;
    TRect Rect;
  } const cases[] = {
      {"wide", {2, 2, 122, 12}},
      {"half", {2, 2, 22, 12}},
      {"no such image", {2, 2, 2, 2}},
      {"", {2, 2, 2, 2}},
  };
  // The cases run in order, so "" follows "no such image". Both give the same empty rect, yet the
  // change still repaints, so the repaint follows the picture name and not the resolved size.
  for (const auto& c : cases) {
    const int before = host->Invalidates;
    img->SetPicture(c.Picture);
    EXPECT_EQ(img->ClientRect(), c.Rect) << c.Picture;
    EXPECT_GT(host->Invalidates, before) << "a new picture repaints";
  }
  // After the loop the picture is already "", so setting it again must cause no invalidation.
  const int before = host->Invalidates;
  img->SetPicture("");
  EXPECT_EQ(host->Invalidates, before) << "the same picture again does not";
}

TEST_F(NCImageTest, PaintsThePictureBlendedAtItsPlace) {
  TNCTestHost* host = MakeHost();
  auto* img = new TKxSkinNCImage(host->Form());
  img->SetPicture("half");
  img->Pos()->SetXValue(30);
  img->Pos()->SetYValue(4);
  Pump();
  host->PaintTitle();
  TBitmap32 expected(host->Title.Width(), TNCTestHost::TitleHeight);
  expected.Clear(TNCTestHost::TitleColor);
  TKxSkinImage copy;
  copy.Assign(Half);
  copy.SetDrawMode(dmBlend);
  copy.DrawTo(expected, 30, 4);
  // Every pixel of the title must equal the blended reference, not just the two sampled points
  // below.
  int differing = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) differing += host->Title.Pixel(x, y) != expected.Pixel(x, y);
  EXPECT_EQ(differing, 0);
  // The image spans columns 30 to 49: (35, 8) falls in the opaque red half and stays pure red,
  // while (45, 8) falls in the half-transparent white half and must be a mix, neither title colour
  // nor white.
  EXPECT_EQ(host->Title.Pixel(35, 8), Red);
  const TColor32 blended = host->Title.Pixel(45, 8);
  EXPECT_NE(blended, TNCTestHost::TitleColor);
  EXPECT_NE(blended, 0xFFFFFFFFu);
  EXPECT_EQ(Half.DrawMode(), dmOpaque) << "the list's image keeps its own draw mode";

  // A missing picture paints nothing.
  img->SetPicture("no such image");
  // With a picture the lookup cannot find, every row of the repainted title must be plain title
  // colour.
  host->PaintTitle();
  for (int y = 0; y < TNCTestHost::TitleHeight; ++y) EXPECT_EQ(FirstPainted(host->Title, y), -1);
}

TEST_F(NCImageTest, MaximizedHostShiftsByTheSavedFrameWidth) {
  struct {
    const char* Name;
    TKxNCSavedFrameWidthFunc Func;
    // Traced from the cases: with no function, or one answering -1, 20 - 1 = 19; with width 4, 20
    // - 1 - 4 = 15.
    int ExpectedX;  // left edge painted while maximized (designed XValue 20)
  } const cases[] = {
      // The base shift draws every caption control one pixel closer to its edge: 19.
      {"no skinned form answers", nullptr, 19},
      {"not a skinned form", [](TObject*) { return -1; }, 19},
      {"saved frame width 4", [](TObject*) { return 4; }, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetKxNCSavedFrameWidthFunc(c.Func);
    TNCTestHost* host = MakeHost();
    TObject* asked = nullptr;
    // After the host exists, the case's function is wrapped so the test can record which object is
    // asked. The function is copied into the lambda, so the wrapper does not depend on the loop
    // variable.
    if (c.Func)
      SetKxNCSavedFrameWidthFunc([&asked, f = c.Func](TObject* Host) {
        asked = Host;
        return f(Host);
      });
    auto* img = new TKxSkinNCImage(host->Form());
    img->SetPicture("half");
    img->Pos()->SetXValue(20);
    Pump();
    host->PaintTitle();
    EXPECT_EQ(FirstPainted(host->Title, 5), 20) << "not maximized: no shift";
    host->Form()->SetWindowState(wsMaximized);
    Pump();
    host->PaintTitle();
    EXPECT_EQ(FirstPainted(host->Title, 5), c.ExpectedX);
    if (c.Func) {
      // The object asked must be the image's parent object, not the image itself.
      EXPECT_EQ(asked, img->ParentObject()) << "the hosting component is asked";
    }
    // Restoring the window drops the shift, so the edge is back at the designed 20.
    host->Form()->SetWindowState(wsNormal);
    Pump();
    host->PaintTitle();
    EXPECT_EQ(FirstPainted(host->Title, 5), 20);
  }
}

TEST_F(NCImageTest, RoundTripsThroughTheStoredText) {
  // Registration lets the reader build a TKxSkinNCImage from its stored class name; the copy is
  // then found again by the component name "Logo".
  RegisterKxSkinNCImageClasses();
  TDataModule module(nullptr);
  module.SetName("Module");
  auto* img = new TKxSkinNCImage(&module);
  img->SetName("Logo");
  img->SetPicture("half");
  // A non-default CaptureMouse is stored so that it can be checked after reading back.
  img->SetCaptureMouse(false);
  const std::string text = ComponentToText(&module);
  TDataModule copy(nullptr);
  ReadComponentFromText(text, &copy);
  auto* back = dynamic_cast<TKxSkinNCImage*>(copy.FindComponent("Logo"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Picture(), "half");
  EXPECT_FALSE(back->CaptureMouse());
}

// ---- Drag handles --------------------------------------------------------------------------

struct DragCase {
  const char* Name;
  // Make builds the control on the test's form. Drags says whether a press on the control should
  // move the window.
  std::function<TKxSkinNCCtrlBase*(TForm*)> Make;
  bool Drags;
};

TEST_F(NCImageTest, APressOnADragHandleMovesTheWindowByTheMouseWay) {
  const DragCase cases[] = {
      {"image", [](TForm* f) {
         auto* c = new TKxSkinNCImage(f);
         c->SetPicture("wide");
         return c;
       }, true},
      {"image without CaptureMouse", [](TForm* f) {
         auto* c = new TKxSkinNCImage(f);
         c->SetPicture("wide");
         c->SetCaptureMouse(false);
         return c;
       }, false},
      {"label", [](TForm* f) { return new TKxSkinNCLabel(f); }, true},
      {"label without CaptureMouse", [](TForm* f) {
         auto* c = new TKxSkinNCLabel(f);
         c->SetCaptureMouse(false);
         return c;
       }, false},
      {"marquee", [](TForm* f) {
         auto* c = new TKxSkinNCMessage(f);
         // Scrolling is switched off so the marquee's text does not move during the test.
         c->SetActiveScroll(false);
         return c;
       }, true},
      {"clickable marquee", [](TForm* f) {
         auto* c = new TKxSkinNCMessage(f);
         c->SetActiveScroll(false);
         c->SetAllowClick(true);
         // Allowing clicks turns the marquee from a drag handle into a clickable control, so no
         // move is expected.
         return c;
       }, false},
  };
  for (const DragCase& dc : cases) {
    SCOPED_TRACE(dc.Name);
    // The window starts at (100, 100); the non-dragging cases check that it stays there.
    TNCTestHost* host = MakeHost(100, 100, 700, 300);
    host->Form()->SetCaption("Window");
    TKxSkinNCCtrlBase* c = dc.Make(host->Form());
    int downs = 0;
    c->OnLMouseDown = [&](TObject*) { ++downs; };
    Pump();
    const TRect r = c->ClientRect();
    ASSERT_FALSE(r.IsEmpty());
    // A point 3 pixels inside the control's top-left corner, in screen coordinates.
    const int px = host->ScreenX(r.Left + 3), py = host->ScreenY(r.Top + 3);
    MoveTo(px, py);
    // The press only counts once the control has registered the cursor over it.
    ASSERT_TRUE(c->CursorEnter());
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, px, py);
    kxwin::InjectMouseMove(px + 15, py + 10);
    kxwin::InjectMouseMove(px + 37, py + 21);
    // The mouse travels (37, 21) from the press point in two moves, so a drag ends with the window
    // at 100 + 37 = 137 and 100 + 21 = 121.
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, px + 37, py + 21);
    Pump();
    RECT w{};
    GetWindowRect(host->Handle(), &w);
    if (dc.Drags) {
      // A drag is expected to go through exactly one SC_MOVE system command.
      ASSERT_EQ(host->SysCommands.size(), 1u);
      EXPECT_EQ(host->SysCommands[0], SC_MOVE);
      EXPECT_EQ(w.Left, 137);
      EXPECT_EQ(w.Top, 121);
    } else {
      EXPECT_TRUE(host->SysCommands.empty());
      EXPECT_EQ(w.Left, 100);
      EXPECT_EQ(w.Top, 100);
    }
    EXPECT_EQ(downs, 1) << "the press is reported after the drag";
    // No window may keep the mouse capture once the press has ended.
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// A handler run while the window is being dragged frees the handle: the press ends quietly.
TEST_F(NCImageTest, AHandleFreedDuringItsDragIsNotTouchedAfterwards) {
  TNCTestHost* host = MakeHost();
  auto* img = new TKxSkinNCImage(host->Form());
  img->SetPicture("wide");
  int downs = 0;
  img->OnLMouseDown = [&](TObject*) { ++downs; };
  Pump();
  host->PassSysCommands = false;
  // The host's own move (a stand-in for the platform's) frees the image before returning.
  const int hook = host->Form()->HookWindowProc([&](TMessage& M, const TWndMethod& Next) {
    // IsLiveNCCtrl guards the delete, so a second WM_SYSCOMMAND cannot free the image twice; the
    // message is then always passed on.
    if (M.Msg == WM_SYSCOMMAND && IsLiveNCCtrl(img)) delete img;
    Next(M);
  });
  const TRect r = img->ClientRect();
  MoveTo(host->ScreenX(r.Left + 2), host->ScreenY(r.Top + 2));
  Press(host->ScreenX(r.Left + 2), host->ScreenY(r.Top + 2));
  Release(host->ScreenX(r.Left + 2), host->ScreenY(r.Top + 2));
  EXPECT_FALSE(IsLiveNCCtrl(img));
  // The image is freed during the move, so its OnLMouseDown never runs.
  EXPECT_EQ(downs, 0);
  EXPECT_TRUE(host->List.empty());
  // The hook holds a reference to the local img, so it is removed before the test returns.
  host->Form()->UnhookWindowProc(hook);
}

}  // namespace
