// The SVG list inside the skin resources: the data module's list with the default icons, the
// resource manager's SVG lookups, their raster cache, editing, and skin files with SVG items.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gfx/Color32.h"
#include "uKxSkinLinkResDM.h"
#include "uKxSkinResDM.h"
#include "uKxSkinResManager.h"
#include "uKxSkinSvgImageList.h"
#include "vcl/Streaming.h"
#include "win/Registry.h"

namespace {

// Builds a document of one W x H rectangle filled with Fill and covering the whole document, so
// any inner pixel reads Fill.
std::string Svg(const char* Fill, int W = 10, int H = 10) {
  return "<svg width=\"" + std::to_string(W) + "\" height=\"" + std::to_string(H) + "\"><rect width=\"" +
         std::to_string(W) + "\" height=\"" + std::to_string(H) + "\" fill=\"" + Fill + "\"/></svg>";
}

class SvgResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory, named by process ID and test name and cleared first so
    // leftovers of an earlier run cannot count; the registry file is pointed inside it and the
    // manager reloaded, so every test starts from the default resources.
    FDir = std::filesystem::temp_directory_path() /
           ("kx_svgres_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
    kxwin::SetRegistryFile((FDir / "registry.ini").string());
    Mgr()->Reload();
  }
  void TearDown() override {
    kxwin::SetRegistryFile("");
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing out of
    // TearDown.
    std::filesystem::remove_all(FDir, ec);
  }
  TKxSkinResManager* Mgr() const { return TKxSkinResManagerObj(); }
  // The manager's SVG list, or null if the list it holds is not of this class.
  TKxSkinSvgImageList* List() const { return dynamic_cast<TKxSkinSvgImageList*>(Mgr()->SvgImageList()); }
  std::string WriteTemp(const std::string& Name, const std::string& Text) const {
    // Binary mode writes the bytes exactly, so the byte-order mark test sees them unchanged.
    std::ofstream((FDir / Name), std::ios::binary) << Text;
    return (FDir / Name).string();
  }
  std::filesystem::path FDir;
};

// Reads the whole file as bytes, for an exact comparison with written skin text.
std::string ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

TEST(SvgSkinModule, TheDataModuleHoldsTheRealListWithTheDefaultIcons) {
  ASSERT_NE(KxSkinSvgImageListClass(), nullptr);
  TComponent* c = GetKxSkinResDM_KxSkinSvgImageListMain();
  auto* list = dynamic_cast<TKxSkinSvgImageList*>(c);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Name(), "KxSkinImageListSvg");
  EXPECT_EQ(GetKxSkinResDM()->KxSkinImageListSvg(), c);
  // Sixteen default icon IDs; the list must hold exactly this many, each found by ID and each 24 x
  // 24.
  const char* icons[] = {"KxSvg_home", "KxSvg_search", "KxSvg_settings", "KxSvg_folder", "KxSvg_file",
                         "KxSvg_user", "KxSvg_mail",   "KxSvg_bell",     "KxSvg_star",   "KxSvg_heart",
                         "KxSvg_trash", "KxSvg_plus",  "KxSvg_check",    "KxSvg_close",  "KxSvg_spinner",
                         "KxSvg_pulse"};
  ASSERT_EQ(list->Images()->Count(), int(std::size(icons)));
  for (const char* id : icons) {
    int i = list->FindByResID(id);
    ASSERT_GE(i, 0) << id;
    float w = 0, h = 0;
    list->Images()->Items(i)->SVGData()->GetOriginalSize(w, h);
    EXPECT_EQ(w, 24) << id;
    EXPECT_EQ(h, 24) << id;
  }
  // The catalogue is there as well.
  EXPECT_EQ(GetKxSkinResDM_KxSkinImageListMain()->Bitmaps()->Count(), 84);
}

TEST(SvgSkinModule, AModuleBuiltBeforeTheListClassArrivedIsBuiltAgainWithIt) {
  // Whichever static initialiser runs first: a module made without the class has no SVG list
  // (the catalogue still loads), and installing the class makes it again with the list.
  TClass cls = KxSkinSvgImageListClass();
  ASSERT_NE(cls, nullptr);
  // Removing the class and rebuilding the module leaves no SVG list and no SVG lookups, while the
  // 84 catalogue bitmaps still load.
  SetKxSkinSvgImageListClass(nullptr);
  ReloadKxSkinResDM();
  EXPECT_EQ(GetKxSkinResDM_KxSkinSvgImageListMain(), nullptr);
  EXPECT_EQ(GetKxSkinResDM_KxSkinImageListMain()->Bitmaps()->Count(), 84);
  EXPECT_EQ(TKxSkinResManagerObj()->GetImageByNameSvg("KxSvg_home"), nullptr);
  // Installing the class again is enough to make the module's list with all 16 icons; this test
  // makes no further reload call.
  SetKxSkinSvgImageListClass(cls);
  auto* list = dynamic_cast<TKxSkinSvgImageList*>(GetKxSkinResDM_KxSkinSvgImageListMain());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Images()->Count(), 16);
  EXPECT_NE(TKxSkinResManagerObj()->GetImageByNameSvg("KxSvg_home"), nullptr);
}

TEST(SvgSkinModule, TheDefaultFormRoundTripsByteForByte) {
  // Rebuilding first gives the default module, which must write out exactly the embedded form
  // text.
  ReloadKxSkinResDM();
  std::string_view embedded = KxSkinResDMDefaultFormText();
  EXPECT_TRUE(ComponentToText(GetKxSkinResDM()) == embedded);
}

TEST_F(SvgResTest, AnSvgResourceHidesABitmapOfTheSameName) {
  TKxSkinImage* bitmap = Mgr()->ImageList()->GetImageByResID("KxSkinKeyboard");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Mgr()->GetImageByName("KxSkinKeyboard"), bitmap);
  int v = gResVersion;
  // After Reload the 16 default icons take indices 0 to 15, so the new resource lands at 16, and
  // adding it raises gResVersion.
  int i = Mgr()->AddSvgRes(Svg("#00ff00", 7, 5), "KxSkinKeyboard", "green");
  EXPECT_EQ(i, 16);
  EXPECT_GT(gResVersion, v);
  // Name lookups trim spaces and ignore letter case.
  EXPECT_EQ(Mgr()->IndexOfSvgRes("  kxskinkeyboard "), i);
  TKxSkinImage* img = Mgr()->GetImageByName("kxskinkeyboard");
  ASSERT_NE(img, nullptr);
  EXPECT_NE(img, bitmap);
  EXPECT_TRUE(img->IsFromSVG());
  EXPECT_EQ(img->Width(), 7);
  EXPECT_EQ(img->Height(), 5);
  EXPECT_EQ(img->Pixel(3, 2), Color32(0, 255, 0));
  // Deleting the SVG uncovers the bitmap again.
  Mgr()->DeleteSvg("KXSKINKEYBOARD");
  EXPECT_EQ(Mgr()->IndexOfSvgRes("KxSkinKeyboard"), -1);
  EXPECT_EQ(Mgr()->GetImageByName("KxSkinKeyboard"), bitmap);
  // -1 here means no runtime raster stays under that name after the delete.
  EXPECT_EQ(Mgr()->IndexOfFileName_RunTime("KxSkinKeyboard"), -1);
}

TEST_F(SvgResTest, RastersAreCachedPerNameAndSizeAndDroppedWhenTheItemChanges) {
  // A resource of this test's own: no other test has rasters of it in the cache.
  ASSERT_GE(Mgr()->AddSvgRes(Svg("#00ff00", 24, 24), "KxSvg_cached"), 0);
  TKxSkinImageList* run = Mgr()->RunTimeImageList();
  // Runtime raster count before this test's lookups; the own-size, 16 and 32 lookups each add one,
  // hence before + 3.
  const int before = run->Bitmaps()->Count();
  TKxSkinImage* own = Mgr()->GetImageByName("KxSvg_cached");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Width(), 24);
  TKxSkinImage* s16 = Mgr()->GetSvgImageBySize("kxsvg_cached", 16, 16);
  TKxSkinImage* s32 = Mgr()->GetSvgImageBySize("KxSvg_cached", 32, 32);
  ASSERT_NE(s16, nullptr);
  ASSERT_NE(s32, nullptr);
  EXPECT_EQ(s16->Width(), 16);
  EXPECT_EQ(s32->Width(), 32);
  EXPECT_EQ(run->Bitmaps()->Count(), before + 3);
  // Asked again: the same rasters, nothing new rendered.
  EXPECT_EQ(Mgr()->GetImageByName("KXSVG_CACHED"), own);
  EXPECT_EQ(Mgr()->GetSvgImageBySize("KxSvg_cached", 16, 16), s16);
  EXPECT_EQ(run->Bitmaps()->Count(), before + 3);
  // A zero width gives no raster, and neither does an unknown name.
  EXPECT_EQ(Mgr()->GetSvgImageBySize("KxSvg_cached", 0, 16), nullptr);
  EXPECT_EQ(Mgr()->GetSvgImageBySize("NoSuchIcon", 16, 16), nullptr);

  // An edit made straight on the item: its old rasters are not served again.
  TKxSkinSvgImageItem* item = List()->Images()->Items(List()->FindByResID("KxSvg_cached"));
  // The brush is edited directly, not through the manager, and the next lookup must still render
  // the new blue source.
  item->SVGData()->SetSource(Svg("#0000ff", 24, 24));
  int v = gResVersion;
  TKxSkinImage* fresh = Mgr()->GetSvgImageBySize("KxSvg_cached", 16, 16);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Pixel(8, 8), Color32(0, 0, 255));
  EXPECT_GT(gResVersion, v);  // holders of the old raster re-resolve
  EXPECT_EQ(Mgr()->GetImageByName("KxSvg_cached")->Pixel(12, 12), Color32(0, 0, 255));
  EXPECT_EQ(Mgr()->GetSvgImageBySize("KxSvg_cached", 16, 16), fresh);

  // Replacing the source from a file drops every raster of the name at once.
  std::string file = WriteTemp("red.svg", Svg("#ff0000", 24, 24));
  // ReplaceSvgRes returns the existing item's index, matching the name without regard to case, and
  // removes the runtime rasters named Name@WxH; an unknown name returns -1.
  EXPECT_EQ(Mgr()->ReplaceSvgRes("kxsvg_cached", file, "ignored", "ignored"), List()->FindByResID("KxSvg_cached"));
  EXPECT_EQ(Mgr()->IndexOfFileName_RunTime("KxSvg_cached@32x32"), -1);
  EXPECT_EQ(Mgr()->IndexOfFileName_RunTime("KxSvg_cached@16x16"), -1);
  EXPECT_EQ(Mgr()->GetSvgImageBySize("KxSvg_cached", 32, 32)->Pixel(16, 16), Color32(255, 0, 0));
  EXPECT_EQ(Mgr()->ReplaceSvgRes("NoSuchIcon", file), -1);
}

TEST_F(SvgResTest, SvgFilesAddToTheListAndLoadAsImages) {
  // The file starts with a UTF-8 byte-order mark, which must not reach the stored source.
  std::string file = WriteTemp("Sun.svg", "\xEF\xBB\xBF" + Svg("#ffff00", 6, 4));
  int i = Mgr()->AddRes(file, "");
  ASSERT_GE(i, 0);
  // With an empty second argument the ID is the file name without its extension.
  EXPECT_EQ(List()->Images()->Items(i)->ResID(), "Sun");
  EXPECT_EQ(List()->Images()->Items(i)->SVGData()->Source(), Svg("#ffff00", 6, 4));  // no byte-order mark
  // A path to an .svg file loads through the renderer at its own size.
  TKxSkinImage* img = Mgr()->GetImageByName(file);
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(img->IsFromSVG());
  EXPECT_EQ(img->Width(), 6);
  EXPECT_EQ(img->Pixel(1, 1), Color32(255, 255, 0));
}

TEST_F(SvgResTest, SkinFilesWithSvgItemsReadAndWriteBackByteForByte) {
  // Write the current skin, with an extra SVG item holding quotes and line breaks.
  TKxSvgBrush b;
  // Single and double quotes and line breaks in the source exercise the quoting of the written
  // skin.
  b.SetSource("<svg width='3' height='3'>\n  <rect width='3' height='3' fill=\"#123456\"/>\n</svg>\n");
  b.SetOverrideColor(0xFF46C4FFu);
  List()->AddSvg("Extra", &b, "an 'extra' icon");
  std::string text = Mgr()->SkinFileText();
  EXPECT_NE(text.find("object KxSkinImageListSvg: TKxSkinSvgImageList"), std::string::npos);
  std::string file = WriteTemp("skin.kxskin", text);

  // Reload removes the extra item, so it can only come back by reading the file.
  Mgr()->Reload();
  ASSERT_EQ(List()->FindByResID("Extra"), -1);
  int v = gResVersion;
  Mgr()->Refresh(file);
  EXPECT_GT(gResVersion, v);
  int i = List()->FindByResID("Extra");
  ASSERT_GE(i, 0);
  EXPECT_EQ(List()->Images()->Items(i)->SVGData()->Source(), b.Source());
  EXPECT_EQ(List()->Images()->Items(i)->SVGData()->OverrideColor(), 0xFF46C4FFu);
  EXPECT_EQ(List()->Images()->Items(i)->Description(), "an 'extra' icon");
  // The override 0xFF46C4FF holds alpha FF, then red 46, green C4 and blue FF, which is 70, 196,
  // 255.
  EXPECT_EQ(Mgr()->GetImageByName("Extra")->Pixel(1, 1), Color32(70, 196, 255));  // the override
  // The text written after reading equals the saved text, and the file on disk holds that same
  // text.
  EXPECT_TRUE(Mgr()->SkinFileText() == text);
  EXPECT_TRUE(ReadFile(file) == text);
}

TEST_F(SvgResTest, ABadSvgBlockLeavesTheSkinUntouched) {
  // The skin text up to the SVG list object; each case appends its own SVG block to it.
  const std::string mainBlock = Mgr()->SkinFileText().substr(0, Mgr()->SkinFileText().find("object KxSkinImageListSvg"));
  struct Case {
    const char* Name;
    std::string Block;
    const char* Fragment;
  };
  // 4294967296 is 2 to the 32nd, one past the largest 32-bit value; this case checks only that
  // reading fails.
  const Case cases[] = {
      {"unknown brush property",
       "object KxSkinImageListSvg: TKxSkinSvgImageList\n  Images = <\n    item\n      ResID = 'A'\n"
       "      SVGData.Colour = 5\n    end>\nend\n",
       "Colour"},
      {"colour out of range",
       "object KxSkinImageListSvg: TKxSkinSvgImageList\n  Images = <\n    item\n      ResID = 'A'\n"
       "      SVGData.OverrideColor = 4294967296\n    end>\nend\n",
       ""},
      {"a component inside the list",
       "object KxSkinImageListSvg: TKxSkinSvgImageList\n  object X: TKxSkinSvgImageList\n  end\nend\n",
       "may not contain other components"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file = WriteTemp("bad.kxskin", mainBlock + c.Block);
    const int count = List()->Images()->Count();
    const int v = gResVersion;
    // Each bad file must throw EReadError naming the fragment and leave the list's count and
    // gResVersion unchanged.
    try {
      Mgr()->Refresh(file);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.Fragment), std::string::npos) << e.Message();
    }
    EXPECT_EQ(List()->Images()->Count(), count);
    EXPECT_EQ(gResVersion, v);
  }
  // An empty collection is a well-formed SVG block: the list ends up empty.
  std::string file =
      WriteTemp("empty.kxskin", mainBlock + "object KxSkinImageListSvg: TKxSkinSvgImageList\n  Images = <>\nend\n");
  // An empty Images collection reads without error and replaces the default icons, so even
  // KxSvg_home no longer resolves.
  Mgr()->Refresh(file);
  EXPECT_EQ(List()->Images()->Count(), 0);
  EXPECT_EQ(Mgr()->GetImageByNameSvg("KxSvg_home"), nullptr);
}
