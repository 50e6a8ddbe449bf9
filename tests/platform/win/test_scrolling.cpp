// Scrolling: ScrollWindow/ScrollWindowEx/ScrollDC moving pixels, children and the pending update
// region; the window scroll bars (state, frame, mouse); LockWindowUpdate holding painting back.
#include <cstdlib>
#include <filesystem>

#include "gfx/Codecs.h"
#include "helpers_win.h"

namespace {

// Fixture on WinTest, whose MakeWindow, Bounds and Rec the tests below use; it adds a canvas
// factory and a pixel reader that both work through window DCs rather than the window's paint
// handling.
class ScrollTest : public WinTest {
 protected:
  // A 100 x 80 white popup with a red 10 x 10 square at (20, 20) of its client area.
  HWND MakeCanvas() {
    HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(10, 10, 100, 80));
    // The window's first paint is handled here, before the square is drawn, so a later pending
    // paint cannot cover the square again.
    kxwin::PumpMessages();
    HDC dc = GetDC(h);
    // Rect takes left, top, right, bottom with the right and bottom edges excluded, so the square
    // covers pixels 20..29 on both axes.
    RECT sq = Rect(20, 20, 30, 30);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &sq, red);
    DeleteObject(red);
    ReleaseDC(h, dc);
    return h;
  }
  // Each read takes and releases its own DC, so it sees whatever is on screen at that moment,
  // including pixels that a scroll has just moved.
  static COLORREF PixelAt(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
};

TEST_F(ScrollTest, ScrollWindowExMovesPixelsAndReportsTheUncoveredArea) {
  struct TCase {
    int Dx, Dy;
    RECT Uncovered;
    POINT RedAt;
  };
  // One axis uncovers a single strip: dx 5 bares columns 0..4, dx -7 bares columns 93..99, dy 12
  // bares rows 0..11. For (3, -4), columns 0..2 and rows 76..79 are bared, and the box around that
  // L reaches from (0, 0) to (100, 80).
  const TCase cases[] = {
      {5, 0, Rect(0, 0, 5, 80), {25, 20}},
      {-7, 0, Rect(93, 0, 100, 80), {13, 20}},
      {0, 12, Rect(0, 0, 100, 12), {20, 32}},
      {3, -4, Rect(0, 0, 100, 80), {23, 16}},  // both: the box of an L-shaped area
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dx << "," << c.Dy);
    HWND h = MakeCanvas();
    HRGN upd = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    // The box, the region and the window's update area must all agree, because SW_INVALIDATE hands
    // the same bared area to all three.
    int kind = ScrollWindowEx(h, c.Dx, c.Dy, nullptr, nullptr, upd, &box, SW_INVALIDATE);
    EXPECT_EQ(box, c.Uncovered);
    // One strip is a SIMPLEREGION; the L that a diagonal scroll leaves is a COMPLEXREGION.
    EXPECT_EQ(kind, (c.Dx && c.Dy) ? COMPLEXREGION : SIMPLEREGION);
    RECT rgnBox;
    GetRgnBox(upd, &rgnBox);
    EXPECT_EQ(rgnBox, c.Uncovered);
    // The square's first and last pixels must both have moved by (Dx, Dy), and the pixel just past
    // its corner must not be red. For dx 5 the red now spans columns 25..34.
    EXPECT_EQ(PixelAt(h, c.RedAt.X, c.RedAt.Y), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(h, c.RedAt.X + 9, c.RedAt.Y + 9), RGB(255, 0, 0));
    EXPECT_NE(PixelAt(h, c.RedAt.X + 10, c.RedAt.Y + 10), RGB(255, 0, 0));
    RECT pending;
    ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE));  // SW_INVALIDATE: the uncovered area awaits paint
    EXPECT_EQ(pending, c.Uncovered);
    // The region was created by this test, so the test deletes it; the window goes too, so each
    // case starts from a fresh canvas.
    DeleteObject(upd);
    DestroyWindow(h);
  }
}

TEST_F(ScrollTest, ScrollRectAndClipLimitWhatMoves) {
  HWND h = MakeCanvas();
  // Only the left half scrolls down; the clip keeps the result inside it.
  RECT scroll = Rect(0, 0, 50, 80);
  RECT box{};
  // The scroll and clip rectangles are the same, so only the left half moves. Its top 10 rows are
  // bared, and (20, 20) now holds what was at (20, 10), which is white.
  ScrollWindowEx(h, 0, 10, &scroll, &scroll, nullptr, &box, 0);
  EXPECT_EQ(box, Rect(0, 0, 50, 10));
  EXPECT_EQ(PixelAt(h, 20, 30), RGB(255, 0, 0));
  EXPECT_NE(PixelAt(h, 20, 20), RGB(255, 0, 0));
  RECT pending;
  EXPECT_FALSE(GetUpdateRect(h, &pending, FALSE));  // no SW_INVALIDATE: nothing invalidated
  // Only pixels inside the clip rectangle change: the square (now rows 30..39) keeps its rows
  // below the clip, while the rows inside it receive what was 10 rows higher (white).
  RECT clip = Rect(0, 0, 100, 35);
  // The square now fills rows 30..39 and the clip ends before row 35. Rows 30..34 receive rows
  // 20..24, which are white. Rows 35..39 lie outside the clip and stay red. Row 42 would have
  // received red from row 32, but it is also outside the clip, so it stays white.
  ScrollWindowEx(h, 0, 10, nullptr, &clip, nullptr, nullptr, 0);
  EXPECT_NE(PixelAt(h, 20, 34), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(h, 20, 38), RGB(255, 0, 0));
  EXPECT_NE(PixelAt(h, 20, 42), RGB(255, 0, 0));
}

TEST_F(ScrollTest, PendingUpdateRegionMovesWithThePixels) {
  HWND h = MakeCanvas();
  RECT inv = Rect(10, 40, 20, 50);
  InvalidateRect(h, &inv, FALSE);
  // Flags are 0, so nothing new is invalidated; only the invalid area that was already pending
  // moves with the pixels, from rows 40..49 up by 15 to rows 25..34.
  ScrollWindowEx(h, 0, -15, nullptr, nullptr, nullptr, nullptr, 0);
  RECT pending;
  ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE));
  EXPECT_EQ(pending, Rect(10, 25, 20, 35));
}

TEST_F(ScrollTest, ChildrenMoveWithScrollWindowAndSelectivelyWithScrollChildren) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 200, 200));
  HWND inside = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(10, 10, 20, 20), parent);
  HWND outside = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(150, 150, 20, 20), parent);
  // Returns the child's top-left corner in screen coordinates. The parent is a borderless popup at
  // (0, 0), so these values are also its client coordinates.
  auto pos = [&](HWND c) {
    RECT r;
    GetWindowRect(c, &r);
    return POINT{r.Left, r.Top};
  };
  ScrollWindow(parent, 5, 7, nullptr, nullptr);  // whole client: every child moves
  EXPECT_EQ(pos(inside), (POINT{15, 17}));
  EXPECT_EQ(pos(outside), (POINT{155, 157}));
  RECT area = Rect(0, 0, 100, 100);
  // Only the inside child (15..34, 17..36) meets the area 0..99, so only it moves back 5 to x =
  // 10. The outside child at 155 is untouched.
  ScrollWindowEx(parent, -5, 0, &area, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
  EXPECT_EQ(pos(inside), (POINT{10, 17}));    // intersects the scrolled area
  EXPECT_EQ(pos(outside), (POINT{155, 157}));  // does not
  ScrollWindowEx(parent, 0, 3, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(pos(inside), (POINT{10, 17}));  // without SW_SCROLLCHILDREN children stay
  // A handle that names no window makes the call return ERROR.
  EXPECT_EQ(ScrollWindowEx(reinterpret_cast<HWND>(std::uintptr_t(0x4321)), 1, 1, nullptr, nullptr, nullptr, nullptr,
                           SW_INVALIDATE),
            ERROR);
}

TEST_F(ScrollTest, ScrollDCMovesBitmapPixels) {
  TBitmap32 bmp;
  // A 40 x 40 bitmap with a 10 x 10 square at its origin, given a DC through CreateBitmap32DC so
  // ScrollDC can move its pixels directly.
  bmp.SetSize(40, 40);
  bmp.Clear(0xFFFFFFFFu);
  bmp.FillRectS(Rect(0, 0, 10, 10), 0xFF0000FFu);
  HDC dc = CreateBitmap32DC(&bmp);
  RECT upd{};
  // Moving by (10, 5) puts the square at columns 10..19 and rows 5..14, so (12, 7) lies inside it
  // and (25, 7) lies outside it.
  ASSERT_TRUE(ScrollDC(dc, 10, 5, nullptr, nullptr, nullptr, &upd));
  EXPECT_EQ(bmp.Pixel(12, 7), 0xFF0000FFu);
  EXPECT_EQ(bmp.Pixel(25, 7), 0xFFFFFFFFu);
  // The left strip (columns 0..9) and the top strip (rows 0..4) are both bared, and the box around
  // them covers the whole 40 x 40 bitmap.
  EXPECT_EQ(upd, Rect(0, 0, 40, 40));  // an L-shaped area: its box
  DeleteDC(dc);
  EXPECT_FALSE(ScrollDC(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr));
}

// ----- scroll bars ---------------------------------------------------------------------------------

TEST_F(ScrollTest, ScrollInfoClampsThePositionAndShowsTheBarWhenThereIsSomethingToScroll) {
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Bounds(20, 20, 300, 200));
  RECT before;
  GetClientRect(h, &before);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 500;
  // With range 0..99 and page 10 the largest position is 99 - 10 + 1 = 90. The requested 500 is
  // clamped to that, and SetScrollInfo returns the clamped value.
  EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 90);  // max - page + 1
  EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
  RECT after;
  GetClientRect(h, &after);
  // Showing the bar takes its width out of the client area.
  EXPECT_EQ(after.Width(), before.Width() - GetSystemMetrics(SM_CXVSCROLL));
  // SetScrollPos returns the previous position, 90, and clamps -4 up to 0.
  EXPECT_EQ(SetScrollPos(h, SB_VERT, -4, TRUE), 90);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
  SCROLLINFO out;
  out.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &out));
  EXPECT_EQ(out.nMax, 99);
  EXPECT_EQ(out.nPage, 10u);
  // A page covering the whole range hides the bar, unless SIF_DISABLENOSCROLL keeps it.
  si.fMask = SIF_PAGE;
  si.nPage = 100;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
  si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  // The bar is shown again first, because SIF_DISABLENOSCROLL keeps a bar that is visible; it does
  // not show a hidden one.
  ShowScrollBar(h, SB_VERT, TRUE);
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0);
  // Bad handles and bars fail softly.
  EXPECT_EQ(SetScrollInfo(nullptr, SB_VERT, &si, TRUE), 0);
  // SB_CTL applies only to a scroll bar control, so asking it of this plain window fails.
  EXPECT_FALSE(GetScrollInfo(h, SB_CTL, &out));
  EXPECT_FALSE(GetScrollInfo(h, SB_VERT, nullptr));
}

TEST_F(ScrollTest, MouseOnTheBarSendsScrollCodes) {
  HWND h = MakeWindow(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, Bounds(50, 50, 200, 200));
  SetForegroundWindow(h);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // Range 0..199 with page 50 gives positions 0..150, the range the drag arithmetic below relies
  // on.
  si.nMax = 199;
  si.nPage = 50;
  si.nPos = 0;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  kxwin::PumpMessages();
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
  const RECT& bar = sbi.rcScrollBar;
  ASSERT_GT(bar.Height(), 0);
  // The arrow buttons are square: their height equals the width of the bar.
  EXPECT_EQ(sbi.dxyLineButton, bar.Width());
  int x = (bar.Left + bar.Right) / 2;
  std::vector<WPARAM> codes;
  std::vector<int> positions;
  // WM_VSCROLL is recorded and handled here instead of by the default procedure. Only
  // SB_THUMBPOSITION moves the bar, so after the clicks the thumb stays at the top and the later
  // drag starts from position 0.
  Rec().Override = [&](HWND w, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (w == h && msg == WM_VSCROLL) {
      codes.push_back(LOWORD(wp));
      positions.push_back(HIWORD(wp));
      if (LOWORD(wp) == SB_THUMBPOSITION) SetScrollPos(h, SB_VERT, HIWORD(wp), TRUE);
      return 0;
    }
    return std::nullopt;
  };
  struct TCase {
    const char* Name;
    int Y;
    WPARAM Code;
  };
  // Each click lands 3 pixels inside an arrow, or 5 pixels above the bottom arrow. With the thumb
  // at the top, that last spot is track below the thumb. Every click should give exactly its code
  // followed by SB_ENDSCROLL.
  const TCase cases[] = {{"down arrow", bar.Bottom - 3, SB_LINEDOWN},
                         {"up arrow", bar.Top + 3, SB_LINEUP},
                         {"page below the thumb", bar.Bottom - sbi.dxyLineButton - 5, SB_PAGEDOWN}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    codes.clear();
    kxwin::InjectClick(x, c.Y);
    kxwin::PumpMessages();
    EXPECT_EQ(codes, (std::vector<WPARAM>{c.Code, SB_ENDSCROLL}));
  }
  // Held down, an arrow repeats after the delay at the repeat rate until it is released.
  codes.clear();
  kxwin::InjectMouseMove(x, bar.Bottom - 3);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, x, bar.Bottom - 3);
  // The idle handler runs whenever the pump has nothing to do. Step 1 passes the 400 ms delay,
  // steps 2 and 3 each pass 50 ms of repeat, and step 4 releases the button. Returning true
  // through step 4 keeps the pump going, which gives the press plus three repeats and then
  // SB_ENDSCROLL.
  int step = 0;
  kxwin::SetIdleHandler([&] {
    ++step;
    if (step == 1) kxwin::AdvanceClock(400);  // the delay: first repeat
    if (step == 2 || step == 3) kxwin::AdvanceClock(50);  // two more at the repeat rate
    if (step == 4) kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, x, bar.Bottom - 3);
    return step <= 4;
  });
  kxwin::PumpMessages();
  kxwin::SetIdleHandler(nullptr);
  EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  // Capture taken for the held arrow must be released when the button comes up.
  EXPECT_EQ(GetCapture(), nullptr);
  // Dragging the thumb: tracking codes while moving, the final position where it is let go.
  codes.clear();
  positions.clear();
  // xyThumbTop and xyThumbBottom are measured from the top of the bar, so bar.Top is added to get
  // the thumb's centre on screen.
  int thumbY = bar.Top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2;
  kxwin::InjectMouseMove(x, thumbY);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, x, thumbY);
  kxwin::InjectMouseMove(x, thumbY + 20);
  kxwin::InjectMouseMove(x, thumbY + 40);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, x, thumbY + 40);
  kxwin::PumpMessages();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), SB_THUMBTRACK);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  // The thumb can travel the track minus the thumb itself. 40 pixels of that travel map onto
  // positions 0..150 in proportion. The tolerance of 2 allows for rounding.
  int track = bar.Height() - 2 * sbi.dxyLineButton;
  int thumb = sbi.xyThumbBottom - sbi.xyThumbTop;
  int expected = 40 * 150 / (track - thumb);  // 40 pixels of the movable length, range 0..150
  EXPECT_NEAR(positions[positions.size() - 2], expected, 2);
  // The handler committed the SB_THUMBPOSITION value, so the bar must now report that position.
  EXPECT_EQ(GetScrollPos(h, SB_VERT), positions[positions.size() - 2]);
  EXPECT_EQ(GetCapture(), nullptr);

  // The frame with both bars, saved for looking at.
  ShowScrollBar(h, SB_HORZ, TRUE);
  kxwin::PumpMessages();
  TBitmap32 pic;
  kxwin::ComposeWindow(h, pic);
  // The picture is only written to disk to be looked at; nothing checks its content.
  std::filesystem::create_directories("/tmp/platform");
  SavePNG(pic, "/tmp/platform/scrollbars.png");
  // the thumb sits lower than the top of the track after the drag
  SCROLLBARINFO after;
  GetScrollBarInfo(h, OBJID_VSCROLL, &after);
  // The 40-pixel drag must show up as a thumb at least 30 pixels lower than where it started.
  EXPECT_GT(after.xyThumbTop, sbi.xyThumbTop + 30);
}

TEST_F(ScrollTest, AWindowDestroyedByItsScrollHandlerEndsTheBarLoopsSafely) {
  struct TCase {
    const char* Name;
    bool Thumb;
  };
  for (const TCase& c : {TCase{"arrow held", false}, TCase{"thumb dragged", true}}) {
    SCOPED_TRACE(c.Name);
    HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(50, 50, 200, 200));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 199;
    si.nPage = 50;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    kxwin::PumpMessages();
    SCROLLBARINFO sbi;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    int x = (sbi.rcScrollBar.Left + sbi.rcScrollBar.Right) / 2;
    // Either the thumb's centre, or 3 pixels inside the bottom arrow.
    int y = c.Thumb ? sbi.rcScrollBar.Top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2 : sbi.rcScrollBar.Bottom - 3;
    // The first WM_VSCROLL destroys the window while the bar's own loop is still running. The test
    // only needs the loop to end without capture and with the window gone.
    Rec().Override = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (w == h && msg == WM_VSCROLL) {
        DestroyWindow(h);
        return 0;
      }
      return std::nullopt;
    };
    kxwin::InjectMouseMove(x, y);
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, x, y);
    kxwin::InjectMouseMove(x, y + 30);
    // Runs the clock for 600 ms with the button held, long enough for a held arrow to pass its
    // repeat delay.
    kxwin::RunFor(600);
    kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, x, y + 30);
    kxwin::PumpMessages();
    // The override captures this case's h by reference, so it is cleared before the next case.
    Rec().Override = nullptr;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// ----- LockWindowUpdate -------------------------------------------------------------------------------

TEST_F(ScrollTest, LockedWindowPaintsOnlyAfterUnlocking) {
  HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(0, 0, 100, 100));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(10, 10, 30, 30), h);
  HWND other = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(200, 0, 50, 50));
  kxwin::PumpMessages();
  Rec().Clear();
  // Once h is locked, its painting and that of its child is held back until unlocking, while other
  // windows still paint.
  ASSERT_TRUE(LockWindowUpdate(h));
  EXPECT_EQ(GetLockedWindow(), h);
  // Only one window can be locked at a time, so a second lock fails while h holds it.
  EXPECT_FALSE(LockWindowUpdate(other));  // one window at a time
  RECT a = Rect(0, 0, 10, 10), b = Rect(50, 50, 60, 60);
  // Both rectangles ask for erasing. Their pending union, boxed, is (0, 0, 60, 60).
  InvalidateRect(h, &a, TRUE);
  InvalidateRect(h, &b, TRUE);
  InvalidateRect(child, nullptr, TRUE);
  InvalidateRect(other, nullptr, TRUE);
  // Even UpdateWindow delivers no paint while the window is locked.
  UpdateWindow(h);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_PAINT), 0);
  EXPECT_EQ(Rec().Count(h, WM_ERASEBKGND), 0);
  EXPECT_EQ(Rec().Count(child, WM_PAINT), 0);
  EXPECT_EQ(Rec().Count(other, WM_PAINT), 1);  // others paint as usual
  RECT pending;
  ASSERT_TRUE(GetUpdateRect(h, &pending, FALSE));
  EXPECT_EQ(pending, Rect(0, 0, 60, 60));  // collected meanwhile
  // Drawing through GetDC shows nothing while locked.
  HDC dc = GetDC(h);
  RECT all = Rect(0, 0, 100, 100);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(h, dc);
  TBitmap32 pic;
  kxwin::ComposeWindow(h, pic);
  ASSERT_FALSE(pic.Empty());
  // The top byte of the composed pixel is masked off, so only the colour is compared.
  EXPECT_NE(pic.Pixel(80, 80) & 0xFFFFFFu, 0xFF0000u);
  // A DC asked for with DCX_LOCKWINDOWUPDATE still draws.
  dc = GetDCEx(h, nullptr, DCX_LOCKWINDOWUPDATE);
  RECT corner = Rect(90, 90, 100, 100);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &corner, blue);
  DeleteObject(blue);
  ReleaseDC(h, dc);
  kxwin::ComposeWindow(h, pic);
  EXPECT_EQ(pic.Pixel(95, 95) & 0xFFFFFFu, 0x0000FFu);
  ASSERT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_EQ(GetLockedWindow(), nullptr);
  // After unlocking, the held update area is delivered as one paint and one erase for h, plus one
  // paint for the child.
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_PAINT), 1);
  EXPECT_EQ(Rec().Count(h, WM_ERASEBKGND), 1);
  EXPECT_EQ(Rec().Count(child, WM_PAINT), 1);
  // A destroyed locked window releases the lock.
  ASSERT_TRUE(LockWindowUpdate(other));
  // Destroying the locked window clears the lock, so h can then be locked.
  DestroyWindow(other);
  EXPECT_EQ(GetLockedWindow(), nullptr);
  EXPECT_TRUE(LockWindowUpdate(h));
  LockWindowUpdate(nullptr);
  // A handle that names no window cannot be locked.
  EXPECT_FALSE(LockWindowUpdate(reinterpret_cast<HWND>(std::uintptr_t(0x999))));
}

}  // namespace
