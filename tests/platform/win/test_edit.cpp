// The "Edit" control driven through real input: typing, caret and selection keys (code points,
// word steps over Latin, punctuation, line breaks and ideographs), the mouse, undo, the clipboard,
// read-only and the input method's result text.
#include "edit_fixture.h"

#include "gfx/Text.h"

namespace {

// ----- keyboard scripts --------------------------------------------------------------------------
struct Step {
  // What selects which fields a step uses. Type reads Text, Key reads Vk, Shift and Ctrl, and
  // SetSel reads A and B; the other fields keep their defaults.
  enum Kind { Type, Key, SetSel } What;
  const char* Text = nullptr;
  int Vk = 0;
  bool Shift = false, Ctrl = false;
  int A = 0, B = 0;
};
// T, K and S build steps by aggregate initialisation in field order, which is why S(a, b) has to
// spell out the key fields before A and B.
Step T(const char* s) { return Step{Step::Type, s}; }
Step K(int vk, bool shift = false, bool ctrl = false) { return Step{Step::Key, nullptr, vk, shift, ctrl}; }
Step S(int a, int b) { return Step{Step::SetSel, nullptr, 0, false, false, a, b}; }

// One scripted case: Make gets Style and Start, the Steps run in order, and Text with SelA and
// SelB is the expected final state. Name becomes the test's name.
struct ScriptCase {
  const char* Name;
  DWORD Style;
  const char* Start;
  std::vector<Step> Steps;
  const char* Text;
  int SelA, SelB;
};

class EditScript : public EditTest, public ::testing::WithParamInterface<ScriptCase> {};

// Type and Key go through the fixture's input helpers, while SetSel sends EM_SETSEL directly, so a
// case can place the caret without pressing keys.
TEST_P(EditScript, EndsWithTextAndSelection) {
  const ScriptCase& c = GetParam();
  Make(c.Style, c.Start);
  for (const Step& s : c.Steps) {
    if (s.What == Step::Type) Type(s.Text);
    else if (s.What == Step::Key) Key(s.Vk, s.Shift, s.Ctrl);
    else SendMessage(Edit, EM_SETSEL, WPARAM(s.A), LPARAM(s.B));
  }
  EXPECT_EQ(Text(), c.Text);
  // The expected positions are code points, with "\r\n" counting as two.
  EXPECT_EQ(Sel(), std::make_pair(c.SelA, c.SelB));
}

// kMulti is a multi-line edit and kSingle a one-line one; both scroll sideways rather than wrap.
constexpr DWORD kMulti = ES_MULTILINE | ES_AUTOHSCROLL;
constexpr DWORD kSingle = ES_AUTOHSCROLL;

// In "ab\r\ncdef" the break occupies positions 2 and 3, so "cdef" runs from 4 to 8, and position 3
// lies inside the break, which EM_SETSEL snaps back to 2. UpKeepsColumn starts at 13, column 3 of
// the third line, whose lines begin at 0, 6 and 10: the first Up clamps to the end of "xy" at 8,
// and the second returns to column 3, position 3. S(-1, 0) drops the selection and leaves the
// caret at its end, 3; S(2, 99) clamps 99 to the length, 4.
INSTANTIATE_TEST_SUITE_P(
    Scripts, EditScript,
    ::testing::Values(
        ScriptCase{"TypeIntoEmpty", kSingle, "", {T("hello")}, "hello", 5, 5},
        ScriptCase{"TypeReplacesSelection", kSingle, "hello world", {S(0, 5), T("bye")}, "bye world", 3, 3},
        ScriptCase{"BackspaceAndDelete", kSingle, "abcdef", {S(3, 3), K(VK_BACK), K(VK_DELETE)}, "abef", 2, 2},
        ScriptCase{"LeftCollapsesSelectionToItsStart", kSingle, "abcdef", {S(1, 4), K(VK_LEFT)}, "abcdef", 1, 1},
        ScriptCase{"RightCollapsesSelectionToItsEnd", kSingle, "abcdef", {S(1, 4), K(VK_RIGHT)}, "abcdef", 4, 4},
        ScriptCase{"ShiftArrowsGrowAndShrink", kSingle, "abcdef",
                   {S(2, 2), K(VK_RIGHT, true), K(VK_RIGHT, true), K(VK_RIGHT, true), K(VK_LEFT, true)}, "abcdef", 2, 4},
        ScriptCase{"ShiftHomeSelectsToLineStart", kMulti, "ab\r\ncdef", {S(7, 7), K(VK_HOME, true)}, "ab\r\ncdef", 4, 7},
        ScriptCase{"EndGoesToLineEnd", kMulti, "ab\r\ncdef", {S(0, 0), K(VK_END)}, "ab\r\ncdef", 2, 2},
        ScriptCase{"CtrlEndAndCtrlShiftHome", kMulti, "ab\r\ncdef", {K(VK_END, false, true), K(VK_HOME, true, true)},
                   "ab\r\ncdef", 0, 8},
        ScriptCase{"RightStepsOverLineBreakAsOne", kMulti, "ab\r\ncd", {S(2, 2), K(VK_RIGHT)}, "ab\r\ncd", 4, 4},
        ScriptCase{"BackspaceJoinsLines", kMulti, "ab\r\ncd", {S(4, 4), K(VK_BACK)}, "abcd", 2, 2},
        ScriptCase{"DeleteJoinsLines", kMulti, "ab\r\ncd", {S(2, 2), K(VK_DELETE)}, "abcd", 2, 2},
        ScriptCase{"EnterSplitsLine", kMulti, "abcd", {S(2, 2), K(VK_RETURN)}, "ab\r\ncd", 4, 4},
        ScriptCase{"EnterIgnoredOnOneLine", kSingle, "abcd", {S(2, 2), K(VK_RETURN)}, "abcd", 2, 2},
        ScriptCase{"TabInsertedInMemo", kMulti, "ab", {S(1, 1), K(VK_TAB)}, "a\tb", 2, 2},
        ScriptCase{"UpKeepsColumn", kMulti, "abcd\r\nxy\r\nabcd", {S(13, 13), K(VK_UP), K(VK_UP)}, "abcd\r\nxy\r\nabcd",
                   3, 3},
        ScriptCase{"DownOnLastLineStays", kMulti, "ab\r\ncd", {S(5, 5), K(VK_DOWN)}, "ab\r\ncd", 5, 5},
        ScriptCase{"CtrlBackspaceDeletesWord", kSingle, "one two", {K(VK_END), K(VK_BACK, false, true)}, "one ", 4, 4},
        ScriptCase{"CtrlDeleteDeletesWordAndBlanks", kSingle, "one two", {S(0, 0), K(VK_DELETE, false, true)}, "two",
                   0, 0},
        ScriptCase{"CtrlAThenType", kMulti, "a\r\nb", {K('A', false, true), T("z")}, "z", 1, 1},
        ScriptCase{"SetSelInsideLineBreakSnapsBefore", kMulti, "ab\r\ncd", {S(3, 3)}, "ab\r\ncd", 2, 2},
        ScriptCase{"SetSelMinusOneDeselects", kSingle, "abcd", {S(1, 3), S(-1, 0)}, "abcd", 3, 3},
        ScriptCase{"SetSelPastEndClamps", kSingle, "abcd", {S(2, 99)}, "abcd", 2, 4},
        ScriptCase{"UppercaseStyle", kSingle | ES_UPPERCASE, "", {T("aBc")}, "ABC", 3, 3},
        ScriptCase{"NumberStyleRefusesLetters", kSingle | ES_NUMBER, "", {T("1a2")}, "12", 2, 2}),
    [](const ::testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.Name); });

// ----- code points ------------------------------------------------------------------------------
TEST_F(EditTest, CaretStepsByCodePointOverChineseAndEmoji) {
  // a 中 😀 b: 1 + 3 + 4 + 1 bytes, four positions apart
  Make(kSingle, "a\xE4\xB8\xAD\xF0\x9F\x98\x80" "b");
  // Positions count code points, so from Home each Right moves by one whatever the byte length,
  // and the fifth press stays at the end, 4.
  Key(VK_HOME);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    Key(VK_RIGHT);
    seen.push_back(Sel().second);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 4}));
  // Position 3 sits right after the emoji, so Backspace there removes all four of its bytes.
  SendMessage(Edit, EM_SETSEL, 3, 3);
  Key(VK_BACK);  // the whole 4-byte emoji goes
  EXPECT_EQ(Text(), "a\xE4\xB8\xAD" "b");
  // Typing a four-byte character inserts a single code point, leaving the caret at 3.
  Type("\xF0\x9F\x98\x81");
  EXPECT_EQ(Text(), "a\xE4\xB8\xAD\xF0\x9F\x98\x81" "b");
  EXPECT_EQ(Sel(), std::make_pair(3, 3));
  // shift-select the ideograph: the copied text is whole
  SendMessage(Edit, EM_SETSEL, 1, 1);
  // Shift+Right from 1 selects one code point, three bytes here, and Ctrl+C copies it.
  Key(VK_RIGHT, true);
  Key('C', false, true);
  EXPECT_EQ(GetClipboardText(), "\xE4\xB8\xAD");
}

// For each caret position before the four code points, GetCaretPos must match EM_POSFROMCHAR's x
// and lie strictly right of the previous position, so no character, narrow or wide, gets zero
// width.
TEST_F(EditTest, CaretMovesRightOfEachCharacterAsItIsDrawn) {
  Make(kSingle, "a\xE4\xB8\xAD\xE6\x96\x87" "b");
  int last = -1;
  for (int cp = 0; cp < 4; ++cp) {
    SendMessage(Edit, EM_SETSEL, WPARAM(cp), LPARAM(cp));
    POINT p{};
    GetCaretPos(&p);
    LRESULT r = SendMessage(Edit, EM_POSFROMCHAR, WPARAM(cp), 0);
    // The low word is cast to SHORT so that a position left of the client area would stay
    // negative.
    EXPECT_EQ(p.X, SHORT(LOWORD(r))) << cp;
    EXPECT_GT(p.X, last) << cp;
    last = p.X;
  }
}

// Vk is the arrow pressed with Ctrl, From is the starting caret, and Stops holds the caret after
// each press; the number of presses is Stops.size().
struct WordCase {
  const char* Name;
  int Vk;
  int From;
  std::vector<int> Stops;
};
class EditWordSteps : public EditTest, public ::testing::WithParamInterface<WordCase> {};

// "hello, world  foo" / "bar 中文": words, punctuation, blank runs, the line break, ideographs.
TEST_P(EditWordSteps, CtrlArrowsStopAtWordStarts) {
  Make(kMulti, "hello, world  foo\r\nbar \xE4\xB8\xAD\xE6\x96\x87");
  const WordCase& c = GetParam();
  SendMessage(Edit, EM_SETSEL, WPARAM(c.From), LPARAM(c.From));
  std::vector<int> stops;
  for (std::size_t i = 0; i < c.Stops.size(); ++i) {
    Key(c.Vk, false, true);
    stops.push_back(Sel().second);
  }
  EXPECT_EQ(stops, c.Stops);
}
// In the text, "hello" runs from 0 to 5 and the comma sits at 5. "world" starts at 7, then two
// blanks, then "foo" at 14. The line ends at 17, "bar" starts at 19, the two ideographs are at 23
// and 24, and the text ends at 25. Rightward stops land on the comma, each word start, the line
// end, each ideograph by itself and finally the end, where a further press stays. Leftward gives
// the same stops in reverse and ends at 0.
INSTANTIATE_TEST_SUITE_P(Words, EditWordSteps,
                         ::testing::Values(WordCase{"Right", VK_RIGHT, 0, {5, 7, 14, 17, 19, 23, 24, 25, 25}},
                                           WordCase{"Left", VK_LEFT, 25, {24, 23, 19, 17, 14, 7, 5, 0, 0}}),
                         [](const auto& i) { return std::string(i.param.Name); });

// ----- mouse ------------------------------------------------------------------------------------
TEST_F(EditTest, MouseClickDragShiftClickAndDoubleClick) {
  // Clicks and drags are placed by code point through at(), so the test does not depend on font
  // metrics.
  Make(kMulti, "alpha beta gamma\r\nsecond line");
  auto at = [&](int cp) {
    LRESULT r = SendMessage(Edit, EM_POSFROMCHAR, WPARAM(cp), 0);
    // EM_POSFROMCHAR packs the character's client x and y into the low and high words. The point
    // is moved 1 right and 3 down to land inside that character's cell, then converted to a screen
    // point for the injection calls.
    POINT p{SHORT(LOWORD(r)) + 1, SHORT(HIWORD(r)) + 3};
    ClientToScreen(Edit, &p);
    return p;
  };
  POINT p = at(6);
  kxwin::InjectClick(p.X, p.Y);
  kxwin::PumpMessages();
  // A single click places the caret at 6 with no selection.
  EXPECT_EQ(Sel(), std::make_pair(6, 6));
  // drag from 6 into the next line
  POINT q = at(24);
  // Advancing the clock by 1000 keeps this press from pairing with the earlier click as a double
  // click; the same is done before each later gesture.
  kxwin::AdvanceClock(1000);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, p.X, p.Y);
  kxwin::InjectMouseMove(q.X, q.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, q.X, q.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(Sel(), std::make_pair(6, 24));
  EXPECT_EQ(GetCapture(), nullptr);
  // shift-click keeps the anchor
  kxwin::AdvanceClock(1000);
  POINT r = at(2);
  // Shift is held by injected key events around the click, so the click extends the selection from
  // the anchor 6 to 2, and Sel() reports the ends in order.
  kxwin::InjectKey(VK_SHIFT, true);
  kxwin::InjectClick(r.X, r.Y);
  kxwin::InjectKey(VK_SHIFT, false);
  kxwin::PumpMessages();
  EXPECT_EQ(Sel(), std::make_pair(2, 6));
  // double click on "beta" selects it with its blank
  kxwin::AdvanceClock(1000);
  POINT w = at(8);
  kxwin::InjectClick(w.X, w.Y);
  // Two clicks with no clock advance between them form a double click. Position 8 lies in "beta",
  // which runs from 6 to 10, and the selection also takes the blank after it, up to 11.
  kxwin::InjectClick(w.X, w.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(Sel(), std::make_pair(6, 11));
}

// ----- undo -------------------------------------------------------------------------------------
struct UndoCase {
  // Start is the text before the steps, AfterUndo the text after one undo, and AfterRedo the text
  // after undoing that undo.
  const char* Name;
  const char* Start;
  std::vector<Step> Steps;
  const char* AfterUndo;
  const char* AfterRedo;
};
class EditUndo : public EditTest, public ::testing::WithParamInterface<UndoCase> {};

// The control offers no undo right after Make. After the steps, Ctrl+Z takes back one step and
// EM_UNDO, sent again, puts it back, so the final text must equal the edited text.
TEST_P(EditUndo, UndoRestoresAndUndoAgainRedoes) {
  const UndoCase& c = GetParam();
  Make(kMulti, c.Start);
  EXPECT_FALSE(SendMessage(Edit, EM_CANUNDO, 0, 0));
  for (const Step& s : c.Steps) {
    if (s.What == Step::Type) Type(s.Text);
    else if (s.What == Step::Key) Key(s.Vk, s.Shift, s.Ctrl);
    else SendMessage(Edit, EM_SETSEL, WPARAM(s.A), LPARAM(s.B));
  }
  const std::string edited = Text();
  EXPECT_TRUE(SendMessage(Edit, EM_CANUNDO, 0, 0));
  Key('Z', false, true);
  EXPECT_EQ(Text(), c.AfterUndo);
  EXPECT_TRUE(SendMessage(Edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(), c.AfterRedo);
  EXPECT_EQ(Text(), edited);
}
// Each case checks how much a single undo removes. A run of typing or of Backspaces is one step,
// and Enter followed by typing is one step too. A caret move ends a run: "ab", Left, "cd" gives
// "acdb", and undo only drops "cd". Typing over a selection restores the replaced text.
INSTANTIATE_TEST_SUITE_P(
    Undo, EditUndo,
    ::testing::Values(UndoCase{"TypedRunIsOneStep", "x", {K(VK_END), T("abc")}, "x", "xabc"},
                      UndoCase{"OnlyTheRunAfterTheLastMove", "", {T("ab"), K(VK_LEFT), T("cd")}, "ab", "acdb"},
                      UndoCase{"BackspaceRunIsOneStep", "hello", {K(VK_END), K(VK_BACK), K(VK_BACK), K(VK_BACK)},
                               "hello", "he"},
                      UndoCase{"ReplacedSelection", "hello world", {S(0, 5), T("bye")}, "hello world", "bye world"},
                      UndoCase{"EnterAndTyping", "ab", {K(VK_END), K(VK_RETURN), T("c")}, "ab", "ab\r\nc"}),
    [](const auto& i) { return std::string(i.param.Name); });

// EM_EMPTYUNDOBUFFER drops the pending step, after which EM_UNDO fails. SetWindowText also leaves
// nothing to undo, even right after typing.
TEST_F(EditTest, UndoBufferEmptiedBySetTextAndOnRequest) {
  Make(kSingle, "");
  Type("ab");
  EXPECT_TRUE(SendMessage(Edit, EM_CANUNDO, 0, 0));
  SendMessage(Edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessage(Edit, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessage(Edit, EM_UNDO, 0, 0));
  Type("c");
  SetWindowText(Edit, "new");
  EXPECT_FALSE(SendMessage(Edit, EM_CANUNDO, 0, 0));
  EXPECT_EQ(Text(), "new");
}

// ----- clipboard --------------------------------------------------------------------------------
TEST_F(EditTest, CutCopyPasteWithKeysAndMessages) {
  // Ctrl+X on 0 to 4 moves "one " to the clipboard, and Ctrl+V at the end inserts it after "two".
  Make(kMulti, "one two");
  SendMessage(Edit, EM_SETSEL, 0, 4);
  Key('X', false, true);
  EXPECT_EQ(Text(), "two");
  EXPECT_EQ(GetClipboardText(), "one ");
  Key(VK_END);
  Key('V', false, true);
  EXPECT_EQ(Text(), "twoone ");
  // line breaks of any kind come in as "\r\n"
  SetClipboardText("a\nb\rc");
  SendMessage(Edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(), "twoone a\r\nb\r\nc");
  // WM_COPY copies the selected "two" without changing the text, and WM_CLEAR then deletes it.
  SendMessage(Edit, EM_SETSEL, 0, 3);
  SendMessage(Edit, WM_COPY, 0, 0);
  EXPECT_EQ(GetClipboardText(), "two");
  SendMessage(Edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(), "one a\r\nb\r\nc");
  // a one-line edit takes the clipboard up to its first line break
  Make(kSingle, "");
  SetClipboardText("first\r\nsecond");
  Key('V', false, true);
  EXPECT_EQ(Text(), "first");
}

TEST_F(EditTest, ReadOnlyCopiesButNeverChanges) {
  // Every editing path is tried on the selected "fixed": typing, Delete, Backspace, Ctrl+X,
  // Ctrl+V, WM_CUT, WM_PASTE and WM_CLEAR all leave the text as it was. Ctrl+C still copies the
  // selection.
  Make(kMulti | ES_READONLY, "fixed text");
  SendMessage(Edit, EM_SETSEL, 0, 5);
  SetClipboardText("paste");
  Type("x");
  Key(VK_DELETE);
  Key(VK_BACK);
  Key('X', false, true);
  Key('V', false, true);
  SendMessage(Edit, WM_CUT, 0, 0);
  SendMessage(Edit, WM_PASTE, 0, 0);
  SendMessage(Edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(), "fixed text");
  Key('C', false, true);
  EXPECT_EQ(GetClipboardText(), "fixed");
  // and it can be switched back
  SendMessage(Edit, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLongPtr(Edit, GWL_STYLE) & ES_READONLY);
  Type("!");
  EXPECT_EQ(Text(), "! text");
}

TEST_F(EditTest, PasswordHidesTextFromTheClipboard) {
  // EM_SETPASSWORDCHAR also sets ES_PASSWORD. With everything selected (0 to -1), WM_COPY and
  // WM_CUT leave the clipboard holding "before" and the text unchanged.
  Make(kSingle, "secret");
  SendMessage(Edit, EM_SETPASSWORDCHAR, '*', 0);
  EXPECT_EQ(SendMessage(Edit, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_TRUE(GetWindowLongPtr(Edit, GWL_STYLE) & ES_PASSWORD);
  SetClipboardText("before");
  SendMessage(Edit, EM_SETSEL, 0, -1);
  SendMessage(Edit, WM_COPY, 0, 0);
  SendMessage(Edit, WM_CUT, 0, 0);
  EXPECT_EQ(GetClipboardText(), "before");
  EXPECT_EQ(Text(), "secret");
}

// ----- input method -----------------------------------------------------------------------------
TEST_F(EditTest, CompositionResultIsInserted) {
  // Only the result changes the text, not the injected composition string. The result is six
  // bytes, two code points, inserted at 1, so the caret ends at 3.
  Make(kMulti, "ab");
  SendMessage(Edit, EM_SETSEL, 1, 1);
  kxwin::InjectComposition("ni", 2);
  kxwin::InjectCompositionResult("\xE4\xBD\xA0\xE5\xA5\xBD");
  kxwin::PumpMessages();
  EXPECT_EQ(Text(), "a\xE4\xBD\xA0\xE5\xA5\xBD" "b");
  EXPECT_EQ(Sel(), std::make_pair(3, 3));
  // the candidate window goes where the caret is
  HWND owner = nullptr;
  TRect r;
  // CompositionCaretRect reports the window and rectangle for the candidate window, and its left
  // edge must equal the caret's screen x.
  ASSERT_TRUE(kxwin::CompositionCaretRect(&owner, &r));
  EXPECT_EQ(owner, Edit);
  POINT caret{};
  GetCaretPos(&caret);
  ClientToScreen(Edit, &caret);
  EXPECT_EQ(r.Left, caret.X);
}

// ----- word wrap --------------------------------------------------------------------------------
struct WrapCase {
  // Text is the control's content, WidthOf and Extra set the format rectangle's width, and Starts
  // lists the expected first code point of every line.
  const char* Name;
  const char* Text;
  const char* WidthOf;  // the format rectangle is as wide as this text (plus Extra)
  int Extra;
  std::vector<int> Starts;
};
class EditWrap : public EditTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(EditWrap, LinesStartWhereTheWidthRunsOut) {
  const WrapCase& c = GetParam();
  // ES_MULTILINE without ES_AUTOHSCROLL wraps, and EM_SETRECT narrows the format rectangle so the
  // lines re-wrap at the given width.
  Make(ES_MULTILINE, c.Text);
  const int width = TextWidth(EditFont(), c.WidthOf) + c.Extra;
  RECT r{0, 0, width, 200};
  SendMessage(Edit, EM_SETRECT, 0, LPARAM(&r));
  const int n = int(SendMessage(Edit, EM_GETLINECOUNT, 0, 0));
  std::vector<int> starts;
  for (int i = 0; i < n; ++i) starts.push_back(int(SendMessage(Edit, EM_LINEINDEX, WPARAM(i), 0)));
  EXPECT_EQ(starts, c.Starts);
}
// At the width of "xxxx xxxx" two words fit per line, and the blank after the second hangs past
// the edge, so lines start at 0, 10 and 20. One pixel less leaves one word per line. A word wider
// than the line is cut every 4 characters, and ideographs break between any two. Six blanks all
// hang at the end of the first line, and the empty paragraph of "xx\r\n\r\nxx" is a line of its
// own at 4.
INSTANTIATE_TEST_SUITE_P(
    Wrap, EditWrap,
    ::testing::Values(WrapCase{"TwoWordsFit", "xxxx xxxx xxxx xxxx xxxx", "xxxx xxxx", 0, {0, 10, 20}},
                      WrapCase{"OnePixelLessBreaksEarlier", "xxxx xxxx xxxx xxxx xxxx", "xxxx xxxx", -1,
                               {0, 5, 10, 15, 20}},
                      WrapCase{"LongWordBrokenInside", "xxxxxxxxxx", "xxxx", 0, {0, 4, 8}},
                      WrapCase{"IdeographsBreakAnywhere",
                               "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87",
                               "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD", 0, {0, 3}},
                      WrapCase{"BlanksHangAtTheEdge", "xxxx      xxxx", "xxxx", 0, {0, 10}},
                      WrapCase{"HardBreaksKept", "xx\r\n\r\nxx", "xxxx", 0, {0, 4, 6}}),
    [](const auto& i) { return std::string(i.param.Name); });

// The text wraps into lines at 0 and 10, then "yy" at 16, then 20 and 30: five lines.
TEST_F(EditTest, WrapFollowsTheWidthAndEditsOnlyTouchTheirParagraph) {
  Make(ES_MULTILINE, "");
  const int width = TextWidth(EditFont(), "xxxx xxxx");
  RECT r{0, 0, width, 200};
  SendMessage(Edit, EM_SETRECT, 0, LPARAM(&r));
  SetWindowText(Edit, "xxxx xxxx xxxx\r\nyy\r\nxxxx xxxx xxxx");
  EXPECT_EQ(SendMessage(Edit, EM_GETLINECOUNT, 0, 0), 5);
  // typing into the first paragraph shifts the lines after it
  SendMessage(Edit, EM_SETSEL, 0, 0);
  // The first paragraph becomes "xxxx xxxx xxxx xxxx", 19 code points, still two lines at 0 and
  // 10. Its break moves to 19 and 20, so "yy" starts at 21 and the last paragraph at 25.
  Type("xxxx ");
  EXPECT_EQ(SendMessage(Edit, EM_GETLINECOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessage(Edit, EM_LINEINDEX, 2, 0), 21);  // "yy"
  EXPECT_EQ(SendMessage(Edit, EM_LINEINDEX, 3, 0), 25);
  // joining two paragraphs re-wraps them as one
  SendMessage(Edit, EM_SETSEL, 19, 21);
  // Deleting the break at 19 and 20 joins "yy" to the first paragraph. "xxxx xxxxyy" no longer
  // fits the width, so the line at 10 breaks again at 15, and the last paragraph moves to 23 and
  // 33.
  Key(VK_DELETE);
  EXPECT_EQ(Text(), "xxxx xxxx xxxx xxxxyy\r\nxxxx xxxx xxxx");
  std::vector<int> starts;
  for (int i = 0; i < SendMessage(Edit, EM_GETLINECOUNT, 0, 0); ++i)
    starts.push_back(int(SendMessage(Edit, EM_LINEINDEX, WPARAM(i), 0)));
  EXPECT_EQ(starts, (std::vector<int>{0, 10, 15, 23, 33}));
}

TEST_F(EditTest, DestroyedFromItsOwnNotificationDoesNotCrash) {
  // The parent's handler destroys the edit while the edit is sending EN_UPDATE for the typed "a",
  // and the IsWindow check keeps it from trying twice. The test needs the call to return and the
  // window to be gone.
  Make(kSingle, "");
  Rec().Override = [this](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (h == Parent && m == WM_COMMAND && HIWORD(w) == EN_UPDATE && IsWindow(Edit)) DestroyWindow(Edit);
    return std::nullopt;
  };
  Type("a");
  EXPECT_FALSE(IsWindow(Edit));
}

}  // namespace

namespace {

// Edits inside a long wrapped paragraph lay out only part of it; the lines must come out as a
// full layout of the same text gives them.
TEST_F(EditTest, PartialLayoutMatchesAFullOne) {
  // 700 words are taken in the order (i * 7) % 8, which visits all eight words in every run of
  // eight, with a double blank after every 13th word. Together they make one long paragraph
  // between "head" and "tail".
  std::string para;
  const char* words[] = {"alpha", "be", "\xE4\xB8\xAD\xE6\x96\x87", "gamma", "delta", "epsilonic", "z", "\xE5\xAD\x97"};
  for (int i = 0; i < 700; ++i) {
    para += words[(i * 7) % 8];
    para += (i % 13 == 12) ? "  " : " ";
  }
  Make(ES_MULTILINE, "");
  // A second edit with the same format rectangle gets the whole text through SetWindowText after
  // every change, which lays it out from scratch; Edit itself is changed only through
  // EM_REPLACESEL.
  HWND full = CreateWindowEx(0, "Edit", "", WS_CHILD | ES_MULTILINE, 10, 200, 300, 100, Parent, nullptr, nullptr, nullptr);
  RECT r{0, 0, 157, 400};
  SendMessage(Edit, EM_SETRECT, 0, LPARAM(&r));
  SendMessage(full, EM_SETRECT, 0, LPARAM(&r));
  SetWindowText(Edit, ("head\r\n" + para + "\r\ntail").c_str());
  auto starts = [](HWND h) {
    std::vector<int> s;
    const int n = int(SendMessage(h, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < n; ++i) s.push_back(int(SendMessage(h, EM_LINEINDEX, WPARAM(i), 0)));
    return s;
  };
  struct Edit1 {
    int A, B;
    const char* Text;
  };
  // The edits insert near the start, delete inside the paragraph, and add and remove a character.
  // They add a hard break at 1200 and delete it again, insert a word with no blanks, and replace
  // 100 code points with one ideograph. Finally they remove 3 to 8, which cuts into "head", its
  // break and the first two characters after it, joining the paragraphs.
  const Edit1 edits[] = {{40, 40, "inserted words here "},   {300, 305, ""},       {2000, 2000, "x"},
                         {2010, 2011, ""},                    {1200, 1200, "\r\n"}, {1200, 1202, ""},
                         {6, 6, "longwordwithoutanyspacesatalltowrapinside"}, {2500, 2600, "\xE4\xB8\xAD"},
                         {3, 8, ""}};
  for (const Edit1& e : edits) {
    SendMessage(Edit, EM_SETSEL, WPARAM(e.A), LPARAM(e.B));
    SendMessage(Edit, EM_REPLACESEL, TRUE, LPARAM(e.Text));
    SetWindowText(full, Text().c_str());
    // ASSERT stops at the first edit whose line starts differ, and the message names that edit's
    // range.
    ASSERT_EQ(starts(Edit), starts(full)) << e.A << " " << e.B;
  }
}

}  // namespace
