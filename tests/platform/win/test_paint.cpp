// Painting and GDI: update regions and WM_PAINT, erasing with the class brush, device contexts on
// window surfaces (readable), the screen DC, blits, alpha blending, clipping and regions.
#include "gfx/Bitmap32.h"
#include "helpers_win.h"

namespace {

class PaintTest : public WinTest {
 protected:
  HWND Plain(TRect r) { return MakeWindow(WS_POPUP | WS_VISIBLE, 0, r); }
  COLORREF Px(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
};

TEST_F(PaintTest, InvalidationProducesOnePaintWithTheUnionAndErases) {
  HWND h = Plain(Bounds(0, 0, 200, 100));
  kxwin::PumpMessages();
  Rec().Clear();
  RECT paint{};
  BOOL erase = TRUE;
  Rec().Override = [&](HWND hw, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hw, &ps);
    paint = ps.rcPaint;
    erase = ps.fErase;
    RECT all{0, 0, 200, 100};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);  // clipped to the update region
    DeleteObject(red);
    EndPaint(hw, &ps);
    return 0;
  };
  RECT a{10, 10, 20, 20}, b{50, 30, 60, 40};
  InvalidateRect(h, &a, TRUE);
  InvalidateRect(h, &b, FALSE);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_PAINT), 1);
  EXPECT_EQ(Rec().Count(h, WM_ERASEBKGND), 1);
  EXPECT_EQ(paint, Rect(10, 10, 60, 40));
  EXPECT_FALSE(erase);  // the class brush erased it
  EXPECT_EQ(Px(h, 15, 15), RGB(255, 0, 0));
  EXPECT_EQ(Px(h, 55, 35), RGB(255, 0, 0));
  EXPECT_EQ(Px(h, 30, 15), RGB(255, 255, 255));  // inside the box, outside the region
  // Validated: no more painting.
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_PAINT), 1);
  InvalidateRect(h, nullptr, FALSE);
  ValidateRect(h, nullptr);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(h, WM_PAINT), 1);
}

TEST_F(PaintTest, PaintWithTheDcInWParamAndUpdateNow) {
  HWND h = Plain(Bounds(0, 0, 50, 50));
  kxwin::PumpMessages();
  Rec().Override = [](HWND hw, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps{};
    HDC dc = w ? reinterpret_cast<HDC>(w) : BeginPaint(hw, &ps);
    RECT r{0, 0, 50, 50};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!w) EndPaint(hw, &ps);
    return 0;
  };
  // A caller-supplied DC (as when printing into a bitmap).
  TBitmap32 target(50, 50);
  target.Clear(0xFFFFFFFFu);
  HDC mem = CreateBitmap32DC(&target);
  SendMessage(h, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
  DeleteDC(mem);
  EXPECT_EQ(target.Pixel(10, 10), 0xFF000000u);
  EXPECT_EQ(Px(h, 10, 10), RGB(255, 255, 255));  // the window itself untouched
  // RDW_UPDATENOW paints synchronously.
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(Px(h, 10, 10), RGB(0, 0, 0));
  Rec().Clear();
  RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(Names(Rec().Ids(h, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT})), "NCPAINT ERASEBKGND PAINT");
}

TEST_F(PaintTest, RedrawAllChildrenReachesChildren) {
  HWND top = Plain(Bounds(0, 0, 200, 200));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(10, 10, 50, 50), top);
  kxwin::PumpMessages();
  Rec().Clear();
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(child, WM_PAINT), 0);  // children keep their own surfaces
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  kxwin::PumpMessages();
  EXPECT_EQ(Rec().Count(child, WM_PAINT), 1);
  EXPECT_EQ(Rec().Count(top, WM_PAINT), 2);
}

TEST_F(PaintTest, ScreenDcReadsTheComposedDesktop) {
  kxwin::SetDesktopBackground(0xFF102030u);
  HWND top = Plain(Bounds(10, 10, 100, 100));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(20, 20, 30, 30), top);
  kxwin::PumpMessages();
  HDC cdc = GetDC(child);
  RECT r{0, 0, 30, 30};
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  FillRect(cdc, &r, green);
  DeleteObject(green);
  ReleaseDC(child, cdc);
  // Capture what is under a rectangle of the screen, the way a window captures its background.
  TBitmap32 shot(60, 60);
  HDC mem = CreateBitmap32DC(&shot);
  HDC screen = GetDC(nullptr);
  BitBlt(mem, 0, 0, 60, 60, screen, 0, 0, SRCCOPY);
  ReleaseDC(nullptr, screen);
  DeleteDC(mem);
  EXPECT_EQ(shot.Pixel(5, 5), 0xFF102030u);   // desktop
  EXPECT_EQ(shot.Pixel(15, 15), 0xFFFFFFFFu); // the window's white background
  EXPECT_EQ(shot.Pixel(35, 35), 0xFF00C800u); // the child composed over it
}

TEST_F(PaintTest, ChildrenAreClippedToTheParentClientAndRegion) {
  HWND top = Plain(Bounds(0, 0, 100, 100));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, Bounds(80, 80, 40, 40), top);
  kxwin::PumpMessages();
  HDC dc = GetDC(child);
  RECT r{0, 0, 40, 40};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(child, dc);
  SetWindowRgn(child, CreateRectRgn(0, 0, 10, 10), FALSE);
  TBitmap32 pic;
  kxwin::ComposeWindow(top, pic);
  ASSERT_EQ(pic.Width(), 100);
  EXPECT_EQ(pic.Pixel(85, 85), 0xFF000000u);
  EXPECT_EQ(pic.Pixel(95, 95), 0xFFFFFFFFu);  // outside the child's region
}

TEST_F(PaintTest, DcOriginsClippingAndSavedStates) {
  HWND h = MakeWindow(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, Bounds(0, 0, 52, 52));  // 1 px border
  kxwin::PumpMessages();
  HDC dc = GetDC(h);
  DcTargetInfo t = DcTarget(dc);
  ASSERT_NE(t.Bitmap, nullptr);
  EXPECT_EQ(t.Origin, Point(1, 1));  // client DC: origin at the client's top-left
  EXPECT_EQ(t.ClipRect, Rect(1, 1, 51, 51));
  HDC wdc = GetWindowDC(h);
  EXPECT_EQ(DcTarget(wdc).Origin, Point(0, 0));  // window DC: origin at the window's top-left
  ReleaseDC(h, wdc);

  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, 20, 20);
  ExcludeClipRect(dc, 5, 5, 10, 10);
  SetViewportOrgEx(dc, 10, 10, nullptr);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(-10, -10, 10, 10));
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, black);
  RestoreDC(dc, saved);
  POINT org;
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org, Point(0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 7, 7), RGB(255, 255, 255));  // excluded
  EXPECT_EQ(GetPixel(dc, 25, 25), RGB(255, 255, 255)); // outside the intersection
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, Rect(0, 0, 50, 50));
  ReleaseDC(h, dc);
  EXPECT_EQ(kxwin::CountHandles().DCs, 0);
}

TEST_F(PaintTest, BlitsAndRasterOperations) {
  TBitmap32 a(4, 4), b(4, 4);
  a.Clear(0xFF112233u);
  b.Clear(0xFF000000u);
  HDC da = CreateBitmap32DC(&a);
  HDC db = CreateBitmap32DC(&b);
  EXPECT_TRUE(BitBlt(db, 1, 1, 2, 2, da, 0, 0, SRCCOPY));
  EXPECT_EQ(b.Pixel(1, 1), 0xFF112233u);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(3, 3), 0xFF000000u);
  // PATINVERT twice restores the pixels (the drag-line trick).
  HBRUSH br = CreateSolidBrush(RGB(0xFF, 0x0F, 0xF0));
  HGDIOBJ old = SelectObject(db, br);
  PatBlt(db, 0, 0, 4, 4, PATINVERT);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0FF0u);  // R FF, G 0F, B F0
  PatBlt(db, 0, 0, 4, 4, PATINVERT);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(1, 1), 0xFF112233u);
  SelectObject(db, old);
  EXPECT_TRUE(DeleteObject(br));
  // Overlapping copy inside one bitmap.
  a.SetPixel(0, 0, 0xFFAAAAAAu);
  BitBlt(da, 1, 0, 3, 1, da, 0, 0, SRCCOPY);
  EXPECT_EQ(a.Pixel(1, 0), 0xFFAAAAAAu);
  EXPECT_EQ(a.Pixel(2, 0), 0xFF112233u);
  // Stretching doubles pixels.
  TBitmap32 big(8, 8);
  HDC dbig = CreateBitmap32DC(&big);
  StretchBlt(dbig, 0, 0, 8, 8, da, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(big.Pixel(3, 1), 0xFFAAAAAAu);
  DeleteDC(dbig);
  DeleteDC(da);
  DeleteDC(db);
}

// A copy at scale 1 between two bitmaps is done row by row; it must give what the per-pixel rules
// give: only pixels inside the target, its clip (here an excluded hole) and the source are written,
// at the offset of the viewport origin.
TEST_F(PaintTest, BlockCopyHonoursSourceTargetAndClip) {
  struct Case {
    int X, Y, Cx, Cy, Sx, Sy;
  };
  const Case cases[] = {
      {0, 0, 9, 7, 0, 0},      // inside both
      {-3, 2, 9, 7, 0, 0},     // hanging off the target's left
      {2, 1, 9, 7, -4, -2},    // source rectangle starts outside the source
      {5, 4, 20, 20, 3, 2},    // running past both right edges
      {1, 1, 3, 2, 7, 5},      // source partly past its bottom-right
      {0, 0, 9, 7, 20, 20},    // source entirely outside: nothing
  };
  TBitmap32 src(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) src.SetPixel(x, y, 0x80000000u | TColor32(x << 8) | TColor32(y));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.X << "," << c.Y << " " << c.Cx << "x" << c.Cy << " from " << c.Sx << ","
                                      << c.Sy);
    TBitmap32 dst(12, 10);
    dst.Clear(0xFF0000FFu);
    HDC sd = CreateBitmap32DC(&src);
    HDC dd = CreateBitmap32DC(&dst);
    SetViewportOrgEx(dd, 1, 2, nullptr);
    ExcludeClipRect(dd, 3, 2, 5, 4);  // logical; device 4..6 x 4..6
    EXPECT_TRUE(BitBlt(dd, c.X, c.Y, c.Cx, c.Cy, sd, c.Sx, c.Sy, SRCCOPY));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        const int lx = x - 1, ly = y - 2;  // logical position
        const int sx = c.Sx + lx - c.X, sy = c.Sy + ly - c.Y;
        const bool inArea = lx >= c.X && lx < c.X + c.Cx && ly >= c.Y && ly < c.Y + c.Cy;
        const bool hole = x >= 4 && x < 6 && y >= 4 && y < 6;
        const bool inSrc = sx >= 0 && sx < 9 && sy >= 0 && sy < 7;
        const TColor32 want = inArea && !hole && inSrc ? src.Pixel(sx, sy) : 0xFF0000FFu;
        ASSERT_EQ(dst.Pixel(x, y), want) << "at " << x << "," << y;
      }
    DeleteDC(dd);
    DeleteDC(sd);
  }
}

TEST_F(PaintTest, AlphaBlendConstantAndPerPixel) {
  TBitmap32 dst(2, 1), src(2, 1);
  dst.Clear(0xFF000000u);
  src.SetPixel(0, 0, 0xFFFFFFFFu);
  src.SetPixel(1, 0, Premultiply(0x80FFFFFFu));  // half-transparent white, premultiplied
  HDC dd = CreateBitmap32DC(&dst);
  HDC sd = CreateBitmap32DC(&src);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
  AlphaBlend(dd, 0, 0, 2, 1, sd, 0, 0, 2, 1, bf);
  EXPECT_NEAR(RedComponent(dst.Pixel(0, 0)), 128, 1);
  dst.Clear(0xFF000000u);
  bf = BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dd, 0, 0, 2, 1, sd, 0, 0, 2, 1, bf);
  EXPECT_EQ(RedComponent(dst.Pixel(0, 0)), 255);
  EXPECT_NEAR(RedComponent(dst.Pixel(1, 0)), 128, 1);
  EXPECT_FALSE(AlphaBlend(dd, 0, 0, -1, 1, sd, 0, 0, 2, 1, bf));
  DeleteDC(dd);
  DeleteDC(sd);
}

TEST_F(PaintTest, RegionOperations) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int Mode;
    int Kind;
    TPoint In, Out;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, Point(7, 7), Point(2, 2)},
      {RGN_OR, COMPLEXREGION, Point(12, 12), Point(12, 2)},
      {RGN_XOR, COMPLEXREGION, Point(2, 2), Point(7, 7)},
      {RGN_DIFF, COMPLEXREGION, Point(2, 2), Point(12, 12)},
      {RGN_COPY, SIMPLEREGION, Point(2, 2), Point(12, 12)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.Mode), c.Kind) << c.Mode;
    EXPECT_TRUE(PtInRegion(r, c.In.X, c.In.Y)) << c.Mode;
    EXPECT_FALSE(PtInRegion(r, c.Out.X, c.Out.Y)) << c.Mode;
  }
  // Combining into one of the sources works; offset moves; equal compares shapes.
  CombineRgn(a, a, b, RGN_OR);
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, 15, 15));
  OffsetRgn(b, -5, -5);
  HRGN c = CreateRectRgn(0, 0, 10, 10);
  EXPECT_TRUE(EqualRgn(b, c));
  // Rectangles of a union come out as disjoint bands.
  std::vector<RECT> rects = GetRegionRects(a);
  EXPECT_EQ(rects.size(), 3u);
  // Rounded corners follow the classic rule: (0, 0, W + 1, H + 1) covers W x H.
  HRGN round = CreateRoundRectRgn(0, 0, 101, 51, 4, 4);
  EXPECT_EQ(GetRgnBox(round, &box), COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, 100, 50));
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  EXPECT_FALSE(PtInRegion(round, 99, 49));
  EXPECT_TRUE(PtInRegion(round, 1, 0));
  EXPECT_TRUE(PtInRegion(round, 50, 25));
  HRGN ell = CreateEllipticRgn(0, 0, 21, 21);
  EXPECT_TRUE(PtInRegion(ell, 10, 10));
  EXPECT_FALSE(PtInRegion(ell, 1, 1));
  for (HRGN g : {a, b, r, c, round, ell}) EXPECT_TRUE(DeleteObject(g));
  EXPECT_FALSE(PtInRegion(a, 1, 1));  // deleted
  EXPECT_EQ(kxwin::CountHandles().GdiObjects, 0);
}

TEST_F(PaintTest, ObjectsStayAliveWhileSelected) {
  TBitmap32 t(4, 4);
  HDC dc = CreateBitmap32DC(&t);
  HBRUSH br = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(dc, br);
  EXPECT_TRUE(DeleteObject(br));  // deferred until deselected
  PatBlt(dc, 0, 0, 4, 4, PATCOPY);
  EXPECT_EQ(t.Pixel(0, 0), 0xFF010203u);
  DeleteDC(dc);
  EXPECT_EQ(kxwin::CountHandles().GdiObjects, 0);
  // Memory DCs get DIB sections whose bits are the TBitmap32 rows.
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = -2;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_EQ(bits, BitmapTarget(dib)->Bits());
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, dib);
  SetPixel(mem, 2, 1, RGB(10, 20, 30));
  EXPECT_EQ(static_cast<TColor32*>(bits)[1 * 3 + 2], 0xFF0A141Eu);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  bi.bmiHeader.biBitCount = 24;
  EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

}  // namespace
