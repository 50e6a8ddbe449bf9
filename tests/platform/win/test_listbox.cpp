// The "ListBox" class: its messages, selection modes, keyboard and mouse, type-ahead on the clock,
// notifications, owner-drawn measuring and drawing, scroll bars and lists of 100,000 items.
#include <string>
#include <vector>

#include "helpers_win.h"
#include "win/ListBox.h"
#include "win/System.h"

namespace {

// Control id given to the lists MakeList and the owner-draw tests create; the list puts it in the
// low word of each WM_COMMAND it sends, which is how Notes tells them apart from other commands.
constexpr int kId = 77;

// Fixture for the "ListBox" tests; the helpers send list messages and inject input, and the tests
// check state through the query messages and the recorded parent traffic.
class ListBoxTest : public WinTest {
 protected:
  // Set by MakeList or by a test that builds its own popup; Notes and the WM_VKEYTOITEM and
  // owner-draw overrides match messages against it.
  HWND Parent = nullptr;

  // A list box 200 x 100 (client, no border) at (0, 0) of a popup at (100, 100); items 20 high,
  // so five rows show (the integral-height trim happens at creation, before the height is set,
  // so it is left out unless the test is about it).
  HWND MakeList(DWORD style, int height = 100, bool setHeight = true) {
    // Turning off the integral-height trim keeps the client exactly `height` tall once the item
    // height is set to 20 below.
    if (setHeight) style |= LBS_NOINTEGRALHEIGHT;
    // Each call makes a new popup and replaces Parent, so a test that calls MakeList twice only
    // sees notifications for the second list.
    Parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(100, 100, 300, 200));
    HWND h = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, height, Parent,
                            reinterpret_cast<HMENU>(std::uintptr_t(kId)), nullptr, nullptr);
    // For LBS_OWNERDRAWVARIABLE, index 0 of LB_SETITEMHEIGHT would mean the first item's height
    // rather than the row height, so those lists keep the heights the parent measures.
    if (h && setHeight && !(style & LBS_OWNERDRAWVARIABLE)) SendMessage(h, LB_SETITEMHEIGHT, 0, 20);
    // Pumping lets any messages posted while the list is created be handled before the test starts
    // checking state.
    kxwin::PumpMessages();
    return h;
  }
  // Items are stem plus index, e.g. "Item 0" to "Item 4" for five; the temporary string lives
  // until the SendMessage returns, so its c_str stays valid while the list copies it.
  static void Add(HWND h, int count, const char* stem = "Item ") {
    for (int i = 0; i < count; ++i) SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((stem + std::to_string(i)).c_str()));
  }
  static void AddAll(HWND h, const std::vector<const char*>& items) {
    for (const char* s : items) SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  // Gets the length first so the buffer is sized exactly; an out-of-range index answers LB_ERR,
  // which is negative, and gives "<err>" instead of a wrong allocation.
  static std::string Text(HWND h, int i) {
    LRESULT n = SendMessage(h, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n < 0) return "<err>";
    // One extra byte for the terminator LB_GETTEXT writes, cut off again below so the result
    // compares equal to a plain literal.
    std::string s(std::size_t(n) + 1, '\0');
    SendMessage(h, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::size_t(n));
    return s;
  }
  static int Top(HWND h) { return int(SendMessage(h, LB_GETTOPINDEX, 0, 0)); }
  static int Cur(HWND h) { return int(SendMessage(h, LB_GETCURSEL, 0, 0)); }
  static int Caret(HWND h) { return int(SendMessage(h, LB_GETCARETINDEX, 0, 0)); }
  std::vector<int> Selected(HWND h) {
    // A single-selection list answers LB_ERR to LB_GETSELCOUNT; the max turns that into zero, so
    // such lists give an empty vector rather than a huge size.
    std::vector<int> v(std::size_t(std::max<LRESULT>(0, SendMessage(h, LB_GETSELCOUNT, 0, 0))));
    if (!v.empty()) SendMessage(h, LB_GETSELITEMS, v.size(), reinterpret_cast<LPARAM>(v.data()));
    return v;
  }
  // The LBN_ codes the parent received, in order.
  std::vector<int> Notes() const {
    std::vector<int> v;
    // The notification code is the high word of wParam; messages from lists without the kId id are
    // skipped.
    for (auto& m : Rec().Log)
      if (m.Hwnd == Parent && m.Msg == WM_COMMAND && LOWORD(m.WParam) == kId) v.push_back(HIWORD(m.WParam));
    return v;
  }
  // Modifiers are held across the key press and released afterwards; the single pump at the end
  // lets the list handle the whole sequence.
  static void Press(int vk, std::initializer_list<int> mods = {}) {
    for (int m : mods) kxwin::InjectKey(m, true);
    kxwin::InjectKeyPress(vk);
    for (int m : mods) kxwin::InjectKey(m, false);
    kxwin::PumpMessages();
  }
  // Screen point of a client point of the list (the list sits at the popup's client origin).
  static POINT Scr(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // The first pump runs while the modifiers are still down, so the list sees Shift or Control
  // during the click; the second pump handles the key releases.
  static void Click(HWND h, int x, int y, std::initializer_list<int> mods = {}) {
    for (int m : mods) kxwin::InjectKey(m, true);
    POINT p = Scr(h, x, y);
    kxwin::InjectClick(p.X, p.Y);
    kxwin::PumpMessages();
    for (int m : mods) kxwin::InjectKey(m, false);
    kxwin::PumpMessages();
  }
};

TEST_F(ListBoxTest, ClassRegistersItselfOnFirstLookup) {
  WNDCLASS wc;
  // The lookup uses the lower-case name, so class names are matched without regard to case.
  EXPECT_TRUE(GetClassInfo(nullptr, "listbox", &wc));
  EXPECT_TRUE(wc.style & CS_DBLCLKS);
  HWND h = MakeList(LBS_NOTIFY);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), 0);
  // The second lookup uses the mixed-case name, checking the class is found again after the window
  // system is reset.
  kxwin::ResetWindowSystem();  // a reset window system finds the class again
  EXPECT_TRUE(GetClassInfo(nullptr, "ListBox", &wc));
}

TEST_F(ListBoxTest, MessageResultsAndErrors) {
  HWND single = MakeList(LBS_NOTIFY);
  Add(single, 3);
  // Built without an id and not visible, so it sends nothing Notes would count and only serves the
  // multiple-selection rows of the table.
  HWND multi = CreateWindowEx(0, "ListBox", "", WS_CHILD | LBS_MULTIPLESEL, 0, 0, 100, 100, Parent, nullptr, nullptr, nullptr);
  Add(multi, 3);
  struct TCase {
    const char* Name;
    HWND* Target;
    UINT Msg;
    WPARAM W;
    LPARAM L;
    LRESULT Expected;
  };
  // Static so the pointer in the LB_GETTEXT row points at storage that outlives the table.
  static char buf[64];
  HWND* s = &single;
  HWND* m = &multi;
  // Rows run in order and some depend on earlier ones: the insert at index 3 makes four items, so
  // deleting index 4 fails and deleting index 3 answers the three left.
  const TCase cases[] = {
      {"count", s, LB_GETCOUNT, 0, 0, 3},
      {"text of the last item", s, LB_GETTEXTLEN, 2, 0, 6},
      {"text past the end", s, LB_GETTEXTLEN, 3, 0, LB_ERR},
      {"text of -1", s, LB_GETTEXT, WPARAM(-1), LPARAM(buf), LB_ERR},
      {"text into no buffer", s, LB_GETTEXT, 0, 0, LB_ERR},
      {"insert at the end", s, LB_INSERTSTRING, 3, LPARAM("x"), 3},
      {"insert past the end", s, LB_INSERTSTRING, 5, LPARAM("x"), LB_ERR},
      {"delete past the end", s, LB_DELETESTRING, 4, 0, LB_ERR},
      {"delete answers the count left", s, LB_DELETESTRING, 3, 0, 3},
      {"set the last item current", s, LB_SETCURSEL, 2, 0, 2},
      {"set past the end", s, LB_SETCURSEL, 3, 0, LB_ERR},
      {"selection count of a single list", s, LB_GETSELCOUNT, 0, 0, LB_ERR},
      {"set sel on a single list", s, LB_SETSEL, 1, 0, LB_ERR},
      {"set cur sel on a multiple list", m, LB_SETCURSEL, 0, 0, LB_ERR},
      {"set sel on a multiple list", m, LB_SETSEL, 1, 1, LB_OKAY},
      {"its count", m, LB_GETSELCOUNT, 0, 0, 1},
      {"item height 255 (largest)", s, LB_SETITEMHEIGHT, 0, 255, LB_OKAY},
      {"item height 256", s, LB_SETITEMHEIGHT, 0, 256, LB_ERR},
      {"item height 0", s, LB_SETITEMHEIGHT, 0, 0, LB_ERR},
      {"item height back to 20", s, LB_SETITEMHEIGHT, 0, 20, LB_OKAY},
      {"top index of the last item", s, LB_SETTOPINDEX, 2, 0, LB_OKAY},
      {"top index past the end", s, LB_SETTOPINDEX, 3, 0, LB_ERR},
      {"item data", s, LB_SETITEMDATA, 1, 1234, LB_OKAY},
      {"item data read back", s, LB_GETITEMDATA, 1, 0, 1234},
      {"item data past the end", s, LB_GETITEMDATA, 3, 0, LB_ERR},
      {"caret past the end", s, LB_SETCARETINDEX, 3, 0, LB_ERR},
      {"set count on a list with strings", s, LB_SETCOUNT, 10, 0, LB_ERR},
  };
  // The row name is streamed into the failure message so a failing row can be found in the output.
  for (const TCase& c : cases) EXPECT_EQ(SendMessage(*c.Target, c.Msg, c.W, c.L), c.Expected) << c.Name;
  // After the inserts and deletes, item 0 is still the first string Add put in.
  EXPECT_EQ(Text(single, 0), "Item 0");
}

// LBS_SORT orders by LB_ADDSTRING only; each expected index is where the new string lands among
// those already in.
TEST_F(ListBoxTest, SortedListsInsertInCaseInsensitiveOrderAndTextIsUtf8Bytes) {
  HWND h = MakeList(LBS_SORT);
  // "pear" goes first; "Apple" then sorts ahead of it despite the capital, and "banana" falls
  // between them at 1.
  EXPECT_EQ(SendMessage(h, LB_ADDSTRING, 0, LPARAM("pear")), 0);
  EXPECT_EQ(SendMessage(h, LB_ADDSTRING, 0, LPARAM("Apple")), 0);
  EXPECT_EQ(SendMessage(h, LB_ADDSTRING, 0, LPARAM("banana")), 1);
  // The literal is UTF-8, so its first letter takes two bytes and the length checked at the end is
  // 6 for five letters.
  EXPECT_EQ(SendMessage(h, LB_ADDSTRING, 0, LPARAM("Äpfel")), 3);  // bytes above ASCII sort last
  // The list is now zebra, Apple, banana, pear, Äpfel, which the Text checks confirm.
  EXPECT_EQ(SendMessage(h, LB_INSERTSTRING, 0, LPARAM("zebra")), 0);  // inserting never sorts
  EXPECT_EQ(Text(h, 0), "zebra");
  EXPECT_EQ(Text(h, 1), "Apple");
  EXPECT_EQ(Text(h, 4), "Äpfel");
  EXPECT_EQ(SendMessage(h, LB_GETTEXTLEN, 4, 0), 6);
}

TEST_F(ListBoxTest, FindAndSelectStrings) {
  HWND h = MakeList(LBS_NOTIFY);
  AddAll(h, {"apple", "Apricot", "banana", "apple pie", "cherry"});
  struct TCase {
    UINT Msg;
    int Start;
    const char* Text;
    int Expected;
  };
  // The search starts after Start and wraps: from 1 with "AP" it skips banana to reach "apple pie"
  // at 3, and from 3 it passes cherry and wraps to item 0.
  const TCase cases[] = {
      {LB_FINDSTRING, -1, "ap", 0},        {LB_FINDSTRING, 0, "ap", 1},       {LB_FINDSTRING, 1, "AP", 3},
      {LB_FINDSTRING, 3, "ap", 0},         // wraps around
      {LB_FINDSTRING, -1, "kiwi", int(LB_ERR)},
      {LB_FINDSTRINGEXACT, -1, "APPLE", 0}, {LB_FINDSTRINGEXACT, 0, "apple", 0},  // wraps to itself
      {LB_FINDSTRINGEXACT, -1, "appl", int(LB_ERR)},
      {LB_FINDSTRING, 99, "ch", 4},          // a start past the end searches everything
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SendMessage(h, c.Msg, WPARAM(c.Start), LPARAM(c.Text)), c.Expected) << c.Text << " from " << c.Start;
  // Selects the first item beginning with "b", banana at 2, and answers that index.
  EXPECT_EQ(SendMessage(h, LB_SELECTSTRING, WPARAM(-1), LPARAM("b")), 2);
  EXPECT_EQ(Cur(h), 2);
  EXPECT_TRUE(Notes().empty());  // programmatic selection does not notify
}

TEST_F(ListBoxTest, DeletingAndInsertingKeepTheSelectionOnItsItem) {
  HWND h = MakeList(0);
  Add(h, 5);
  // Item 3 holds "Item 3"; the checks below follow the selection as items shift around it.
  SendMessage(h, LB_SETCURSEL, 3, 0);
  SendMessage(h, LB_INSERTSTRING, 0, LPARAM("new"));
  // Inserting "new" at 0 pushes every item down one, so the selection moves from 3 to 4.
  EXPECT_EQ(Cur(h), 4);
  SendMessage(h, LB_DELETESTRING, 1, 0);
  // Deleting index 1 removes "Item 0", so the selection moves back from 4 to 3, still on "Item 3".
  EXPECT_EQ(Cur(h), 3);
  EXPECT_EQ(Text(h, Cur(h)), "Item 3");
  SendMessage(h, LB_DELETESTRING, 3, 0);
  // Deleting the selected item itself leaves nothing selected.
  EXPECT_EQ(Cur(h), -1);
  SendMessage(h, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Top(h), 0);
}

TEST_F(ListBoxTest, MultipleSelectionMessages) {
  HWND h = MakeList(LBS_EXTENDEDSEL);
  Add(h, 10);
  // An index of -1 with TRUE selects every item.
  SendMessage(h, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessage(h, LB_GETSELCOUNT, 0, 0), 10);
  SendMessage(h, LB_SELITEMRANGEEX, 6, 2);  // backwards: deselects 2..6
  EXPECT_EQ(Selected(h), (std::vector<int>{0, 1, 7, 8, 9}));
  // Selects 3 and 4 again, giving 0, 1, 3, 4, 7, 8, 9: seven items.
  SendMessage(h, LB_SELITEMRANGE, TRUE, MAKELPARAM(3, 4));
  EXPECT_EQ(SendMessage(h, LB_GETSELCOUNT, 0, 0), 7);
  int two[2] = {-1, -1};
  // Only two slots are given, so the call fills them with the first two selected indices, 0 and 1,
  // and answers 2.
  EXPECT_EQ(SendMessage(h, LB_GETSELITEMS, 2, LPARAM(two)), 2);  // never more than asked
  EXPECT_EQ(two[1], 1);
  // Removing item 0 drops one selected item and shifts the rest down: old 1, 3, 4, 7, 8, 9 become
  // 0, 2, 3, 6, 7, 8, so index 0 is selected and index 1 (old 2) is not.
  SendMessage(h, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessage(h, LB_GETSELCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessage(h, LB_GETSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(h, LB_GETSEL, 1, 0), 0);
}

// With 20-pixel rows in a 100-pixel client, five rows fit; the bar is shown or hidden by changing
// the WS_VSCROLL style bit.
TEST_F(ListBoxTest, ScrollBarAppearsWithTheRowThatOverflows) {
  HWND h = MakeList(WS_VSCROLL | LBS_NOINTEGRALHEIGHT);
  RECT cr;
  GetClientRect(h, &cr);
  ASSERT_EQ(cr.Bottom, 100);
  Add(h, 5);  // exactly five rows: no bar
  EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL);
  Add(h, 1);
  EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, SB_VERT, &si);
  EXPECT_EQ(si.nMin, 0);
  // nMax is the last item index and nPage the rows that fit, so six items with five rows give 5
  // and 5.
  EXPECT_EQ(si.nMax, 5);
  EXPECT_EQ(si.nPage, 5u);
  SendMessage(h, LB_DELETESTRING, 5, 0);
  EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL);
}

// With LBS_DISABLENOSCROLL the bar stays with only two items; a list created without WS_VSCROLL
// never gains one, even with 50 items in a 40-pixel client.
TEST_F(ListBoxTest, DisableNoScrollKeepsTheBarAndListsWithoutTheStyleNeverGetOne) {
  HWND keep = MakeList(WS_VSCROLL | LBS_DISABLENOSCROLL);
  Add(keep, 2);
  EXPECT_TRUE(GetWindowLongPtr(keep, GWL_STYLE) & WS_VSCROLL);
  HWND none = CreateWindowEx(0, "ListBox", "", WS_CHILD, 0, 0, 100, 40, Parent, nullptr, nullptr, nullptr);
  Add(none, 50);
  EXPECT_FALSE(GetWindowLongPtr(none, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxTest, TopIndexIsClampedSoTheLastPageStaysFull) {
  HWND h = MakeList(WS_VSCROLL);
  Add(h, 10);
  // Ten items with five rows make 5 the largest top, so 9 is clamped to 5 and the scroll position
  // follows.
  SendMessage(h, LB_SETTOPINDEX, 9, 0);
  EXPECT_EQ(Top(h), 5);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 5);
  // Line up moves one row; page up moves five rows, so from 4 it is clamped to 0.
  SendMessage(h, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Top(h), 4);
  SendMessage(h, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(Top(h), 0);
  SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Top(h), 5);
  // For thumb position the target comes from the high word of wParam.
  SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
  EXPECT_EQ(Top(h), 2);
  // From top 2 the rows 2 to 6 show; item 9 is below, so the top becomes 9 - 4 = 5 with 9 on the
  // last row.
  SendMessage(h, LB_SETCURSEL, 9, 0);  // scrolls the item into view at the bottom
  EXPECT_EQ(Top(h), 5);
  SendMessage(h, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(Top(h), 1);
}

TEST_F(ListBoxTest, IntegralHeightTrimsThePartRow) {
  // The last argument false keeps the trim and the list's own item height, so the created height
  // of 110 is cut to whole rows.
  HWND trimmed = MakeList(0, 110, false);
  int h = int(SendMessage(trimmed, LB_GETITEMHEIGHT, 0, 0));
  RECT cr;
  GetClientRect(trimmed, &cr);
  // The client is a whole number of rows, and less than one row was taken off the 110 asked for.
  EXPECT_EQ(cr.Bottom % h, 0);
  EXPECT_GT(cr.Bottom, 110 - h);
  HWND free = CreateWindowEx(0, "ListBox", "", WS_CHILD | LBS_NOINTEGRALHEIGHT, 0, 0, 100, 110, Parent, nullptr,
                             nullptr, nullptr);
  GetClientRect(free, &cr);
  EXPECT_EQ(cr.Bottom, 110);
}

// 20 items and five rows, so the largest top is 15; focusing item 0 selects nothing, and the first
// key moves from it.
TEST_F(ListBoxTest, KeyboardScriptInASingleSelectionList) {
  HWND h = MakeList(LBS_NOTIFY);
  Add(h, 20);
  SetFocus(h);
  kxwin::PumpMessages();
  // Clearing the log drops the focus notifications, so Notes below holds only those from the keys.
  Rec().Clear();
  struct TStep {
    int Vk;
    int Cur, Top;
  };
  // Page down first goes to the last visible row and only then scrolls; page up does the same at
  // the top of the page.
  const TStep steps[] = {
      {VK_DOWN, 1, 0},   // from the focus item 0
      {VK_NEXT, 4, 0},   // to the bottom of the page
      {VK_NEXT, 8, 4},   // then a page on
      {VK_UP, 7, 4},     {VK_PRIOR, 4, 4},  // to the top of the page
      {VK_PRIOR, 0, 0},  {VK_UP, 0, 0},     // stays at the first item
      {VK_END, 19, 15},  {VK_DOWN, 19, 15}, {VK_HOME, 0, 0},
  };
  for (const TStep& st : steps) {
    Press(st.Vk);
    EXPECT_EQ(Cur(h), st.Cur) << "key " << st.Vk;
    EXPECT_EQ(Top(h), st.Top) << "key " << st.Vk;
  }
  // A notification for every key that changed the selection, none for the two that did not.
  EXPECT_EQ(Notes(), std::vector<int>(8, LBN_SELCHANGE));
  // Arrow keys and characters are asked for, so a dialog passes them to the list.
  EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// LBS_EXTENDEDSEL: plain keys select only the caret item, Shift extends from the anchor, and
// Control moves the caret without changing the selection.
TEST_F(ListBoxTest, KeyboardInExtendedAndMultipleSelection) {
  HWND h = MakeList(LBS_EXTENDEDSEL | LBS_NOTIFY);
  Add(h, 10);
  SetFocus(h);
  kxwin::PumpMessages();
  // The caret starts on item 0, so Down selects item 1 and sets the anchor there.
  Press(VK_DOWN);  // select 1
  EXPECT_EQ(Selected(h), (std::vector<int>{1}));
  Press(VK_DOWN, {VK_SHIFT});
  Press(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(Selected(h), (std::vector<int>{1, 2, 3}));
  Press(VK_UP, {VK_SHIFT});
  EXPECT_EQ(Selected(h), (std::vector<int>{1, 2}));
  // Three Control-Down presses move the caret from 2 to 5 without touching the selected items 1
  // and 2.
  Press(VK_DOWN, {VK_CONTROL});  // the caret alone
  Press(VK_DOWN, {VK_CONTROL});
  Press(VK_DOWN, {VK_CONTROL});
  EXPECT_EQ(Caret(h), 5);
  EXPECT_EQ(Selected(h), (std::vector<int>{1, 2}));
  Press(VK_SPACE, {VK_CONTROL});  // toggles the caret item
  EXPECT_EQ(Selected(h), (std::vector<int>{1, 2, 5}));
  Press(VK_DOWN);  // a plain key selects only the new caret item
  EXPECT_EQ(Selected(h), (std::vector<int>{6}));

  // LBS_MULTIPLESEL: arrows only move the caret and Space toggles the caret item.
  HWND m = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL, 0, 0, 200, 100, Parent,
                          nullptr, nullptr, nullptr);
  Add(m, 10);
  SetFocus(m);
  kxwin::PumpMessages();
  // The caret goes from 0 to 2; Space then selects 2, Up moves to 1, and three Space presses
  // toggle 1 on, off and on, leaving 1 and 2.
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(SendMessage(m, LB_GETSELCOUNT, 0, 0), 0);  // arrows move the caret only
  Press(VK_SPACE);
  Press(VK_UP);
  Press(VK_SPACE);
  Press(VK_SPACE);
  Press(VK_SPACE);
  EXPECT_EQ(Selected(m), (std::vector<int>{1, 2}));
}

// Characters typed within the timeout add to one prefix, and a longer pause starts a new one; the
// clock is advanced by hand, so the timing is exact.
TEST_F(ListBoxTest, TypeAheadSearchFollowsTheClock) {
  HWND h = MakeList(LBS_NOTIFY);
  AddAll(h, {"apple", "apricot", "banana", "blueberry", "cherry", "peach", "plum"});
  SetFocus(h);
  kxwin::PumpMessages();
  struct TStep {
    const char* Typed;
    std::uint64_t After;  // ms since the previous character
    int Cur;
  };
  // Each row advances the clock by After before typing, so "u" comes exactly
  // kListBoxTypeAheadTimeout after "l" and still extends the prefix, while one millisecond more
  // starts over.
  const TStep steps[] = {
      {"b", 0, 2},     {"l", 400, 3},                         // "bl"
      {"u", kListBoxTypeAheadTimeout, 3},                     // still "blu": the pause is not longer
      {"a", kListBoxTypeAheadTimeout + 1, 0},                 // a new prefix "a"
      {"p", 10, 0},    {"r", 10, 1},                          // "apr"
      {"x", 10, 1},                                           // "aprx": no item, nothing moves
      {"p", kListBoxTypeAheadTimeout + 1, 5},                 // "p"
      {"p", 10, 6},    {"p", 10, 5},                          // the same letter again steps through the p items
      {"C", 5000, 4},                                         // upper case finds lower case
  };
  for (const TStep& st : steps) {
    kxwin::AdvanceClock(st.After);
    kxwin::InjectText(st.Typed);
    kxwin::PumpMessages();
    EXPECT_EQ(Cur(h), st.Cur) << "typed " << st.Typed;
  }
}

// With LBS_WANTKEYBOARDINPUT the list sends WM_VKEYTOITEM to the parent before handling a key and
// acts on the answer.
TEST_F(ListBoxTest, VKeyToItemLetsTheParentTakeKeys) {
  HWND h = MakeList(LBS_WANTKEYBOARDINPUT | LBS_NOTIFY);
  Add(h, 10);
  SetFocus(h);
  kxwin::PumpMessages();
  // Answers -2 for Down so the list does nothing, 7 for End so the list moves to item 7, and -1
  // for any other key so the list handles it itself.
  Rec().Override = [&](HWND w, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (w != Parent || msg != WM_VKEYTOITEM) return std::nullopt;
    if (LOWORD(wp) == VK_DOWN) return -2;  // handled
    if (LOWORD(wp) == VK_END) return 7;    // go to item 7
    return -1;
  };
  // The parent took Down, so no item becomes current.
  Press(VK_DOWN);
  EXPECT_EQ(Cur(h), -1);
  Press(VK_END);
  EXPECT_EQ(Cur(h), 7);
  Press(VK_UP);
  EXPECT_EQ(Cur(h), 6);
  // The last WM_VKEYTOITEM was for Up, sent while the caret was still on 7.
  const RecordedMsg* vk = Rec().Last(Parent, WM_VKEYTOITEM);
  ASSERT_NE(vk, nullptr);
  EXPECT_EQ(HIWORD(vk->WParam), 7);  // the caret before the key
  EXPECT_EQ(reinterpret_cast<HWND>(vk->LParam), h);
}

// Rows are 20 high, so client y 45 is in row 2 (40 to 59) and y 99 is the last pixel of row 4.
TEST_F(ListBoxTest, MouseSelectsAndNotifiesOnRelease) {
  HWND h = MakeList(LBS_NOTIFY);
  Add(h, 10);
  Rec().Clear();
  // The first click focuses the list and selects row 2, giving LBN_SETFOCUS and then
  // LBN_SELCHANGE.
  Click(h, 10, 45);  // row 2
  EXPECT_EQ(Cur(h), 2);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_EQ(Notes(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  Rec().Clear();
  // The same point 10 ms later pairs with the first click; the selection is already row 2, so only
  // LBN_DBLCLK is sent.
  POINT p = Scr(h, 10, 45);
  kxwin::AdvanceClock(10);
  kxwin::InjectClick(p.X, p.Y);  // second click of a double click
  kxwin::PumpMessages();
  EXPECT_EQ(Notes(), (std::vector<int>{LBN_DBLCLK}));
  Rec().Clear();
  // Two seconds pass, so the next click does not pair with the earlier ones.
  kxwin::AdvanceClock(2000);
  Click(h, 10, 99);  // the last pixel row of row 4
  EXPECT_EQ(Cur(h), 4);
  // y 100 is one past the client height, so the click hits no row and the selection stays.
  Click(h, 10, 100);  // below the client area: nothing
  EXPECT_EQ(Cur(h), 4);
}

// Rows are 20 high, so y 5, 25, 65 and 85 are rows 0, 1, 3 and 4.
TEST_F(ListBoxTest, MouseSelectionInExtendedAndMultipleLists) {
  HWND h = MakeList(LBS_EXTENDEDSEL);
  Add(h, 10);
  Click(h, 10, 25);                   // 1
  Click(h, 10, 65, {VK_SHIFT});       // 1..3
  EXPECT_EQ(Selected(h), (std::vector<int>{1, 2, 3}));
  // A Control click toggles row 0 on and moves the anchor to it; the rows already selected stay.
  Click(h, 10, 5, {VK_CONTROL});      // toggles 0 and anchors there
  EXPECT_EQ(Selected(h), (std::vector<int>{0, 1, 2, 3}));
  // Advancing the clock keeps this click from pairing with the previous one as a double click.
  kxwin::AdvanceClock(2000);
  Click(h, 10, 25, {VK_CONTROL});     // toggles 1 off
  EXPECT_EQ(Selected(h), (std::vector<int>{0, 2, 3}));
  kxwin::AdvanceClock(2000);
  Click(h, 10, 85);                   // plain: only 4
  EXPECT_EQ(Selected(h), (std::vector<int>{4}));

  // Hiding the first list keeps the clicks below from reaching it, since both lists sit at the
  // same place.
  ShowWindow(h, SW_HIDE);
  // Built without MakeList, so the trim is turned off and the 20-pixel row height is set by hand.
  HWND m = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, 0, 0,
                          200, 100, Parent, nullptr, nullptr, nullptr);
  SendMessage(m, LB_SETITEMHEIGHT, 0, 20);
  Add(m, 10);
  kxwin::AdvanceClock(2000);
  Click(m, 10, 25);
  kxwin::AdvanceClock(2000);
  Click(m, 10, 45);
  kxwin::AdvanceClock(2000);
  Click(m, 10, 25);
  EXPECT_EQ(Selected(m), (std::vector<int>{2}));
}

// Pressing on row 1 and moving to row 3 selects the range while the list holds the capture; moving
// below the client scrolls one row per timer step.
TEST_F(ListBoxTest, DragSelectsARangeAndScrollsPastTheEdgeOnTheClock) {
  HWND h = MakeList(LBS_EXTENDEDSEL | LBS_NOTIFY);
  Add(h, 30);
  Rec().Clear();
  // Client y 130 is below the 100-pixel client, so the pointer leaves the list.
  POINT a = Scr(h, 10, 25), b = Scr(h, 10, 65), below = Scr(h, 10, 130);
  kxwin::InjectMouseMove(a.X, a.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, a.X, a.Y);
  kxwin::InjectMouseMove(b.X, b.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(Selected(h), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(GetCapture(), h);
  // The first step past the bottom edge moves the caret to row 5 and the top to 1 so it shows.
  kxwin::InjectMouseMove(below.X, below.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(Caret(h), 5);  // one past the last whole row
  EXPECT_EQ(Top(h), 1);
  kxwin::RunFor(200);  // the auto-scroll timer keeps stepping: four more steps of 50 ms
  EXPECT_EQ(Caret(h), 9);
  EXPECT_EQ(Top(h), 5);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, below.X, below.Y);
  kxwin::PumpMessages();
  EXPECT_EQ(GetCapture(), nullptr);
  // Rows 1 to 9 are selected after four more timer steps moved the caret from 5 to 9.
  EXPECT_EQ(SendMessage(h, LB_GETSELCOUNT, 0, 0), 9);
  EXPECT_EQ(Notes(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));  // one for the whole drag
  kxwin::RunFor(500);
  EXPECT_EQ(Top(h), 5);  // the timer stopped with the release
}

// A press on row 1 starts a drag with capture; WM_CANCELMODE then ends it.
TEST_F(ListBoxTest, LosingTheCaptureMidDragCancels) {
  HWND h = MakeList(LBS_NOTIFY);
  Add(h, 10);
  POINT a = Scr(h, 10, 25);
  kxwin::InjectMouseMove(a.X, a.Y);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, a.X, a.Y);
  kxwin::PumpMessages();
  Rec().Clear();
  // The cancel sends LBN_SELCANCEL and releases the capture.
  SendMessage(h, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(Notes(), (std::vector<int>{LBN_SELCANCEL}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// The list lacks LBS_NOTIFY, so the click and the key send no LBN_SELCHANGE, but moving focus
// still sends LBN_SETFOCUS and LBN_KILLFOCUS.
TEST_F(ListBoxTest, NotificationsNeedTheNotifyStyleExceptFocus) {
  HWND h = MakeList(0);
  Add(h, 10);
  // Client y 25 is row 1.
  Click(h, 10, 25);
  Press(VK_DOWN);
  SetFocus(Parent);
  kxwin::PumpMessages();
  EXPECT_EQ(Notes(), (std::vector<int>{LBN_SETFOCUS, LBN_KILLFOCUS}));
  const RecordedMsg* m = Rec().Last(Parent, WM_COMMAND);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(m->LParam), h);
}

// Each 120 of delta scrolls the system line count, with negative deltas scrolling down; partial
// deltas add up, and one notch never scrolls more than the five visible rows.
TEST_F(ListBoxTest, WheelScrollsTheSystemLineCountCappedAtAPage) {
  HWND h = MakeList(WS_VSCROLL);
  Add(h, 30);
  // The pointer is moved over the list before the wheel messages are sent.
  POINT p = Scr(h, 10, 10);
  kxwin::InjectMouseMove(p.X, p.Y);
  struct TCase {
    UINT Lines;
    int Delta, Top;
  };
  // Two halves of -60 make one notch: the first leaves the top at 3, the second moves it to 6;
  // +240 is two notches up, six lines, back to 0.
  const TCase cases[] = {
      {3, -120, 3}, {3, -60, 3}, {3, -60, 6},  // half notches add up
      {3, 240, 0},  {10, -120, 5},             // at most a page (five rows)
      {1, -120, 6},
  };
  for (const TCase& c : cases) {
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, c.Lines, nullptr, 0);
    // The system setting is changed before each message, so each row uses its own line count.
    SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, c.Delta), MAKELPARAM(p.X, p.Y));
    EXPECT_EQ(Top(h), c.Top) << c.Lines << " lines, delta " << c.Delta;
  }
}

// LBS_OWNERDRAWFIXED asks the parent for one height at creation and sends WM_DRAWITEM only for
// rows that show.
TEST_F(ListBoxTest, OwnerDrawFixedMeasuresOnceAndDrawsVisibleItems) {
  Parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(100, 100, 300, 200));
  // The override must be in place before the list is created, since the measure message comes
  // during creation.
  Rec().Override = [&](HWND w, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (w == Parent && msg == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 24;
      return TRUE;
    }
    return std::nullopt;
  };
  HWND h = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 0, 0,
                          200, 100, Parent, reinterpret_cast<HMENU>(std::uintptr_t(kId)), nullptr, nullptr);
  // Only one WM_MEASUREITEM is sent for the fixed list, and its 24 becomes the row height.
  EXPECT_EQ(Rec().Count(Parent, WM_MEASUREITEM), 1);
  EXPECT_EQ(SendMessage(h, LB_GETITEMHEIGHT, 0, 0), 24);
  // Without LBS_HASSTRINGS the lParam is kept as the item's data, so item i holds 1000 + i.
  for (int i = 0; i < 20; ++i) SendMessage(h, LB_ADDSTRING, 0, LPARAM(1000 + i));  // item data, no strings
  EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 3, 0), 1003);
  // With no strings, the search compares item data, so 1005 is found at item 5.
  EXPECT_EQ(SendMessage(h, LB_FINDSTRING, WPARAM(-1), 1005), 5);  // without strings: the data
  SendMessage(h, LB_SETTOPINDEX, 10, 0);
  SendMessage(h, LB_SETCURSEL, 11, 0);
  std::vector<DRAWITEMSTRUCT> drawn;
  // The new override replaces the measuring one and copies each DRAWITEMSTRUCT while the pointer
  // is valid.
  Rec().Override = [&](HWND w, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (w == Parent && msg == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    }
    return std::nullopt;
  };
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  // From top 10, rows of 24 start at 0, 24, 48, 72 and 96 in a 100-pixel client, so items 10 to 14
  // are drawn.
  ASSERT_EQ(drawn.size(), 5u);  // 100 / 24: four whole rows and a part
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const DRAWITEMSTRUCT& d = drawn[k];
    EXPECT_EQ(d.CtlType, ODT_LISTBOX);
    EXPECT_EQ(d.CtlID, UINT(kId));
    EXPECT_EQ(d.itemID, 10 + k);
    EXPECT_EQ(d.hwndItem, h);
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(d.itemData, 1010 + k);
    // Each item rectangle starts k rows down from the top of the client and is one row (24 pixels)
    // high.
    EXPECT_EQ(d.rcItem.Top, int(k) * 24);
    EXPECT_EQ(d.rcItem.Bottom - d.rcItem.Top, 24);
    // Item 11 was made current, so only the second drawn row, k == 1, is marked selected.
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, k == 1);
  }
}

// LBS_OWNERDRAWVARIABLE asks the parent for each item's height as it is added, so positions are
// sums of the heights before an item.
TEST_F(ListBoxTest, OwnerDrawVariableHeightsFromThePrefixOfHeights) {
  Parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(100, 100, 300, 200));
  // Set before the list is created so every item added later is measured by this override.
  Rec().Override = [&](HWND w, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (w == Parent && msg == WM_MEASUREITEM) {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      m->itemHeight = 10 + (m->itemID % 3) * 10;  // 10, 20, 30, 10, ...
      return TRUE;
    }
    return std::nullopt;
  };
  // Built directly because MakeList would make its own popup and replace Parent.
  HWND h = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
                          0, 0, 200, 100, Parent, reinterpret_cast<HMENU>(std::uintptr_t(kId)), nullptr, nullptr);
  Add(h, 30);
  // Item 4 has 4 % 3 = 1, so 10 + 10 = 20.
  EXPECT_EQ(SendMessage(h, LB_GETITEMHEIGHT, 4, 0), 20);
  EXPECT_EQ(Text(h, 4), "Item 4");
  RECT r;
  // Items 0 to 6 total 10+20+30+10+20+30+10 = 130; item 7 has 7 % 3 = 1, so it is 20 high and ends
  // at 150.
  SendMessage(h, LB_GETITEMRECT, 7, LPARAM(&r));
  EXPECT_EQ(r.Top, 2 * 60 + 10);  // two rounds of 10 + 20 + 30, then 10
  EXPECT_EQ(r.Bottom, 150);
  // ITEMFROMPOINT: the last pixel of item 4 (rows 70..90) and the first of item 5.
  EXPECT_EQ(LOWORD(std::uintptr_t(SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 89)))), 4);
  EXPECT_EQ(LOWORD(std::uintptr_t(SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 90)))), 5);
  // Growing item 1 moves everything after it.
  SendMessage(h, LB_SETITEMHEIGHT, 1, 50);
  SendMessage(h, LB_GETITEMRECT, 7, LPARAM(&r));
  EXPECT_EQ(r.Top, 160);
  // Selecting a far item brings it to the bottom: the top is the first item of the run that fits.
  // 29 is 30 high, 28 is 20, 27 is 10, 26 is 30: 90 fits; 25 (20 more) does not.
  SendMessage(h, LB_SETCURSEL, 29, 0);
  EXPECT_EQ(Top(h), 26);
  SendMessage(h, LB_GETITEMRECT, 29, LPARAM(&r));
  EXPECT_EQ(r.Bottom, 90);
  // Item 25 is above the top 26, so it becomes the top.
  SendMessage(h, LB_SETCURSEL, 25, 0);  // already the top's neighbour: scrolls up to it
  EXPECT_EQ(Top(h), 25);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 29);
  // nPage is 4 here: the four items 26 to 29 that fit at the end.
  EXPECT_EQ(int(si.nMax) - int(si.nPage) + 1, 26);  // the largest top
  SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Top(h), 26);
}

// Items fill each column top to bottom and then move to the next column; the top index is the
// first item of the first visible column.
TEST_F(ListBoxTest, MultiColumnListsFlowDownThenAcross) {
  // The extra height is taken by the horizontal bar, so the client stays 100 high with five
  // 20-pixel rows.
  HWND h = MakeList(WS_HSCROLL | LBS_MULTICOLUMN, 100 + GetSystemMetrics(SM_CYHSCROLL));  // 100 under the bar
  SendMessage(h, LB_SETCOLUMNWIDTH, 50, 0);
  // 32 items at five a column need ceil(32 / 5) = 7 columns; 200 / 50 = 4 of them fit.
  Add(h, 32);  // five rows a column: seven columns, four show
  RECT r;
  // Item 7 is column 7 / 5 = 1 and row 7 % 5 = 2, so it starts at x 50 and y 40.
  SendMessage(h, LB_GETITEMRECT, 7, LPARAM(&r));
  EXPECT_EQ(r.Left, 50);
  EXPECT_EQ(r.Top, 40);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, SB_HORZ, &si);
  EXPECT_EQ(si.nMax, 6);
  EXPECT_EQ(si.nPage, 4u);
  SetFocus(h);
  SendMessage(h, LB_SETCURSEL, 2, 0);
  // Right moves one column over on the same row, from item 2 to item 7.
  Press(VK_RIGHT);
  EXPECT_EQ(Cur(h), 7);
  // End goes to item 31 in column 6; the last four columns, 3 to 6, show, so the top is 3 * 5 =
  // 15.
  Press(VK_END);
  EXPECT_EQ(Top(h), 15);  // columns 3..6 show
  // One column left makes column 2 first, so the top is 10.
  SendMessage(h, WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(Top(h), 10);
  // With column 2 first, x 60 is the next column (3, items 15 to 19) and y 30 is row 1, so item
  // 16.
  EXPECT_EQ(LOWORD(std::uintptr_t(SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(60, 30)))), 16);
}

// The extent is in pixels, and the bar shows only when it is wider than the 200-pixel client.
TEST_F(ListBoxTest, HorizontalExtentScrollsInPixels) {
  HWND h = MakeList(WS_HSCROLL);
  Add(h, 3);
  EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & WS_HSCROLL);
  // Three short items set no extent, so the bar only appears once 500 is set.
  SendMessage(h, LB_SETHORIZONTALEXTENT, 500, 0);
  EXPECT_EQ(SendMessage(h, LB_GETHORIZONTALEXTENT, 0, 0), 500);
  EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & WS_HSCROLL);
  SendMessage(h, WM_HSCROLL, SB_RIGHT, 0);
  // The largest position is the extent minus the client width, 500 - 200 = 300.
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 300);
  SendMessage(h, WM_HSCROLL, SB_LINELEFT, 0);
  // One line left moves 8 pixels, from 300 to 292.
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 292);
}

// Rows are 20 high: row 1 covers y 20 to 39, row 0 covers 0 to 19, and y 90 is below the three
// items.
TEST_F(ListBoxTest, DefaultPaintHighlightsTheSelectedRow) {
  HWND h = MakeList(LBS_NOINTEGRALHEIGHT);
  Add(h, 3);
  SendMessage(h, LB_SETCURSEL, 1, 0);
  UpdateWindow(h);
  HDC dc = GetDC(h);
  // The selected row 1 is painted with the highlight colour.
  EXPECT_EQ(GetPixel(dc, 150, 30), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, 150, 10), GetSysColor(COLOR_WINDOW));
  // The empty space below the items is painted with the window colour.
  EXPECT_EQ(GetPixel(dc, 150, 90), GetSysColor(COLOR_WINDOW));
  ReleaseDC(h, dc);
}

// An owner-draw list with strings and 100,000 items; top index, hit tests and scrolling must hold
// indices above 65535.
TEST_F(ListBoxTest, HundredThousandItemsKeepThirtyTwoBitPositions) {
  Parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, Bounds(100, 100, 300, 200));
  HWND h = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                                LBS_NOINTEGRALHEIGHT,
                          0, 0, 200, 100, Parent, reinterpret_cast<HMENU>(std::uintptr_t(kId)), nullptr, nullptr);
  // Set after creation because the trim is off and no WM_MEASUREITEM answer is given here.
  SendMessage(h, LB_SETITEMHEIGHT, 0, 20);
  constexpr int kCount = 100000;
  // Reserves room for the items and their string bytes beforehand; the answer is at least the
  // count asked for.
  EXPECT_GE(SendMessage(h, LB_INITSTORAGE, kCount, kCount * 12), kCount);
  Add(h, kCount);
  ASSERT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), kCount);
  // Five rows show, so the largest top is kCount - 5 and the request for the last item is clamped
  // to it.
  SendMessage(h, LB_SETTOPINDEX, kCount - 1, 0);
  EXPECT_EQ(Top(h), kCount - 5);
  // ITEMFROMPOINT: the classic 16-bit field wraps, the full index is in the high half.
  LRESULT r = SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 45));
  EXPECT_EQ(ListBoxItemFromPointIndex(r), kCount - 3);
  EXPECT_EQ(LOWORD(std::uintptr_t(r)), (kCount - 3) & 0xFFFF);
  EXPECT_FALSE(ListBoxItemFromPointOutside(r));
  // y 100 is past the client, so the result is marked as outside.
  EXPECT_TRUE(ListBoxItemFromPointOutside(SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 100))));
  int draws = 0;
  Rec().Override = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (w == Parent && msg == WM_DRAWITEM) ++draws;
    return std::nullopt;
  };
  // Only the five visible rows are drawn, not all 100,000 items.
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  EXPECT_EQ(draws, 5);
  // Dragging the window bar's thumb to the bottom reaches the last page (beyond 16 bits).
  SendMessage(h, LB_SETTOPINDEX, 0, 0);
  RECT wr;
  GetWindowRect(h, &wr);
  // Pressing just below the top arrow, whose height is assumed equal to the bar width and capped
  // at 50, lands at the top of the track.
  int arrow = std::min(GetSystemMetrics(SM_CXVSCROLL), 50);
  int x = wr.Right - 3;
  // x is inside the vertical bar at the right edge; dragging to 20 pixels below the window pulls
  // to the end of the track.
  kxwin::InjectMouseMove(x, wr.Top + arrow + 2);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, true, x, wr.Top + arrow + 2);
  kxwin::InjectMouseMove(x, wr.Bottom + 20);
  kxwin::InjectMouseButton(kxwin::MouseButton::Left, false, x, wr.Bottom + 20);
  kxwin::PumpMessages();
  EXPECT_EQ(Top(h), kCount - 5);
  // From top kCount - 5, item 70000 is above the visible rows, so it becomes the top.
  SendMessage(h, LB_SETCURSEL, 70000, 0);  // above the top: becomes the top
  EXPECT_EQ(Top(h), 70000);
  // From top 70000, item 80000 is below the five visible rows, so the top becomes 80000 - 4 to put
  // it on the last row.
  SendMessage(h, LB_SETCURSEL, 80000, 0);  // below: becomes the last row
  EXPECT_EQ(Top(h), 80000 - 4);
}

}  // namespace
