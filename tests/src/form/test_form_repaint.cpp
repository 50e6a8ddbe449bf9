// What the skinned form repaints when a caption button changes state: hovering, pressing, leaving
// with the button held and releasing redraw the title bar in that button's columns alone (the rest
// of the frame is left as it was), and what they draw there is what a full repaint draws.
#include <functional>
#include <string>

#include "helpers_form.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCCtrlBase.h"

namespace {

constexpr TColor32 kMarker = 0xFFFF00FFu;

// Covers the whole window surface (frame and client) with the marker colour.
void MarkWindow(HWND h) {
  HDC dc = GetWindowDC(h);
  RECT wr;
  GetWindowRect(h, &wr);
  RECT all{0, 0, wr.Width(), wr.Height()};
  HBRUSH br = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, br);
  DeleteObject(br);
  ReleaseDC(h, dc);
}

void RepaintAll(HWND h) {
  SendMessage(h, WM_NCPAINT, 1, 0);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

}  // namespace

TEST_F(FormTest, CaptionButtonStateChangesRepaintOnlyTheButton) {
  TSkinned s = MakeSkinned();
  auto* close = new TKxSkinSystemButton(s.Form);
  close->SetKind(bkClose);
  auto* max = new TKxSkinSystemButton(s.Form);
  max->SetKind(bkMaximize);
  Settle(250);
  const TRect r = close->ClientRect();
  ASSERT_GT(r.Width(), 0) << "the default close image did not resolve";
  RECT wr;
  GetWindowRect(s.Handle, &wr);
  const TPoint centre{wr.Left + (r.Left + r.Right) / 2, wr.Top + (r.Top + r.Bottom) / 2};
  // The button's columns of the title bar (everything above the client area).
  POINT client{0, 0};
  ClientToScreen(s.Handle, &client);
  const TRect band{r.Left, 0, r.Right, client.Y - wr.Top};
  ASSERT_GE(band.Bottom, r.Bottom);

  struct Step {
    const char* Name;
    std::function<void()> Act;
    TNCButtonState State;
  };
  const Step steps[] = {
      {"hover", [&] { Host->MouseMove(centre.X, centre.Y); }, bsHot},
      {"press", [&] { Host->MouseDown(centre.X, centre.Y); }, bsPressed},
      {"leave held", [&] { Host->MouseMove(250, 250); }, bsNormal},
      {"released outside, hovered again",
       [&] {
         Host->MouseUp(250, 250);
         Host->MouseMove(centre.X, centre.Y);
       },
       bsHot},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.Name);
    MarkWindow(s.Handle);
    TBitmap32 marked;  // the marker as composed (the rounded corners lie outside the window region)
    Capture(s.Handle, marked);
    st.Act();
    Host->RunScript();
    ASSERT_EQ(close->State(), st.State);
    TBitmap32 after;
    Capture(s.Handle, after);
    RepaintAll(s.Handle);
    TBitmap32 full;
    Capture(s.Handle, full);
    ASSERT_EQ(after.Width(), full.Width());
    int outsideTouched = 0, insideWrong = 0, marker = 0;
    for (int y = 0; y < after.Height(); ++y)
      for (int x = 0; x < after.Width(); ++x) {
        marker += marked.Pixel(x, y) == kMarker;
        if (band.Contains(x, y)) insideWrong += after.Pixel(x, y) != full.Pixel(x, y);
        else outsideTouched += after.Pixel(x, y) != marked.Pixel(x, y);
      }
    EXPECT_GT(marker, after.Width() * after.Height() / 2);
    EXPECT_EQ(outsideTouched, 0) << "pixels repainted outside the button's columns";
    EXPECT_EQ(insideWrong, 0) << "the button's pixels differ from a full repaint";
  }
  Host->MouseMove(250, 250);
  Host->RunScript();
  Settle(150);
  EXPECT_TRUE(IsWindowVisible(s.Handle));
}
