// Skin resource files as outside input: well-formed files of every layout read back; malformed
// files are refused with an error naming the problem and leave the current skin untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_res_manager_fixture.h"
#include "vcl/SysUtils.h"

namespace {

using kxtest::ResManagerTest;

// Bitmap.Data = { ... } for a payload of w, h and then `pixels` 4-byte pixels (all the same
// colour), written 64 hex digits a line as the form-file writer does.
std::string DataProp(std::int32_t w, std::int32_t h, std::int64_t pixels, std::uint32_t colour = 0xFF336699u,
                     int extraBytes = 0) {
  // Each 32-bit value goes in low byte first, so the payload is little-endian; a negative width
  // such as -1 is written as its two's complement bytes FF FF FF FF.
  std::vector<std::uint8_t> bytes;
  auto put32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(std::uint8_t(v >> (8 * k)));
  };
  put32(std::uint32_t(w));
  put32(std::uint32_t(h));
  for (std::int64_t i = 0; i < pixels; ++i) put32(colour);
  // Zero bytes after the pixels make the payload length disagree with w*h*4. For example,
  // DataProp(2, 2, 3, c, 3) gives 8 + 12 + 3 = 23 bytes, one short of the 24 that a 2 x 2 image
  // needs.
  for (int i = 0; i < extraBytes; ++i) bytes.push_back(0);
  static const char* hex = "0123456789ABCDEF";
  std::string s = "        Bitmap.Data = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The check fires at byte 0 too, so the hex always starts on a fresh line after the opening
    // brace.
    if (i % 32 == 0) s += "\n          ";
    s += hex[bytes[i] >> 4];
    s += hex[bytes[i] & 15];
  }
  return s + "}\n";
}

// The body goes between the fixed properties and "end", and no newline follows "end", so callers
// join items with "\n" and MainBlock adds the ">\n" that closes the collection.
std::string Item(const std::string& id, const std::string& body) {
  return "      item\n        ResID = '" + id + "'\n        Bitmap.DrawMode = dmBlend\n" +
         "        Bitmap.ResamplerClassName = 'TNearestResampler'\n" + body + "      end";
}

// The extra text lands after the closing ">" of Bitmaps, at list level, which is how the malformed
// cases inject an unknown list property.
std::string MainBlock(const std::string& items, const std::string& extra = "") {
  return "object KxSkinImageListMain: TKxSkinImageList\n  Bitmaps = <\n" + items + ">\n" + extra +
         "  Left = 48\n  Top = 24\nend\n";
}

const std::string kSvgBlock = "object KxSkinImageListSvg: TKxSkinSvgImageList\n  Left = 176\n  Top = 24\nend\n";

// ---- Well-formed files ----

TEST_F(ResManagerTest, SkinFileLayoutsReadBack) {
  // "First" is a 2 x 1 image in the default colour; "Second" is 1 x 3 with a different colour, so
  // a mix-up between the two items would show.
  std::string two = MainBlock(Item("First", DataProp(2, 1, 2)) + "\n" + Item("Second", DataProp(1, 3, 3, 0x80FF0000u)));
  struct Case {
    const char* Name;
    std::string Text;
    int Count;
  };
  const Case cases[] = {
      {"two blocks, one after the other", two + kSvgBlock, 2},
      {"main block alone", two, 2},
      {"design-time export of the whole module",
       "object KxSkinResDM: TKxSkinResDM\n" + two + kSvgBlock + "end\n", 2},
      {"indented by hand, Windows line ends",
       "\r\n    object KxSkinImageListMain: TKxSkinImageList  \r\n  Bitmaps = <\r\n" + Item("First", DataProp(2, 1, 2)) +
           ">\r\nend\r\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from the 84-item catalogue, so the KxSkinButton check below proves the
    // file's items replaced the list instead of being added to it.
    Mgr()->Reload();
    Mgr()->Refresh(WriteTemp("ok.kxskin", c.Text));
    ASSERT_EQ(Main()->Bitmaps()->Count(), c.Count);
    TKxSkinImage* first = Mgr()->GetImageByName("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 2);
    // Pixel (1, 0) is the second pixel of the payload, so this checks both the pixel order and the
    // colour bytes.
    EXPECT_EQ(first->Pixel(1, 0), 0xFF336699u);
    EXPECT_EQ(Mgr()->GetImageByName("KxSkinButton"), nullptr);  // the items were replaced
  }
}

TEST_F(ResManagerTest, EmptyListOnOneLineReadsBack) {
  // Written by the manager itself...
  Main()->Bitmaps()->Clear();
  std::string file = TempPath("empty.kxskin");
  Mgr()->Refresh(file);
  // The writer puts an empty collection on one line, and the reader must accept that same form
  // after Reload has restored the catalogue.
  EXPECT_NE(Mgr()->SkinFileText().find("Bitmaps = <>"), std::string::npos);
  Mgr()->Reload();
  Mgr()->Refresh(file);
  EXPECT_EQ(Main()->Bitmaps()->Count(), 0);

  // ... and followed by another list block whose items must not be taken for the main list's.
  Mgr()->Reload();
  std::string text = "object KxSkinResDM: TKxSkinResDM\n"
                     "  object KxSkinImageListMain: TKxSkinImageList\n    Bitmaps = <>\n  end\n"
                     "  object KxSkinImageListOther: TKxSkinImageList\n    Bitmaps = <\n" +
                     Item("NotMine", DataProp(1, 1, 1)) + ">\n  end\nend\n";
  Mgr()->Refresh(WriteTemp("empty2.kxskin", text));
  EXPECT_EQ(Main()->Bitmaps()->Count(), 0);
  EXPECT_EQ(Mgr()->GetImageByName("NotMine"), nullptr);
}

TEST_F(ResManagerTest, FileWithoutListBlocksLeavesTheListsAndMovesTheVersion) {
  std::int32_t v = gResVersion;
  // This is a well-formed object with no list block inside it, so nothing is replaced, yet the
  // version still moves.
  Mgr()->Refresh(WriteTemp("none.kxskin", "object Something: TKxSkinResDM\nend\n"));
  EXPECT_EQ(Main()->Bitmaps()->Count(), 84);
  EXPECT_GT(gResVersion, v);
}

// ---- Malformed files ----

struct BadFile {
  const char* Name;
  std::string Text;
  const char* Fragment;  // expected in the error message
};

TEST_F(ResManagerTest, MalformedSkinFilesAreRefusedAndChangeNothing) {
  // In the "unknown item property" and "unknown list property" cases, the valid item comes before
  // the bad content; the IndexOfRes("Good") check shows that a refused file adds no item read
  // before the error.
  const std::string good = Item("Good", DataProp(2, 2, 4));
  // An empty Fragment matches any message, because find("") returns 0. The 65536 x 65536 case
  // multiplies to 2^32, which wraps to 0 in 32 bits.
  const BadFile cases[] = {
      {"data one byte short", MainBlock(Item("A", DataProp(2, 2, 3, 0xFF000000u, 3))), "does not match"},
      {"data one byte long", MainBlock(Item("A", DataProp(2, 2, 4, 0xFF000000u, 1))), "does not match"},
      {"data without its size", MainBlock(Item("A", "        Bitmap.Data = {0100}\n")), "too short"},
      {"negative width", MainBlock(Item("A", DataProp(-1, 2, 0))), "Invalid image size"},
      {"width over the limit", MainBlock(Item("A", DataProp(100000, 1, 0))), "Invalid image size"},
      {"size overflowing 32 bits", MainBlock(Item("A", DataProp(65536, 65536, 0))), "Invalid image size"},
      {"zero by positive", MainBlock(Item("A", DataProp(0, 5, 0))), "Invalid image size"},
      {"unknown resampler",
       MainBlock("      item\n        ResID = 'A'\n        Bitmap.ResamplerClassName = 'TEvilResampler'\n      end"),
       "TEvilResampler"},
      {"unknown item property", MainBlock(good + "\n      item\n        Payload = 'x'\n      end"), "Payload"},
      {"unknown list property", MainBlock(good, "  OnLoad = Hack\n"), "OnLoad"},
      {"draw mode of the wrong kind",
       MainBlock("      item\n        ResID = 'A'\n        Bitmap.DrawMode = 'dmBlend'\n      end"), "DrawMode"},
      {"unknown draw mode", MainBlock("      item\n        ResID = 'A'\n        Bitmap.DrawMode = dmEvil\n      end"),
       "dmEvil"},
      {"component inside the list",
       "object KxSkinImageListMain: TKxSkinImageList\n  object Inner: TKxSkinImageList\n  end\nend\n",
       "may not contain other components"},
      {"block never closed", "object KxSkinImageListMain: TKxSkinImageList\n  Bitmaps = <\n" + good + ">\n",
       "not closed"},
      {"string never closed", MainBlock("      item\n        ResID = 'A\n      end"), "Unterminated string"},
      {"binary data never closed", MainBlock("      item\n        Bitmap.Data = {0100\n      end"), "binary"},
      {"bad hex digits", MainBlock("      item\n        Bitmap.Data = {01000000010000zz00000000}\n      end"), ""},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file = WriteTemp("bad.kxskin", c.Text);
    // The pointer is kept so the check below proves the very same image object survives, not just
    // an equal one.
    TKxSkinImage* before = Mgr()->GetImageByName("KxSkinButton");
    std::int32_t v = gResVersion;
    try {
      Mgr()->Refresh(file);
      // ADD_FAILURE lets the checks after the try still run for this case.
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.Fragment), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("bad.kxskin"), std::string::npos) << e.Message();
      EXPECT_GT(e.Line(), 0) << e.Message();
    }
    // An unchanged version means a refused file does not make frame strips re-resolve.
    EXPECT_EQ(gResVersion, v);
    ASSERT_EQ(Main()->Bitmaps()->Count(), 84);
    EXPECT_EQ(Mgr()->GetImageByName("KxSkinButton"), before);
    EXPECT_EQ(Mgr()->IndexOfRes("Good"), -1);
  }
}

TEST_F(ResManagerTest, ErrorLinesCountFromTheFileStart) {
  std::string text = "object KxSkinResDM: TKxSkinResDM\n" +
                     MainBlock("      item\n        ResID = 'A'\n        Bitmap.DrawMode = dmEvil\n      end") + "end\n";
  try {
    Mgr()->Refresh(WriteTemp("lines.kxskin", text));
    FAIL() << "accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Line(), 6) << e.Message();
  }
}

}  // namespace
