// The skinned form's window behaviour driven through the headless desktop: non-client metrics,
// hit testing for each border style and state, moving and sizing by the mouse with their limits,
// maximising into the monitor's work area, and double clicks on the caption.
#include <algorithm>

#include "helpers_form.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"

namespace {

// One row of the hit-test table: border style, whether the window is maximised first, the probe
// point and the HT code that point must give.
struct HitCase {
  const char* Name;
  TBorderStyle Style;
  bool Maximized;
  int X, Y;  // relative to the window's top-left
  int Expected;
};

}  // namespace

TEST_F(FormTest, ClientRectangleFollowsFrameAndTitleMetrics) {
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
  TRect wr = WindowRect(s.Handle);
  ASSERT_EQ(wr, (TRect{100, 100, 500, 400}));
  POINT origin{0, 0};
  ClientToScreen(s.Handle, &origin);
  RECT cr;
  GetClientRect(s.Handle, &cr);
  TRect client = Bounds(origin.X - wr.Left, origin.Y - wr.Top, cr.Width(), cr.Height());
  // Window-relative client bounds: a 2-pixel frame on the left, right and bottom and a 27-pixel
  // title, so 400 x 300 gives {2, 27, 398, 298}.
  EXPECT_EQ(client, (TRect{2, 27, 398, 298}));
  EXPECT_EQ(s.Skin->CalcClientRect(400, 300), (TRect{2, 27, 398, 298}));

  // Other metrics give other rectangles; a window smaller than the frame keeps an empty client.
  s.Skin->SetTitleHeight(40);
  s.Skin->SetFramWidth(4);
  EXPECT_EQ(s.Skin->CalcClientRect(400, 300), (TRect{4, 40, 396, 296}));
  // The 5 x 20 window gives a right edge of 1 and a bottom of 16, both before the left edge of 4
  // and the top of 40; they are raised to 4 and 40, giving an empty rectangle.
  EXPECT_EQ(s.Skin->CalcClientRect(5, 20), (TRect{4, 40, 4, 40}));
}

TEST_F(FormTest, BorderlessFormKeepsItsOwnMetrics) {
  TSkinned s = MakeSkinned(bsNone, TRect{100, 100, 500, 400});
  RECT cr;
  GetClientRect(s.Handle, &cr);
  EXPECT_EQ(cr.Width(), 400);
  EXPECT_EQ(cr.Height(), 300);
  EXPECT_EQ(HitTest(s.Handle, 2, 2), HTCLIENT);
  EXPECT_EQ(HitTest(s.Handle, 200, 10), HTCLIENT);
}

TEST_F(FormTest, HitTestTable) {
  // The sizing band is five pixels deep: x = 4 at y = 295 is still the bottom-left corner, while x
  // = 5 is client. For bsSingle the frame gives no sizing codes, and when maximised the corner
  // counts as caption and the frame as client.
  const HitCase cases[] = {
      {"sizeable top-left", bsSizeable, false, 2, 2, HTTOPLEFT},
      {"sizeable top", bsSizeable, false, 200, 2, HTTOP},
      {"sizeable top-right", bsSizeable, false, 397, 2, HTTOPRIGHT},
      {"sizeable right", bsSizeable, false, 398, 150, HTRIGHT},
      {"sizeable bottom-right", bsSizeable, false, 396, 296, HTBOTTOMRIGHT},
      {"sizeable bottom", bsSizeable, false, 200, 299, HTBOTTOM},
      {"sizeable bottom-left", bsSizeable, false, 4, 295, HTBOTTOMLEFT},
      {"sizeable left", bsSizeable, false, 0, 150, HTLEFT},
      {"sizeable zone edge is exclusive", bsSizeable, false, 5, 150, HTCLIENT},
      {"sizeable caption", bsSizeable, false, 200, 10, HTCAPTION},
      {"sizeable caption last row", bsSizeable, false, 200, 26, HTCAPTION},
      {"sizeable client first row", bsSizeable, false, 200, 27, HTCLIENT},
      {"single corner is caption", bsSingle, false, 2, 2, HTCAPTION},
      {"single top edge is caption", bsSingle, false, 200, 0, HTCAPTION},
      {"single right frame", bsSingle, false, 398, 150, HTNOWHERE},
      {"single bottom frame", bsSingle, false, 200, 299, HTNOWHERE},
      {"single client", bsSingle, false, 200, 150, HTCLIENT},
      {"none is the window's own", bsNone, false, 2, 2, HTCLIENT},
      {"maximised corner is caption", bsSizeable, true, 2, 2, HTCAPTION},
      {"maximised frame is client", bsSizeable, true, 1, 150, HTCLIENT},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeSkinned(c.Style, TRect{100, 100, 500, 400});
    if (c.Maximized) {
      SendMessage(s.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      Settle();
      ASSERT_TRUE(IsZoomed(s.Handle));
    }
    EXPECT_EQ(HitTest(s.Handle, c.X, c.Y), c.Expected);
    // Every case builds its form on the same rectangle, so it is deleted before the next case; it
    // is taken out of Owned first so Owned lists only live forms.
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, DraggingTheCaptionMovesByTheMouseDelta) {
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
  // The press at screen (300, 110) is window point (200, 10), inside the caption. Only the press
  // and the release count: the move of (67, 42) gives {167, 142, 567, 442}.
  Host->MouseMove(300, 110);
  Host->MouseDown(300, 110);
  Host->MouseMove(320, 130);
  Host->MouseMove(367, 152);
  Host->MouseUp(367, 152);
  Host->RunScript();
  EXPECT_EQ(WindowRect(s.Handle), (TRect{167, 142, 567, 442}));
  // After the release the form must have left its move/size state; otherwise later mouse moves
  // would still drag it.
  EXPECT_FALSE(TKxSkinFormTestProbe::InSizeMove(*s.Skin));
}

TEST_F(FormTest, DraggingEdgesAndCornersResizesWithinTheLimits) {
  struct Case {
    const char* Name;
    int X, Y;    // press point relative to the window
    int DX, DY;  // mouse movement
    TRect Expected;
  };
  // Window (100, 100, 500, 400); minimum 120 x (27 + 6).
  const Case cases[] = {
      {"right", 398, 150, 50, 0, {100, 100, 550, 400}},
      {"left", 1, 150, 30, 7, {130, 100, 500, 400}},
      {"top", 200, 1, 0, -20, {100, 80, 500, 400}},
      {"bottom", 200, 298, 9, 25, {100, 100, 500, 425}},
      {"top-left", 1, 1, -10, -15, {90, 85, 500, 400}},
      {"top-right", 398, 1, 12, 14, {100, 114, 512, 400}},
      {"bottom-left", 1, 298, 20, -30, {120, 100, 500, 370}},
      {"bottom-right", 398, 298, 33, 44, {100, 100, 533, 444}},
      {"narrowest", 398, 150, -500, 0, {100, 100, 220, 400}},
      {"narrowest from the left", 1, 150, 500, 0, {380, 100, 500, 400}},
      {"lowest", 200, 298, 0, -500, {100, 100, 500, 133}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
    // Press and move points are window-relative in the table, so the window origin (100, 100) is
    // added to get screen coordinates.
    Host->MouseMove(100 + c.X, 100 + c.Y);
    Host->MouseDown(100 + c.X, 100 + c.Y);
    Host->MouseMove(100 + c.X + c.DX, 100 + c.Y + c.DY);
    Host->MouseUp(100 + c.X + c.DX, 100 + c.Y + c.DY);
    Host->RunScript();
    EXPECT_EQ(WindowRect(s.Handle), c.Expected);
    Owned.erase(std::find(Owned.begin(), Owned.end(), s.Form));
    delete s.Form;
  }
}

TEST_F(FormTest, SizeLimitsComeFromConstraintsAndFlatFrame) {
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [](TForm* f, TKxSkinForm* k) {
    f->Constraints()->SetMinWidth(200);
    f->Constraints()->SetMaxHeight(350);
    k->SetFlatFrame(true);
  });
  // The asked-for 10 x 1000 is pushed up to the 200 minimum width and down to the 350 maximum
  // height.
  SetWindowPos(s.Handle, nullptr, 0, 0, 10, 1000, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(WindowRect(s.Handle).Width(), 200);
  EXPECT_EQ(WindowRect(s.Handle).Height(), 350);
  MINMAXINFO mmi;
  SendMessage(s.Handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.X, 200);
  EXPECT_EQ(mmi.ptMinTrackSize.Y, 27 + 30);  // flat frame: the title plus 30
  EXPECT_EQ(mmi.ptMaxTrackSize.Y, 350);
}

TEST_F(FormTest, SingleBorderFormCannotBeResizedByItsEdges) {
  TSkinned s = MakeSkinned(bsSingle, TRect{100, 100, 500, 400});
  // Screen x = 499 is window x = 399, on the right frame, which bsSingle reports as HTNOWHERE, so
  // the drag leaves the bounds unchanged.
  Host->MouseMove(499, 250);
  Host->MouseDown(499, 250);
  Host->MouseMove(560, 250);
  Host->MouseUp(560, 250);
  Host->RunScript();
  EXPECT_EQ(WindowRect(s.Handle), (TRect{100, 100, 500, 400}));
}

TEST_F(FormTest, DoubleClickOnTheCaptionMaximisesAndRestores) {
  TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
  // Two clicks at window point (150, 10) on the caption form a double click.
  Host->Click(250, 110);
  Host->Click(250, 110);
  Host->RunScript();
  ASSERT_TRUE(IsZoomed(s.Handle));
  // The work area of the only monitor: the screen less the 30-pixel task bar.
  EXPECT_EQ(WindowRect(s.Handle), (TRect{0, 0, 1024, 738}));
  // A maximised form has no frame, so the client fills the work-area width and only the 27-pixel
  // title is taken from the height.
  EXPECT_EQ(s.Skin->FramWidth(), 0);
  RECT cr;
  GetClientRect(s.Handle, &cr);
  EXPECT_EQ(cr.Width(), 1024);
  EXPECT_EQ(cr.Height(), 738 - 27);

  // The pause keeps the next two clicks from being paired with the first two; the window now
  // starts at 0, 0, so the title is at screen y = 10.
  Host->Wait(1000);
  Host->Click(250, 10);
  Host->Click(250, 10);
  Host->RunScript();
  EXPECT_FALSE(IsZoomed(s.Handle));
  EXPECT_EQ(WindowRect(s.Handle), (TRect{100, 100, 500, 400}));
  EXPECT_EQ(s.Skin->FramWidth(), 2);
}

TEST_F(FormTest, DoubleClickDoesNothingWithoutTheMaximiseIconOrOutsideTheTitle) {
  // The icons the form had when the component was created count.
  auto* f = new TForm(nullptr);
  Owned.push_back(f);
  f->SetBounds(100, 100, 400, 300);
  // biMaximize is left out before the component is created, so double clicks on the title do not
  // maximise.
  f->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
  new TKxSkinForm(f);
  f->Show();
  Settle();
  Host->Click(250, 110);
  Host->Click(250, 110);
  Host->RunScript();
  EXPECT_FALSE(IsZoomed(f->Handle()));

  // A forged double click below the title is ignored too.
  TSkinned t = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
  // The point is in screen coordinates; y = 200 is 100 pixels into the window, below the 27-pixel
  // title, so it is ignored although wParam says HTCAPTION. y = 120 is 20 pixels in, inside the
  // title, and it maximises.
  SendMessage(t.Handle, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(250, 200));
  EXPECT_FALSE(IsZoomed(t.Handle));
  SendMessage(t.Handle, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(250, 120));
  EXPECT_TRUE(IsZoomed(t.Handle));
}

class TwoMonitorFormTest : public FormTest {
 protected:
  void SetUp() override {
    // The second monitor, 1280 x 1024 to the right of the first, must be set before the base SetUp
    // so that the desktop is built with it.
    Desk.ExtraMonitors = {TRect{1024, -100, 2304, 924}};
    FormTest::SetUp();
  }
};

TEST_F(TwoMonitorFormTest, MaximisedBoundsEqualTheWorkAreaOfTheFormsMonitor) {
  TSkinned a = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400});
  TSkinned b = MakeSkinned(bsSizeable, TRect{1300, 200, 1700, 500});
  SendMessage(a.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SendMessage(b.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Settle();
  auto workOf = [](HWND h) {
    MONITORINFO mi;
    GetMonitorInfo(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
    return TRect(mi.rcWork);
  };
  EXPECT_EQ(WindowRect(a.Handle), workOf(a.Handle));
  EXPECT_EQ(WindowRect(a.Handle), (TRect{0, 0, 1024, 738}));
  EXPECT_EQ(WindowRect(b.Handle), workOf(b.Handle));
  // The second monitor's work area is its whole rectangle, with no task bar taken off.
  EXPECT_EQ(WindowRect(b.Handle), (TRect{1024, -100, 2304, 924}));
  EXPECT_EQ(a.Skin->GetMaxWidth(), 1024);
  // 924 - (-100) = 1024.
  EXPECT_EQ(b.Skin->GetMaxHeight(), 1024);

  // Restored and moved to the other monitor, the form maximises there.
  SendMessage(b.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
  // Moved to (200, 200) the form lies on the first monitor, so maximising now uses that monitor's
  // work area.
  SetWindowPos(b.Handle, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessage(b.Handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Settle();
  EXPECT_EQ(WindowRect(b.Handle), (TRect{0, 0, 1024, 738}));
}

TEST_F(FormTest, MaximisingWithoutTheSystemCommandDropsTheFrameToo) {
  TSkinned s = MakeSkinned();
  // SW_MAXIMIZE sends no SC_MAXIMIZE, so the frame must also be dropped on this path.
  ShowWindow(s.Handle, SW_MAXIMIZE);
  Settle();
  RECT cr;
  GetClientRect(s.Handle, &cr);
  EXPECT_EQ(s.Skin->FramWidth(), 0);
  EXPECT_EQ(cr.Width(), 1024);
  EXPECT_EQ(cr.Height(), 738 - 27);
  ShowWindow(s.Handle, SW_RESTORE);
  Settle();
  GetClientRect(s.Handle, &cr);
  EXPECT_EQ(s.Skin->FramWidth(), 2);
  // Restored, the 400 x 300 window has 400 - 2 * 2 = 396 by 300 - 27 - 2 = 271.
  EXPECT_EQ(cr.Width(), 396);
  EXPECT_EQ(cr.Height(), 271);
}

// A double click on a caption label or image is a double click on the title; any other caption
// control keeps it.
TEST_F(FormTest, DoubleClickOnACaptionLabelOrImageMaximisesButNotOnOtherCaptionControls) {
  enum TKind { kLabel, kLabelPlain, kImage, kButton };
  struct TCase {
    const char* Name;
    TKind Kind;
    bool Maximises;
  } const cases[] = {
      {"label", kLabel, true},
      {"label without CaptureMouse", kLabelPlain, true},
      {"image", kImage, true},
      {"caption button", kButton, false},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    TKxSkinNCCtrlBase* ctrl = nullptr;
    TSkinned s = MakeSkinned(bsSizeable, TRect{100, 100, 500, 400}, [&](TForm* f, TKxSkinForm*) {
      switch (tc.Kind) {
        case kLabel:
        case kLabelPlain: {
          auto* l = new TKxSkinNCLabel(f);
          l->SetCaption("A caption label");
          l->SetCaptureMouse(tc.Kind == kLabel);
          ctrl = l;
          break;
        }
        case kImage: {
          auto* i = new TKxSkinNCImage(f);
          i->SetPicture("KxSkinBtn_close");
          ctrl = i;
          break;
        }
        case kButton: {
          auto* b = new TKxSkinNCButton(f);
          b->Pos()->SetWidth(60);  // no picture: the size is given
          b->Pos()->SetHeight(20);
          ctrl = b;
          break;
        }
      }
      // (120, 4) places each control on the title, clear of the caption text start and below its
      // top edge.
      ctrl->Pos()->SetXValue(120);
      ctrl->Pos()->SetYValue(4);
    });
    const TRect r = ctrl->ClientRect();
    // The probe point is 2 pixels inside the control, so the control must be wider than that.
    ASSERT_GT(r.Width(), 4);
    const int x = 100 + r.Left + 2, y = 100 + r.Top + 2;
    Host->MouseMove(x, y);
    Host->RunScript();
    // The move must have registered the cursor on the control, since the double click below is
    // judged against the control under it.
    ASSERT_TRUE(ctrl->CursorEnter());
    SendMessage(s.Handle, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(x, y));
    EXPECT_EQ(IsZoomed(s.Handle) != FALSE, tc.Maximises);
    if (tc.Maximises) {
      // And back: the control is still under the cursor on the maximised title.
      const TRect m = ctrl->ClientRect();
      const int mx = m.Left + 2, my = m.Top + 2;
      Host->MouseMove(mx, my);
      Host->RunScript();
      SendMessage(s.Handle, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(mx, my));
      EXPECT_FALSE(IsZoomed(s.Handle));
    }
    delete s.Form;
    Owned.erase(std::remove(Owned.begin(), Owned.end(), s.Form), Owned.end());
    // Pending messages for the deleted form are handled before the next case builds a new one.
    Settle();
  }
}
