// Pinyin of GBK text: the examples of the popup lists' filter, the special rows (numbered symbols,
// full-width ASCII, Greek), the generated tables, and every byte pair read safely.
#include <gtest/gtest.h>

#include <string>

#include "uKxPyCode.h"
#include "uKxPyCode_Tables.h"

namespace {

const std::string kZhongGuo = "\xD6\xD0\xB9\xFA";  // 中国 in GBK

TEST(PinyinTest, InitialsAndWholeSyllables) {
  struct Case {
    std::string Text;
    int Options;
    std::string Want;
  };
  const Case cases[] = {
      {"abc" + kZhongGuo, 0, "abcZG"},
      {"abc" + kZhongGuo, pyWholeSyllable, "abcZhongGuo"},
      {"a b", 0, "ab"},
      {"a b", pyKeepSymbols, "a b"},
      {"\xB1\xB1", pyWholeSyllable, "Bei"},   // 北
      {"\xC2\xCC", pyWholeSyllable, "lv"},    // 绿
      {"\xC2\xCC", 0, "l"},
      {"x-1_Y", 0, "x1Y"},
      {"x-1_Y", pyKeepSymbols, "x-1_Y"},
      {"", 7, ""},
      {"abc", -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPYCode(c.Text, c.Options), c.Want) << c.Text << " / " << c.Options;
}

TEST(PinyinTest, CodeWithoutSpellingGivesQuestionMarkOnlyWhenAsked) {
  const std::string space = "\xA1\xA1";  // the ideographic space: a double-byte code, no reading
  EXPECT_EQ(GetPYCode("a" + space + "b", 0), "ab");
  EXPECT_EQ(GetPYCode("a" + space + "b", pyMarkUnknown), "a?b");
}

TEST(PinyinTest, NumberedSymbolsByBand) {
  // Lead $A2 by trail byte: first and last of every band.
  struct Case {
    unsigned char Trail;
    const char* Want;
  };
  const Case cases[] = {{0xA1, "1"},  {0xAA, "10"}, {0xAB, ""},  {0xB0, ""},  {0xB1, "1"},  {0xC4, "20"},
                        {0xC5, "1"},  {0xD8, "20"}, {0xD9, "1"}, {0xE2, "10"}, {0xE3, ""},  {0xE4, ""},
                        {0xE5, "1"},  {0xEE, "10"}, {0xEF, ""},  {0xF0, ""},  {0xF1, "1"},  {0xFC, "12"},
                        {0xFD, ""},   {0xFE, ""}};
  for (const Case& c : cases) {
    const std::string s = {char(0xA2), char(c.Trail)};
    EXPECT_EQ(GetPYCode(s, pyMarkUnknown), c.Want) << std::hex << int(c.Trail);
  }
  // Below the numbered area: a code without a spelling.
  EXPECT_EQ(GetPYCode("\xA2\xA0", 0), "");
  EXPECT_EQ(GetPYCode("\xA2\xA0", pyMarkUnknown), "?");
}

TEST(PinyinTest, FullWidthAsciiAndGreek) {
  EXPECT_EQ(GetPYCode("\xA3\xC1\xA3\xB1\xA3\xE1", 0), "A1a");  // Ａ１ａ
  EXPECT_EQ(GetPYCode("\xA3\xA1", 0), "");                      // ！ dropped
  EXPECT_EQ(GetPYCode("\xA3\xA1", pyKeepSymbols), "!");
  EXPECT_EQ(GetPYCode("\xA3\xFE", pyKeepSymbols), "~");         // the last full-width character
  EXPECT_EQ(GetPYCode("\xA3\xA0", pyMarkUnknown), "?");         // below it: nothing of its own
  struct Case {
    unsigned char Trail;
    const char* Want;
  };
  const Case greek[] = {{0xA1, "a"}, {0xA8, "th"}, {0xB5, "ph"}, {0xB8, "o"}, {0xC1, "a"},
                        {0xC8, "th"}, {0xD8, "o"}, {0xB9, "?"},  {0xC0, "?"}, {0xD9, "?"}};
  for (const Case& c : greek) {
    const std::string s = {char(0xA6), char(c.Trail)};
    EXPECT_EQ(GetPYCode(s, pyMarkUnknown), c.Want) << std::hex << int(c.Trail);
  }
}

TEST(PinyinTest, BytesOutsideTheTableAreReadSafely) {
  // Lead $FF and trails $7F / $FF name no code: nothing, or "?" when asked.
  for (const char* s : {"\xFF\x80", "\x81\x7F", "\x81\xFF", "\xB0\xFF", "\xFF\xFF"}) {
    EXPECT_EQ(GetPYCode(s, 0), "") << std::hex << int((unsigned char)s[0]) << int((unsigned char)s[1]);
    EXPECT_EQ(GetPYCode(s, pyMarkUnknown), "?");
  }
  // A lead byte at the end of the text is a single byte, not the start of a pair.
  EXPECT_EQ(GetPYCode("ab\xD6", 0), "ab");
  EXPECT_EQ(GetPYCode("ab\xD6", pyKeepSymbols), "ab?");
  // A trail below $40 makes the lead a single byte of its own; the next byte is read afresh.
  EXPECT_EQ(GetPYCode("\xD6" "1", 0), "1");
}

TEST(PinyinTest, EveryBytePairReadsSafely) {
  // All 65,536 two-byte texts, each in a string of exactly two bytes, with every option bit: at
  // most one syllable (six letters) or a decimal number per pair.
  for (int lead = 0; lead < 256; ++lead)
    for (int trail = 0; trail < 256; ++trail) {
      const std::string s = {char(lead), char(trail)};
      const std::string r = GetPYCode(s, 7);
      ASSERT_LE(r.size(), 6u) << std::hex << lead << " " << trail;
      for (unsigned char ch : r) ASSERT_TRUE(ch < 0x80 || lead < 0x81 || trail < 0x40) << std::hex << lead << trail;
    }
}

TEST(PinyinTest, GeneratedTables) {
  // At least 393 alphabetical numbers, one empty, then the extra spellings.
  const int alpha = kKxPyFirstExtra - 2;
  ASSERT_GE(alpha, 393);
  ASSERT_EQ(kKxPySyllableCount, kKxPyFirstExtra + 10);
  EXPECT_STREQ(kKxPySyllables[0], "");
  EXPECT_STREQ(kKxPySyllables[1], "A");
  EXPECT_STREQ(kKxPySyllables[alpha], "Zuo");
  EXPECT_STREQ(kKxPySyllables[alpha + 1], "");
  EXPECT_STREQ(kKxPySyllables[kKxPyFirstExtra], "ei");
  EXPECT_STREQ(kKxPySyllables[kKxPyFirstExtra + 9], "lv");
  EXPECT_STREQ(kKxPySyllables[kKxPySyllableCount], "nv");
  for (int i = 2; i <= alpha; ++i) {
    ASSERT_NE(std::string(kKxPySyllables[i]), "") << i;
    ASSERT_LE(std::string(kKxPySyllables[i]).size(), 6u) << i;
    std::string a = kKxPySyllables[i - 1], b = kKxPySyllables[i];
    for (char& c : a) c = char(std::tolower(c));
    for (char& c : b) c = char(std::tolower(c));
    ASSERT_LT(a, b) << i;
  }
  for (const char* lower : {"ang", "e", "en", "er", "o", "ou"}) {
    bool found = false;
    for (int i = 1; i <= alpha; ++i) found = found || std::string(kKxPySyllables[i]) == lower;
    EXPECT_TRUE(found) << lower;
  }
  for (int l = 0; l < kKxPyLeads; ++l)
    for (int t = 0; t < kKxPyTrails; ++t) {
      const int n = kKxPyIndex[l][t];
      ASSERT_TRUE(n <= kKxPySyllableCount && n != alpha + 1) << l << " " << t;
    }
  EXPECT_EQ(kKxPyIndex[0xFE - 0x81][0x7F - 0x40], 0);
  // Every character of the common level (GB2312 rows $B0-$D7) has a spelling.
  for (int lead = 0xB0; lead <= 0xD7; ++lead)
    for (int trail = 0xA1; trail <= (lead == 0xD7 ? 0xF9 : 0xFE); ++trail)
      ASSERT_NE(kKxPyIndex[lead - 0x81][trail - 0x40], 0) << std::hex << lead << " " << trail;
  EXPECT_GT(kKxPySpelledCodes, 20000);
}

TEST(PinyinTest, CaptionsConvertFromUtf8) {
  EXPECT_EQ(Utf8ToGbk("中国"), kZhongGuo);
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji GBK cannot hold
  EXPECT_EQ(Utf8ToGbk("a\xFF" "b"), "ab");                 // not UTF-8: skipped
  EXPECT_EQ(GetPYCodeUtf8("中国abc", 0), "ZGabc");
  EXPECT_EQ(GetPYCodeUtf8("北京 Beijing", pyWholeSyllable), "BeiJingBeijing");
  EXPECT_EQ(Utf8ToGbk(""), "");
}

}  // namespace
