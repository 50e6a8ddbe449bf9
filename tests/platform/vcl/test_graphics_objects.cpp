/*
 * Checks the graphics objects: font size and height conversion, change notices and Assign for
 * fonts, pens and brushes, colour names, and bitmaps with scan lines, transparency and alpha. It
 * also checks pictures loaded by file extension and icons read from a hand-built DIB entry.
 * THolder carries a font, a pen and a picture as published object properties, so ComponentToText
 * and ReadComponentFromText write and read them as dotted sub-properties. Sample builds test
 * images, and Temp places the files they are saved to in the test temp directory, where each test
 * deletes what it wrote.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/Codecs.h"
#include "vcl/Graphics.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

namespace {

// A component that owns its font, picture and pen by value and hands out pointers to them; each
// test builds it on the stack, and nothing else frees these objects.
class THolder : public TComponent {
  KX_CLASS(THolder)
 public:
  explicit THolder(TComponent* o) : TComponent(o) {}
  TFont* Font() { return &FFont; }
  TPicture* Picture() { return &FPicture; }
  TPen* Pen() { return &FPen; }

 private:
  TFont FFont;
  TPicture FPicture;
  TPen FPen;
};

TClass THolder::StaticClass() {
  // The Object entries make Font, Pen and Picture streamable; in the stored text shown below, an
  // empty picture writes nothing, and the pen writes only its non-default Width.
  static const TClass c = TClassBuilder<THolder>("THolder", TComponent::StaticClass())
                              .Component()
                              .Object("Font", &TFont::StaticClass, &THolder::Font)
                              .Object("Pen", &TPen::StaticClass, &THolder::Pen)
                              .Object("Picture", &TPicture::StaticClass, &THolder::Picture)
                              .Build();
  return c;
}

TBitmap32 Sample(int w, int h, bool alpha) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(x * 40, y * 40, 100, alpha ? 60 + x * 30 : 255));
  return b;
}

std::string Temp(const std::string& name) { return testing::TempDir() + name; }

}  // namespace

TEST(Font, SizeAndHeightFollowThe96DpiRule) {
  const struct {
    int Size, Height;
  } table[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}, {72, -96}, {-20, 27}};
  for (auto t : table) {
    TFont f;
    f.SetSize(t.Size);
    EXPECT_EQ(f.Height(), t.Height) << t.Size;
    EXPECT_EQ(f.Size(), t.Size) << t.Size;
  }
  TFont f;
  EXPECT_EQ(f.Name(), "Tahoma");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Color(), clWindowText);
  EXPECT_EQ(f.Charset(), DEFAULT_CHARSET);
}

TEST(Font, OnChangeFiresOncePerRealChangeAndAssignCopiesEverything) {
  TFont f;
  int changes = 0;
  f.OnChange = [&](TObject* s) {
    EXPECT_EQ(s, &f);
    ++changes;
  };
  // These three calls change nothing: 8 and Tahoma are the defaults, and an empty name is not
  // applied, so no notice fires.
  f.SetSize(8);  // unchanged
  f.SetName("");  // ignored
  f.SetName("Tahoma");
  EXPECT_EQ(changes, 0);
  f.SetStyle({fsBold, fsUnderline});
  f.SetColor(clRed);
  f.SetSize(12);
  // One notice for each of style, colour and size.
  EXPECT_EQ(changes, 3);
  TFont g;
  g.Assign(&f);
  EXPECT_EQ(g.Height(), -16);
  EXPECT_TRUE(g.Style() == (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(g.Color(), clRed);
  changes = 0;
  f.Assign(&g);  // same values: no notice
  EXPECT_EQ(changes, 0);
  TPen p;
  // A font only takes values from another font; a pen raises EConvertError.
  EXPECT_THROW(f.Assign(&p), EConvertError);
}

TEST(Font, StoredAsSubPropertiesWithCharsetAndColourNames) {
  THolder h(nullptr);
  h.SetName("H");
  h.Font()->SetStyle({fsItalic});
  h.Pen()->SetWidth(3);
  std::string text = ComponentToText(&h);
  // The font writes every property, defaults included, while the pen writes only its changed
  // Width, and an empty picture writes no line at all.
  EXPECT_EQ(text,
            "object H: THolder\n"
            "  Font.Charset = DEFAULT_CHARSET\n"
            "  Font.Color = clWindowText\n"
            "  Font.Height = -11\n"
            "  Font.Name = 'Tahoma'\n"
            "  Font.Style = [fsItalic]\n"
            "  Pen.Width = 3\n"
            "end\n");
  THolder back(nullptr);
  ReadComponentFromText(text, &back);
  // Writing what was read gives the same text back, so the round trip loses nothing.
  EXPECT_EQ(ComponentToText(&back), text);
  // Size is accepted on reading (and turned into Height); charsets read by name or number.
  ReadComponentFromText("object H: THolder\n  Font.Size = 12\n  Font.Charset = GB2312_CHARSET\nend", &back);
  // Size 12 is turned into height -16, by the same 96 dpi rule as above.
  EXPECT_EQ(back.Font()->Height(), -16);
  EXPECT_EQ(back.Font()->Charset(), GB2312_CHARSET);
  ReadComponentFromText("object H: THolder\n  Font.Charset = 77\nend", &back);
  // A numeric charset is accepted and then holds the matching named value.
  EXPECT_EQ(back.Font()->Charset(), MAC_CHARSET);
  EXPECT_THROW(ReadComponentFromText("object H: THolder\n  Font.Charset = NO_CHARSET\nend", &back), EReadError);
  // Unknown names and numbers past the byte range of a charset both raise EReadError.
  EXPECT_THROW(ReadComponentFromText("object H: THolder\n  Font.Charset = 256\nend", &back), EReadError);
}

TEST(Colors, NamesAndValues) {
  const struct {
    TColor Color;
    const char* Text;
  } table[] = {{clBlack, "clBlack"}, {clWhite, "clWhite"}, {clBtnFace, "clBtnFace"}, {clNone, "clNone"},
               {clDefault, "clDefault"}, {clMoneyGreen, "clMoneyGreen"}, {0x00123456, "$00123456"},
               {TColor(0x80000001), "$80000001"}};
  for (auto t : table) {
    // Known colours are written by name, and any other value as a '$' and eight hex digits; each
    // text converts back to the same colour.
    EXPECT_EQ(ColorToString(t.Color), t.Text);
    EXPECT_EQ(StringToColor(t.Text), t.Color) << t.Text;
  }
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  // Reading ignores case and takes plain decimal numbers as well as names.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("clNotAColour"), EConvertError);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // A system colour resolves to its current RGB value, while a plain colour such as clRed passes
  // through unchanged.
  EXPECT_EQ(ColorToRGB(clBtnFace), WinColor(Color32(clBtnFace)));
  EXPECT_GE(ColorToRGB(clBtnFace), 0);
}

TEST(PenAndBrush, SettersRaiseOnChange) {
  TPen p;
  int n = 0;
  p.OnChange = [&](TObject*) { ++n; };
  // A width of 0 is clamped to 1, which is already the width, so only the next two setters give
  // notices.
  p.SetWidth(0);  // clamps to 1: unchanged
  p.SetWidth(2);
  p.SetStyle(psDot);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(p.Width(), 2);
  TBrush b;
  b.SetStyle(bsClear);
  b.SetColor(clRed);
  EXPECT_EQ(b.Style(), bsSolid);  // a colour makes a clear brush solid again
  TBrush c;
  c.Assign(&b);
  EXPECT_EQ(c.Color(), clRed);
}

TEST(Bitmap, SizeScanLinesAndTransparentDrawing) {
  TBitmap bmp(4, 3);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  // Scan lines hold Color32 values.
  bmp.ScanLine(0)[0] = Color32(255, 0, 0);
  bmp.SetSize(6, 2);
  EXPECT_EQ(bmp.ScanLine(0)[0], Color32(255, 0, 0));  // the overlapping part is kept
  EXPECT_EQ(bmp.ScanLine(1)[5], Color32(0, 0, 0));
  // After resizing to 6 by 2, rows 0 and 1 exist, and asking for row 2 raises
  // EInvalidGraphicOperation.
  EXPECT_THROW(bmp.ScanLine(2), EInvalidGraphicOperation);
  EXPECT_EQ(bmp.TransparentColor(), clBlack);  // bottom-left pixel
  bmp.SetTransparent(true);
  TBitmap32 target(6, 2);
  target.Clear(Color32(0, 0, 255));
  // In automatic mode the key is the bottom-left pixel, black here, so only the red pixel covers
  // the blue target.
  bmp.Draw(target, Rect(0, 0, 6, 2));
  EXPECT_EQ(target.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(target.Pixel(3, 1), Color32(0, 0, 255));  // black is the key colour
  // Setting a colour explicitly switches to fixed mode: red becomes the key, and the black pixels
  // now cover the target.
  bmp.SetTransparentColor(clRed);
  EXPECT_EQ(bmp.TransparentMode(), tmFixed);
  target.Clear(Color32(0, 0, 255));
  bmp.Draw(target, Rect(0, 0, 6, 2));
  EXPECT_EQ(target.Pixel(0, 0), Color32(0, 0, 255));
  EXPECT_EQ(target.Pixel(3, 1), Color32(0, 0, 0));
}

TEST(Bitmap, ThirtyTwoBitAlphaBlendsAndStreamsAsBmp) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetAlphaFormat(afDefined);
  bmp.SetSize(2, 1);
  bmp.ScanLine(0)[0] = Color32(255, 255, 255, 128);
  bmp.ScanLine(0)[1] = Color32(255, 255, 255, 0);
  TBitmap32 target(2, 1);
  target.Clear(Color32(0, 0, 0));
  // With afDefined, pixels are blended by their own alpha: white at 128 over black gives a red of
  // about 128, and alpha 0 leaves the target black.
  bmp.Draw(target, Rect(0, 0, 2, 1));
  EXPECT_NEAR(RedComponent(target.Pixel(0, 0)), 128, 2);
  EXPECT_EQ(target.Pixel(1, 0), Color32(0, 0, 0));
  TMemoryStream ms;
  bmp.SaveToStream(ms);
  ms.SetPosition(0);
  TBitmap back;
  back.LoadFromStream(ms);
  EXPECT_EQ(back.PixelFormat(), pf32bit);
  // The BMP round trip keeps both the 32-bit format and the alpha channel of each pixel.
  EXPECT_EQ(back.ScanLine(0)[0], bmp.ScanLine(0)[0]);
  TStringStream junk("not an image");
  EXPECT_THROW(back.LoadFromStream(junk), EInvalidGraphic);
  // A failed load leaves the earlier image in place.
  EXPECT_EQ(back.Width(), 2);
}

TEST(Picture, ChoosesTheGraphicByExtensionAndStoresItsData) {
  TBitmap32 src = Sample(5, 4, true);
  SavePNG(src, Temp("vcl_pic.png"));
  SaveJPEG(Sample(8, 8, false), Temp("vcl_pic.jpg"));
  SaveBMP(src, Temp("vcl_pic.bmp"), false);
  {
    TIcon icon;
    TPngGraphic png;
    png.LoadFromFile(Temp("vcl_pic.png"));
    icon.Assign(&png);
    // The icon file is made from the PNG, so its entry is 5 pixels wide like the PNG sample.
    icon.SaveToFile(Temp("vcl_pic.ico"));
  }
  const struct {
    const char* File;
    TClass Class;
    int W;
  } table[] = {{"vcl_pic.png", TPngGraphic::StaticClass(), 5},
               {"vcl_pic.jpg", TJPEGImage::StaticClass(), 8},
               {"vcl_pic.bmp", TBitmap::StaticClass(), 5},
               {"vcl_pic.ico", TIcon::StaticClass(), 5}};
  for (auto t : table) {
    TPicture pic;
    int changes = 0;
    pic.OnChange = [&](TObject*) { ++changes; };
    // The graphic class is chosen from the file's extension, and loading fires OnChange at least
    // once.
    pic.LoadFromFile(Temp(t.File));
    ASSERT_NE(pic.Graphic(), nullptr);
    EXPECT_EQ(pic.Graphic()->ClassType(), t.Class) << t.File;
    EXPECT_EQ(pic.Width(), t.W);
    EXPECT_GE(changes, 1);
  }
  TPicture pic;
  pic.LoadFromFile(Temp("vcl_pic.png"));
  TBitmap32 drawn(5, 4);
  drawn.Clear(0);
  pic.Graphic()->Draw(drawn, Rect(0, 0, 5, 4));
  // Drawing into a cleared bitmap keeps the source's alpha.
  EXPECT_EQ(AlphaComponent(drawn.Pixel(2, 1)), AlphaComponent(src.Pixel(2, 1)));
  // A .gif name raises EInvalidGraphic.
  EXPECT_THROW(pic.LoadFromFile(Temp("vcl_pic.gif")), EInvalidGraphic);
  {
    TFileStream f(Temp("vcl_bad.png"), fmCreate);
    // The file has a .png name, but its content cannot be decoded, so loading it must fail.
    f.WriteBuffer("\x89PNG\r\n\x1a\nbroken", 14);
  }
  EXPECT_THROW(pic.LoadFromFile(Temp("vcl_bad.png")), EInvalidGraphic);
  EXPECT_EQ(pic.Graphic()->ClassType(), TPngGraphic::StaticClass());  // unchanged after the failure

  THolder h(nullptr);
  h.SetName("H");
  h.Picture()->Assign(&pic);
  std::string text = ComponentToText(&h);
  // Picture data is stored as a binary block that begins with the graphic's class name.
  EXPECT_NE(text.find("  Picture.Data = {\n    0954506E67496D616765"), std::string::npos);  // length 9, "TPngImage"
  THolder back(nullptr);
  ReadComponentFromText(text, &back);
  ASSERT_NE(back.Picture()->Graphic(), nullptr);
  TBitmap32 a, b;
  pic.Graphic()->AssignToBitmap32(a);
  back.Picture()->Graphic()->AssignToBitmap32(b);
  ASSERT_EQ(a.Width(), b.Width());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) EXPECT_EQ(a.Pixel(x, y), b.Pixel(x, y));
  // A Data block that the reader cannot turn into a graphic raises EReadError.
  EXPECT_THROW(ReadComponentFromText("object H: THolder\n  Picture.Data = {0454466F6F00}\nend", &back), EReadError);
  // Asking the picture for a Bitmap replaces its PNG with a bitmap, so the stored class becomes
  // TBitmap and its width becomes 3.
  h.Picture()->Bitmap()->SetSize(3, 2);
  THolder back2(nullptr);
  ReadComponentFromText(ComponentToText(&h), &back2);
  EXPECT_EQ(back2.Picture()->Graphic()->ClassType(), TBitmap::StaticClass());
  EXPECT_EQ(back2.Picture()->Width(), 3);
  for (const char* f : {"vcl_pic.png", "vcl_pic.jpg", "vcl_pic.bmp", "vcl_pic.ico", "vcl_bad.png"}) DeleteFile(Temp(f));
}

TEST(Icon, ReadsDibEntriesWithTheirMask) {
  // A 2x2 24-bit DIB icon: colour rows bottom-up, then a 1-bit AND mask (top-left transparent).
  std::vector<std::uint8_t> f = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 24, 0};
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(std::uint8_t(v >> (8 * i)));
  };
  std::vector<std::uint8_t> dib;
  auto d32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) dib.push_back(std::uint8_t(v >> (8 * i)));
  };
  d32(40);
  d32(2);
  d32(4);
  dib.push_back(1), dib.push_back(0), dib.push_back(24), dib.push_back(0);
  for (int i = 0; i < 6; ++i) d32(0);
  // Colour rows (bottom row first), 2 pixels of B,G,R + 2 padding bytes each.
  for (std::uint8_t b : {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}) dib.push_back(b);
  // Mask rows (bottom first), 4 bytes each: bottom row opaque, top row: first pixel transparent.
  for (std::uint8_t b : {0, 0, 0, 0, 0x80, 0, 0, 0}) dib.push_back(b);
  // The entry's data size and offset come after the directory header, and the DIB itself follows
  // them.
  put32(std::uint32_t(dib.size()));
  put32(22);
  f.insert(f.end(), dib.begin(), dib.end());
  TMemoryStream ms;
  ms.WriteBuffer(f.data(), std::int64_t(f.size()));
  ms.SetPosition(0);
  TIcon icon;
  icon.LoadFromStream(ms);
  TBitmap32 px;
  icon.AssignToBitmap32(px);
  ASSERT_EQ(px.Width(), 2);
  EXPECT_EQ(px.Pixel(0, 0), 0u);                     // masked
  EXPECT_EQ(px.Pixel(1, 0), Color32(255, 255, 255));  // top row, second pixel
  // Rows are flipped on reading, so the bottom colour row stored first becomes y = 1.
  EXPECT_EQ(px.Pixel(0, 1), Color32(255, 0, 0));     // bottom row, first pixel
  // A directory that points outside the file is refused.
  f[18] = 0xFF;
  TMemoryStream bad;
  bad.WriteBuffer(f.data(), std::int64_t(f.size()));
  bad.SetPosition(0);
  EXPECT_THROW(icon.LoadFromStream(bad), EInvalidGraphic);
  // The refused stream leaves the icon loaded before it, still 2 pixels wide.
  EXPECT_EQ(icon.Width(), 2);
}
