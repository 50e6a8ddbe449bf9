// The "Edit" control's messages: EM_ queries and commands in code points, WM_GETTEXT never writing
// past the caller's buffer nor splitting a character, notifications and their order, the text
// limit, and the scroll information a multi-line edit keeps (also while its bars are hidden).
#include "edit_fixture.h"

#include <cstring>

#include "gfx/Text.h"
#include "win/TextDraw.h"

namespace {

// Multi-line without wrapping, so every line start here comes from a hard break.
constexpr DWORD kMulti = ES_MULTILINE | ES_AUTOHSCROLL;

// "one two three" / "four" / "" / "five": line starts 0, 15, 21, 23; 27 code points.
constexpr const char* kLines = "one two three\r\nfour\r\n\r\nfive";

// One query: the message and its parameters, and the result expected against kLines with 17 to 25
// selected.
struct MsgCase {
  const char* Name;
  UINT Msg;
  WPARAM W;
  LPARAM L;
  LRESULT Result;
};
class EditQuery : public EditTest, public ::testing::WithParamInterface<MsgCase> {};

TEST_P(EditQuery, Answers) {
  Make(kMulti, kLines);
  SendMessage(Edit, EM_SETSEL, 17, 25);  // from "four" into "five"
  const MsgCase& c = GetParam();
  EXPECT_EQ(SendMessage(Edit, c.Msg, c.W, c.L), c.Result);
}
INSTANTIATE_TEST_SUITE_P(
    Lines, EditQuery,
    ::testing::Values(MsgCase{"LineCount", EM_GETLINECOUNT, 0, 0, 4}, MsgCase{"Index0", EM_LINEINDEX, 0, 0, 0},
                      MsgCase{"Index1", EM_LINEINDEX, 1, 0, 15}, MsgCase{"IndexEmptyLine", EM_LINEINDEX, 2, 0, 21},
                      MsgCase{"IndexLast", EM_LINEINDEX, 3, 0, 23},
                      MsgCase{"IndexPastLastLine", EM_LINEINDEX, 4, 0, -1},
                      MsgCase{"IndexOfCaretLine", EM_LINEINDEX, WPARAM(-1), 0, 23},
                      MsgCase{"LengthFirst", EM_LINELENGTH, 3, 0, 13}, MsgCase{"LengthFour", EM_LINELENGTH, 15, 0, 4},
                      MsgCase{"LengthEmpty", EM_LINELENGTH, 21, 0, 0},
                      // unselected characters of the lines holding the selection: "fo" and "ve"
                      MsgCase{"LengthAroundSelection", EM_LINELENGTH, WPARAM(-1), 0, 4},
                      MsgCase{"FromCharStart", EM_LINEFROMCHAR, 0, 0, 0},
                      MsgCase{"FromCharLineEnd", EM_LINEFROMCHAR, 13, 0, 0},
                      MsgCase{"FromCharNextLine", EM_LINEFROMCHAR, 15, 0, 1},
                      MsgCase{"FromCharEnd", EM_LINEFROMCHAR, 27, 0, 3},
                      MsgCase{"FromCharPastEnd", EM_LINEFROMCHAR, 500, 0, 3},
                      MsgCase{"FromCharSelection", EM_LINEFROMCHAR, WPARAM(-1), 0, 1},
                      MsgCase{"PosFromLastChar", EM_POSFROMCHAR, 27, 0, -1},
                      MsgCase{"FirstVisible", EM_GETFIRSTVISIBLELINE, 0, 0, 0},
                      MsgCase{"Modified", EM_GETMODIFY, 0, 0, 0}, MsgCase{"CanUndo", EM_CANUNDO, 0, 0, 0},
                      MsgCase{"Limit", EM_GETLIMITTEXT, 0, 0, 32767}),
    [](const auto& i) { return std::string(i.param.Name); });

// The text is five code points: 'a', the ideograph, the two-character break and 'b'. EM_SETSEL
// with the end before the start still reports the ends in order, both through the two DWORD
// pointers and packed in the result.
TEST_F(EditTest, GetSelReportsCodePointsBothWays) {
  Make(kMulti, "a\xE4\xB8\xAD\r\nb");
  SendMessage(Edit, EM_SETSEL, 5, 1);  // caret before the anchor
  DWORD a = 0, b = 0;
  LRESULT r = SendMessage(Edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 5u);
  EXPECT_EQ(r, MAKELRESULT(1, 5));
  // -1 as the end selects to the end of the text, 5.
  SendMessage(Edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(), std::make_pair(0, 5));
}

TEST_F(EditTest, GetLineCopiesAtMostTheBufferWithoutTerminator) {
  Make(kMulti, "x\r\n\xE4\xB8\xAD\xE6\x96\x87z");
  struct Case {
    WORD Max;
    int Line;
    std::string Got;
  };
  for (const Case& c : {Case{64, 1, "\xE4\xB8\xAD\xE6\x96\x87z"}, Case{6, 1, "\xE4\xB8\xAD\xE6\x96\x87"},
                        Case{5, 1, "\xE4\xB8\xAD"}, Case{2, 1, ""}, Case{64, 0, "x"}, Case{64, 9, ""}}) {
    char buf[80];
    // The buffer is filled with 0x7F so that bytes the call does not write stay recognisable.
    std::memset(buf, 0x7F, sizeof buf);
    std::memcpy(buf, &c.Max, sizeof(WORD));
    const LRESULT n = SendMessage(Edit, EM_GETLINE, WPARAM(c.Line), LPARAM(buf));
    ASSERT_EQ(n, LRESULT(c.Got.size())) << c.Max << " " << c.Line;
    EXPECT_EQ(std::string(buf, std::size_t(n)), c.Got);
    // When fewer than 2 bytes are copied, buf[n] still holds part of the size WORD, so the guard
    // check starts at 2.
    if (n >= 2) {
      EXPECT_EQ(buf[n], 0x7F);  // nothing after the line
    }
  }
}

// WM_GETTEXT with buffers of every size around "a中b" (5 bytes): never past the size, never half a
// character, always terminated (except for size 0, which copies nothing).
TEST_F(EditTest, GetTextStaysInsideTheBuffer) {
  // The text is "a", a three-byte ideograph and "b", 5 bytes, which WM_GETTEXTLENGTH reports.
  Make(kMulti, "a\xE4\xB8\xAD" "b");
  EXPECT_EQ(SendMessage(Edit, WM_GETTEXTLENGTH, 0, 0), 5);
  struct Case {
    WPARAM Size;
    std::string Got;
  };
  // Size counts the terminator. A size of 4 has room for "a" and 3 more bytes, but not for the
  // ideograph plus a terminator, so only "a" comes back. A size of 5 fits the ideograph and the
  // terminator, and 6 takes all.
  for (const Case& c : {Case{0, ""}, Case{1, ""}, Case{2, "a"}, Case{4, "a"}, Case{5, "a\xE4\xB8\xAD"},
                        Case{6, "a\xE4\xB8\xAD" "b"}, Case{50, "a\xE4\xB8\xAD" "b"}}) {
    char buf[64];
    std::memset(buf, 0x7F, sizeof buf);
    const LRESULT n = SendMessage(Edit, WM_GETTEXT, c.Size, LPARAM(buf));
    EXPECT_EQ(n, LRESULT(c.Got.size())) << c.Size;
    if (c.Size == 0) {
      EXPECT_EQ(buf[0], 0x7F);
      continue;
    }
    EXPECT_EQ(std::string(buf), c.Got) << c.Size;
    // Every byte from Size on must still be 0x7F.
    for (std::size_t i = c.Size; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0x7F) << c.Size << " " << i;
  }
  // A null buffer with a nonzero size copies nothing and returns 0.
  EXPECT_EQ(SendMessage(Edit, WM_GETTEXT, 10, 0), 0);
}

TEST_F(EditTest, ReplaceSelHonoursUndoFlagAndLimit) {
  Make(kMulti, "abc");
  SendMessage(Edit, EM_SETSEL, 1, 2);
  // TRUE marks the replacement as undoable; the caret ends after "XY" at 3 and the text counts as
  // modified.
  SendMessage(Edit, EM_REPLACESEL, TRUE, LPARAM("XY"));
  EXPECT_EQ(Text(), "aXYc");
  EXPECT_EQ(Sel(), std::make_pair(3, 3));
  EXPECT_TRUE(SendMessage(Edit, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessage(Edit, EM_CANUNDO, 0, 0));
  // FALSE makes the replacement not undoable and also clears the earlier step.
  SendMessage(Edit, EM_REPLACESEL, FALSE, LPARAM("!"));
  EXPECT_FALSE(SendMessage(Edit, EM_CANUNDO, 0, 0));
  SendMessage(Edit, EM_SETMODIFY, FALSE, 0);
  EXPECT_FALSE(SendMessage(Edit, EM_GETMODIFY, 0, 0));
  // the limit counts code points: two ideographs fit in 7, the third does not
  SendMessage(Edit, EM_LIMITTEXT, 7, 0);
  EXPECT_EQ(SendMessage(Edit, EM_GETLIMITTEXT, 0, 0), 7);
  Rec().Clear();
  SendMessage(Edit, EM_REPLACESEL, TRUE, LPARAM("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"));
  EXPECT_EQ(Text(), "aXY!\xE4\xB8\xAD\xE6\x96\x87" "c");
  EXPECT_EQ(Notes(), (std::vector<WORD>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));
  Rec().Clear();
  Type("z");  // full: nothing changes
  EXPECT_EQ(Text(), "aXY!\xE4\xB8\xAD\xE6\x96\x87" "c");
  EXPECT_EQ(Notes(), (std::vector<WORD>{EN_MAXTEXT}));
  // WM_SETTEXT is not held to the limit
  SetWindowText(Edit, "0123456789");
  EXPECT_EQ(Text(), "0123456789");
  // A limit of 0 sets the largest limit, which is reported as 0x7FFFFFFE.
  SendMessage(Edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessage(Edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

// ----- notifications ----------------------------------------------------------------------------
TEST_F(EditTest, NotificationsInOrder) {
  // In a one-line edit, SetWindowText sends EN_UPDATE and EN_CHANGE, just as typing does.
  Make(ES_AUTOHSCROLL, "");
  Type("a");
  EXPECT_EQ(Notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  Rec().Clear();
  Key(VK_LEFT);  // moving the caret changes nothing
  EXPECT_TRUE(Notes().empty());
  SetWindowText(Edit, "one line");
  EXPECT_EQ(Notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  Rec().Clear();
  // Moving focus to the parent and back gives EN_KILLFOCUS, then EN_SETFOCUS. Each SetFocus is
  // followed by a pump so that posted messages arrive before Notes() is read.
  SetFocus(Parent);
  kxwin::PumpMessages();
  SetFocus(Edit);
  kxwin::PumpMessages();
  EXPECT_EQ(Notes(), (std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS}));
}

TEST_F(EditTest, MultiLineSetTextSendsNoChangeButScrollingNotifies) {
  // Unlike the one-line edit, a multi-line SetWindowText sends no EN_UPDATE or EN_CHANGE.
  Make(kMulti | WS_VSCROLL, "");
  std::string many;
  for (int i = 0; i < 40; ++i) many += "line\r\n";
  SetWindowText(Edit, many.c_str());
  EXPECT_TRUE(Notes().empty());
  // Scrolling by 3 lines moves the view and sends EN_VSCROLL.
  SendMessage(Edit, EM_LINESCROLL, 0, 3);
  EXPECT_EQ(Notes(), (std::vector<WORD>{EN_VSCROLL}));
  EXPECT_EQ(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  Rec().Clear();
  SendMessage(Edit, EM_LINESCROLL, 0, -10);  // clamped at the top
  EXPECT_EQ(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(Edit, EM_LINESCROLL, 0, -1);  // already there: no notification
  // The one EN_VSCROLL after the clear comes from the -10 scroll, which still moved the view from
  // 3 to 0.
  EXPECT_EQ(Notes(), (std::vector<WORD>{EN_VSCROLL}));
  // typing at the end scrolls the caret into view
  Key(VK_END, false, true);
  Rec().Clear();
  Type("x");
  const std::vector<WORD> n = Notes();
  EXPECT_EQ(n, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  const int top = int(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(top, 0);
  EXPECT_EQ(SendMessage(Edit, EM_LINEFROMCHAR, WPARAM(-1), 0), 40);
}

// ----- scrolling --------------------------------------------------------------------------------
TEST_F(EditTest, ScrollInfoFollowsTheViewAndIsKeptWhileTheBarIsHidden) {
  // Forty-nine "line\r\n" rows make 50 lines, so nMax is 49, the last line's index, and nPage is
  // the number of whole lines the format rectangle holds.
  Make(kMulti | WS_VSCROLL, "");
  std::string many;
  for (int i = 0; i < 49; ++i) many += "line\r\n";
  SetWindowText(Edit, many.c_str());  // 50 lines, the last empty
  RECT fr{};
  SendMessage(Edit, EM_GETRECT, 0, LPARAM(&fr));
  const int visible = fr.Height() / GetFontMetrics(EditFont()).Height;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Edit, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 49);
  EXPECT_EQ(si.nPage, UINT(visible));
  EXPECT_EQ(si.nPos, 0);
  // SB_PAGEDOWN moves one page, and SB_BOTTOM stops where the last line reaches the bottom: with
  // 10 visible lines, the top becomes 40. SB_THUMBPOSITION carries its position in the high word.
  SendMessage(Edit, WM_VSCROLL, SB_PAGEDOWN, 0);
  GetScrollInfo(Edit, SB_VERT, &si);
  EXPECT_EQ(si.nPos, visible);
  SendMessage(Edit, WM_VSCROLL, SB_BOTTOM, 0);
  GetScrollInfo(Edit, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 50 - visible);  // the last line at the bottom, no further
  EXPECT_EQ(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0), 50 - visible);
  SendMessage(Edit, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
  EXPECT_EQ(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0), 7);
  // the application hides the bar: it stays hidden, the information stays current
  ShowScrollBar(Edit, SB_VERT, FALSE);
  EXPECT_FALSE(GetWindowLongPtr(Edit, GWL_STYLE) & WS_VSCROLL);
  SendMessage(Edit, EM_SETSEL, 0, 0);
  SendMessage(Edit, EM_REPLACESEL, TRUE, LPARAM("more\r\nmore\r\n"));
  EXPECT_FALSE(GetWindowLongPtr(Edit, GWL_STYLE) & WS_VSCROLL);
  GetScrollInfo(Edit, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 51);
  EXPECT_EQ(si.nPos, int(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
  SendMessage(Edit, EM_LINESCROLL, 0, 4);
  GetScrollInfo(Edit, SB_VERT, &si);
  EXPECT_EQ(si.nPos, int(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
  // short text: nothing to scroll, the bar (shown again) is there but disabled-empty
  ShowScrollBar(Edit, SB_VERT, TRUE);
  SetWindowText(Edit, "short");
  GetScrollInfo(Edit, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 0);
  EXPECT_EQ(si.nPos, 0);
  EXPECT_TRUE(GetWindowLongPtr(Edit, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(EditTest, HorizontalScrollingWithoutWrap) {
  // A 200-character line without wrapping: the horizontal page is the format rectangle's width in
  // pixels, and the range is wider.
  Make(ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL, "");
  std::string wide(200, 'w');
  SetWindowText(Edit, wide.c_str());
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(Edit, SB_HORZ, &si);
  RECT fr{};
  SendMessage(Edit, EM_GETRECT, 0, LPARAM(&fr));
  EXPECT_EQ(si.nPage, UINT(fr.Width()));
  EXPECT_GT(si.nMax, fr.Width());
  // End scrolls right until the caret lies within the format rectangle, and Home scrolls back to
  // 0.
  Key(VK_END);
  GetScrollInfo(Edit, SB_HORZ, &si);
  EXPECT_GT(si.nPos, 0);
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_GE(caret.X, fr.Left);
  EXPECT_LT(caret.X, fr.Right);
  Key(VK_HOME);
  GetScrollInfo(Edit, SB_HORZ, &si);
  EXPECT_EQ(si.nPos, 0);
}

TEST_F(EditTest, ScrollMessagesAndCaretScrolling) {
  Make(kMulti, "");
  std::string many;
  for (int i = 0; i < 30; ++i) many += "row\r\n";
  SetWindowText(Edit, many.c_str());
  // EM_SCROLL returns the lines moved in the low word and TRUE in the high word. SB_THUMBTRACK is
  // not taken as a scroll, so it returns FALSE.
  EXPECT_EQ(SendMessage(Edit, EM_SCROLL, SB_LINEDOWN, 0), MAKELRESULT(1, TRUE));
  EXPECT_EQ(SendMessage(Edit, EM_SCROLL, SB_LINEUP, 0), MAKELRESULT(-1, TRUE));
  EXPECT_EQ(SendMessage(Edit, EM_SCROLL, SB_THUMBTRACK, 0), FALSE);
  SendMessage(Edit, EM_SETSEL, 140, 140);  // far below the view; EM_SETSEL does not scroll
  EXPECT_EQ(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // EM_SCROLLCARET scrolls until the caret's line is above the format rectangle's bottom.
  EXPECT_TRUE(SendMessage(Edit, EM_SCROLLCARET, 0, 0));
  const int top = int(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(top, 0);
  LRESULT p = SendMessage(Edit, EM_POSFROMCHAR, 140, 0);
  RECT fr{};
  SendMessage(Edit, EM_GETRECT, 0, LPARAM(&fr));
  EXPECT_LT(SHORT(HIWORD(p)), fr.Bottom);
  // EM_CHARFROMPOS gives back the character and its line
  LRESULT c = SendMessage(Edit, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p) + 1, HIWORD(p) + 2));
  EXPECT_EQ(LOWORD(c), 140);
  EXPECT_EQ(HIWORD(c), 28);
  // the mouse wheel scrolls by the system's lines per notch
  SendMessage(Edit, EM_LINESCROLL, 0, -100);
  SendMessage(Edit, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  UINT lines = 0;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(SendMessage(Edit, EM_GETFIRSTVISIBLELINE, 0, 0), LRESULT(lines));
}

TEST_F(EditTest, MarginsAndFormatRect) {
  Make(kMulti, "text");
  RECT client{};
  GetClientRect(Edit, &client);
  // Margins 5 and 9 are packed as low and high words and narrow the format rectangle from each
  // side, so the first character starts at x = 5.
  SendMessage(Edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 9));
  EXPECT_EQ(SendMessage(Edit, EM_GETMARGINS, 0, 0), MAKELRESULT(5, 9));
  RECT fr{};
  SendMessage(Edit, EM_GETRECT, 0, LPARAM(&fr));
  EXPECT_EQ(fr.Left, client.Left + 5);
  EXPECT_EQ(fr.Right, client.Right - 9);
  EXPECT_EQ(SHORT(LOWORD(SendMessage(Edit, EM_POSFROMCHAR, 0, 0))), 5);
  RECT set{20, 4, 120, 80};
  // EM_SETRECTNP sets the format rectangle exactly, and position 0 moves to its top-left corner.
  // EM_SETRECT with a null rectangle goes back to the one the margins give.
  SendMessage(Edit, EM_SETRECTNP, 0, LPARAM(&set));
  SendMessage(Edit, EM_GETRECT, 0, LPARAM(&fr));
  EXPECT_EQ(fr, set);
  LRESULT p = SendMessage(Edit, EM_POSFROMCHAR, 0, 0);
  EXPECT_EQ(SHORT(LOWORD(p)), 20);
  EXPECT_EQ(SHORT(HIWORD(p)), 4);
  SendMessage(Edit, EM_SETRECT, 0, 0);  // back to the default
  SendMessage(Edit, EM_GETRECT, 0, LPARAM(&fr));
  EXPECT_EQ(fr.Left, client.Left + 5);
}

TEST_F(EditTest, ColoursComeFromTheParent) {
  // The parent records each colour request that carries the edit's handle. A normal edit asks with
  // WM_CTLCOLOREDIT and a read-only one with WM_CTLCOLORSTATIC, once per forced paint.
  Make(kMulti, "");
  std::vector<UINT> asked;
  Rec().Override = [&](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (h == Parent && (m == WM_CTLCOLOREDIT || m == WM_CTLCOLORSTATIC) && l == LPARAM(Edit)) asked.push_back(m);
    return std::nullopt;
  };
  InvalidateRect(Edit, nullptr, TRUE);
  UpdateWindow(Edit);
  SendMessage(Edit, EM_SETREADONLY, TRUE, 0);
  InvalidateRect(Edit, nullptr, TRUE);
  UpdateWindow(Edit);
  EXPECT_EQ(asked, (std::vector<UINT>{WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC}));
}

}  // namespace
