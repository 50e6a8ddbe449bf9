// Theme settings: the form settings' change rules, and "Skin/Config.xml" read and written next to
// the executable (here a scratch folder set as the base folder).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "uKxFormSkinVar.h"
#include "uKxSkinRes.h"
#include "vcl/Forms.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "win/Desktop.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the layered border component: the settings accept components of that class name.
class TTestLayerBorder : public TComponent {
  KX_CLASS(TTestLayerBorder)
 public:
  explicit TTestLayerBorder(TComponent* AOwner) : TComponent(AOwner) {}
};

}  // namespace

// The class registers under the name "TKxFormLayerBorder", with TComponent as its parent, so the
// settings accept it as an image border while a plain TComponent is refused; the static local
// builds it only once.
TClass TTestLayerBorder::StaticClass() {
  static const TClass c =
      TClassBuilder<TTestLayerBorder>("TKxFormLayerBorder", TComponent::StaticClass()).Component().Build();
  return c;
}

namespace {

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The parent folders are made first so tests can drop files into Skin/Custom or Skin/Default
// directly; the temporary stream closes at the end of the statement, so the file is complete
// before the next line reads it.
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A Config.xml whose Form element holds the given children.
std::string ConfigXml(const std::string& formChildren) {
  // The children sit under KxSkinRes/Config/Custom/Form, the path the loader reads; a document
  // without the Custom level is ignored (see MalformedOrForeignDocumentsChangeNothing).
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KxSkinRes><Config><Custom><Form>" + formChildren +
         "</Form></Custom></Config></KxSkinRes>\n";
}

// Each test gets an empty base folder; gHSB starts at zero.
class SkinResTest : public ::testing::Test {
 protected:
  // The process id and a counter give each test its own folder, which is emptied and made again so
  // no file from an earlier test is seen; SetKxSkinBaseFolder points every Skin path there.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    static int counter = 0;
    Base = fs::temp_directory_path() /
           ("kx_skinres_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(Base);
    fs::create_directories(Base);
    SetKxSkinBaseFolder(Base.string());
    // gHSB is global and is both read by Save and set by loading, so it starts each test at zero.
    gHSB = THSBRec{};
  }
  // The base folder is cleared first so later code falls back to the executable's folder;
  // remove_all takes an error code so a failed cleanup does not throw in teardown.
  void TearDown() override {
    SetKxSkinBaseFolder("");
    gHSB = THSBRec{};
    std::error_code ec;
    fs::remove_all(Base, ec);
    kxwin::ResetWindowSystem();
  }
  // These are the paths the component is expected to use under the base folder.
  fs::path Config() const { return Base / "Skin" / "Config.xml"; }
  fs::path Custom(const std::string& name) const { return Base / "Skin" / "Custom" / name; }
  fs::path DefaultPicture() const { return Base / "Skin" / "Default" / "skin_bk_leaf.jpg"; }

  fs::path Base;
};

// The values a fresh TKxFormSkinRes holds; used again after refused loads and after ApplyDefault.
void ExpectDefaults(const TKxFormSkinRes& f) {
  EXPECT_EQ(f.TitleHeight(), 27);
  EXPECT_EQ(f.GradientHeight(), 168);
  EXPECT_EQ(f.FramWidth(), 2);
  EXPECT_EQ(f.DefaultSkinOrder(), 0);
  EXPECT_EQ(f.HitTestWidth(), 5);
  EXPECT_EQ(f.TitlerColor(), 0xFFC446);
  EXPECT_EQ(f.Color(), 0xF2ECE1);
  EXPECT_EQ(f.Style(), ssColor);
  EXPECT_TRUE(f.ActiveGradient());
  EXPECT_TRUE(f.DoubleFrame());
  EXPECT_EQ(f.FillStyle(), mfsBlur);
  EXPECT_FALSE(f.FlatFrame());
  EXPECT_TRUE(f.RoundWindow());
  EXPECT_EQ(f.ImageBorder(), nullptr);
  EXPECT_EQ(f.CustomPicture(), "");
  EXPECT_EQ(f.CustomPictureName(), "");
}

// Every path is the base folder, which ends in '/', plus a fixed relative part; with no base
// folder set, the folder of /proc/self/exe is used.
TEST_F(SkinResTest, PathsAreBuiltUnderTheBaseFolder) {
  const std::string base = KxSkinBaseFolder();
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.back(), '/');
  EXPECT_EQ(KxSkinConfigFileName(), base + "Skin/Config.xml");
  EXPECT_EQ(KxSkinCustomFolder(), base + "Skin/Custom/");
  EXPECT_EQ(KxSkinDefaultPictureFileName(), base + "Skin/Default/skin_bk_leaf.jpg");
  // Without a base folder the executable's folder holds Skin/.
  SetKxSkinBaseFolder("");
  EXPECT_EQ(KxSkinBaseFolder(), ExtractFilePath(fs::read_symlink("/proc/self/exe").string()));
}

// Both '/' and '\' count as separators and only the text after the last one is kept; ".", ".." and
// a trailing separator give an empty name.
TEST_F(SkinResTest, BaseFileNameKeepsOnlyTheLastComponent) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bg.jpg", "bg.jpg"},
      {"sub/bg.jpg", "bg.jpg"},
      {"..\\..\\evil.png", "evil.png"},
      {"../../../etc/passwd", "passwd"},
      {"/abs/path/pic.png", "pic.png"},
      {"C:\\Pictures\\leaf.jpg", "leaf.jpg"},
      {"..", ""},
      {".", ""},
      {"dir/", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(KxSkinBaseFileName(in), out) << in;
}

// Creating the component with no Skin folder keeps the defaults and gHSB, and writes nothing: the
// Skin folder must still not exist.
TEST_F(SkinResTest, WithoutSkinFolderTheDefaultsStayAndNothingIsWritten) {
  TKxSkinRes res(nullptr);
  EXPECT_TRUE(res.UseSkinFile());
  EXPECT_EQ(res.XmlFileName(), Config().string());
  ExpectDefaults(*res.Form());
  EXPECT_EQ(gHSB, THSBRec{});
  EXPECT_FALSE(fs::exists(Base / "Skin"));
}

// With a default picture present and no Config.xml, creation takes the default picture; after the
// picture is changed to "other", Load brings it back and raises exactly one change for the whole
// update.
TEST_F(SkinResTest, WithoutConfigFileTheDefaultPictureIsTakenAndApplied) {
  WriteText(DefaultPicture(), "jpeg");
  int changes = 0;
  // Created without a file: the default picture comes in one update.
  TKxSkinRes res(nullptr);
  EXPECT_EQ(res.Form()->CustomPicture(), DefaultPicture().string());
  EXPECT_EQ(res.Form()->CustomPictureName(), "skin_bk_leaf.jpg");
  // Loading again raises one change for the whole update (the picture is already there).
  res.Form()->OnChanged = [&](TObject*) { ++changes; };
  res.Form()->SetCustomPicture("other");
  changes = 0;
  res.Load();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(res.Form()->CustomPicture(), DefaultPicture().string());
}

// ssPicture is written as 1, and colours in decimal: 0x123456 is 1193046 and 0xABCDEF is 11259375.
TEST_F(SkinResTest, SaveWritesTheDocumentInOrderAndCreatesTheFolder) {
  TKxSkinRes res(nullptr);
  TKxFormSkinRes* f = res.Form();
  f->SetStyle(ssPicture);
  f->SetCustomPictureName("bg.png");
  f->SetDefaultSkinOrder(3);
  f->SetHitTestWidth(6);
  f->SetGradientHeight(100);
  f->SetTitleHeight(30);
  f->SetTitlerColor(0x123456);
  f->SetColor(0xABCDEF);
  f->SetFramWidth(4);
  gHSB = THSBRec{10, -20, 30};
  res.Save();
  ASSERT_TRUE(fs::is_regular_file(Config()));
  const std::string text = ReadText(Config());
  EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos);
  // The elements, in their order, with decimal values.
  const std::vector<std::string> expected = {
      "<KxSkinRes>",         "<Config>",         "<Custom>",         "<Form>",
      "<Style>1</Style>",    "<FormBg>bg.png</FormBg>",              "<DefaultSkinOrder>3</DefaultSkinOrder>",
      "<HitTestWidth>6</HitTestWidth>",          "<GradientHeight>100</GradientHeight>",
      "<TitleHeight>30</TitleHeight>",           "<TitlerColor>1193046</TitlerColor>",
      "<Color>11259375</Color>",                 "<FramWidth>4</FramWidth>",
      "<HSB_H>10</HSB_H>",   "<HSB_S>-20</HSB_S>", "<HSB_B>30</HSB_B>"};
  // Each element is searched from the end of the previous match, so an element out of order fails
  // just as a missing one does.
  std::size_t at = 0;
  for (const std::string& e : expected) {
    std::size_t p = text.find(e, at);
    ASSERT_NE(p, std::string::npos) << e << " missing or out of order in\n" << text;
    at = p + e.size();
  }
}

// The picture file is written into Custom/ first so the loaded FormBg resolves to its full path
// there rather than falling back.
TEST_F(SkinResTest, SavedSettingsLoadBack) {
  WriteText(Custom("bg.png"), "png");
  {
    TKxSkinRes res(nullptr);
    TKxFormSkinRes* f = res.Form();
    f->SetStyle(ssPicture);
    f->SetCustomPictureName("bg.png");
    f->SetDefaultSkinOrder(2);
    f->SetHitTestWidth(7);
    f->SetGradientHeight(90);
    f->SetTitleHeight(33);
    f->SetTitlerColor(0x0000FF);
    f->SetColor(0x00FF00);
    f->SetFramWidth(0);
    gHSB = THSBRec{-180, 50, -50};
    res.Save();
  }
  // gHSB is cleared before loading so the final check shows the load restored it, negatives
  // included.
  gHSB = THSBRec{};
  TKxSkinRes res(nullptr);
  const TKxFormSkinRes* f = res.Form();
  EXPECT_EQ(f->Style(), ssPicture);
  EXPECT_EQ(f->CustomPictureName(), "bg.png");
  EXPECT_EQ(f->CustomPicture(), Custom("bg.png").string());
  EXPECT_EQ(f->DefaultSkinOrder(), 2);
  EXPECT_EQ(f->HitTestWidth(), 7);
  EXPECT_EQ(f->GradientHeight(), 90);
  EXPECT_EQ(f->TitleHeight(), 33);
  EXPECT_EQ(f->TitlerColor(), 0x0000FF);
  EXPECT_EQ(f->Color(), 0x00FF00);
  EXPECT_EQ(f->FramWidth(), 0);
  EXPECT_EQ(gHSB, (THSBRec{-180, 50, -50}));
}

// Load changes the values but raises no change, and leaves the lock as it found it: unlocked stays
// unlocked, and a Lock taken by the application stays taken.
TEST_F(SkinResTest, LoadingDoesNotApplyAndLeavesTheLockAsItWas) {
  WriteText(Config(), ConfigXml("<TitleHeight>40</TitleHeight><Color>255</Color>"));
  TKxSkinRes res(nullptr);
  EXPECT_EQ(res.Form()->TitleHeight(), 40);
  int changes = 0;
  res.Form()->OnChanged = [&](TObject*) { ++changes; };
  WriteText(Config(), ConfigXml("<TitleHeight>41</TitleHeight>"));
  res.Load();
  EXPECT_EQ(res.Form()->TitleHeight(), 41);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(res.Form()->Locked());
  // A lock taken by the application survives a load.
  res.Form()->Lock();
  res.Load();
  EXPECT_TRUE(res.Form()->Locked());
}

TEST_F(SkinResTest, MissingOrUnusableElementsLeaveTheirSettings) {
  // Each case: the Form children, and which settings must still hold their defaults.
  struct Case {
    std::string children;
    int titleHeight, framWidth, hitTest, gradient;
    TColor color;
    TKxSkinStyle style;
  };
  // Traced: blanks around a number are accepted and "$FF" reads as 255; Style 7, FramWidth -3,
  // TitleHeight 99999999, HitTestWidth -1 and a 20-digit number are refused; 4096 is taken for
  // GradientHeight while 4097 is refused for TitleHeight.
  const std::vector<Case> cases = {
      {"", 27, 2, 5, 168, 0xF2ECE1, ssColor},
      {"<TitleHeight>abc</TitleHeight><Color></Color>", 27, 2, 5, 168, 0xF2ECE1, ssColor},
      {"<TitleHeight> 31 </TitleHeight><Color>$FF</Color>", 31, 2, 5, 168, 0xFF, ssColor},
      {"<Style>7</Style><FramWidth>-3</FramWidth>", 27, 2, 5, 168, 0xF2ECE1, ssColor},
      {"<Style>1</Style><TitleHeight>99999999</TitleHeight><HitTestWidth>-1</HitTestWidth>", 27, 2, 5, 168,
       0xF2ECE1, ssPicture},
      {"<GradientHeight>4096</GradientHeight><TitleHeight>4097</TitleHeight>", 27, 2, 5, 4096, 0xF2ECE1,
       ssColor},
      {"<TitleHeight>12345678901234567890</TitleHeight>", 27, 2, 5, 168, 0xF2ECE1, ssColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    WriteText(Config(), ConfigXml(c.children));
    // Each case writes its own file and builds a new component, so every case starts from the
    // defaults.
    TKxSkinRes res(nullptr);
    const TKxFormSkinRes* f = res.Form();
    EXPECT_EQ(f->TitleHeight(), c.titleHeight);
    EXPECT_EQ(f->FramWidth(), c.framWidth);
    EXPECT_EQ(f->HitTestWidth(), c.hitTest);
    EXPECT_EQ(f->GradientHeight(), c.gradient);
    EXPECT_EQ(f->Color(), c.color);
    EXPECT_EQ(f->Style(), c.style);
  }
}

TEST_F(SkinResTest, MalformedOrForeignDocumentsChangeNothing) {
  // The cut-off document holds a TitleHeight of 40 before it breaks, yet the default 27 must
  // remain: nothing from a broken document is taken, and gHSB keeps {1, 2, 3}.
  const std::vector<std::string> docs = {
      "<KxSkinRes><Config><Custom><Form><TitleHeight>40</TitleHeight>",  // cut off
      "not xml at all",
      "",
      "<KxSkinRes><Config><Form><TitleHeight>40</TitleHeight></Form></Config></KxSkinRes>",  // no Custom
      "<Other/>",
  };
  for (const std::string& d : docs) {
    SCOPED_TRACE(d);
    gHSB = THSBRec{1, 2, 3};
    WriteText(Config(), d);
    TKxSkinRes res(nullptr);
    ExpectDefaults(*res.Form());
    EXPECT_EQ(gHSB, (THSBRec{1, 2, 3}));
  }
}

TEST_F(SkinResTest, FormBgPicksAFileInsideCustomOnly) {
  WriteText(Custom("bg.jpg"), "jpg");
  WriteText(Base / "Skin" / "secret.jpg", "outside");
  WriteText(DefaultPicture(), "jpeg");
  struct Case {
    std::string formBg;
    fs::path picture;
    std::string name;
  };
  // A default picture exists, so any refused or missing FormBg shows up as the fallback rather
  // than as an unchanged value.
  const std::vector<Case> cases = {
      {"bg.jpg", Custom("bg.jpg"), "bg.jpg"},
      // A folder part is dropped: the base name inside Custom/ is taken.
      {"../Custom/bg.jpg", Custom("bg.jpg"), "bg.jpg"},
      {"C:\\x\\bg.jpg", Custom("bg.jpg"), "bg.jpg"},
      // A file outside Custom/ is never reached; the default picture is taken instead.
      {"../secret.jpg", DefaultPicture(), "skin_bk_leaf.jpg"},
      {"..\\secret.jpg", DefaultPicture(), "skin_bk_leaf.jpg"},
      {(Base / "Skin" / "secret.jpg").string(), DefaultPicture(), "skin_bk_leaf.jpg"},
      {"..", DefaultPicture(), "skin_bk_leaf.jpg"},
      // An absent file falls back to the default picture.
      {"gone.jpg", DefaultPicture(), "skin_bk_leaf.jpg"},
      {"", DefaultPicture(), "skin_bk_leaf.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formBg);
    std::string escaped;
    // '&' is escaped so a path holding it stays well-formed XML.
    for (char ch : c.formBg) escaped += ch == '&' ? std::string("&amp;") : std::string(1, ch);
    WriteText(Config(), ConfigXml("<FormBg>" + escaped + "</FormBg>"));
    TKxSkinRes res(nullptr);
    EXPECT_EQ(res.Form()->CustomPicture(), c.picture.string());
    EXPECT_EQ(res.Form()->CustomPictureName(), c.name);
  }
}

// With no default picture to fall back to, an absent FormBg leaves the picture and name set before
// the load.
TEST_F(SkinResTest, AbsentPictureWithoutDefaultLeavesThePicture) {
  WriteText(Config(), ConfigXml("<FormBg>gone.jpg</FormBg>"));
  TKxSkinRes res(nullptr);
  res.Form()->SetCustomPicture("KxSkinFormBg");
  res.Form()->SetCustomPictureName("keep.jpg");
  res.Load();
  EXPECT_EQ(res.Form()->CustomPicture(), "KxSkinFormBg");
  EXPECT_EQ(res.Form()->CustomPictureName(), "keep.jpg");
}

// The name is kept as UTF-8 bytes through Save and load, and still finds its file in Custom/.
TEST_F(SkinResTest, UnicodePictureNameRoundTrips) {
  const std::string name = "\xE8\x83\x8C\xE6\x99\xAF.png";  // two CJK characters
  WriteText(Custom(name), "png");
  {
    TKxSkinRes res(nullptr);
    res.Form()->SetCustomPictureName(name);
    res.Save();
  }
  TKxSkinRes res(nullptr);
  EXPECT_EQ(res.Form()->CustomPictureName(), name);
  EXPECT_EQ(res.Form()->CustomPicture(), Custom(name).string());
}

TEST_F(SkinResTest, SaveFailureIsSilentAtRunTimeAndWarnsOnceAtDesignTime) {
  // A file where the Skin folder should be: the folder cannot be made and nothing can be saved.
  WriteText(Base / "Skin", "in the way");
  TKxSkinRes res(nullptr);
  EXPECT_NO_THROW(res.Save());
  std::vector<std::string> captions;
  // The hook records each message box caption and answers 1 in place of showing a box.
  Application->MessageBoxHook = [&](const std::string&, const std::string& Caption, UINT) {
    captions.push_back(Caption);
    return 1;
  };
  res.SetDesigning(true);
  res.Save();
  res.Save();
  TKxSkinRes other(nullptr);
  other.SetDesigning(true);
  other.Save();
  // The hook is removed before the check so a failed expectation cannot leave it set for later
  // tests.
  Application->MessageBoxHook = nullptr;
  // Three design-time saves over two components give a single "Information" box in all.
  EXPECT_EQ(captions, std::vector<std::string>{"Information"});
}

// ApplyDefault restores every setting and clears gHSB with a single OnChanged; in design mode it
// changes neither.
TEST_F(SkinResTest, ApplyDefaultResetsSettingsAndHSBInOneChange) {
  TKxSkinRes res(nullptr);
  TKxFormSkinRes* f = res.Form();
  f->SetStyle(ssPicture);
  f->SetCustomPicture("pic");
  f->SetCustomPictureName("pic.jpg");
  f->SetTitleHeight(50);
  f->SetTitlerColor(1);
  f->SetColor(2);
  f->SetFramWidth(9);
  f->SetHitTestWidth(1);
  f->SetGradientHeight(1);
  f->SetDefaultSkinOrder(4);
  gHSB = THSBRec{5, 6, 7};
  int changes = 0;
  f->OnChanged = [&](TObject*) { ++changes; };
  res.ApplyDefault();
  EXPECT_EQ(changes, 1);
  ExpectDefaults(*f);
  EXPECT_EQ(gHSB, THSBRec{});
  // In design mode it does nothing.
  f->SetTitleHeight(50);
  gHSB = THSBRec{5, 6, 7};
  res.SetDesigning(true);
  res.ApplyDefault();
  EXPECT_EQ(f->TitleHeight(), 50);
  EXPECT_EQ(gHSB, (THSBRec{5, 6, 7}));
}

// The class is registered so the stream can name TKxSkinRes; with UseSkinFile False the streamed
// values replace the 40 read at creation and are written to Config.xml.
TEST_F(SkinResTest, StreamedSettingsBecomeTheFileWhenNotUsingIt) {
  RegisterClass(TKxSkinRes::StaticClass());
  WriteText(Config(), ConfigXml("<TitleHeight>40</TitleHeight>"));
  const std::string form =
      "object Res: TKxSkinRes\n"
      "  Form.TitleHeight = 35\n"
      "  Form.TitlerColor = 255\n"
      "  UseSkinFile = False\n"
      "end\n";
  TKxSkinRes res(nullptr);
  EXPECT_EQ(res.Form()->TitleHeight(), 40);  // read from the file at creation
  ReadComponentFromText(form, &res);
  EXPECT_FALSE(res.UseSkinFile());
  EXPECT_EQ(res.Form()->TitleHeight(), 35);
  const std::string text = ReadText(Config());
  EXPECT_NE(text.find("<TitleHeight>35</TitleHeight>"), std::string::npos) << text;
  EXPECT_NE(text.find("<TitlerColor>255</TitlerColor>"), std::string::npos) << text;

  // With UseSkinFile (the default) the file wins over the streamed values.
  WriteText(Config(), ConfigXml("<TitleHeight>44</TitleHeight>"));
  TKxSkinRes res2(nullptr);
  // Here UseSkinFile keeps its default, so the file's 44 overrides the streamed 35.
  ReadComponentFromText("object Res2: TKxSkinRes\n  Form.TitleHeight = 35\nend\n", &res2);
  EXPECT_EQ(res2.Form()->TitleHeight(), 44);
}

// Only values that differ from the defaults are written: TitleHeight and FillStyle appear, Color,
// About and UseSkinFile (still at its default) do not; SetName gives the object line its name.
TEST_F(SkinResTest, WrittenFormKeepsOnlyChangedSettings) {
  TKxSkinRes res(nullptr);
  res.SetName("Res");
  res.Form()->SetTitleHeight(30);
  res.Form()->SetFillStyle(mfsTile);
  const std::string text = ComponentToText(&res);
  EXPECT_NE(text.find("Form.TitleHeight = 30"), std::string::npos) << text;
  EXPECT_NE(text.find("Form.FillStyle = mfsTile"), std::string::npos) << text;
  EXPECT_EQ(text.find("Form.Color"), std::string::npos) << text;
  EXPECT_EQ(text.find("About"), std::string::npos) << text;
  EXPECT_EQ(text.find("UseSkinFile"), std::string::npos) << text;
}

// ---- Form settings ----

TEST(FormSkinResTest, AppliedSettersRaiseOnlyOnChange) {
  TKxFormSkinRes f;
  ExpectDefaults(f);
  int changes = 0;
  f.OnChanged = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &f);
    ++changes;
  };
  struct Step {
    const char* name;
    std::function<void()> same, other;
  };
  // All steps run on the same f, so each "same" value is the default left by the steps before it;
  // each step expects no change for the current value, one for a new value and none for repeating
  // it.
  const std::vector<Step> steps = {
      {"Color", [&] { f.SetColor(0xF2ECE1); }, [&] { f.SetColor(1); }},
      {"TitlerColor", [&] { f.SetTitlerColor(0xFFC446); }, [&] { f.SetTitlerColor(2); }},
      {"CustomPicture", [&] { f.SetCustomPicture(""); }, [&] { f.SetCustomPicture("a.png"); }},
      {"DefaultSkinOrder", [&] { f.SetDefaultSkinOrder(0); }, [&] { f.SetDefaultSkinOrder(1); }},
      {"FramWidth", [&] { f.SetFramWidth(2); }, [&] { f.SetFramWidth(0); }},
      {"GradientHeight", [&] { f.SetGradientHeight(168); }, [&] { f.SetGradientHeight(10); }},
      {"HitTestWidth", [&] { f.SetHitTestWidth(5); }, [&] { f.SetHitTestWidth(8); }},
      {"Style", [&] { f.SetStyle(ssColor); }, [&] { f.SetStyle(ssPicture); }},
      {"TitleHeight", [&] { f.SetTitleHeight(27); }, [&] { f.SetTitleHeight(40); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    changes = 0;
    s.same();
    EXPECT_EQ(changes, 0);
    s.other();
    EXPECT_EQ(changes, 1);
    s.other();
    EXPECT_EQ(changes, 1);
  }
  // Negative frame widths are ignored.
  changes = 0;
  // FramWidth is 0 from its step, and -1 is dropped without a change.
  f.SetFramWidth(-1);
  EXPECT_EQ(f.FramWidth(), 0);
  EXPECT_EQ(changes, 0);
  // The store-only setters raise nothing.
  f.SetActiveGradient(false);
  f.SetDoubleFrame(false);
  f.SetFillStyle(mfs9Block);
  f.SetFlatFrame(true);
  f.SetRoundWindow(false);
  f.SetCustomPictureName("x");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(f.FillStyle(), mfs9Block);
}

// Only the outermost EndUpdate raises, once for both changes; an extra EndUpdate raises nothing
// and leaves the count at 0.
TEST(FormSkinResTest, UpdatesNestAndLockSilences) {
  TKxFormSkinRes f;
  int changes = 0;
  f.OnChanged = [&](TObject*) { ++changes; };
  f.BeginUpdate();
  f.BeginUpdate();
  f.SetTitleHeight(30);
  f.SetColor(3);
  f.EndUpdate();
  EXPECT_EQ(changes, 0);
  f.EndUpdate();
  EXPECT_EQ(changes, 1);
  // An unbalanced EndUpdate neither raises nor breaks the next update.
  f.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.UpdateCount(), 0);
  f.BeginUpdate();
  f.EndUpdate();
  EXPECT_EQ(changes, 2);

  // While locked, neither a change nor a finished update raises, and UnLock raises nothing for
  // what changed meanwhile; the value is kept and the next change raises again.
  f.Lock();
  f.SetTitleHeight(31);
  f.BeginUpdate();
  f.EndUpdate();
  EXPECT_EQ(changes, 2);
  f.UnLock();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(f.TitleHeight(), 31);
  f.SetTitleHeight(32);
  EXPECT_EQ(changes, 3);
}

// Every published property of the source is set away from its default so the property walk below
// shows each one copied; the copy raises one change on the destination and none on the source.
TEST(FormSkinResTest, AssignCopiesEverySettingInOneChange) {
  TTestLayerBorder border(nullptr);
  TKxFormSkinRes src;
  src.SetStyle(ssPicture);
  src.SetCustomPicture("pic");
  src.SetCustomPictureName("pic.jpg");
  src.SetTitleHeight(31);
  src.SetTitlerColor(11);
  src.SetColor(12);
  src.SetFramWidth(0);
  src.SetHitTestWidth(3);
  src.SetGradientHeight(50);
  src.SetDefaultSkinOrder(6);
  src.SetActiveGradient(false);
  src.SetDoubleFrame(false);
  src.SetFillStyle(mfsStretch);
  src.SetFlatFrame(true);
  src.SetRoundWindow(false);
  src.SetImageBorder(&border);
  int srcChanges = 0;
  src.OnChanged = [&](TObject*) { ++srcChanges; };

  TKxFormSkinRes dst;
  int changes = 0;
  dst.OnChanged = [&](TObject*) { ++changes; };
  dst.Assign(&src);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(srcChanges, 0);
  // Properties are compared by kind: strings as text, components by pointer, the rest as ordinals.
  for (const TPropInfo* p : GetPropList(TKxFormSkinRes::StaticClass())) {
    SCOPED_TRACE(p->Name);
    if (p->Kind == tkString)
      EXPECT_EQ(p->GetStr(&dst), p->GetStr(&src));
    else if (p->Kind == tkComponent)
      EXPECT_EQ(p->GetObj(&dst), p->GetObj(&src));
    else
      EXPECT_EQ(p->GetOrd(&dst), p->GetOrd(&src));
  }
  EXPECT_EQ(dst.CustomPictureName(), "pic.jpg");
  EXPECT_TRUE(bool(dst.OnChanged));  // the handler is not copied over

  // Other classes are refused.
  TStringList light;
  // A source of another class is refused with EConvertError.
  EXPECT_THROW(dst.Assign(&light), EConvertError);
}

// A plain TComponent is refused and leaves the border null; a border of the accepted class is kept
// and copied by Assign, and freeing it clears it in both settings objects.
TEST(FormSkinResTest, ImageBorderTakesOnlyBordersAndClearsWhenFreed) {
  TKxFormSkinRes f;
  TComponent plain(nullptr);
  f.SetImageBorder(&plain);
  EXPECT_EQ(f.ImageBorder(), nullptr);
  auto* border = new TTestLayerBorder(nullptr);
  f.SetImageBorder(border);
  EXPECT_EQ(f.ImageBorder(), border);
  TKxFormSkinRes copy;
  copy.Assign(&f);
  EXPECT_EQ(copy.ImageBorder(), border);
  delete border;
  EXPECT_EQ(f.ImageBorder(), nullptr);
  EXPECT_EQ(copy.ImageBorder(), nullptr);
  // A replaced border no longer clears the reference when it goes.
  auto* first = new TTestLayerBorder(nullptr);
  TTestLayerBorder second(nullptr);
  f.SetImageBorder(first);
  f.SetImageBorder(&second);
  delete first;
  EXPECT_EQ(f.ImageBorder(), &second);
  f.SetImageBorder(nullptr);
  EXPECT_EQ(f.ImageBorder(), nullptr);
}

// The global settings exist at start with no owner and the default title height; HSBActive is
// false for all zeros, and each of the three fields made nonzero on its own makes it true.
TEST(FormSkinVarTest, GlobalsAtStart) {
  ASSERT_NE(gKxFormStyle, nullptr);
  EXPECT_EQ(gKxFormStyle->Owner(), nullptr);
  EXPECT_EQ(gKxFormStyle->TitleHeight(), 27);
  EXPECT_FALSE(HSBActive(THSBRec{}));
  for (const THSBRec& r : {THSBRec{1, 0, 0}, THSBRec{0, -1, 0}, THSBRec{0, 0, 1}}) EXPECT_TRUE(HSBActive(r));
}

}  // namespace
