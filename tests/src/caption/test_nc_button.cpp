// Caption buttons in a host window: the default system-button layout, frames following hover and
// press (read back from the painted title bitmap), the system commands by kind and window state,
// latching groups, the disabled look, captions, cursors and the kind's image and offset.
#include <gtest/gtest.h>

#include <string>

#include "helpers_nchost.h"
#include "uKxSkinNCButton.h"
#include "vcl/Canvas.h"
#include "vcl/Streaming.h"

namespace {

class NCButtonTest : public NCTest {
 protected:
  // A caption button on the test strip at (X, 5), caLeft.
  TKxSkinNCButton* MakeButton(TNCTestHost* Host, int X, const char* Image = "strip3") {
    // The form owns the button, but the button joins the host's list only when the queued
    // registration is handled. Callers therefore Pump before they hover, click or read the painted
    // title.
    auto* b = new TKxSkinNCButton(Host->Form());
    // With strip3 the button is one 10 x 10 frame, so at X = 20 it covers {20, 5, 30, 15}. The
    // tests below read its frames as Red when normal, Green when hot and Blue when pressed.
    b->Picture()->SetImage(Image);
    b->Pos()->SetXValue(X);
    b->Pos()->SetYValue(5);
    return b;
  }
  // ClientRect is in window coordinates, so the window's screen origin is added to its middle. For
  // example, the close button {360, -1, 399, 18} on a window at (100, 100) gives (100 + 379, 100 +
  // 17 / 2) = (479, 108).
  static TPoint Center(TNCTestHost* Host, TKxSkinNCCtrlBase* C) {
    const TRect r = C->ClientRect();
    RECT w{};
    GetWindowRect(Host->Handle(), &w);
    return TPoint{w.Left + (r.Left + r.Right) / 2, w.Top + (r.Top + r.Bottom) / 2};
  }
  static void ClickOn(TNCTestHost* Host, TKxSkinNCCtrlBase* C) {
    // The cursor moves in before the press, as with a real click, so the button has already seen
    // the cursor enter. Press and release happen at the same point.
    const TPoint p = Center(Host, C);
    MoveTo(p.X, p.Y);
    Press(p.X, p.Y);
    Release(p.X, p.Y);
  }
  // The painted colour at the centre of a control.
  static TColor32 PaintedAt(TNCTestHost* Host, TKxSkinNCCtrlBase* C) {
    // PaintTitle runs first so that Title shows the current state. ClientRect indexes Title
    // directly, so the button at X = 20 is sampled at (25, 10).
    Host->PaintTitle();
    const TRect r = C->ClientRect();
    return Host->Title.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
};

// One system-button kind, the image name SetKind must choose for it, and the rectangle it must get
// on a 400-wide window.
struct LayoutCase {
  TSystemButtonKind Kind;
  const char* Image;
  TRect Expected;
};

TEST_F(NCButtonTest, DefaultSystemButtonsStandSideBySideFromTheRightEdge) {
  TNCTestHost* host = MakeHost(100, 100, 400, 300);
  // These buttons are right-aligned, so Left = 400 - offset and the width comes from the image.
  // Close gives 400 - 40 = 360 up to 399, maximize 400 - 68 = 332, and minimize 400 - 96 = 304.
  // Each button ends where the next one starts.
  const LayoutCase cases[] = {
      {bkClose, "KxSkinBtn_close", {360, -1, 399, 18}},
      {bkMaximize, "KxSkinBtn_max", {332, -1, 360, 18}},
      {bkMinimize, "KxSkinBtn_mini", {304, -1, 332, 18}},
  };
  for (const LayoutCase& lc : cases) {
    auto* b = new TKxSkinSystemButton(host->Form());
    b->SetKind(lc.Kind);
    EXPECT_EQ(b->Picture()->Image(), lc.Image);
    EXPECT_EQ(b->ClientRect(), lc.Expected) << lc.Image;
  }
  // Until now the buttons were only created. Pumping lets the three queued registrations reach the
  // host.
  Pump();
  ASSERT_EQ(host->List.size(), 3u);

  // What is painted is each button's normal frame, blended over the title at its place.
  host->PaintTitle();
  // The expected title is built independently: the title colour, with each button's normal frame
  // blended at its own rectangle. It is then compared pixel by pixel.
  TBitmap32 expected(400, TNCTestHost::TitleHeight);
  expected.Clear(TNCTestHost::TitleColor);
  for (TKxSkinNCCtrlBase* c : host->List) {
    auto* b = static_cast<TKxSkinSystemButton*>(c);
    TKxSkinImage frame;
    ASSERT_TRUE(b->Picture()->GetNormalImage(&frame));
    frame.SetDrawMode(dmBlend);
    frame.DrawTo(expected, b->ClientRect().Left, b->ClientRect().Top);
  }
  int differing = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) differing += host->Title.Pixel(x, y) != expected.Pixel(x, y);
  EXPECT_EQ(differing, 0);
  // Point (379, 9) is inside the close rectangle. Checking it guarantees the comparison above
  // really covered a drawn frame, not just two plain title bitmaps.
  EXPECT_NE(host->Title.Pixel(379, 9), TNCTestHost::TitleColor) << "the close frame is visible";
}

TEST_F(NCButtonTest, HoverAndPressPickTheFrame) {
  TNCTestHost* host = MakeHost();
  TKxSkinNCButton* b = MakeButton(host, 20);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Pump();
  EXPECT_EQ(b->ClientRect(), (TRect{20, 5, 30, 15}));  // one frame of the strip
  EXPECT_EQ(PaintedAt(host, b), Red);

  const TPoint p = Center(host, b);
  MoveTo(p.X, p.Y);
  EXPECT_EQ(b->State(), bsHot);
  EXPECT_EQ(PaintedAt(host, b), Green);
  Press(p.X, p.Y);
  EXPECT_EQ(b->State(), bsPressed);
  EXPECT_EQ(PaintedAt(host, b), Blue);
  Release(p.X, p.Y);
  // Releasing inside the button leaves it hot. With no GroupIndex, Down never latches.
  EXPECT_EQ(b->State(), bsHot);  // no latching without a group
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 1);
  // The point (200, 5) in window coordinates is outside the button, so it drops back to normal.
  MoveTo(host->ScreenX(200), host->ScreenY(5));
  EXPECT_EQ(b->State(), bsNormal);
  EXPECT_EQ(PaintedAt(host, b), Red);
}

TEST_F(NCButtonTest, SystemButtonsSendTheirCommands) {
  struct {
    TSystemButtonKind Kind;
    WPARAM Command;
  } const cases[] = {{bkMinimize, SC_MINIMIZE}, {bkClose, SC_CLOSE}};
  for (const auto& k : cases) {
    // Each kind gets a fresh host, so SysCommands holds only that kind's command.
    TNCTestHost* host = MakeHost();
    auto* b = new TKxSkinSystemButton(host->Form());
    b->SetKind(k.Kind);
    Pump();
    ClickOn(host, b);
    EXPECT_EQ(host->SysCommands, std::vector<WPARAM>{k.Command});
  }
  // The close button really closes the form.
  EXPECT_FALSE(Hosts.back()->Form()->Visible());
}

// A button whose OnLMouseUp frees it: nothing of the button runs afterwards (no click, no system
// command), and the host drops it.
TEST_F(NCButtonTest, ButtonFreedByItsOwnReleaseHandlerStopsThere) {
  for (bool system : {false, true}) {
    SCOPED_TRACE(system ? "system button" : "caption button");
    TNCTestHost* host = MakeHost();
    TKxSkinCustomNCButton* b = nullptr;
    if (system) {
      auto* s = new TKxSkinSystemButton(host->Form());
      s->SetKind(bkMinimize);
      b = s;
    } else {
      b = MakeButton(host, 20);
    }
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    // The lambda captures b by reference so the test can see it set to null. The delete runs
    // during Release, inside the button's own mouse-up handling.
    b->OnLMouseUp = [&b](TObject*) {
      // the handler lives in the button: nothing of it is touched after the delete
      TKxSkinCustomNCButton* self = b;
      b = nullptr;
      delete self;
    };
    Pump();
    ClickOn(host, b);
    // The handler ran, the button reported no click and sent no command, and its destructor
    // unlinked it from the host list.
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(host->SysCommands.empty());
    EXPECT_TRUE(host->List.empty());
  }
}

TEST_F(NCButtonTest, MaximizeButtonShowsRestoreWhileMaximizedAndRestores) {
  TNCTestHost* host = MakeHost();
  auto* b = new TKxSkinSystemButton(host->Form());
  b->SetKind(bkMaximize);
  Pump();
  // The image follows the window state when the title is painted, so each check of Image() comes
  // after a paint.
  host->PaintTitle();
  EXPECT_EQ(b->Picture()->Image(), "KxSkinBtn_max");

  ClickOn(host, b);
  EXPECT_EQ(host->SysCommands, std::vector<WPARAM>{SC_MAXIMIZE});
  ASSERT_TRUE(IsZoomed(host->Handle()));
  host->PaintTitle();
  EXPECT_EQ(b->Picture()->Image(), "KxSkinBtn_restore");

  // ClickOn recomputes the centre from ClientRect, which now follows the maximized window's right
  // edge.
  ClickOn(host, b);  // the button moved with the right edge
  EXPECT_EQ(host->SysCommands, (std::vector<WPARAM>{SC_MAXIMIZE, SC_RESTORE}));
  EXPECT_FALSE(IsZoomed(host->Handle()));
  host->PaintTitle();
  EXPECT_EQ(b->Picture()->Image(), "KxSkinBtn_max");
}

TEST_F(NCButtonTest, GroupsLatchAndReleaseEachOther) {
  TNCTestHost* host = MakeHost();
  // The second host also has a button in group 3. This shows that latching in a group stays within
  // one host.
  TNCTestHost* other = MakeHost(600, 100, 300, 200);
  TKxSkinNCButton* a = MakeButton(host, 10);
  TKxSkinNCButton* b = MakeButton(host, 40);
  TKxSkinNCButton* plain = MakeButton(host, 70);
  TKxSkinNCButton* toggle = MakeButton(host, 100);
  TKxSkinNCButton* elsewhere = MakeButton(other, 10);
  a->SetGroupIndex(3);
  b->SetGroupIndex(3);
  elsewhere->SetGroupIndex(3);
  // Toggle has no group, but with AllowAllUp each click flips Down, as the checks below show.
  toggle->SetAllowAllUp(true);
  int clicks = 0;
  for (TKxSkinNCButton* x : {a, b, plain, toggle}) x->OnClick = [&](TObject*) { ++clicks; };
  Pump();
  // Elsewhere is set down only after Pump, so it is down while a and b latch on the first host.
  elsewhere->SetDown(true);

  ClickOn(host, a);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), bsPressed);
  // Clicking a group button that is already down leaves it down, because AllowAllUp is off.
  ClickOn(host, a);  // stays down
  EXPECT_TRUE(a->Down());
  ClickOn(host, b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), bsNormal);
  EXPECT_EQ(PaintedAt(host, a), Red);
  EXPECT_TRUE(elsewhere->Down()) << "another host's group is not touched";

  ClickOn(host, plain);
  EXPECT_FALSE(plain->Down());
  EXPECT_EQ(plain->State(), bsHot);
  EXPECT_TRUE(b->Down());

  ClickOn(host, toggle);
  EXPECT_TRUE(toggle->Down());
  ClickOn(host, toggle);
  EXPECT_FALSE(toggle->Down());
  // Six clicks fire OnClick: a twice, b, plain, and toggle twice. Every click counts, even one
  // that leaves Down unchanged.
  EXPECT_EQ(clicks, 6);
}

TEST_F(NCButtonTest, DisabledButtonShowsItsDisabledFrameAndIgnoresClicks) {
  TNCTestHost* host = MakeHost();
  auto* b = new TKxSkinSystemButton(host->Form());
  // With four frames and Disable = 3, the fourth frame (Grey) is used while the button is
  // disabled. The rectangle 360 = 400 - 40 is the close kind's default offset; the frame width
  // adds 10.
  b->SetCloseImage("strip4");
  b->Picture()->SetCount(4);
  b->Picture()->SetDisable(3);
  b->SetHint("Close");
  b->SetEnabled(false);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Pump();
  EXPECT_EQ(b->ClientRect(), (TRect{360, -1, 370, 9}));
  EXPECT_EQ(PaintedAt(host, b), Grey);

  const TPoint p = Center(host, b);
  MoveTo(p.X, p.Y);
  // Hover is still tracked and the hint still appears, but the frame stays grey and press and
  // release are ignored.
  EXPECT_TRUE(b->CursorEnter());
  EXPECT_EQ(PaintedAt(host, b), Grey);
  EXPECT_TRUE(b->HintWindow()->HandleAllocated()) << "the hint still shows";
  Press(p.X, p.Y);
  EXPECT_EQ(b->State(), bsNormal);
  Release(p.X, p.Y);
  EXPECT_EQ(PaintedAt(host, b), Grey);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(host->SysCommands.empty());

  b->SetEnabled(true);
  // Re-enabling repaints with frame 0, the normal Red.
  EXPECT_EQ(PaintedAt(host, b), Red);
}

TEST_F(NCButtonTest, CaptionWidensTheButtonWithTheFontOfItsState) {
  TNCTestHost* host = MakeHost();
  TKxSkinNCButton* b = MakeButton(host, 20);
  b->SetCaption("Settings and more");
  b->Font()->SetSize(8);
  b->HotFont()->SetSize(12);
  // The text is measured only when painted, so until then the width is the image's 10.
  EXPECT_EQ(b->ClientRect().Width(), 10);  // until the next paint
  Pump();  // joining the host repaints the caption bar
  TBitmap32 probe(10, 10);
  TCanvas measure(&probe);
  measure.SetFont(b->Font());
  // The width is compared with the caption measured in the normal font on a separate canvas.
  const SIZE normal = measure.TextExtent(b->Caption());
  EXPECT_EQ(b->ClientRect().Width(), normal.cx);
  int inked = 0;
  // Columns from just past the image up to the text's end must contain some ink from the caption.
  for (int x = 31; x < 20 + normal.cx; ++x)
    for (int y = 0; y < TNCTestHost::TitleHeight; ++y) inked += host->Title.Pixel(x, y) != TNCTestHost::TitleColor;
  EXPECT_GT(inked, 0) << "text drawn beyond the image";

  const TPoint p = Center(host, b);
  MoveTo(p.X, p.Y);
  host->PaintTitle();
  measure.SetFont(b->HotFont());
  const SIZE hot = measure.TextExtent(b->Caption());
  // The hot font (size 12) must measure wider than the normal one (size 8), or the next check
  // proves nothing.
  ASSERT_GT(hot.cx, normal.cx);
  EXPECT_EQ(b->ClientRect().Width(), hot.cx);
  MoveTo(host->ScreenX(300), host->ScreenY(5));
  host->PaintTitle();
  // Going back to the normal font keeps the wider hot width.
  EXPECT_EQ(b->ClientRect().Width(), hot.cx) << "the rectangle never shrinks";

  // The text moves with CaptionOffset; offset and font changes repaint the caption bar.
  auto firstInkedColumn = [&] {
    host->PaintTitle();
    for (int x = 31; x < host->Title.Width(); ++x)
      for (int y = 0; y < TNCTestHost::TitleHeight; ++y)
        if (host->Title.Pixel(x, y) != TNCTestHost::TitleColor) return x;
    return -1;
  };
  int invalidates = host->Invalidates;
  b->CaptionOffset()->SetX(15);
  EXPECT_GT(host->Invalidates, invalidates);
  const int at15 = firstInkedColumn();
  // An offset of 15 from X = 20 puts the text no earlier than column 35.
  ASSERT_GE(at15, 35);
  b->CaptionOffset()->SetX(45);
  // Moving the offset from 15 to 45 shifts the first inked column by exactly 30.
  EXPECT_EQ(firstInkedColumn(), at15 + 30);
  invalidates = host->Invalidates;
  b->Font()->SetSize(9);
  b->HotFont()->SetColor(clRed);
  // Each of the two font changes causes one invalidate.
  EXPECT_EQ(host->Invalidates, invalidates + 2);
}

TEST_F(NCButtonTest, HoverCursorIsSetAndGivenBack) {
  TNCTestHost* host = MakeHost();
  TKxSkinNCButton* b = MakeButton(host, 20);
  b->SetCursor(std::int16_t(crHandPoint));
  Pump();
  const TPoint p = Center(host, b);
  MoveTo(p.X, p.Y);
  // While over the button, the hand cursor is hooked in. Leaving gives back the default cursor.
  EXPECT_TRUE(gHookedCursor);
  EXPECT_EQ(kxwin::CurrentCursor(), Screen->Cursors(crHandPoint));
  MoveTo(host->ScreenX(300), host->ScreenY(5));
  EXPECT_FALSE(gHookedCursor);
  EXPECT_EQ(kxwin::CurrentCursor(), Screen->Cursors(crDefault));
}

TEST_F(NCButtonTest, KindPicksImageAndDefaultOffset) {
  TNCTestHost* host = MakeHost();
  struct {
    TSystemButtonKind Kind;
    const char* Image;
    int XValue;
  } const cases[] = {{bkMinimize, "KxSkinBtn_mini", 96}, {bkMaximize, "KxSkinBtn_max", 68}, {bkClose, "KxSkinBtn_close", 40}};
  auto* b = new TKxSkinSystemButton(host->Form());
  auto* fixed = new TKxSkinSystemButton(host->Form());
  // With UseDefault off, SetKind still changes the image but keeps the X set here, 150.
  fixed->Pos()->SetUseDefault(false);
  fixed->Pos()->SetXValue(150);
  for (const auto& k : cases) {
    b->SetKind(k.Kind);
    fixed->SetKind(k.Kind);
    EXPECT_EQ(b->Picture()->Image(), k.Image);
    EXPECT_EQ(b->Pos()->XValue(), k.XValue);
    EXPECT_EQ(b->Pos()->YValue(), -1);
    EXPECT_EQ(fixed->Picture()->Image(), k.Image);
    EXPECT_EQ(fixed->Pos()->XValue(), 150);
  }
  // An image name that resolves to nothing leaves a button of no size.
  b->SetCloseImage("no such image");
  EXPECT_EQ(b->Picture()->Image(), "no such image");
  EXPECT_EQ(b->ClientRect().Width(), 0);
  EXPECT_EQ(b->ClientRect().Height(), 0);
  b->SetCloseImage("wide");
  EXPECT_EQ(b->ClientRect().Width(), 40);
}

// Buttons stored in a module's text come back with their settings; a system button read with its
// own position keeps it when the kind is applied. (A data module is the root: it writes the
// non-visual components it owns.)
TEST_F(NCButtonTest, ButtonsRoundTripThroughTheStoredText) {
  RegisterKxSkinNCButtonClasses();
  // A second registration must be harmless.
  RegisterKxSkinNCButtonClasses();  // idempotent
  TDataModule module(nullptr);
  module.SetName("Module");
  auto* sys = new TKxSkinSystemButton(&module);
  sys->SetName("MaxButton");
  sys->Pos()->SetUseDefault(false);
  sys->Pos()->SetXValue(150);
  // The kind is applied after the position is fixed, so the stored X of 150 must survive both
  // writing and reading.
  sys->SetKind(bkMaximize);
  sys->SetHint("Bigger");
  auto* btn = new TKxSkinNCButton(&module);
  btn->SetName("ThemeButton");
  btn->Picture()->SetImage("strip3");
  btn->SetCaption("Theme");
  btn->CaptionOffset()->SetX(12);
  btn->HotFont()->SetSize(11);
  btn->SetGroupIndex(2);
  btn->SetVisible(false);
  const std::string text = ComponentToText(&module);
  EXPECT_NE(text.find("Kind = bkMaximize"), std::string::npos) << text;

  TDataModule copy(nullptr);
  // The text is read into a new, empty module. The components are then found by name.
  ReadComponentFromText(text, &copy);
  auto* sys2 = dynamic_cast<TKxSkinSystemButton*>(copy.FindComponent("MaxButton"));
  auto* btn2 = dynamic_cast<TKxSkinNCButton*>(copy.FindComponent("ThemeButton"));
  ASSERT_NE(sys2, nullptr) << text;
  ASSERT_NE(btn2, nullptr) << text;
  EXPECT_EQ(sys2->Kind(), bkMaximize);
  EXPECT_EQ(sys2->Picture()->Image(), "KxSkinBtn_max");
  EXPECT_EQ(sys2->Pos()->XValue(), 150);
  // The read system button is right-aligned, as every kind lays out from the right edge.
  EXPECT_EQ(sys2->Pos()->Align(), caRight);
  EXPECT_EQ(sys2->Hint(), "Bigger");
  EXPECT_EQ(btn2->Picture()->Image(), "strip3");
  EXPECT_EQ(btn2->Caption(), "Theme");
  EXPECT_EQ(btn2->CaptionOffset()->X(), 12);
  EXPECT_EQ(btn2->HotFont()->Size(), 11);
  EXPECT_EQ(btn2->GroupIndex(), 2);
  EXPECT_FALSE(btn2->Visible());
}

// A button moved onto another host window (as a layered border window takes it): that window is
// measured, repainted and may go away; system commands and removal still go to the real form.
TEST_F(NCButtonTest, ButtonMovedOntoABorderWindowCommandsItsSourceForm) {
  TNCTestHost* host = MakeHost(100, 100, 400, 300);
  TNCTestHost* border = MakeHost(100, 60, 300, 40);
  // The border host does not accept registrations, so b reaches it only through SetForm.
  border->Accepting = false;
  // SC_CLOSE is only recorded, so the host form stays open for the checks below.
  host->PassSysCommands = false;
  auto* b = new TKxSkinSystemButton(host->Form());
  Pump();
  ASSERT_EQ(host->List.size(), 1u);

  b->SetSourceForm(host->Form());
  b->SetForm(border->Form());
  // The button is now measured against the 300-wide border window: 300 - 40 = 260.
  EXPECT_EQ(b->ClientRect().Left, 300 - 40);
  const int invalidates = border->Invalidates;
  b->SetEnabled(false);
  EXPECT_EQ(border->Invalidates, invalidates + 1);
  b->SetEnabled(true);
  // No kind was set, and the release sends SC_CLOSE. It goes to the source form, not the border
  // window.
  b->LMouseUp();
  EXPECT_EQ(host->SysCommands, std::vector<WPARAM>{SC_CLOSE});
  EXPECT_TRUE(border->SysCommands.empty());

  delete border->Form();  // the border window goes first
  border->FormGone();
  // Freeing the border form clears Form but leaves SourceForm. Invalidate and a host paint still
  // run after that.
  EXPECT_EQ(b->Form(), nullptr);
  EXPECT_EQ(b->SourceForm(), host->Form());
  b->Invalidate();
  host->PaintTitle();
  delete b;
  // Deleting the button unlinks it from its source host's list.
  EXPECT_TRUE(host->List.empty());
}

}  // namespace
