/*
 * Checks TStringList: sorting and duplicate rules, case folding, name=value pairs, splitting and
 * joining of text and delimited text, change events under BeginUpdate, object ownership, Assign,
 * UTF-8 files and index errors. The two table tests run each row through a fresh list, and the
 * quoting table parses its own output back to prove the round trip.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vcl/Classes.h"

namespace {

// Copies the strings in index order into a vector so a whole list compares in one expectation.
std::vector<std::string> Items(const TStrings& s) {
  std::vector<std::string> r;
  for (int i = 0; i < s.Count(); ++i) r.push_back(s[i]);
  return r;
}

using V = std::vector<std::string>;

}  // namespace

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates) {
  TStringList s;
  s.SetSorted(true);
  // With the default settings the later "apple" matches "Apple" without regard to case and is
  // dropped, keeping the first spelling.
  for (const char* x : {"pear", "Apple", "banana", "apple"}) s.Add(x);
  EXPECT_EQ(Items(s), (V{"Apple", "banana", "pear"}));  // dupIgnore, case-insensitive by default
  // Adding an ignored duplicate returns the index of the equal entry already there, 0, and does
  // not grow the list.
  EXPECT_EQ(s.Add("APPLE"), 0);
  EXPECT_EQ(s.Count(), 3);
  int idx = -1;
  EXPECT_TRUE(s.Find("BANANA", idx));
  EXPECT_EQ(idx, 1);
  // A failed Find still sets idx, to where the string would go: "cherry" sorts after "banana" at
  // 1, so 2.
  EXPECT_FALSE(s.Find("cherry", idx));
  EXPECT_EQ(idx, 2);  // insertion point
  EXPECT_EQ(s.IndexOf("PEAR"), 2);
  // A sorted list takes no placement by index: Insert and Put both raise.
  EXPECT_THROW(s.Insert(0, "x"), EStringListError);
  EXPECT_THROW(s.Put(0, "x"), EStringListError);

  s.SetDuplicates(dupError);
  EXPECT_THROW(s.Add("pear"), EStringListError);
  EXPECT_EQ(s.Count(), 3);

  // With dupAccept all three b entries stay, making 6 items, and Find reports the first of the
  // equal run, which sorts at 1 right after Apple.
  s.SetDuplicates(dupAccept);
  s.Add("b");
  s.Add("B");
  s.Add("b");
  EXPECT_TRUE(s.Find("b", idx));
  EXPECT_EQ(s[idx - 0], "b");
  EXPECT_EQ(idx, 1);  // the first of the equal run
  EXPECT_EQ(s.Count(), 6);
}

TEST(StringList, CaseSensitivityAffectsSearchAndOrder) {
  TStringList s;
  s.Add("abc");
  s.Add("ABC");
  // The list is unsorted, so IndexOf scans in order, and without case sensitivity "abc" at 0
  // already matches.
  EXPECT_EQ(s.IndexOf("ABC"), 0);
  s.SetCaseSensitive(true);
  EXPECT_EQ(s.IndexOf("ABC"), 1);
  EXPECT_EQ(s.IndexOf("Abc"), -1);
  // Case folding covers letters beyond ASCII.
  TStringList u;
  u.Add("\xC3\x84pfel");  // Äpfel
  EXPECT_EQ(u.IndexOf("\xC3\xA4PFEL"), 0);
}

TEST(StringList, NamesAndValues) {
  TStringList s;
  // Lines holding the separator are name=value pairs; "plain" has none, so its name is empty, and
  // Values lookups ignore case.
  s.SetText("Width=10\nColor=red\nplain\nEmpty=");
  EXPECT_EQ(s.Values("color"), "red");
  EXPECT_EQ(s.Names(0), "Width");
  EXPECT_EQ(s.Names(2), "");
  EXPECT_EQ(s.ValueFromIndex(0), "10");
  EXPECT_EQ(s.IndexOfName("EMPTY"), 3);
  EXPECT_EQ(s.Values("missing"), "");
  // SetValues rewrites the value of an existing name in place and appends a new pair when the name
  // is missing.
  s.SetValues("Width", "20");
  s.SetValues("Height", "5");
  EXPECT_EQ(Items(s), (V{"Width=20", "Color=red", "plain", "Empty=", "Height=5"}));
  // An empty value removes the pair altogether, unlike the "Empty=" line loaded as text.
  s.SetValues("Color", "");
  EXPECT_EQ(s.IndexOfName("Color"), -1);
  s.SetNameValueSeparator(':');
  s.Add("k:v");
  EXPECT_EQ(s.Values("k"), "v");
}

TEST(StringList, TextSplitsAllLineBreaks) {
  TStringList s;
  // \r\n, a lone \r and \n each end a line; the empty line between two \n is kept, and Text writes
  // a break after every line including the last.
  s.SetText("a\r\nb\rc\n\nd");
  EXPECT_EQ(Items(s), (V{"a", "b", "c", "", "d"}));
  EXPECT_EQ(s.Text(), "a\nb\nc\n\nd\n");
  // A trailing break adds no empty last item.
  s.SetText("x\n");
  EXPECT_EQ(Items(s), (V{"x"}));
  s.SetText("");
  EXPECT_EQ(s.Count(), 0);
  s.SetText("a\nb");
  s.SetLineBreak("\r\n");
  EXPECT_EQ(s.Text(), "a\r\nb\r\n");
}

// One parsing row: the input, the delimiter and quote characters to set, whether the delimiter is
// strict, and the expected items.
struct TDelimCase {
  const char* Text;
  char Delimiter;
  char Quote;
  bool Strict;
  V Expected;
};

TEST(StringList, DelimitedTextParsingTable) {
  const TDelimCase cases[] = {
      {"a,b,c", ',', '"', false, {"a", "b", "c"}},
      {"a b,c", ',', '"', false, {"a", "b", "c"}},  // blanks separate when not strict
      {"a b,c", ',', '"', true, {"a b", "c"}},
      {" a , b ", ',', '"', false, {"a", "b"}},
      {" a , b ", ',', '"', true, {" a ", " b "}},
      {"\"a b\",\"c\"\"d\"", ',', '"', false, {"a b", "c\"d"}},
      {"a,,b", ',', '"', false, {"a", "", "b"}},
      {"a,", ',', '"', false, {"a", ""}},
      {"", ',', '"', false, {}},
      {"\"\"", ',', '"', false, {""}},
      {"x;'y;z';w", ';', '\'', true, {"x", "y;z", "w"}},
      {"\"unterminated", ',', '"', false, {"unterminated"}},
  };
  for (const auto& c : cases) {
    TStringList s;
    s.SetDelimiter(c.Delimiter);
    s.SetQuoteChar(c.Quote);
    s.SetStrictDelimiter(c.Strict);
    s.SetDelimitedText(c.Text);
    EXPECT_EQ(Items(s), c.Expected) << "text: " << c.Text << " strict " << c.Strict;
  }
}

// One quoting row: the items to add, the strict setting, and the text expected with the default
// comma and double quote.
struct TJoinCase {
  V Items;
  bool Strict;
  const char* Expected;
};

TEST(StringList, DelimitedTextQuotingTable) {
  const TJoinCase cases[] = {
      {{"a", "b"}, false, "a,b"},
      {{"a b", "c"}, false, "\"a b\",c"},
      {{"a b", "c"}, true, "a b,c"},
      {{"a,b"}, true, "\"a,b\""},
      {{"say \"hi\""}, true, "\"say \"\"hi\"\"\""},
      {{""}, false, "\"\""},
      {{"a", "", "b"}, false, "a,,b"},
      {{}, false, ""},
  };
  // An item is quoted when it holds a blank (unless strict), the delimiter or the quote, or when
  // it is the only item and empty; the text is parsed back with the same strict setting and must
  // give the items again.
  for (const auto& c : cases) {
    TStringList s;
    s.SetStrictDelimiter(c.Strict);
    for (auto& i : c.Items) s.Add(i);
    EXPECT_EQ(s.DelimitedText(), c.Expected);
    TStringList back;
    back.SetStrictDelimiter(c.Strict);
    back.SetDelimitedText(s.DelimitedText());
    EXPECT_EQ(Items(back), c.Items) << c.Expected;
  }
}

// CommaText parses and writes with comma and double quote whatever the list's own settings, which
// it leaves untouched; the blank after the first comma is dropped.
TEST(StringList, CommaTextUsesCommaAndDoubleQuoteWhateverTheSettings) {
  TStringList s;
  s.SetDelimiter(';');
  s.SetQuoteChar('\'');
  s.SetStrictDelimiter(true);
  s.SetCommaText("one, \"two three\",four");
  EXPECT_EQ(Items(s), (V{"one", "two three", "four"}));
  EXPECT_EQ(s.CommaText(), "one,\"two three\",four");
  EXPECT_EQ(s.Delimiter(), ';');
  EXPECT_EQ(s.QuoteChar(), '\'');
  EXPECT_TRUE(s.StrictDelimiter());
}

TEST(StringList, ChangeEventsAreSuppressedDuringUpdates) {
  TStringList s;
  std::vector<std::string> log;
  s.OnChanging = [&](TObject*) { log.push_back("changing"); };
  s.OnChange = [&](TObject*) { log.push_back("change"); };
  s.Add("a");
  EXPECT_EQ(log, (V{"changing", "change"}));
  log.clear();
  // Updates nest: OnChanging fires at the first change inside them, and OnChange only once the
  // outermost EndUpdate closes, however many changes were made.
  s.BeginUpdate();
  s.BeginUpdate();
  s.Add("b");
  s.Delete(0);
  s.EndUpdate();
  EXPECT_EQ(log, (V{"changing"}));
  s.EndUpdate();
  EXPECT_EQ(log, (V{"changing", "change"}));
  log.clear();
  // SetText replaces every line yet reports one changing and change pair.
  s.SetText("x\ny");
  EXPECT_EQ(log, (V{"changing", "change"}));
}

TEST(StringList, ObjectsExchangeMoveAndOwnership) {
  // Static because a local class cannot use the test's automatic variables.
  static int freed = 0;
  struct TCounted : TObject {
    ~TCounted() override { ++freed; }
  };
  freed = 0;
  {
    // Built with true the list owns its objects: deleting an item frees its object, and destroying
    // the list frees the rest, o2 here once o1 went with Delete(0).
    TStringList s(true);
    auto* o1 = new TCounted;
    auto* o2 = new TCounted;
    s.AddObject("one", o1);
    s.AddObject("two", o2);
    s.Add("three");
    s.Exchange(0, 1);
    EXPECT_EQ(Items(s), (V{"two", "one", "three"}));
    EXPECT_EQ(s.Objects(0), o2);
    EXPECT_EQ(s.IndexOfObject(o1), 1);
    s.Move(0, 2);
    EXPECT_EQ(Items(s), (V{"one", "three", "two"}));
    EXPECT_EQ(s.Objects(2), o2);
    EXPECT_EQ(freed, 0);
    s.Delete(0);
    EXPECT_EQ(freed, 1);
    EXPECT_THROW(s.Exchange(0, 5), EStringListError);
  }
  EXPECT_EQ(freed, 2);
}

TEST(StringList, AssignCopiesStringsObjectsAndSettings) {
  TStringList a;
  a.SetSorted(true);
  a.SetDuplicates(dupAccept);
  a.SetDelimiter(';');
  a.Add("b");
  a.Add("a");
  a.Add("a");
  TStringList b;
  b.Add("old");
  // Assign replaces "old" with a's items and copies the sorted, duplicate and delimiter settings
  // too.
  b.Assign(&a);
  EXPECT_EQ(Items(b), (V{"a", "a", "b"}));
  EXPECT_TRUE(b.Sorted());
  EXPECT_EQ(b.Duplicates(), dupAccept);
  EXPECT_EQ(b.Delimiter(), ';');
  EXPECT_TRUE(b.Equals(a));
  TComponent c(nullptr);
  EXPECT_THROW(b.Assign(&c), EConvertError);
}

TEST(StringList, SaveAndLoadFileAsUtf8) {
  std::string path = testing::TempDir() + "vcl_strings_test.txt";
  TStringList s;
  s.Add("first");
  s.Add("\xE4\xB8\xAD\xE6\x96\x87");
  s.SaveToFile(path);
  TStringList t;
  t.LoadFromFile(path);
  EXPECT_EQ(Items(t), Items(s));
  {
    TFileStream f(path, fmCreate);
    // Written raw: a three-byte UTF-8 byte order mark and a \r\n break; loading drops the mark and
    // splits the two lines.
    f.WriteBuffer("\xEF\xBB\xBFx\r\ny", 7);
  }
  t.LoadFromFile(path);
  EXPECT_EQ(Items(t), (V{"x", "y"}));
  DeleteFile(path);
  EXPECT_THROW(t.LoadFromFile(path), EFOpenError);
}

TEST(StringList, OutOfRangeIndexesRaise) {
  TStringList s;
  s.Add("a");
  EXPECT_THROW(s.Get(1), EStringListError);
  EXPECT_THROW(s.Get(-1), EStringListError);
  EXPECT_THROW(s.Delete(1), EStringListError);
  EXPECT_THROW(s.Insert(2, "x"), EStringListError);
  // The message carries the offending index in parentheses.
  try {
    s.Get(7);
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (7)");
  }
}
