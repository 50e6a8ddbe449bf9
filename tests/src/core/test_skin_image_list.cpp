// Skin image lists: stored form, refusal of malformed input, lookups, cache mode, FixPixelFormat.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gfx/Color32.h"
#include "helpers_core.h"
#include "uKxSkinImageList.h"
#include "vcl/Streaming.h"

namespace {

// Builds a w x h skin image whose pixels all come from kxtest::CoordColor(x, y, tag), so two
// images built with the same size and tag compare equal under SamePixels; the draw mode is dmBlend
// unless given.
std::unique_ptr<TKxSkinImage> Image(int w, int h, int tag, TDrawMode mode = dmBlend) {
  auto img = std::make_unique<TKxSkinImage>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->SetPixel(x, y, kxtest::CoordColor(x, y, tag));
  img->SetDrawMode(mode);
  return img;
}

// The sizes are compared before memcmp so a smaller bitmap's buffer is never read past its end;
// the buffers are compared as Width * Height * 4 bytes, e.g. 80 bytes for 5 x 4.
bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), std::size_t(a.Width()) * a.Height() * 4) == 0;
}

class SkinImageListTest : public ::testing::Test {
 protected:
  // The classes are registered before each test so reading text can create the list and its items
  // by class name; the name "Images" matches the hand-written texts below, which open with "object
  // Images: TKxSkinImageList".
  void SetUp() override {
    RegisterKxSkinImageListClasses();
    list = std::make_unique<TKxSkinImageList>(nullptr);
    list->SetName("Images");
  }
  // The image made here is freed when AddItem returns, so every later read of the item's pixels in
  // these tests depends on what the item itself holds after SetBitmap.
  TKxSkinBitmapItem* AddItem(const std::string& id, int w, int h, int tag, const std::string& descr = "") {
    TKxSkinBitmapItem* it = list->Bitmaps()->Add();
    it->SetResID(id);
    it->SetDescription(descr);
    auto img = Image(w, h, tag);
    it->SetBitmap(img.get());
    return it;
  }
  std::unique_ptr<TKxSkinImageList> list;
};

TEST_F(SkinImageListTest, StoredFormRoundTripsByteForByte) {
  AddItem("KxSkinA", 3, 2, 1, "first image");
  TKxSkinBitmapItem* b = AddItem("KxSkinB", 68, 17, 2);
  // A cached image keeps its resampler and drawing properties through the cache.
  b->DisableCacheMode();
  b->GetBitmap()->SetResamplerClassName("TLinearResampler");
  b->GetBitmap()->SetMasterAlpha(200);
  b->EnableCacheMode();
  ASSERT_TRUE(b->CacheMode());
  ASSERT_FALSE(b->HasBitmapObject());

  std::string text = ComponentToText(list.get());
  EXPECT_NE(text.find("ResID = 'KxSkinA'"), std::string::npos);
  EXPECT_NE(text.find("Description = 'first image'"), std::string::npos);
  EXPECT_NE(text.find("Bitmap.DrawMode = dmBlend"), std::string::npos);
  // Both resampler names must appear: item A keeps the nearest resampler and item B's linear one
  // survives the cache.
  EXPECT_NE(text.find("Bitmap.ResamplerClassName = 'TNearestResampler'"), std::string::npos);
  EXPECT_NE(text.find("Bitmap.ResamplerClassName = 'TLinearResampler'"), std::string::npos);
  // Width 68 (0x44), height 17 (0x11) as little-endian 32-bit integers open the 68 x 17 payload.
  std::size_t data = text.find("Bitmap.Data = {", text.find("'KxSkinB'"));
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(text.substr(text.find_first_not_of(" \n", data + 15), 16), "4400000011000000");

  TKxSkinImageList copy(nullptr);
  ReadComponentFromText(text, &copy);
  ASSERT_EQ(copy.Bitmaps()->Count(), 2);
  EXPECT_EQ(copy.Bitmaps()->Items(0)->Description(), "first image");
  EXPECT_TRUE(copy.Bitmaps()->Items(1)->CacheMode());  // run time, AutoCacheMode: cached on load
  EXPECT_TRUE(SamePixels(*copy.Bitmap(1), *Image(68, 17, 2)));
  EXPECT_EQ(copy.Bitmap(1)->MasterAlpha(), 200);
  // Writing the copy must give the text it was read from, byte for byte, cached item included.
  EXPECT_EQ(ComponentToText(&copy), text);
}

// An empty list writes "Bitmaps = <>"; reading that into a list holding one item leaves it with
// none, so a read replaces the items instead of appending.
TEST_F(SkinImageListTest, EmptyListRoundTripsAndClearsOnRead) {
  std::string empty = ComponentToText(list.get());
  EXPECT_NE(empty.find("Bitmaps = <>"), std::string::npos) << empty;
  AddItem("X", 2, 2, 0);
  ReadComponentFromText(empty, list.get());
  EXPECT_EQ(list->Bitmaps()->Count(), 0);
  EXPECT_EQ(ComponentToText(list.get()), empty);
}

// An item with no bitmap stays out of cache mode even when asked, writes no Bitmap.Data line and
// reads back as an empty bitmap.
TEST_F(SkinImageListTest, EmptyImageIsStoredWithoutDataAndNeverCached) {
  TKxSkinBitmapItem* it = list->Bitmaps()->Add();
  it->SetResID("Blank");
  it->EnableCacheMode();
  EXPECT_FALSE(it->CacheMode());
  std::string text = ComponentToText(list.get());
  EXPECT_EQ(text.find("Bitmap.Data"), std::string::npos);
  TKxSkinImageList copy(nullptr);
  ReadComponentFromText(text, &copy);
  ASSERT_EQ(copy.Bitmaps()->Count(), 1);
  EXPECT_TRUE(copy.Bitmap(0)->Empty());
}

// Writes the four bytes of v lowest first, each as two uppercase hex digits, the layout the stored
// header uses: 68 gives "44000000" and -2 (0xFFFFFFFE) gives "FEFFFFFF".
std::string Hex32(std::int32_t v) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t b = std::uint8_t(std::uint32_t(v) >> (8 * i));
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

// itemProps goes between the item's ResID and its end, so each property passed in must carry its
// own indentation and line break.
std::string ListWithItem(const std::string& itemProps) {
  return "object Images: TKxSkinImageList\n  Bitmaps = <\n    item\n      ResID = 'Bad'\n" + itemProps +
         "    end>\nend\n";
}

// The value holds the width and height header, then pixelBytes bytes of 0xFF; a well-formed 2 x 2
// image needs 16 pixel bytes.
std::string DataProp(std::int32_t w, std::int32_t h, std::size_t pixelBytes) {
  return "      Bitmap.Data = {" + Hex32(w) + Hex32(h) + std::string(pixelBytes * 2, 'F') + "}\n";
}

TEST_F(SkinImageListTest, MalformedInputIsRefusedAndLeavesTheListUntouched) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Traced: 15 and 17 bytes are one short and one over for 2 x 2; -2 x -2 gives 4 pixels, matching
  // 16 bytes; 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and so matches zero bytes.
  const Case cases[] = {
      {"data shorter than the header", ListWithItem("      Bitmap.Data = {01000000}\n")},
      {"one pixel byte missing", ListWithItem(DataProp(2, 2, 15))},
      {"one byte too many", ListWithItem(DataProp(2, 2, 17))},
      {"negative width", ListWithItem(DataProp(-2, 2, 16))},
      {"negative height with a matching product", ListWithItem(DataProp(-2, -2, 16))},
      {"sides whose 32-bit product wraps", ListWithItem(DataProp(65536, 65536, 0))},
      {"side beyond the limit", ListWithItem(DataProp(KxMaxStoredImageSide + 1, 1, 0))},
      {"zero width with a height", ListWithItem(DataProp(0, 5, 0))},
      {"unknown resampler", ListWithItem("      Bitmap.ResamplerClassName = 'TEvilResampler'\n")},
      {"unknown item property", ListWithItem("      Colour = 5\n")},
      {"unknown bitmap property", ListWithItem("      Bitmap.Palette = 1\n")},
      {"draw mode out of its names", ListWithItem("      Bitmap.DrawMode = dmXor\n")},
      {"string where binary data belongs", ListWithItem("      Bitmap.Data = 'abc'\n")},
      {"foreign class", "object Images: TStringList\nend\n"},
  };
  // The list holds one good item first so each refused read can be checked against the text it
  // wrote before.
  AddItem("Keep", 4, 3, 7, "kept");
  const std::string before = ComponentToText(list.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ReadComponentFromText(c.text, list.get()), EReadError);
    // A refused read must leave the list writing exactly the same text, so nothing from a
    // half-read item may remain.
    EXPECT_EQ(ComponentToText(list.get()), before);
  }
}

// The message must name the property and the declared size, and the error must carry a line number
// above zero.
TEST_F(SkinImageListTest, ErrorMessagesNameTheProblem) {
  try {
    ReadComponentFromText(ListWithItem(DataProp(2, 2, 15)), list.get());
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("Bitmap.Data"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("2 x 2"), std::string::npos) << e.Message();
    EXPECT_GT(e.Line(), 0);
  }
}

// One 1 x 1 pixel of four 0xFF bytes reads as 0xFFFFFFFF; a 0 x 0 image with no bytes is accepted
// and, read into the same list, replaces the earlier item with an empty bitmap.
TEST_F(SkinImageListTest, WellFormedEdgeSizesAreAccepted) {
  ReadComponentFromText(ListWithItem(DataProp(1, 1, 4)), list.get());
  ASSERT_EQ(list->Bitmaps()->Count(), 1);
  EXPECT_EQ(list->Bitmap(0)->Width(), 1);
  EXPECT_EQ(list->Bitmap(0)->Pixel(0, 0), 0xFFFFFFFFu);
  ReadComponentFromText(ListWithItem(DataProp(0, 0, 0)), list.get());
  EXPECT_TRUE(list->Bitmap(0)->Empty());
}

TEST_F(SkinImageListTest, LookupsCompareWholeNamesIgnoringCaseAndBlanks) {
  AddItem("KxSkinCheckedCheckbox_18", 2, 2, 1);
  AddItem("KxSkinCheckedCheckbox_h_18", 2, 2, 2);
  struct Case {
    const char* name;
    int index;
  };
  // Traced: case differences and the surrounding blanks and tab are ignored, but a reordered
  // suffix, a blank inside the name and the empty name all give -1.
  const Case cases[] = {
      {"KxSkinCheckedCheckbox_18", 0},   {"kxskincheckedcheckbox_18", 0}, {"  KXSKINCHECKEDCHECKBOX_H_18\t", 1},
      {"KxSkinCheckedCheckbox_18_h", -1}, {"KxSkinChecked Checkbox_18", -1}, {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list->IndexOfResID(c.name), c.index);
    // GetImageByResID must hand back the very object Bitmap returns for that index, or null when
    // the name is not found.
    EXPECT_EQ(list->GetImageByResID(c.name), c.index < 0 ? nullptr : list->Bitmap(c.index));
  }
}

// At run time a new item is cached straight away; its cache holds 4 bytes per pixel, 5 * 4 * 4 =
// 80 bytes.
TEST_F(SkinImageListTest, CacheModeAtRunTime) {
  TKxSkinBitmapItem* it = AddItem("A", 5, 4, 1);
  ASSERT_TRUE(it->CacheMode());
  EXPECT_FALSE(it->HasBitmapObject());
  EXPECT_EQ(it->BitmapCache().DataSize, 5 * 4 * 4);
  EXPECT_EQ(it->BitmapCache().Data.size(), 80u);

  // Reading a cached item's bitmap leaves it in cache mode, and repeated calls give the same
  // object.
  TKxSkinImage* first = it->GetBitmap();
  EXPECT_EQ(it->GetBitmap(), first);  // the same object while the item lives
  EXPECT_TRUE(it->CacheMode());
  EXPECT_TRUE(SamePixels(*first, *Image(5, 4, 1)));
  EXPECT_EQ(first->DrawMode(), dmBlend);

  // A new bitmap on a cached item: cached again, with the new pixels.
  auto next = Image(3, 3, 9);
  it->SetBitmap(next.get());
  EXPECT_TRUE(it->CacheMode());
  EXPECT_FALSE(it->HasBitmapObject());
  EXPECT_TRUE(SamePixels(*it->GetBitmap(), *next));

  // Turning AutoCacheMode off takes the existing item out of cache mode and a new bitmap no longer
  // caches it; EnableItemCacheMode and DisableItemCacheMode still switch one item by index.
  list->SetAutoCacheMode(false);
  EXPECT_FALSE(it->CacheMode());
  auto third = Image(2, 2, 3);
  it->SetBitmap(third.get());
  EXPECT_FALSE(it->CacheMode());
  list->EnableItemCacheMode(0);
  EXPECT_TRUE(it->CacheMode());
  list->DisableItemCacheMode(0);
  EXPECT_FALSE(it->CacheMode());
  EXPECT_TRUE(SamePixels(*it->GetBitmap(), *third));
}

// While designing, nothing caches: not a new item, not AutoCacheMode with an explicit
// EnableCacheMode, and not a list read back from its own text.
TEST_F(SkinImageListTest, DesignedListNeverCaches) {
  list->SetDesigning(true);
  TKxSkinBitmapItem* it = AddItem("A", 5, 4, 1);
  EXPECT_FALSE(it->CacheMode());
  list->SetAutoCacheMode(true);
  list->EnableCacheMode();
  EXPECT_FALSE(it->CacheMode());
  std::string text = ComponentToText(list.get());
  ReadComponentFromText(text, list.get());
  EXPECT_FALSE(list->Bitmaps()->Items(0)->CacheMode());
}

// A false AutoCacheMode is written as "AutoCacheMode = False", and the read copy keeps its items
// uncached.
TEST_F(SkinImageListTest, AutoCacheModeFalseIsStoredAndReadBack) {
  AddItem("A", 2, 2, 1);
  list->SetAutoCacheMode(false);
  std::string text = ComponentToText(list.get());
  EXPECT_NE(text.find("AutoCacheMode = False"), std::string::npos);
  TKxSkinImageList copy(nullptr);
  ReadComponentFromText(text, &copy);
  EXPECT_FALSE(copy.AutoCacheMode());
  EXPECT_FALSE(copy.Bitmaps()->Items(0)->CacheMode());
}

// Assign copies the ResID, description and pixels into a separate bitmap object, so the two items
// never share one.
TEST_F(SkinImageListTest, ItemAssignCopiesNameDescriptionAndPixels) {
  TKxSkinBitmapItem* a = AddItem("A", 3, 3, 4, "the a");
  TKxSkinBitmapItem* b = list->Bitmaps()->Add();
  b->Assign(a);
  EXPECT_EQ(b->ResID(), "A");
  EXPECT_EQ(b->Description(), "the a");
  EXPECT_TRUE(SamePixels(*b->GetBitmap(), *a->GetBitmap()));
  EXPECT_NE(b->GetBitmap(), a->GetBitmap());
}

TEST(FixPixelFormatTest, ClearsTransparentAndRepairsOnlyWhatTheRuleSays) {
  struct Case {
    TColor32 in;
    TDrawMode mode;
    TColor32 out;
  };
  // Traced: the repaired pixel matches each channel times 255 / alpha, rounded down and capped at
  // 255: 50 gives 127, 20 gives 51 and 200 gives 510, capped to 255.
  const Case cases[] = {
      {Color32(10, 20, 30, 0), dmBlend, 0},                         // invisible colour dropped
      {Color32(10, 20, 30, 0), dmOpaque, 0},                        // in any draw mode
      {Color32(200, 50, 20, 100), dmBlend, Color32(255, 127, 51, 100)},  // alpha below a channel
      {Color32(60, 50, 20, 100), dmBlend, Color32(60, 50, 20, 100)},     // channels within alpha
      {Color32(200, 50, 20, 100), dmOpaque, Color32(200, 50, 20, 100)},  // only blend-mode bitmaps
      {Color32(200, 50, 20, 255), dmBlend, Color32(200, 50, 20, 255)},   // opaque pixels stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kxtest::Hex(c.in));
    TBitmap32 b(1, 1);
    b.SetPixel(0, 0, c.in);
    b.SetDrawMode(c.mode);
    int changes = 0;
    b.OnChange = [&](TBitmap32&) { ++changes; };
    // OnChange must fire exactly once per call, even for pixels left as they were.
    FixPixelFormat(&b);
    EXPECT_EQ(kxtest::Hex(b.Pixel(0, 0)), kxtest::Hex(c.out));
    EXPECT_EQ(changes, 1);
  }
  // A null pointer and an empty bitmap must both be taken without failing.
  FixPixelFormat(nullptr);
  TBitmap32 empty;
  FixPixelFormat(&empty);
}

}  // namespace
