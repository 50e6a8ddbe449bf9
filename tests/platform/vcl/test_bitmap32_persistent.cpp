/*
 * Round-trips a small image list through the component text format to check how
 * TBitmap32Persistent stores a bitmap's draw mode, resampler and pixel data. TImgItem owns a
 * TBitmap32 and a TBitmap32Persistent that points at it, and publishes the latter as its Bitmap
 * object property, so that property's fields appear as dotted Bitmap.* lines under each collection
 * item. TImgList publishes its items as the Bitmaps collection. AddImage fills a bitmap with a
 * pattern whose colour at any pixel can be computed, so pixels can be checked after reading back.
 * The other tests feed malformed Bitmap.Data blocks through ReadComponentFromText and pass an
 * empty bitmap straight through WriteBitmapData and ReadBitmapData.
 */
#include <gtest/gtest.h>

#include <string>

#include "vcl/Bitmap32Persistent.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

namespace {

// An image list in miniature: a collection of named bitmaps, stored like the skin lists.
class TImgItem : public TCollectionItem {
  KX_CLASS(TImgItem)
 public:
  // FProps is handed a pointer to FBitmap, so reading the Bitmap property writes into FBitmap;
  // DataLoads counts how often the persistent reports finished pixel data.
  explicit TImgItem(TCollection* c) : TCollectionItem(c), FProps(&FBitmap) {
    FProps.OnDataLoaded = [this](TBitmap32Persistent*) { ++DataLoads; };
  }
  const std::string& ResID() const { return FResID; }
  void SetResID(const std::string& v) { FResID = v; }
  TBitmap32Persistent* BitmapProps() { return &FProps; }
  TBitmap32 FBitmap;
  int DataLoads = 0;

 private:
  std::string FResID;
  TBitmap32Persistent FProps;
};

class TImgList : public TComponent {
  KX_CLASS(TImgList)
 public:
  explicit TImgList(TComponent* o) : TComponent(o), FBitmaps(this, TImgItem::StaticClass()) {}
  TOwnedCollection* Bitmaps() { return &FBitmaps; }

 private:
  TOwnedCollection FBitmaps;
};

TClass TImgItem::StaticClass() {
  // The Object entry makes the streamer write the persistent's own properties with a Bitmap.
  // prefix rather than a nested object block.
  static const TClass c = TClassBuilder<TImgItem>("TImgItem", TCollectionItem::StaticClass())
                              .Item()
                              .Str("ResID", &TImgItem::ResID, &TImgItem::SetResID)
                              .Object("Bitmap", &TBitmap32Persistent::StaticClass, &TImgItem::BitmapProps)
                              .Build();
  return c;
}

TClass TImgList::StaticClass() {
  static const TClass c = TClassBuilder<TImgList>("TImgList", TComponent::StaticClass())
                              .Component()
                              .Object("Bitmaps", &TOwnedCollection::StaticClass, &TImgList::Bitmaps)
                              .Build();
  return c;
}

// Each pixel is (x*3, y*5, 7, 128 + (x+y) % 100); for example (10, 3) gives (30, 15, 7, 141),
// which the round-trip test checks.
TImgItem* AddImage(TImgList& l, const char* id, int w, int h) {
  auto* it = static_cast<TImgItem*>(l.Bitmaps()->Add());
  it->SetResID(id);
  it->FBitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) it->FBitmap.SetPixel(x, y, Color32(x * 3, y * 5, 7, 128 + (x + y) % 100));
  it->FBitmap.SetDrawMode(dmBlend);
  return it;
}

}  // namespace

TEST(Bitmap32Persistent, StoresDrawModeResamplerAndPixelData) {
  TImgList l(nullptr);
  l.SetName("KxSkinImageListMain");
  AddImage(l, "KxSkinCheckBox", 68, 17);
  std::string text = ComponentToText(&l);
  const std::string head =
            "object KxSkinImageListMain: TImgList\n"
            "  Bitmaps = <\n"
            "    item\n"
            "      ResID = 'KxSkinCheckBox'\n"
            "      Bitmap.DrawMode = dmBlend\n"
            "      Bitmap.ResamplerClassName = 'TNearestResampler'\n"
            "      Bitmap.Data = {\n"
            "        44000000110000";
  // The data block begins with the width and then the height as 32-bit little-endian values: 68 is
  // 44 and 17 is 11 in hex.
  EXPECT_EQ(text.substr(0, head.size()), head);
  // 8 + 68 * 17 * 4 = 4632 bytes = 9264 hex digits.
  std::size_t open = text.find("{\n"), close = text.find('}');
  std::size_t digits = 0;
  // Only hex digits are counted, so the line breaks and indentation the writer puts inside the
  // braces do not affect the total.
  for (std::size_t i = open; i < close; ++i) digits += std::isxdigit((unsigned char)text[i]) ? 1 : 0;
  EXPECT_EQ(digits, 9264u);
  EXPECT_NE(text.find("    end>\nend\n"), std::string::npos);

  TImgList back(nullptr);
  ReadComponentFromText(text, &back);
  ASSERT_EQ(back.Bitmaps()->Count(), 1);
  auto* it = static_cast<TImgItem*>(back.Bitmaps()->Items(0));
  EXPECT_EQ(it->FBitmap.Width(), 68);
  EXPECT_EQ(it->FBitmap.DrawMode(), dmBlend);
  EXPECT_EQ(it->FBitmap.Pixel(10, 3), Color32(30, 15, 7, 141));
  EXPECT_EQ(it->DataLoads, 1);
  // Writing the read-back list must reproduce the text exactly, so reading loses nothing the
  // writer stores.
  EXPECT_EQ(ComponentToText(&back), text);
}

TEST(Bitmap32Persistent, PixelDataIsCheckedAgainstItsHeader) {
  struct TCase {
    const char* Name;
    const char* Hex;
  };
  const TCase cases[] = {
      {"shorter than the header", "0100"},
      {"negative width", "FFFFFFFF01000000"},
      {"huge width and height", "FFFFFF7FFFFFFF7F00000000"},
      {"product overflowing 32 bits", "0000010000000100"},
      {"one pixel missing", "0200000001000000FFFFFFFF"},
      {"one byte too many", "0100000001000000FFFFFFFF00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TImgList l(nullptr);
    TImgItem* item = AddImage(l, "Keep", 3, 2);
    (void)item;
    std::string before = ComponentToText(&l);
    std::string text = std::string("object L: TImgList\n  Bitmaps = <\n    item\n      Bitmap.Data = {") + c.Hex +
                       "}\n    end>\nend\n";
    try {
      // The list already holds the "Keep" item; a rejected read must leave it exactly as it was,
      // which the text comparison below checks.
      ReadComponentFromText(text, &l);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Line(), 4) << e.Message();
    }
    EXPECT_EQ(ComponentToText(&l), before);
  }
}

TEST(Bitmap32Persistent, EmptyBitmapStoresAHeaderOnlyAndReadsBackEmpty) {
  TBitmap32 bmp(2, 2);
  TMemoryStream ms;
  TBitmap32 empty;
  // An empty bitmap still writes the 8-byte width and height header, with no pixel bytes after it.
  TBitmap32Persistent::WriteBitmapData(ms, empty);
  EXPECT_EQ(ms.Size(), 8);
  // Writing leaves the position at the end of the stream, so it must be rewound before reading.
  ms.SetPosition(0);
  TBitmap32Persistent::ReadBitmapData(ms, bmp);
  // Reading the zero-size header resizes the 2x2 target down to empty rather than leaving its old
  // pixels in place.
  EXPECT_TRUE(bmp.Empty());
}
