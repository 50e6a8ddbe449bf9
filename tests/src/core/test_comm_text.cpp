// Glow text, box blur, colour blending, gradients and text measuring with their integer results;
// the display, window, colour, string, file, path and rectangle helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gfx/Codecs.h"
#include "helpers_core.h"
#include "uKxComm.h"
#include "vcl/Canvas.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/TypInfo.h"
#include "win/Desktop.h"

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFF, kGrey = 0xFF808080;

std::uint8_t R(TColor32 c) { return std::uint8_t(c >> 16); }
std::uint8_t G(TColor32 c) { return std::uint8_t(c >> 8); }
std::uint8_t B(TColor32 c) { return std::uint8_t(c); }

// Writes a drawing for a person to look at when KX_DUMP_DIR names a folder.
void Dump(const TBitmap32& bmp, const std::string& name) {
  if (const char* dir = std::getenv("KX_DUMP_DIR")) SavePNG(bmp, std::string(dir) + "/" + name);
}

class CommTest : public ::testing::Test {
 protected:
  void SetUp() override { kxwin::ResetWindowSystem(); }
  void TearDown() override { kxwin::ResetWindowSystem(); }
};

// ---- FillGradient ----

TEST_F(CommTest, FillGradientIntegerRule) {
  // Black to white over 256 rows: step 65536, row i gets floor(i * 255 / 256); the end colour
  // never occurs. White to black falls the same way (rounded down too).
  TBitmap32 up(4, 256), down(4, 256);
  TCanvas cu(&up), cd(&down);
  FillGradient(&cu, clBlack, clWhite, false, Rect(0, 0, 4, 256));
  FillGradient(&cd, clWhite, clBlack, false, Rect(0, 0, 4, 256));
  struct Row {
    int i, up, down;
  };
  for (Row r : {Row{0, 0, 255}, Row{1, 0, 254}, Row{128, 127, 127}, Row{200, 199, 55}, Row{255, 254, 0}}) {
    SCOPED_TRACE(r.i);
    EXPECT_EQ(kxtest::Hex(up.Pixel(3, r.i)), kxtest::Hex(Color32(r.up, r.up, r.up)));
    EXPECT_EQ(kxtest::Hex(down.Pixel(0, r.i)), kxtest::Hex(Color32(r.down, r.down, r.down)));
  }
  // Three columns, channels apart: step Round(2^24 / 3) = 5592405; red 0 -> 255 gives 0, 84, 169;
  // green 200 -> 100 gives 200, 166, 133; blue stays.
  TBitmap32 h(10, 2);
  h.Clear(kGrey);
  TCanvas ch(&h);
  FillGradient(&ch, TColor(RGB(0, 200, 50)), TColor(RGB(255, 100, 50)), true, Rect(2, 0, 5, 2));
  EXPECT_EQ(kxtest::Hex(h.Pixel(2, 1)), kxtest::Hex(Color32(0, 200, 50)));
  EXPECT_EQ(kxtest::Hex(h.Pixel(3, 1)), kxtest::Hex(Color32(84, 166, 50)));
  EXPECT_EQ(kxtest::Hex(h.Pixel(4, 1)), kxtest::Hex(Color32(169, 133, 50)));
  EXPECT_EQ(kxtest::Hex(h.Pixel(1, 0)), kxtest::Hex(kGrey));  // drawn at the rectangle only
  EXPECT_EQ(kxtest::Hex(h.Pixel(5, 0)), kxtest::Hex(kGrey));
}

TEST_F(CommTest, FillGradientZeroSizeAndSystemColours) {
  TBitmap32 bmp(6, 6);
  bmp.Clear(kGrey);
  TCanvas canvas(&bmp);
  // A zero-height rectangle counts as one row; the start colour is resolved from the system.
  FillGradient(&canvas, clBtnFace, clBlack, false, Rect(1, 2, 5, 2));
  EXPECT_EQ(kxtest::CountNot(bmp, Rect(1, 2, 5, 3), ColorToColor32(clBtnFace)), 0);
  EXPECT_EQ(kxtest::CountNot(bmp, Rect(0, 3, 6, 6), kGrey), 0);
  // An inverted rectangle draws nothing.
  FillGradient(&canvas, clBlack, clWhite, true, Rect(5, 5, 1, 6));
  EXPECT_EQ(kxtest::CountNot(bmp, Rect(0, 3, 6, 6), kGrey), 0);
}

// ---- KxBoxBlur ----

TEST_F(CommTest, BoxBlurRowsThenColumnsAndGrey) {
  // One bright pixel in a row of five: rows are filtered Passes times (1), columns Passes + 1.
  TBitmap32 row(5, 1), col(1, 5);
  row.Clear(Color32(0, 0, 0, 7));
  col.Clear(Color32(0, 0, 0, 7));
  row.SetPixel(2, 0, Color32(90, 90, 90, 7));
  col.SetPixel(0, 2, Color32(90, 90, 90, 7));
  KxBoxBlur(&row, 1, 1);
  KxBoxBlur(&col, 1, 1);
  const int rowExpect[5] = {0, 30, 30, 30, 0};
  const int colExpect[5] = {10, 20, 30, 20, 10};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(kxtest::Hex(row.Pixel(i, 0)), kxtest::Hex(Color32(rowExpect[i], rowExpect[i], rowExpect[i], 7)));
    EXPECT_EQ(kxtest::Hex(col.Pixel(0, i)), kxtest::Hex(Color32(colExpect[i], colExpect[i], colExpect[i], 7)));
  }
  // Channels are blurred apart, then averaged to grey.
  TBitmap32 red(5, 1);
  red.Clear(Color32(0, 0, 0));
  red.SetPixel(2, 0, Color32(90, 0, 0));
  KxBoxBlur(&red, 1, 1);
  EXPECT_EQ(kxtest::Hex(red.Pixel(2, 0)), kxtest::Hex(Color32(10, 10, 10)));
  // A window wider than the row repeats the edge pixels: (6*0 + 0 + 4*90) div 11 ...
  TBitmap32 edge(3, 1);
  edge.Clear(Color32(0, 0, 0));
  edge.SetPixel(2, 0, Color32(90, 90, 90));
  KxBoxBlur(&edge, 5, 1);
  EXPECT_EQ(G(edge.Pixel(0, 0)), 32);
  EXPECT_EQ(G(edge.Pixel(1, 0)), 40);
  EXPECT_EQ(G(edge.Pixel(2, 0)), 49);
}

TEST_F(CommTest, BoxBlurRadiusZeroLeavesTheBitmapAlone) {
  TBitmap32 bmp = kxtest::CoordBitmap(4, 4, 99);
  TBitmap32 before;
  before.Assign(bmp);
  KxBoxBlur(&bmp, 0, 3);  // not even grey
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bmp.Pixel(x, y), before.Pixel(x, y));
  KxBoxBlur(nullptr, 1, 1);
  TBitmap32 empty;
  KxBoxBlur(&empty, 1, 1);
}

// ---- DrawEffectText ----

TEST_F(CommTest, GlowPullsTheTextAreaTowardsTheGlowColour) {
  TBitmap32 bmp(120, 60);
  bmp.Clear(kWhite);
  TCanvas canvas(&bmp);
  canvas.Font()->SetSize(28);
  canvas.Font()->SetStyle(TFontStyles{fsBold});
  const TRect r = Rect(10, 5, 110, 55);
  DrawEffectText(&canvas, r, "WM", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, clRed, 2, false);
  // Far from the text the mask is white (255): each of the four passes takes one step,
  // 255 -> 254 -> 253 -> 252 -> 251 for green and blue; red is the glow's own value.
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(11, 6)), kxtest::Hex(Color32(255, 251, 251)));
  // Outside the rectangle nothing changes.
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(5, 5)), kxtest::Hex(kWhite));
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(115, 30)), kxtest::Hex(kWhite));
  // Under the glyphs the darker mask pulls much harder; the text itself is not drawn (no pixel
  // loses red).
  int minGreen = 255;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      minGreen = std::min<int>(minGreen, G(bmp.Pixel(x, y)));
      ASSERT_EQ(R(bmp.Pixel(x, y)), 255);
    }
  EXPECT_LT(minGreen, 120);
  Dump(bmp, "glow.png");
}

TEST_F(CommTest, GlowDoesNothingForBlanksOrRadiusZero) {
  TBitmap32 bmp = kxtest::CoordBitmap(40, 20, 5);
  TBitmap32 before;
  before.Assign(bmp);
  TCanvas canvas(&bmp);
  auto same = [&] {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (bmp.Pixel(x, y) != before.Pixel(x, y)) return false;
    return true;
  };
  DrawEffectText(&canvas, Rect(0, 0, 40, 20), "   ", DT_SINGLELINE, 0, clRed, 3, false);
  EXPECT_TRUE(same());
  DrawEffectText(&canvas, Rect(0, 0, 40, 20), "Text", DT_SINGLELINE, 0, clRed, 0, false);
  EXPECT_TRUE(same());
  DrawEffectText(&canvas, Rect(30, 0, 10, 20), "Text", DT_SINGLELINE, 0, clRed, 3, false);
  EXPECT_TRUE(same());
  DrawEffectText(nullptr, Rect(0, 0, 40, 20), "Text", DT_SINGLELINE, 0, clRed, 3, false);
}

// ---- ColorBlend, text measuring ----

TEST_F(CommTest, ColorBlendMixesByConstantAlpha) {
  TBitmap32 bmp(10, 10);
  bmp.Clear(kWhite);
  TCanvas canvas(&bmp);
  ColorBlend(canvas.Handle(), Rect(2, 2, 6, 6), clBlue, 128);
  const TColor32 c = bmp.Pixel(3, 3);
  EXPECT_EQ(B(c), 255);
  EXPECT_NEAR(R(c), 127, 1);
  EXPECT_NEAR(G(c), 127, 1);
  EXPECT_EQ(kxtest::CountNot(bmp, Rect(2, 2, 6, 6), c), 0);
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(6, 6)), kxtest::Hex(kWhite));
  ColorBlend(canvas.Handle(), Rect(0, 0, 2, 2), clBlue, 0);
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(0, 0)), kxtest::Hex(kWhite));
}

TEST_F(CommTest, TextMeasuringKeepsLineFeeds) {
  TBitmap32 bmp(10, 10);
  TCanvas canvas(&bmp);
  HDC dc = canvas.Handle();
  SIZE one{};
  GetTextExtentPoint32(dc, "Hello", 5, &one);
  EXPECT_EQ(CalcTextWidthW(dc, "Hello"), one.cx);
  EXPECT_EQ(CalcTextHeightW(dc, "Hello"), one.cy);
  EXPECT_EQ(CalcTextHeightW(dc, "Hello\nHello"), 2 * CalcTextHeightW(dc, "Hello"));
  EXPECT_EQ(CalcTextWidthW(dc, "Hello\nHi"), one.cx);
  // No word breaks: a long line stays one line.
  EXPECT_EQ(CalcTextHeightW(dc, "a long line of words"), one.cy);
  EXPECT_EQ(CalcTextWidthW(nullptr, "Hello"), 0);
}

// ---- Shapes ----

TEST_F(CommTest, RoundRectangleFillsInsideAndSoftensTheCorners) {
  TBitmap32 bmp(40, 30);
  bmp.Clear(kWhite);
  TCanvas canvas(&bmp);
  DrawRoundRectangle(&canvas, Rect(5, 5, 35, 25), clBlue, 6);
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(20, 15)), kxtest::Hex(0xFF0000FF));
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(20, 5)), kxtest::Hex(0xFF0000FF));  // straight edge
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(5, 5)), kxtest::Hex(kWhite));       // cut corner
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(4, 15)), kxtest::Hex(kWhite));      // outside
  // The corner arc is anti-aliased: some pixel there is a mix.
  bool mixed = false;
  for (int y = 5; y < 11; ++y)
    for (int x = 5; x < 11; ++x) {
      const TColor32 c = bmp.Pixel(x, y);
      if (R(c) > 0 && R(c) < 255) mixed = true;
    }
  EXPECT_TRUE(mixed);
  Dump(bmp, "roundrect.png");
}

TEST_F(CommTest, RoundRectanglePathArcsAtTheCorners) {
  const TArrayOfFloatPoint p = CreateRoundRectangle(Rect(0, 0, 100, 50), 40);
  ASSERT_GT(p.size(), 8u);
  // Arcs of radius 40 div 2 div 2 = 10; the first starts at 180 degrees of the top-left one.
  EXPECT_NEAR(p.front().X, 0.f, 1e-3);
  EXPECT_NEAR(p.front().Y, 10.f, 1e-3);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const TFloatPoint& q : p) {
    minX = std::min(minX, q.X), maxX = std::max(maxX, q.X);
    minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
  }
  EXPECT_NEAR(minX, 0.f, 1e-3);
  EXPECT_NEAR(maxX, 100.f, 1e-3);
  EXPECT_NEAR(minY, 0.f, 1e-3);
  EXPECT_NEAR(maxY, 50.f, 1e-3);
  EXPECT_NEAR(p.back().X, 0.f, 1e-3);  // the bottom-left arc ends on the left side
  EXPECT_NEAR(p.back().Y, 40.f, 1e-3);
}

TEST_F(CommTest, ImageInCircleClipsToTheCircleOverTheBackColour) {
  TBitmap32 bmp(40, 40);
  bmp.Clear(kGrey);
  TCanvas canvas(&bmp);
  // A 10 x 10 red image fits whole: centred horizontally, resting on the bottom.
  TBitmap32 img(10, 10);
  img.Clear(0xFFFF0000);
  DrawImageInCircle(canvas.Handle(), Rect(0, 0, 40, 40), &img, clWhite);
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(20, 20)), kxtest::Hex(kWhite));       // back colour in the circle
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(19, 35)), kxtest::Hex(0xFFFF0000));   // image at the bottom centre
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(1, 1)), kxtest::Hex(kGrey));          // outside the circle
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(39, 39)), kxtest::Hex(kGrey));
  // A larger image is scaled down to the rectangle along its longer side.
  TBitmap32 wide(80, 20);
  wide.Clear(0xFF00FF00);
  bmp.Clear(kGrey);
  DrawImageInCircle(canvas.Handle(), Rect(0, 0, 40, 40), &wide, clWhite);
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(20, 35)), kxtest::Hex(0xFF00FF00));  // 40 x 10 band at the bottom
  EXPECT_EQ(kxtest::Hex(bmp.Pixel(20, 25)), kxtest::Hex(kWhite));
  DrawImageInCircle(nullptr, Rect(0, 0, 40, 40), &wide, clWhite);
  Dump(bmp, "circle.png");
}

// ---- Display scale and monitors ----

TEST_F(CommTest, DisplayScaleIsTheIdentity) {
  EXPECT_FALSE(AppIsHighDPIMode());
  EXPECT_FALSE(AppInHighDPIMode());
  EXPECT_EQ(GetDPIScaleValue(nullptr), 1.0);
  EXPECT_EQ(GetDPIScaledPixels(nullptr, 37), 37);
  EXPECT_EQ(GetDPIScaledPixels(nullptr, TPoint{3, -4}), (TPoint{3, -4}));
  EXPECT_EQ(GetDPIScaledPixels(nullptr, Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  EXPECT_EQ(GetDPIScaledFontSize(nullptr, 9), 9);
  TFont f, g;
  f.SetSize(14);
  SetDPIScaledFont(static_cast<TControl*>(nullptr), &f);
  EXPECT_EQ(f.Size(), 14);
  g.SetColor(clRed);
  SetDPIScaledFont(&f, &g);
  EXPECT_NE(g.Size(), 14);  // unchanged: nothing copied while the mode is off
  TCustomImageList list(nullptr, 4, 4);
  TBitmap32 img(4, 4);
  list.AddBitmap32(img);
  TBitmap32 out;
  EXPECT_FALSE(GetDPIScaledImageList(nullptr, &list, 0, &out));
}

TEST_F(CommTest, MonitorWorkArea) {
  // One monitor: the system work area or the screen at (0, 0).
  kxwin::SetMonitors({{Rect(0, 0, 1280, 800), Rect(0, 0, 1280, 760), true, "one"}});
  TRect r;
  GetMonitorWorkArea(nullptr, false, r);
  EXPECT_EQ(r, Rect(0, 0, 1280, 800));
  GetMonitorWorkArea(nullptr, true, r);
  EXPECT_EQ(r, Rect(0, 0, 1280, 760));
  // Two: the one nearest to the window.
  kxwin::SetMonitors({{Rect(0, 0, 1280, 800), Rect(0, 0, 1280, 760), true, "left"},
                      {Rect(1280, 0, 2560, 1024), Rect(1280, 30, 2560, 1024), false, "right"}});
  TForm form(nullptr);
  form.SetBounds(1500, 100, 50, 50);
  HWND w = form.Handle();
  GetMonitorWorkArea(w, true, r);
  EXPECT_EQ(r, Rect(1280, 30, 2560, 1024));
  GetMonitorWorkArea(w, false, r);
  EXPECT_EQ(r, Rect(1280, 0, 2560, 1024));
}

// Stand-ins carrying the class names of two skinned controls.
class TNamedEdit : public TWinControl {
  KX_CLASS(TNamedEdit)
 public:
  explicit TNamedEdit(TComponent* o) : TWinControl(o) {}
};
TClass TNamedEdit::StaticClass() {
  static const TClass c = TClassBuilder<TNamedEdit>("TKxSkinEdit", TWinControl::StaticClass()).Build();
  return c;
}
class TNamedLabel : public TGraphicControl {
  KX_CLASS(TNamedLabel)
 public:
  explicit TNamedLabel(TComponent* o) : TGraphicControl(o) {}
};
TClass TNamedLabel::StaticClass() {
  static const TClass c = TClassBuilder<TNamedLabel>("TKxSkinLabel", TGraphicControl::StaticClass()).Build();
  return c;
}

TEST_F(CommTest, SkinnedControlsFoundByClassName) {
  TWinControl root(nullptr);
  TNamedEdit edit(nullptr);
  edit.SetParent(&root);
  TNamedLabel label(nullptr);
  label.SetParent(&edit);  // found below another control too
  TControl plain(nullptr);
  plain.SetParent(&root);
  std::vector<TControl*> found = DisableVclStyles(&root);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(std::find(found.begin(), found.end(), &edit), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), &label), found.end());
  EXPECT_TRUE(DisableVclStyles(nullptr).empty());
  label.SetParent(nullptr);
  edit.SetParent(nullptr);
  plain.SetParent(nullptr);
}

// ---- Colours, strings, files, paths, rectangles ----

TEST_F(CommTest, ColourConversions) {
  EXPECT_EQ(WebColorToTColor(0x112233), TColor(0x332211));
  EXPECT_EQ(WebColorToTColor(0xFF0000), TColor(0x0000FF));  // red byte lowest
  EXPECT_EQ(WebColorToTColor(0x0000FF), TColor(0xFF0000));
  EXPECT_EQ(std::uint32_t(WebColorToTColor(0x11223344u)), 0x44332211u);
  std::uint8_t r, g, b;
  TColor2RGB(TColor(RGB(10, 20, 30)), r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
}

TEST_F(CommTest, IsIntStringInPiecesOfFive) {
  struct Case {
    const char* s;
    bool expect;
  };
  for (Case c : {Case{"1234567890", true}, Case{"12a45", false}, Case{"", false}, Case{"7", true},
                 Case{"99999999999999999999", true}, Case{"12345-", false}, Case{"-1234", true},
                 Case{"12 45", false}, Case{"\xE4\xB8\x80" "2345", false}}) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(IsIntString(c.s), c.expect);
  }
}

TEST_F(CommTest, ExtractBetweenStrings) {
  TStringList src;
  src.SetText("head\n  [begin]  \nx = 1\n[END]\ntail\n[end]\n");
  TStringList dest;
  dest.Add("kept");
  EXPECT_TRUE(ExtractBetweenStrings(&src, dest, "[begin]", "[end]", false));
  EXPECT_EQ(dest.Text(), "kept\n  [begin]  \nx = 1\n[END]\n");
  TStringList exact;
  EXPECT_TRUE(ExtractBetweenStrings(&src, exact, "[begin]", "[end]", true));
  EXPECT_EQ(exact.Count(), 5);  // through the lower-case end mark
  // The end mark only before the start mark, a missing mark, nil or empty source: false, unchanged.
  TStringList rev;
  rev.SetText("[end]\n[begin]\nx\n");
  TStringList none;
  TStringList empty;
  EXPECT_FALSE(ExtractBetweenStrings(&rev, none, "[begin]", "[end]", false));
  EXPECT_FALSE(ExtractBetweenStrings(&src, none, "[nothing]", "[end]", false));
  EXPECT_FALSE(ExtractBetweenStrings(nullptr, none, "[begin]", "[end]", false));
  EXPECT_FALSE(ExtractBetweenStrings(&empty, none, "[begin]", "[end]", false));
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(CommTest, Utf8FilesAndPaths) {
  const std::string dir = testing::TempDir() + "kx_comm_files";
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/t.txt";
  WriteUTF8File("zwei\xC3\xBC\nlines", file);
  EXPECT_EQ(ReadUTF8File(file), "zwei\xC3\xBC\nlines\n");
  {
    std::ofstream bom(file, std::ios::binary);
    bom << "\xEF\xBB\xBF" "abc";
  }
  EXPECT_EQ(ReadUTF8File(file), "abc");
  try {
    ReadUTF8File(dir + "/missing.txt");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "File does not exist: " + dir + "/missing.txt");
  }
  EXPECT_THROW(ReadUTF8File(dir), Exception);  // a folder is no file
  EXPECT_EQ(GetAbsolutePathEx("/a/b/c", "../d/./e.txt"), "/a/b/d/e.txt");
  EXPECT_EQ(GetAbsolutePathEx("/a/b", "/x/y"), "/x/y");
  EXPECT_EQ(GetAbsolutePathEx("/a", std::string(300, 'n')), "");
  std::filesystem::remove_all(dir);
}

TEST_F(CommTest, InstallPathFromTheRegistry) {
  const std::string reg = testing::TempDir() + "kx_comm_registry.ini";
  std::remove(reg.c_str());
  kxwin::SetRegistryFile(reg);
  EXPECT_EQ(GetKxSkinInstallPath(), "");  // no key
  ASSERT_TRUE(kxwin::RegWriteString(HKEY_CURRENT_USER, "Software\\KxSkin", "Path27", "/opt/old"));
  EXPECT_EQ(GetKxSkinInstallPath(), "");  // key, but not this version's value
  ASSERT_TRUE(kxwin::RegWriteString(HKEY_CURRENT_USER, "Software\\KxSkin", "Path28", ""));
  EXPECT_EQ(GetKxSkinInstallPath(), "");  // an empty value is no folder (not the root)
  ASSERT_TRUE(kxwin::RegWriteString(HKEY_CURRENT_USER, "Software\\KxSkin", "Path28", "/opt/kxskin"));
  EXPECT_EQ(GetKxSkinInstallPath(), "/opt/kxskin/");
  ASSERT_TRUE(kxwin::RegWriteString(HKEY_CURRENT_USER, "Software\\KxSkin", "Path28", "/opt/kxskin/"));
  EXPECT_EQ(GetKxSkinInstallPath(), "/opt/kxskin/");
  kxwin::SetRegistryFile("");
  std::remove(reg.c_str());
}

TEST_F(CommTest, RectangleHelpers) {
  EXPECT_EQ(IntRect(TFloatRect{0.5f, 1.5f, 2.4f, 3.6f}), Rect(0, 2, 2, 4));
  const TRect r = Rect(2, 3, 12, 8);
  EXPECT_EQ(RectWidth(r), 10);
  EXPECT_EQ(RectHeight(r), 5);
  EXPECT_EQ(GetRectWidth(r), 10);
  EXPECT_EQ(GetRectHeight(r), 5);
  EXPECT_FLOAT_EQ(RectWidth(TFloatRect{1, 1, 3.5f, 2}), 2.5f);
  TRect m = r;
  IncRect(m, -2, 4);
  EXPECT_EQ(m, Rect(0, 7, 10, 12));
  EXPECT_TRUE(IsNullRect(NullRect()));
  EXPECT_TRUE(IsNullRect(Rect(0, 0, 5, 0)));
  EXPECT_FALSE(IsNullRect(Rect(0, 0, 1, 1)));
  // Borders count on all four sides.
  EXPECT_TRUE(PointInRect(Rect(0, 0, 10, 10), TPoint{10, 10}));
  EXPECT_TRUE(PointInRect(Rect(0, 0, 10, 10), TPoint{0, 0}));
  EXPECT_FALSE(PointInRect(Rect(0, 0, 10, 10), TPoint{11, 5}));
  EXPECT_TRUE(RectInRect(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)));
  EXPECT_FALSE(RectInRect(Rect(0, 0, 11, 10), Rect(0, 0, 10, 10)));
}

TEST_F(CommTest, ImageConversions) {
  TBitmap32 bmp(3, 2);
  bmp.Clear(Color32(10, 20, 30, 40));
  std::unique_ptr<TPngImage> png = ConvertBmpToPng(&bmp);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->ColorType(), COLOR_RGBALPHA);
  EXPECT_EQ(png->BitDepth(), 8);
  TBitmap32 back;
  png->AssignTo(back);
  EXPECT_EQ(kxtest::Hex(back.Pixel(2, 1)), kxtest::Hex(Color32(10, 20, 30, 40)));

  std::unique_ptr<TBitmap32> fromPng = PngToGPImage(png.get());
  ASSERT_TRUE(fromPng);
  EXPECT_EQ(kxtest::Hex(fromPng->Pixel(0, 0)), kxtest::Hex(Color32(10, 20, 30, 40)));
  TBitmap plain(2, 2);
  plain.Bitmap32().Clear(Color32(1, 2, 3, 0));
  std::unique_ptr<TBitmap32> fromBmp = BitToGPImage(&plain);  // 24-bit: opaque
  ASSERT_TRUE(fromBmp);
  EXPECT_EQ(kxtest::Hex(fromBmp->Pixel(1, 1)), kxtest::Hex(Color32(1, 2, 3)));
  plain.SetPixelFormat(pf32bit);
  plain.Bitmap32().Clear(Color32(1, 2, 3, 9));
  EXPECT_EQ(kxtest::Hex(BitToGPImage(&plain)->Pixel(0, 0)), kxtest::Hex(Color32(1, 2, 3, 9)));
  EXPECT_EQ(PngToGPImage(nullptr), nullptr);

  SetBitmapAlpha(&bmp, 77);
  EXPECT_EQ(kxtest::CountNot(bmp, bmp.BoundsRect(), Color32(0, 0, 0, 77)), 0);

  TCustomImageList list(nullptr, 2, 2);
  TBitmap32 icon(2, 2);
  icon.Clear(0);
  icon.SetPixel(1, 1, Color32(200, 0, 0, 128));
  list.AddBitmap32(icon);
  std::unique_ptr<TPngImage> fromList = GetPngFromImageList(&list, 0);
  ASSERT_TRUE(fromList);
  fromList->AssignTo(back);
  EXPECT_EQ(back.Pixel(0, 0) >> 24, 0u);  // transparent where the list image is
  EXPECT_EQ(kxtest::Hex(back.Pixel(1, 1)), kxtest::Hex(Color32(200, 0, 0, 128)));
  EXPECT_EQ(GetPngFromImageList(&list, 5), nullptr);
  EXPECT_EQ(GetPngFromImageList(nullptr, 0), nullptr);
}

}  // namespace
