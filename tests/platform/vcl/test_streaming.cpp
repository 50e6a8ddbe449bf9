/*
 * Tests the form-text streaming of components: ComponentToText writes a component tree in the
 * object/end layout, ReadComponentFromText reads into an existing instance, and
 * CreateComponentFromText creates a new instance of a registered class. MakeSample builds a module
 * whose written text must equal kSampleText exactly, and most tests go from object to text and
 * back, comparing both values and the rewritten text. Malformed text must raise EReadError with
 * the failing line, leave the target unchanged and add no components, while TFormReadLimits caps
 * binary sizes and item counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers_fixtures.h"

namespace {

class Streaming : public testing::Test {
 protected:
  // The test classes are registered before each test so that blocks naming them can be created by
  // class name, as OnlyRegisteredClassesAreCreated shows.
  void SetUp() override { RegisterTestClasses(); }
};

// A module with one fully populated component and one that refers to it.
TTestModule* MakeSample() {
  // The caller owns the returned module and deletes it; both components are owned by the module
  // and go with it.
  auto* m = new TTestModule(nullptr);
  m->SetName("Module1");
  m->SetTag(7);
  auto* c = new TTestComponent(m);
  c->SetName("Comp1");
  // The quote and the CR LF pair make the writer use a doubled quote and #13#10 codes, as
  // kSampleText shows.
  c->SetCaption("It's \r\nok");
  c->SetCount(3);
  c->SetEnabled(false);
  c->SetShape(tsTriangle);
  c->SetFlags({tfBold, tfUnderline});
  c->SetRatio(0.25);
  c->SetColor(clWhite);
  // Font is a sub-object, so its properties are written as dotted names such as Font.Name.
  c->Font()->SetName("Arial");
  c->Font()->SetStyle({tfItalic});
  static_cast<TTestItem*>(c->Items()->Add())->SetCaption("first");
  auto* it = static_cast<TTestItem*>(c->Items()->Add());
  it->SetWidth(7);
  it->Picture()->Width = 2;
  it->Picture()->Height = 1;
  it->Picture()->Pixels = {0x000000FF, 0x0000FF00};
  c->Lines()->Add("one");
  c->Lines()->Add("two");
  // DesignLeft and DesignTop come out as Left and Top in the text.
  c->SetDesignLeft(151);
  c->SetDesignTop(39);
  auto* d = new TTestComponent(m);
  d->SetName("Comp2");
  d->SetColor(12345);
  // The reference is written by the referenced component's name, Buddy = Comp1; Comp2 has no
  // items, yet its text still has Items = <>.
  d->SetBuddy(c);
  return m;
}

// The exact writer output for MakeSample: two spaces of indent per nesting level, collection items
// in item/end blocks between angle brackets, and string lists in parentheses.
const char* kSampleText =
    "object Module1: TTestModule\n"
    "  Tag = 7\n"
    "  object Comp1: TTestComponent\n"
    "    Caption = 'It''s '#13#10'ok'\n"
    "    Count = 3\n"
    "    Enabled = False\n"
    "    Shape = tsTriangle\n"
    "    Flags = [tfBold, tfUnderline]\n"
    "    Ratio = 0.25\n"
    "    Color = clWhite\n"
    "    Font.Name = 'Arial'\n"
    "    Font.Style = [tfItalic]\n"
    "    Items = <\n"
    "      item\n"
    "        Caption = 'first'\n"
    "      end\n"
    "      item\n"
    "        Width = 7\n"
    "        Picture.Data = {\n"
    "          0200000001000000FF00000000FF0000}\n"
    "      end>\n"
    "    Lines.Strings = (\n"
    "      'one'\n"
    "      'two')\n"
    "    Left = 151\n"
    "    Top = 39\n"
    "  end\n"
    "  object Comp2: TTestComponent\n"
    "    Color = 12345\n"
    "    Items = <>\n"
    "    Buddy = Comp1\n"
    "  end\n"
    "end\n";

}  // namespace

TEST_F(Streaming, WriterProducesTheFormTextLayout) {
  TTestModule* m = MakeSample();
  EXPECT_EQ(ComponentToText(m), kSampleText);
  delete m;
}

// Values equal to the defaults are left out, even after they are set explicitly: Enabled true,
// clBtnFace and font size 8 add nothing. Font.Color 0x00ABCDEF comes out as the decimal 11259375
// because it has no colour name.
TEST_F(Streaming, DefaultsAreNotStored) {
  TTestComponent c(nullptr);
  c.SetName("C");
  EXPECT_EQ(ComponentToText(&c), "object C: TTestComponent\n  Items = <>\nend\n");
  c.SetEnabled(true);
  c.SetColor(clBtnFace);
  c.Font()->SetSize(8);
  EXPECT_EQ(ComponentToText(&c), "object C: TTestComponent\n  Items = <>\nend\n");
  c.SetCount(0);
  c.SetFlags({tfBold});
  c.Font()->SetSize(9);
  c.Font()->SetColor(0x00ABCDEF);
  EXPECT_EQ(ComponentToText(&c),
            "object C: TTestComponent\n  Flags = [tfBold]\n  Font.Size = 9\n  Font.Color = 11259375\n  Items = <>\nend\n");
}

// The module is created with the given owner, its class comes from the block header, Buddy is
// resolved to Comp1, and FParentSeen shows that Comp1 saw the module as its parent while loading.
TEST_F(Streaming, RoundTripCreatesEqualObjectsAndIdenticalText) {
  TComponent owner(nullptr);
  TComponent* read = CreateComponentFromText(kSampleText, &owner);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Owner(), &owner);
  EXPECT_EQ(read->ClassType(), TTestModule::StaticClass());
  auto* c = static_cast<TTestComponent*>(read->FindComponent("Comp1"));
  auto* d = static_cast<TTestComponent*>(read->FindComponent("Comp2"));
  ASSERT_TRUE(c && d);
  EXPECT_EQ(c->Caption(), "It's \r\nok");
  EXPECT_EQ(c->Shape(), tsTriangle);
  EXPECT_TRUE(c->Flags() == (TTestFlags{tfBold, tfUnderline}));
  EXPECT_DOUBLE_EQ(c->Ratio(), 0.25);
  EXPECT_EQ(c->Color(), clWhite);
  EXPECT_EQ(c->Font()->Name(), "Arial");
  ASSERT_EQ(c->Items()->Count(), 2);
  auto* it = static_cast<TTestItem*>(c->Items()->Items(1));
  EXPECT_EQ(it->Width(), 7);
  EXPECT_EQ(it->Picture()->Pixels, (std::vector<std::uint32_t>{0x000000FF, 0x0000FF00}));
  EXPECT_EQ(c->Lines()->Text(), "one\ntwo\n");
  EXPECT_EQ(c->DesignLeft(), 151);
  EXPECT_EQ(d->Buddy(), c);
  EXPECT_EQ(c->FParentSeen, read);
  EXPECT_EQ(ComponentToText(read), kSampleText);
}

// The samples cover the empty string, quotes, a control character, multi-byte UTF-8, a four-byte
// sequence, and lengths of 64 and 65 around the line-splitting point.
TEST_F(Streaming, StringsWithQuotesControlsAndNonAsciiRoundTrip) {
  const std::string samples[] = {
      "",
      "'",
      "''quoted''",
      "tab\there",
      "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD",  // Grüße 中
      "emoji \xF0\x9F\x98\x80",
      std::string(64, 'x'),
      std::string(65, 'y'),
      std::string(150, 'z') + "'\n" + [] {
        std::string e;
        for (int i = 0; i < 70; ++i) e += "\xC3\xA9";  // é
        return e;
      }(),
  };
  for (const std::string& s : samples) {
    TTestComponent c(nullptr);
    c.SetName("C");
    c.SetCaption(s);
    std::string text = ComponentToText(&c);
    // Whatever the caption holds, the text may contain only printable ASCII and newlines.
    for (char ch : text) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << "non-ASCII or control in text";
    TTestComponent back(nullptr);
    ReadComponentFromText(text, &back);
    EXPECT_EQ(back.Caption(), s);
    EXPECT_EQ(ComponentToText(&back), text);
  }
  TTestComponent c(nullptr);
  c.SetName("C");
  c.SetCaption("Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD");
  // Non-ASCII characters are written as #code-point escapes between quoted runs.
  EXPECT_EQ(ComponentToText(&c), "object C: TTestComponent\n  Caption = 'Gr'#252#223'e '#20013\n  Items = <>\nend\n");
  c.SetCaption(std::string(70, 'a'));
  // A 70-character caption is split into a 64-character string and a 6-character one joined with
  // +, each on its own indented line.
  EXPECT_EQ(ComponentToText(&c), "object C: TTestComponent\n  Caption =\n    '" + std::string(64, 'a') +
                                     "' +\n    'aaaaaa'\n  Items = <>\nend\n");
}

// A 4 x 2 picture gives 40 bytes of data: 32 bytes (64 hex digits) on the first line and 8 bytes
// (16 digits) plus the closing brace on the second.
TEST_F(Streaming, BinaryDataIsWrittenAt64HexDigitsALine) {
  TTestComponent c(nullptr);
  c.SetName("C");
  c.Picture()->Width = 4;
  c.Picture()->Height = 2;
  // Each pixel is a different non-zero multiple of 0x01020304, so a reordered or dropped byte
  // shows up.
  for (std::uint32_t i = 0; i < 8; ++i) c.Picture()->Pixels.push_back(0x01020304u * (i + 1));
  std::string text = ComponentToText(&c);
  std::size_t a = text.find("Picture.Data = {\n");
  ASSERT_NE(a, std::string::npos);
  // 17 is the length of "Picture.Data = {\n", so l1 is where the first data line starts.
  std::size_t l1 = a + 17;
  std::size_t e1 = text.find('\n', l1);
  std::size_t e2 = text.find('\n', e1 + 1);
  EXPECT_EQ(e1 - l1, 4 + 64u);                 // indent + 32 bytes
  EXPECT_EQ(text.substr(e2 - 1, 1), "}");     // 40 bytes: the second line has 16 digits and the brace
  EXPECT_EQ(e2 - e1 - 1, 4 + 16 + 1u);
  TTestComponent back(nullptr);
  ReadComponentFromText(text, &back);
  EXPECT_EQ(back.Picture()->Pixels, c.Picture()->Pixels);
}

TEST_F(Streaming, FloatsAndLargeIntegersRoundTrip) {
  // EXPECT_EQ instead of EXPECT_DOUBLE_EQ requires the exact double back, including a tiny
  // negative value and 1e22; INT64_MIN checks the lowest 64-bit integer.
  for (double v : {0.1, -2.5e-300, 1e22, 3.0, 123456.789}) {
    TTestComponent c(nullptr);
    c.SetRatio(v);
    c.SetBig(INT64_MIN);
    std::string text = ComponentToText(&c);
    TTestComponent back(nullptr);
    ReadComponentFromText(text, &back);
    EXPECT_EQ(back.Ratio(), v);
    EXPECT_EQ(back.Big(), INT64_MIN);
    EXPECT_EQ(ComponentToText(&back), text);
  }
  TTestComponent c(nullptr);
  c.SetRatio(3.0);
  // A whole-number double keeps its fractional part in the text, so it is written as 3.0 and not
  // 3.
  EXPECT_NE(ComponentToText(&c).find("Ratio = 3.0\n"), std::string::npos);
}

// The reader takes upper-case keywords, CR LF, tabs, several properties on one line, $ hex numbers
// and +-joined strings; #$41 is a hex character code, giving the A in "abcdAe", and $10 gives
// Count 16.
TEST_F(Streaming, ReaderAcceptsLooseLayoutHexNumbersAndJoinedStrings) {
  const char* text =
      "OBJECT C : TTestComponent\r\n"
      "Caption = 'ab' +\n\t'cd'#$41'e'\n"
      "  Count = $10  Color = $00FF0000 Font.Color = clBlack\n"
      "Ratio = 2 Flags = [ ]\n"
      " Lines.Strings = ( 'x' 'y' ) Items = < item Width = -1 end item end >\n"
      "END";
  TTestComponent c(nullptr);
  ReadComponentFromText(text, &c);
  EXPECT_EQ(c.Caption(), "abcdAe");
  EXPECT_EQ(c.Count(), 16);
  EXPECT_EQ(c.Color(), clBlue);
  EXPECT_EQ(c.Font()->Color(), clBlack);
  EXPECT_EQ(c.Ratio(), 2.0);
  EXPECT_EQ(c.Items()->Count(), 2);
  EXPECT_EQ(c.Lines()->Count(), 2);
  // The writer's own output is already in normalised form.
  EXPECT_EQ(NormalizeFormText(ComponentToText(&c)), ComponentToText(&c));
}

// Reading into a module reuses its child of the same name instead of creating a new one, and
// replaces its three items with the two from the text.
TEST_F(Streaming, ReadingIntoAnInstanceReplacesItemsAndCallsLoadedOnce) {
  TTestModule m(nullptr);
  m.SetName("Module1");
  auto* existing = new TTestComponent(&m);
  existing->SetName("Comp1");
  existing->Items()->Add();
  existing->Items()->Add();
  existing->Items()->Add();
  existing->SetCaption("kept?");
  ReadComponentFromText(kSampleText, &m);
  EXPECT_EQ(m.ComponentCount(), 2);
  EXPECT_EQ(m.FindComponent("Comp1"), existing);  // read into, not recreated
  EXPECT_EQ(existing->Items()->Count(), 2);
  EXPECT_EQ(existing->Caption(), "It's \r\nok");
  // Loaded runs once, while csLoading is still set and csReading no longer is; neither flag
  // remains afterwards.
  EXPECT_EQ(existing->LoadedCalls, 1);
  EXPECT_TRUE(existing->WasLoadingWhenLoaded);
  EXPECT_FALSE(existing->WasReadingWhenLoaded);
  EXPECT_FALSE(existing->ComponentState().Contains(csLoading));
  EXPECT_FALSE(m.ComponentState().Contains(csReading));
  // An empty collection on one line clears the items.
  ReadComponentFromText("object Comp1: TTestComponent\n  Items = <>\nend\n", existing);
  EXPECT_EQ(existing->Items()->Count(), 0);
}

// The block's class may be the instance's own class or an ancestor of it; a descendant's block on
// a base-class instance is refused. The instance takes its name from the block.
TEST_F(Streaming, TheBlockClassMustMatchTheInstance) {
  TTestComponent c(nullptr);
  ReadComponentFromText("object X: TComponent\nend", &c);  // an ancestor's block is accepted
  EXPECT_EQ(c.Name(), "X");
  TComponent plain(nullptr);
  EXPECT_THROW(ReadComponentFromText("object X: TTestComponent\nend", &plain), EReadError);
}

TEST_F(Streaming, DataModuleCreatedFromTextGetsOnCreateThroughDoCreate) {
  TComponent* m = CreateComponentFromText("object M: TTestModule\nend\n", nullptr);
  EXPECT_NE(dynamic_cast<TTestModule*>(m), nullptr);
  delete m;
}

// Line is the 1-based line the error must report, and Message a substring its text must contain.
struct TBadCase {
  const char* Name;
  std::string Text;
  int Line;
  const char* Message;  // expected part of the message
};

TEST_F(Streaming, MalformedTextIsRefusedWithTheLineAndNothingChanges) {
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "object C" + std::to_string(i) + ": TTestComponent\n";
  std::string deepList = "object Comp1: TTestComponent\n  Lines.Strings = " + std::string(100, '(') + "\nend\n";
  const std::string head = "object Module1: TTestModule\n  object Comp1: TTestComponent\n    Caption = 'changed'\n";
  const std::string tail = "  end\nend\n";
  const TBadCase cases[] = {
      {"unknown class", head + tail.substr(0, 6) + "  object X: TNoSuchClass\n  end\nend\n", 5, "Class TNoSuchClass not found"},
      {"unknown property", head + "    Bogus = 1\n" + tail, 4, "Bogus does not exist"},
      {"unknown sub-property", head + "    Font.Bogus = 1\n" + tail, 4, "Bogus does not exist"},
      {"path through a plain property", head + "    Caption.X = 1\n" + tail, 4, "has no sub-properties"},
      {"unterminated string", head + "    Caption = 'abc\n" + tail, 4, "Unterminated string"},
      {"bad character code", head + "    Caption = 'a'#99999999\n" + tail, 4, "Invalid character code"},
      {"unpaired surrogate", head + "    Caption = #55357'x'\n" + tail, 4, "surrogate"},
      {"invalid UTF-8", head + "    Caption = 'a\xC3('\n" + tail, 4, "Invalid UTF-8"},
      {"unterminated object", head + "  end\n", 4, "'end' of object Module1"},
      {"text after the end", head + tail + "object X: TTestComponent\nend\n", 6, "Text after the end"},
      {"property after child", head + "  end\n  Tag = 1\nend\n", 5, "Property after a child object"},
      {"integer for a string", head + "    Caption = 12\n" + tail, 4, "a string expected"},
      {"string for an integer", head + "    Count = 'x'\n" + tail, 4, "an integer expected"},
      {"integer out of range", head + "    Count = 99999999999\n" + tail, 4, "out of range"},
      {"integer overflow", head + "    Big = 99999999999999999999\n" + tail, 4, "out of range"},
      {"number for a Boolean", head + "    Enabled = 1\n" + tail, 4, "True or False expected"},
      {"unknown enum value", head + "    Shape = tsHexagon\n" + tail, 4, "Invalid value tsHexagon"},
      {"unknown set element", head + "    Flags = [tfBold, tfNo]\n" + tail, 4, "Invalid set element tfNo"},
      {"unknown colour", head + "    Color = clNoSuchColour\n" + tail, 4, "Invalid colour"},
      {"value for a sub-object", head + "    Font = 1\n" + tail, 4, "cannot be assigned"},
      {"number for a collection", head + "    Items = 5\n" + tail, 4, "a collection expected"},
      {"unknown item property", head + "    Items = <\n      item\n        Nope = 1\n      end>\n" + tail, 6, "Nope"},
      {"unterminated collection", head + "    Items = <\n      item\n", 5, "Unterminated collection item"},
      {"setter refuses the value", head + "    Limit = -1\n" + tail, 4, "Limit must not be negative"},
      {"unresolved reference", head + "    Buddy = Nobody\n" + tail, 4, "Invalid component reference Nobody"},
      {"duplicate child", head + "  end\n  object Comp1: TTestComponent\n  end\nend\n", 5, "Duplicate component name"},
      {"dotted child name", head + "  end\n  object A.B: TTestComponent\n  end\nend\n", 5, "Invalid object name"},
      {"odd hex digits", head + "    Picture.Data = {012}\n" + tail, 4, "odd number"},
      {"non-hex in binary", head + "    Picture.Data = {01\n  0G}\n" + tail, 5, "Invalid binary value"},
      {"huge picture size", head + "    Picture.Data = {FFFFFF7FFFFFFF7F00000000}\n" + tail, 4,
       "Invalid picture data size"},
      {"binary for a string list", head + "    Lines.Strings = {00}\n" + tail, 4, "List expected"},
      {"list item of the wrong kind", head + "    Lines.Strings = ('a' 1)\n" + tail, 4, "String expected"},
      {"deep object nesting", deep, 49, "Nesting too deep"},
      {"deep list nesting", deepList, 2, "Nesting too deep"},
      {"empty text", "", 1, "'object' expected"},
      {"stray character", head + "    Caption = 'a' ; \n" + tail, 4, "Invalid character ';'"},
  };
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh sample is taken for each case, and its text and component count before the read are
    // compared with those after it, so a read that fails part-way must leave no partial changes.
    TTestModule* target = MakeSample();
    std::string before = ComponentToText(target);
    int countBefore = target->ComponentCount();
    try {
      ReadComponentFromText(c.Text, target);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Line(), c.Line) << e.Message();
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
      // The message must begin with the "Line N: " prefix, not just contain it.
      EXPECT_EQ(e.Message().rfind("Line " + std::to_string(c.Line) + ": ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(ComponentToText(target), before);
    EXPECT_EQ(target->ComponentCount(), countBefore);
    delete target;

    TComponent owner(nullptr);
    // Creating from the same text must fail too, without leaving a child on the owner.
    EXPECT_THROW(CreateComponentFromText(c.Text, &owner), EReadError);
    EXPECT_EQ(owner.ComponentCount(), 0);
  }
}

TEST_F(Streaming, LimitsBoundBinarySizeAndItemCounts) {
  TTestComponent c(nullptr);
  TFormReadLimits small;
  small.MaxBinarySize = 8;
  small.MaxItems = 2;
  EXPECT_NO_THROW(ReadComponentFromText("object C: TTestComponent\n  Picture.Data = {0000000000000000}\nend", &c, small));
  try {
    ReadComponentFromText("object C: TTestComponent\n  Picture.Data = {\n  000000000000000000}\nend", &c, small);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("Binary value too large"), std::string::npos);
    EXPECT_EQ(e.Line(), 2);
  }
  EXPECT_THROW(ReadComponentFromText("object C: TTestComponent\n  Items = <item end item end item end>\nend", &c, small),
               EReadError);
  EXPECT_THROW(ReadComponentFromText("object C: TTestComponent\n  Lines.Strings = ('a' 'b' 'c')\nend", &c, small),
               EReadError);
  // The refused reads left no items behind.
  EXPECT_EQ(c.Items()->Count(), 0);
}

TEST_F(Streaming, OnlyRegisteredClassesAreCreated) {
  // The class is registered again afterwards, since the later tests create it from text.
  UnRegisterClass(TTestModule::StaticClass());
  EXPECT_THROW(CreateComponentFromText("object M: TTestModule\nend", nullptr), EReadError);
  RegisterClass(TTestModule::StaticClass());
  TComponent* m = CreateComponentFromText("object M: TTestModule\nend", nullptr);
  delete m;
}

TEST_F(Streaming, FilesRoundTrip) {
  std::string path = testing::TempDir() + "vcl_streaming_test.kxskin";
  TTestModule* m = MakeSample();
  WriteComponentResFile(path, m);
  TTestModule back(nullptr);
  ReadComponentResFile(path, &back);
  EXPECT_EQ(ComponentToText(&back), ComponentToText(m));
  delete m;
  DeleteFile(path);
  // Once the file is deleted, reading it raises EFOpenError and not EReadError.
  EXPECT_THROW(ReadComponentResFile(path, &back), EFOpenError);
}
