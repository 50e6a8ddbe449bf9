// Resource manager: lookup order and name indexes, editing, backup/grey/restore, frame strips
// following gResVersion, skin files written and read back, display-scale names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gfx/Codecs.h"
#include "gfx/Color32.h"
#include "test_res_manager_fixture.h"
#include "uKxSkinLinkResDM.h"
#include "uKxSkinResDM.h"
#include "vcl/SysUtils.h"

namespace {

using kxtest::ResManagerTest;
using kxtest::SamePixels;
using kxtest::TaggedImage;

// ---- Lookup table ----

struct LookupCase {
  const char* Name;
  const char* Expected;  // ResID of the catalogue item found, nullptr for none
};

TEST_F(ResManagerTest, LookupTableCaseBlanksAndWholeNames) {
  const LookupCase cases[] = {
      {"KxSkinBtn_close", "KxSkinBtn_close"},
      {"  KxSkinBtn_close  ", "KxSkinBtn_close"},
      {"\tkxskinbtn_CLOSE\r\n", "KxSkinBtn_close"},
      {"KXSKINCHECKEDCHECKBOX_H_18", "KxSkinCheckedCheckbox_h_18"},
      {"KxSkinCheckedCheckbox_18_h", nullptr},  // suffix parts in another order
      {"KxSkinBtn_clos", nullptr},
      {"KxSkin Btn_close", nullptr},  // inner blanks count
      {"", nullptr},
      {"   ", nullptr},
      {"a.b", nullptr},  // dotted, names no file, in no list
      {"KxSkinBtn_close.png", nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(std::string("name '") + c.Name + "'");
    TKxSkinImage* img = Mgr()->GetImageByName(c.Name);
    if (!c.Expected) {
      EXPECT_EQ(img, nullptr);
      EXPECT_EQ(Mgr()->IndexOfRes(c.Name), -1);
      continue;
    }
    int i = Main()->IndexOfResID(c.Expected);
    ASSERT_GE(i, 0);
    EXPECT_EQ(Main()->Bitmaps()->Items(i)->ResID(), c.Expected);
    EXPECT_EQ(Mgr()->IndexOfRes(c.Name), i);
    EXPECT_EQ(img, Main()->Bitmap(i));  // the list's own image, not a copy
  }
  TKxSkinImage* close = Mgr()->GetImageByName("KxSkinBtn_close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->Width(), 117);
  EXPECT_EQ(close->Height(), 19);
}

TEST_F(ResManagerTest, EveryCatalogueNameResolvesToItsOwnItem) {
  TKxSkinBitmapCollection* items = Main()->Bitmaps();
  ASSERT_EQ(items->Count(), 84);
  for (int i = 0; i < items->Count(); ++i) {
    const std::string& id = items->Items(i)->ResID();
    EXPECT_EQ(Mgr()->IndexOfRes(LowerCase(id)), i) << id;
    EXPECT_EQ(Mgr()->GetImageByName(" " + UpperCase(id) + " "), Main()->Bitmap(i)) << id;
  }
}

TEST_F(ResManagerTest, DottedNameThatIsNoFileFallsThroughToTheLists) {
  TBitmap32 img = TaggedImage(4, 3, 7);
  int i = Mgr()->AddRes(&img, "a.b");
  ASSERT_GE(i, 0);
  ASSERT_FALSE(FileExists("a.b"));
  TKxSkinImage* found = Mgr()->GetImageByName("A.B");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, Main()->Bitmap(i));
  EXPECT_TRUE(SamePixels(*found, img));
  EXPECT_EQ(Mgr()->RunTimeImageList()->Bitmaps()->Count(), 0);  // no file was loaded
}

TEST_F(ResManagerTest, ImageFilesLoadOnceIntoTheRunTimeCache) {
  TBitmap32 src = TaggedImage(5, 4, 3);
  std::string png = TempPath("icon.png");
  SavePNG(src, png, true);

  TKxSkinImage* a = Mgr()->GetImageByName(png);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(SamePixels(*a, src));
  EXPECT_EQ(a->DrawMode(), dmBlend);  // the PNG has alpha
  EXPECT_EQ(Mgr()->IndexOfFileName_RunTime(png), 0);
  // Served from the cache afterwards, even when the file is gone.
  std::filesystem::remove(png);
  EXPECT_EQ(Mgr()->GetImageByFileName(png), a);
  EXPECT_EQ(Mgr()->RunTimeImageList()->Bitmaps()->Count(), 1);

  // An unreadable file resolves to nothing instead of raising, and is not cached.
  std::string bad = WriteTemp("broken.png", "not a png");
  EXPECT_EQ(Mgr()->GetImageByName(bad), nullptr);
  EXPECT_EQ(Mgr()->IndexOfFileName_RunTime(bad), -1);
}

TEST_F(ResManagerTest, RelativeNamesResolveInTheDesignFolder) {
  TBitmap32 src = TaggedImage(6, 2, 9);
  std::filesystem::create_directories(FDir / "skin");
  SavePNG(src, TempPath("skin/pic.png"), true);
  const std::string rel = "skin\\pic.png";  // folder names as applications write them
  EXPECT_EQ(Mgr()->GetImageByName(rel), nullptr);  // no design folder yet
  gKxDesignBasePath = FDir.string();
  TKxSkinImage* img = Mgr()->GetImageByName(rel);
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(SamePixels(*img, src));
  // ".." is resolved by the path combination.
  gKxDesignBasePath = (FDir / "other").string();
  EXPECT_EQ(Mgr()->GetImageByName("../skin/pic.png"), img);
}

TEST_F(ResManagerTest, OnGetImageSuppliesAndReplaces) {
  TKxSkinImage own(2, 2);
  std::vector<std::pair<std::string, TKxSkinImage*>> calls;
  Mgr()->SetOnGetImage([&](TObject* sender, const std::string& id, TKxSkinImage*& image) {
    EXPECT_EQ(sender, Mgr());
    calls.emplace_back(id, image);
    if (id == "MyAppImage" || id == " KxSkinButton") image = &own;
  });
  // Supplies an image for a name that matched nothing.
  EXPECT_EQ(Mgr()->GetImageByName("MyAppImage"), &own);
  // Replaces an image that was found; the handler sees the name exactly as passed and the find.
  TKxSkinImage* button = Main()->GetImageByResID("KxSkinButton");
  EXPECT_EQ(Mgr()->GetImageByName(" KxSkinButton"), &own);
  // Leaves others alone, and is called for misses too.
  EXPECT_EQ(Mgr()->GetImageByName("KxSkinBtn_max"), Main()->GetImageByResID("KxSkinBtn_max"));
  EXPECT_EQ(Mgr()->GetImageByName("Nothing"), nullptr);
  // A blank name returns before the event.
  EXPECT_EQ(Mgr()->GetImageByName("  "), nullptr);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], std::make_pair(std::string("MyAppImage"), static_cast<TKxSkinImage*>(nullptr)));
  EXPECT_EQ(calls[1], std::make_pair(std::string(" KxSkinButton"), button));
  EXPECT_EQ(calls[3], std::make_pair(std::string("Nothing"), static_cast<TKxSkinImage*>(nullptr)));
}

TEST_F(ResManagerTest, LookupsStayRightAfterDirectListEdits) {
  TKxSkinBitmapCollection* items = Main()->Bitmaps();
  ASSERT_NE(Mgr()->GetImageByName("KxSkinCheckBox"), nullptr);  // index built

  // Delete the first item behind the manager's back.
  items->Delete(0);
  EXPECT_EQ(Mgr()->GetImageByName("KxSkinCheckBox"), nullptr);
  EXPECT_EQ(Mgr()->IndexOfRes("KxSkinButton"), Main()->IndexOfResID("KxSkinButton"));

  // Rename an item (count unchanged).
  int i = Main()->IndexOfResID("KxSkinBtn_max");
  items->Items(i)->SetResID("Renamed");
  EXPECT_EQ(Mgr()->IndexOfRes("KxSkinBtn_max"), -1);
  EXPECT_EQ(Mgr()->IndexOfRes("renamed"), i);

  // Delete one item and add another inside an update: count unchanged.
  items->BeginUpdate();
  items->Delete(Main()->IndexOfResID("KxSkinBtn_mini"));
  TKxSkinBitmapItem* added = items->Add();
  added->SetResID("Newcomer");
  items->EndUpdate();
  EXPECT_EQ(Mgr()->IndexOfRes("KxSkinBtn_mini"), -1);
  EXPECT_EQ(Mgr()->IndexOfRes("NEWCOMER"), added->Index());

  // Move items inside an update: positions change without the list reporting it yet.
  items->BeginUpdate();
  items->Items(items->Count() - 1)->SetIndex(0);
  int restore = Main()->IndexOfResID("KxSkinBtn_restore");
  EXPECT_EQ(Mgr()->IndexOfRes("Newcomer"), 0);
  EXPECT_EQ(Mgr()->IndexOfRes("KxSkinBtn_restore"), restore);
  items->EndUpdate();
  for (int k = 0; k < items->Count(); ++k) EXPECT_EQ(Mgr()->IndexOfRes(items->Items(k)->ResID()), k);
}

TEST_F(ResManagerTest, DuplicateNamesResolveToTheFirstItem) {
  TBitmap32 a = TaggedImage(3, 3, 1), b = TaggedImage(3, 3, 2);
  int first = Mgr()->AddRes(&a, "Twin");
  int second = Mgr()->AddRes(&b, "TWIN");
  ASSERT_LT(first, second);
  EXPECT_EQ(Mgr()->IndexOfRes("twin"), first);
  Main()->Bitmaps()->Delete(first);
  EXPECT_EQ(Mgr()->IndexOfRes("twin"), second - 1);
}

// ---- Editing ----

TEST_F(ResManagerTest, AddReplaceDeleteAndTheVersion) {
  TBitmap32 img = TaggedImage(8, 5, 4);
  std::int32_t v0 = gResVersion;
  int i = Mgr()->AddRes(&img, "KxAppLogo", "the logo");
  EXPECT_EQ(i, 84);
  EXPECT_GT(gResVersion, v0);
  TKxSkinImage* got = Mgr()->GetImageByName("kxapplogo");
  ASSERT_NE(got, nullptr);
  EXPECT_NE(static_cast<TBitmap32*>(got), &img);  // a copy
  EXPECT_TRUE(SamePixels(*got, img));
  EXPECT_EQ(Main()->Bitmaps()->Items(i)->Description(), "the logo");

  // Unknown names: -1, no version move.
  std::int32_t v1 = gResVersion;
  EXPECT_EQ(Mgr()->ReplaceRes("NoSuchImage", &img), -1);
  EXPECT_EQ(Mgr()->ReplaceRes("NoSuchImage", TempPath("x.png")), -1);
  EXPECT_EQ(gResVersion, v1);

  TBitmap32 other = TaggedImage(2, 9, 5);
  EXPECT_EQ(Mgr()->ReplaceRes(" KXAPPLOGO ", &other), i);
  EXPECT_GT(gResVersion, v1);
  EXPECT_TRUE(SamePixels(*Mgr()->GetImageByName("KxAppLogo"), other));
  EXPECT_EQ(Main()->Bitmaps()->Items(i)->ResID(), "KxAppLogo");

  // Replace from a file keeps the item's name and description.
  TBitmap32 third = TaggedImage(3, 3, 6);
  std::string png = TempPath("third.png");
  SavePNG(third, png, true);
  EXPECT_EQ(Mgr()->ReplaceRes("KxAppLogo", png, "IgnoredName", "ignored"), i);
  EXPECT_TRUE(SamePixels(*Mgr()->GetImageByName("KxAppLogo"), third));
  EXPECT_EQ(Main()->Bitmaps()->Items(i)->Description(), "the logo");

  std::int32_t v2 = gResVersion;
  Mgr()->Delete("kxapplogo");
  EXPECT_EQ(Mgr()->GetImageByName("KxAppLogo"), nullptr);
  EXPECT_GT(gResVersion, v2);
  EXPECT_EQ(Main()->Bitmaps()->Count(), 84);
}

TEST_F(ResManagerTest, AddResFromFiles) {
  TBitmap32 src = TaggedImage(7, 3, 8);
  std::string png = TempPath("Folder/Star.png");
  std::filesystem::create_directories(FDir / "Folder");
  SavePNG(src, png, true);
  int i = Mgr()->AddRes(png, "");  // empty name: the file's base name
  ASSERT_GE(i, 0);
  EXPECT_EQ(Main()->Bitmaps()->Items(i)->ResID(), "Star");
  EXPECT_TRUE(SamePixels(*Mgr()->GetImageByName("star"), src));
  EXPECT_EQ(Mgr()->GetImageByName("star")->DrawMode(), dmBlend);

  // An opaque PNG is drawn opaque; a BMP goes through the bitmap loader.
  TBitmap32 opaque = kxtest::CoordBitmap(3, 2, 1);
  SavePNG(opaque, TempPath("flat.png"), false);
  EXPECT_EQ(Mgr()->GetImageByName(TempPath("flat.png"))->DrawMode(), dmOpaque);
  SaveBMP(opaque, TempPath("flat.bmp"), false);
  int b = Mgr()->AddRes(TempPath("flat.bmp"), "FlatBmp");
  TKxSkinImage* bmp = Mgr()->GetImageByName("FlatBmp");
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(b, Mgr()->IndexOfRes("FlatBmp"));
  EXPECT_TRUE(SamePixels(*bmp, opaque));

  // Loader errors pass through and add nothing.
  std::string bad = WriteTemp("bad.png", "garbage");
  EXPECT_THROW(Mgr()->AddRes(bad, "Bad"), EImageError);
  EXPECT_EQ(Mgr()->IndexOfRes("Bad"), -1);
}

TEST_F(ResManagerTest, RunTimeEntriesAreRemovedByName) {
  TBitmap32 src = TaggedImage(2, 2, 1);
  std::string png = TempPath("r.png");
  SavePNG(src, png, true);
  ASSERT_NE(Mgr()->GetImageByName(png), nullptr);
  std::int32_t v = gResVersion;
  Mgr()->Delete(png);  // not in the skin list: the cache entry goes
  EXPECT_EQ(Mgr()->IndexOfFileName_RunTime(png), -1);
  // A frame strip may hold the freed image: the version moves so it re-resolves.
  EXPECT_GT(gResVersion, v);
  ASSERT_NE(Mgr()->GetImageByName(png), nullptr);
  Mgr()->RemoveResID_RunTime(png);
  EXPECT_EQ(Mgr()->RunTimeImageList()->Bitmaps()->Count(), 0);
}

TEST_F(ResManagerTest, BeginEndUpdateReportsOnce) {
  std::int32_t v = gResVersion;
  Mgr()->BeginUpdate();
  Main()->Bitmaps()->Delete(0);
  Main()->Bitmaps()->Delete(0);
  EXPECT_EQ(gResVersion, v);
  Mgr()->EndUpdate();
  EXPECT_EQ(gResVersion, v + 1);
  // Outside an update every direct change of the list is reported, a new image of an item too
  // (it frees the image object handed out before).
  Main()->Bitmaps()->Delete(0);
  EXPECT_EQ(gResVersion, v + 2);
  TBitmap32 img = TaggedImage(2, 2, 1);
  Main()->SetBitmap(0, &img);
  EXPECT_EQ(gResVersion, v + 3);
}

// ---- Backup, grey, restore ----

TEST_F(ResManagerTest, GreyTwiceIsGreyOnceAndRestoreGivesColourBack) {
  TKxSkinImage colour;
  colour.Assign(*Mgr()->GetImageByName("KxSkinButton"));
  TBitmap32 expectedGrey;
  ColorToGrayscale(expectedGrey, colour, true);
  ASSERT_FALSE(SamePixels(expectedGrey, colour));

  TKxSkinImage* g1 = Mgr()->MakeGrayscaleImageByID("KxSkinButton");
  ASSERT_NE(g1, nullptr);
  EXPECT_TRUE(SamePixels(*g1, expectedGrey));
  EXPECT_GE(Mgr()->IndexOfRes("KxSkinButton_$Bak$"), 0);
  TKxSkinImage* g2 = Mgr()->MakeGrayscaleImageByID("kxskinbutton");
  ASSERT_NE(g2, nullptr);
  EXPECT_TRUE(SamePixels(*g2, expectedGrey));
  // Every user of the name sees grey.
  EXPECT_TRUE(SamePixels(*Mgr()->GetImageByName("KxSkinButton"), expectedGrey));
  // Alpha is kept.
  for (int k : {0, 100, 5000})
    EXPECT_EQ(AlphaComponent(g2->Bits()[k]), AlphaComponent(colour.Bits()[k])) << k;

  Mgr()->RestoreImageByID("KxSkinButton");
  TKxSkinImage* back = Mgr()->GetImageByName("KxSkinButton");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(SamePixels(*back, colour));
  EXPECT_EQ(back->DrawMode(), colour.DrawMode());
  // Greying again after a restore starts from colour too.
  EXPECT_TRUE(SamePixels(*Mgr()->MakeGrayscaleImageByID("KxSkinButton"), expectedGrey));

  EXPECT_EQ(Mgr()->MakeGrayscaleImageByID("NoSuchImage"), nullptr);
  EXPECT_EQ(Mgr()->IndexOfRes("NoSuchImage_$Bak$"), -1);
}

TEST_F(ResManagerTest, BackupIsReplacedNotDuplicated) {
  Mgr()->BackupImageByID("KxSkinBtn_close");
  int bak = Mgr()->IndexOfRes("KxSkinBtn_close_$Bak$");
  ASSERT_GE(bak, 0);
  TBitmap32 other = TaggedImage(3, 3, 2);
  Mgr()->ReplaceRes("KxSkinBtn_close", &other);
  Mgr()->BackupImageByID("KxSkinBtn_close");
  EXPECT_EQ(Mgr()->IndexOfRes("KxSkinBtn_close_$Bak$"), bak);
  EXPECT_EQ(Main()->Bitmaps()->Count(), 85);
  EXPECT_TRUE(SamePixels(*Main()->Bitmap(bak), other));
}

// ---- Frame strips ----

TEST_F(ResManagerTest, StripReCutsAfterTheVersionMoves) {
  TPngPictures strip;
  strip.SetImage("KxSkinBtn_close");  // 3 frames of 39 x 19
  TKxSkinImage before, after;
  ASSERT_TRUE(strip.GetHotImage(&before));
  ASSERT_EQ(before.Width(), 39);
  ASSERT_EQ(before.Height(), 19);

  TBitmap32 grey;
  ColorToGrayscale(grey, before, true);
  ASSERT_NE(Mgr()->MakeGrayscaleImageByID("KxSkinBtn_close"), nullptr);
  ASSERT_TRUE(strip.GetHotImage(&after));
  EXPECT_TRUE(SamePixels(after, grey));

  // A replaced image, with another frame size, is cut anew.
  TBitmap32 wide = TaggedImage(90, 10, 3);
  Mgr()->ReplaceRes("KxSkinBtn_close", &wide);
  ASSERT_TRUE(strip.GetPressedImage(&after));
  EXPECT_EQ(after.Width(), 30);
  EXPECT_EQ(after.Pixel(0, 0), kxtest::CoordColor(60, 0, 3));

  // A reloaded skin brings the catalogue frame back.
  Mgr()->Reload();
  ASSERT_TRUE(strip.GetHotImage(&after));
  EXPECT_TRUE(SamePixels(after, before));
}

// ---- Skin files ----

TEST_F(ResManagerTest, RefreshRoundTripsAllImagesByteForByte) {
  std::unique_ptr<TKxSkinResDM> pristine(TKxSkinResDM::CreateDefault(nullptr));
  TKxSkinImageList* ref = pristine->KxSkinImageListMain();
  ASSERT_EQ(ref->Bitmaps()->Count(), 84);

  std::string file = TempPath("new.kxskin");
  ASSERT_FALSE(FileExists(file));
  std::int32_t v = gResVersion;
  Mgr()->Refresh(file);  // written with the current skin, then read back
  EXPECT_GT(gResVersion, v);
  ASSERT_TRUE(FileExists(file));

  TKxSkinBitmapCollection* items = Main()->Bitmaps();
  ASSERT_EQ(items->Count(), 84);
  for (int i = 0; i < 84; ++i) {
    const TKxSkinBitmapItem* r = ref->Bitmaps()->Items(i);
    SCOPED_TRACE(r->ResID());
    EXPECT_EQ(items->Items(i)->ResID(), r->ResID());
    EXPECT_EQ(items->Items(i)->Description(), r->Description());
    EXPECT_TRUE(items->Items(i)->CacheMode());
    const TKxSkinImage* a = Main()->Bitmap(i);
    const TKxSkinImage* b = ref->Bitmap(i);
    EXPECT_TRUE(SamePixels(*a, *b));
    EXPECT_EQ(a->DrawMode(), dmBlend);
    EXPECT_EQ(a->ResamplerClassName(), "TNearestResampler");
  }
  // The file holds the list blocks alone (core by itself has no SVG list, see the SVG skin tests
  // for both blocks), and a second pass writes the same text.
  std::string text = Mgr()->SkinFileText();
  EXPECT_EQ(text.rfind("object KxSkinImageListMain: TKxSkinImageList", 0), 0u);
  EXPECT_EQ(text.find("object KxSkinImageListSvg"), std::string::npos);
  std::ifstream in(file, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, text);
}

TEST_F(ResManagerTest, RefreshLoadsAnEditedSkin) {
  TBitmap32 img = TaggedImage(6, 6, 2);
  Mgr()->AddRes(&img, "ExtraImage", "added");
  std::string file = TempPath("edited.kxskin");
  Mgr()->Refresh(file);
  Mgr()->Reload();
  ASSERT_EQ(Mgr()->IndexOfRes("ExtraImage"), -1);
  Mgr()->Refresh(file);
  TKxSkinImage* got = Mgr()->GetImageByName("ExtraImage");
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(SamePixels(*got, img));
  EXPECT_EQ(Main()->Bitmaps()->Items(Mgr()->IndexOfRes("ExtraImage"))->Description(), "added");
}

TEST_F(ResManagerTest, RefreshWithoutNameUsesTheInstallFolderOnly) {
  std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(FDir);
  // No install folder recorded: refused, and nothing is created in the working folder.
  try {
    Mgr()->Refresh("");
    ADD_FAILURE() << "Refresh without a file name nor an install folder succeeded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Not found KxSkinDesignTimeRes.tmp file!");
  }
  EXPECT_FALSE(std::filesystem::exists(FDir / "KxSkinDesignTimeRes.tmp"));
  std::filesystem::current_path(cwd);

  std::filesystem::create_directories(FDir / "install");
  ASSERT_TRUE(kxwin::RegWriteString(HKEY_CURRENT_USER, "Software\\KxSkin", "Path28", (FDir / "install").string()));
  Mgr()->Refresh();
  EXPECT_TRUE(std::filesystem::exists(FDir / "install" / "KxSkinDesignTimeRes.tmp"));
  EXPECT_EQ(Main()->Bitmaps()->Count(), 84);
}

TEST_F(ResManagerTest, RefreshRefusesAFileItCannotCreate) {
  std::string file = TempPath("no/such/folder/skin.kxskin");
  try {
    Mgr()->Refresh(file);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Not found KxSkinDesignTimeRes.tmp file!");
  }
}

TEST_F(ResManagerTest, SetImageListCopiesItems) {
  TKxSkinImageList other(nullptr);
  TBitmap32 img = TaggedImage(4, 4, 1);
  TKxSkinBitmapItem* it = other.Bitmaps()->Add();
  it->SetResID("Only");
  it->SetBitmap(&img);
  std::int32_t v = gResVersion;
  Mgr()->SetImageList(&other);
  EXPECT_GT(gResVersion, v);
  EXPECT_EQ(Main()->Bitmaps()->Count(), 1);
  TKxSkinImage* got = Mgr()->GetImageByName("only");
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got, other.Bitmap(0));
  EXPECT_TRUE(SamePixels(*got, img));
  EXPECT_EQ(Mgr()->GetImageByName("KxSkinButton"), nullptr);
}

TEST_F(ResManagerTest, ReloadBringsBackTheCatalogueInCacheMode) {
  Main()->Bitmaps()->Clear();
  std::int32_t v = gResVersion;
  Mgr()->Reload();
  EXPECT_GT(gResVersion, v);
  ASSERT_EQ(Main(), GetKxSkinResDM_KxSkinImageListMain());
  ASSERT_EQ(Main()->Bitmaps()->Count(), 84);
  for (int i = 0; i < 84; ++i) EXPECT_TRUE(Main()->Bitmaps()->Items(i)->CacheMode());
  EXPECT_NE(Mgr()->GetImageByName("KxSkinSlides"), nullptr);
  // A module reloaded behind the manager's back is picked up at the next call.
  ReloadKxSkinResDM();
  EXPECT_EQ(Main(), GetKxSkinResDM_KxSkinImageListMain());
  EXPECT_NE(Mgr()->GetImageByName("KxSkinSlides"), nullptr);
}

// ---- SVG resources ----

// The SVG image list comes with kx_svgskin, which these tests do not link: the data module has no
// SVG list and every SVG call finds nothing. The SVG skin tests (tests/src/svg/skin) cover the
// lookups with the real list.
TEST_F(ResManagerTest, WithoutTheSvgListSvgCallsDoNothing) {
  EXPECT_EQ(Mgr()->SvgImageList(), nullptr);
  EXPECT_EQ(KxSkinSvgImageListClass(), nullptr);
  EXPECT_EQ(Mgr()->AddSvgRes("<svg/>", "Icon"), -1);
  EXPECT_EQ(Mgr()->IndexOfSvgRes("Icon"), -1);
  EXPECT_EQ(Mgr()->GetImageByNameSvg("Icon"), nullptr);
  EXPECT_EQ(Mgr()->GetSvgImageBySize("Icon", 16, 16), nullptr);
  // A ".svg" file cannot be rendered: it resolves to nothing.
  std::string f = WriteTemp("i.svg", "<svg width='2' height='2'/>");
  EXPECT_EQ(Mgr()->GetImageByName(f), nullptr);
}

// ---- Display-scale names and sizes ----

TEST(ResManagerNames, DisplayScaleSuffixes) {
  EXPECT_EQ(GetDPIScaleTextFromResID("KxSkinBtn_close@DPI150"), "@DPI150");
  EXPECT_EQ(GetDPIScaleTextFromResID("A@DPI200@DPI300"), "@DPI200");
  EXPECT_EQ(GetDPIScaleTextFromResID("KxSkinBtn_close"), "");
  EXPECT_EQ(GetDPIScaleTextFromResID("A@DPI1"), "@DPI1");
  const std::pair<const char*, TKxResDPIScale> texts[] = {
      {"@DPI100", ds100}, {"@DPI150", ds150}, {"@DPI200", ds200}, {"@DPI300", ds300}, {"@dpi150", ds100}, {"", ds100}};
  for (const auto& [t, s] : texts) EXPECT_EQ(TextToKxResDPIScale(t), s) << t;
  EXPECT_EQ(GetDPIScaleFromResID("X@DPI300"), ds300);
  EXPECT_EQ(KxResDPIScaleToText(ds100), "");
  EXPECT_EQ(KxResDPIScaleToText(ds200), "@DPI200");
  EXPECT_EQ(TrimDPIScaleText("KxSkinBtn_close@DPI150"), "KxSkinBtn_close");
  EXPECT_EQ(TrimDPIScaleText("Plain"), "Plain");
  EXPECT_EQ(IncludeDPIScaleText("Btn@DPI150", ds300), "Btn@DPI300");
  EXPECT_EQ(IncludeDPIScaleText("Btn@DPI150", ds100), "Btn");
  // High-DPI mode is off: names stay as they are and there are no variants.
  EXPECT_EQ(TKxSkinResManagerObj()->GetDPIScaleResID("KxSkinBtn_close"), "KxSkinBtn_close");
  EXPECT_EQ(TKxSkinResManagerObj()->GetResIDByDPIScale("KxSkinBtn_close"), -1);
}

TEST(ResManagerNames, ImageBytesAreTheBitmapFileSize) {
  TBitmap32 img(68, 17);
  EXPECT_EQ(GetKxSkinImageBytes(&img), std::int64_t(SaveBMPToMemory(img, true).size()));
  EXPECT_GT(GetKxSkinImageBytes(&img), 68 * 17 * 4);
  TBitmap32 empty;
  EXPECT_EQ(GetKxSkinImageBytes(&empty), 0);
  EXPECT_EQ(GetKxSkinImageBytes(nullptr), 0);
}

}  // namespace
