// TEdit / TMemo on the window system's edit control: Lines in step with the window, OnChange,
// selection in code points, read-only, limits, the window styles the properties give, the text
// kept when the window is made again, key filtering, colours and streaming.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vcl/Memo.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "vclctrl_fixture.h"
#include "win/Edit.h"

namespace {

// The fixture builds a named memo with the focus, so injected keys reach it, and counts its
// OnChange calls in Changes.
class MemoTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = MakeForm();
    Memo = new TMemo(Form);
    Memo->SetName("Memo1");
    Memo->SetParent(Form);
    Memo->SetBounds(10, 10, 200, 120);
    Memo->OnChange = [this](TObject*) { ++Changes; };
    Memo->SetFocus();
    Pump();
  }
  // Pumping after the injection lets the window handle the input before the test checks the text.
  void Type(const char* s) {
    kxwin::InjectText(s);
    Pump();
  }
  DWORD Style() { return DWORD(GetWindowLongPtr(Memo->Handle(), GWL_STYLE)); }
  TForm* Form = nullptr;
  TMemo* Memo = nullptr;
  int Changes = 0;
};

TEST_F(MemoTest, LinesFollowTheWindowAndTheWindowFollowsLines) {
  Memo->Lines()->Add("first");
  Memo->Lines()->Add("second");
  // Each line in Lines ends with CR LF in Text, including the last one.
  EXPECT_EQ(Memo->Text(), "first\r\nsecond\r\n");
  EXPECT_EQ(GetWindowTextStr(Memo->Handle()), "first\r\nsecond\r\n");
  EXPECT_EQ(Memo->Lines()->Count(), 2);
  // typing in the window shows in Lines
  SendMessage(Memo->Handle(), EM_SETSEL, 5, 5);
  Type("!");
  EXPECT_EQ(Memo->Lines()->Get(0), "first!");
  Memo->Lines()->Put(1, "2nd");
  Memo->Lines()->Insert(0, "zero\nhalf");  // a line holding a break becomes two
  EXPECT_EQ(Memo->Text(), "zero\r\nhalf\r\nfirst!\r\n2nd\r\n");
  // Removes "half", the second of the two lines the insert made.
  Memo->Lines()->Delete(1);
  EXPECT_EQ(Memo->Lines()->Count(), 3);
  EXPECT_EQ(Memo->Lines()->Text(), "zero\r\nfirst!\r\n2nd\r\n");
  EXPECT_THROW(Memo->Lines()->Get(3), EStringListError);
  EXPECT_THROW(Memo->Lines()->Delete(-1), EStringListError);
  // any break style in Text; no trailing break means no empty last line
  Memo->SetText("a\nb\rc");
  EXPECT_EQ(Memo->Lines()->Count(), 3);
  EXPECT_EQ(Memo->Lines()->Get(2), "c");
  EXPECT_EQ(Memo->Text(), "a\r\nb\r\nc");
  Memo->Lines()->Clear();
  EXPECT_EQ(Memo->Lines()->Count(), 0);
  EXPECT_EQ(Memo->Text(), "");
}

TEST_F(MemoTest, OnChangeOncePerChange) {
  Type("ab");
  // Each typed character is its own change.
  EXPECT_EQ(Changes, 2);
  Changes = 0;
  Memo->SetText("set");
  EXPECT_EQ(Changes, 1);
  Changes = 0;
  Memo->Lines()->BeginUpdate();
  for (int i = 0; i < 50; ++i) Memo->Lines()->Add("line");
  EXPECT_EQ(Changes, 0);
  Memo->Lines()->EndUpdate();
  // Changes made between BeginUpdate and EndUpdate are reported as one change, when EndUpdate is
  // called.
  EXPECT_EQ(Changes, 1);
  // The count of 51 is the "set" line plus the 50 lines added.
  EXPECT_EQ(Memo->Lines()->Count(), 51);
  Changes = 0;
  SendMessage(Memo->Handle(), EM_SETSEL, 0, 0);  // selection alone is no change
  EXPECT_EQ(Changes, 0);
}

TEST_F(MemoTest, SelectionCountsCodePoints) {
  // The escaped middle part is two code points, so the whole text is six code points long.
  Memo->SetText("ab\xE4\xB8\xAD\xE6\x96\x87" "cd");
  // Positions count code points, not bytes, so start 2 and length 2 select exactly the escaped
  // part.
  Memo->SetSelStart(2);
  Memo->SetSelLength(2);
  EXPECT_EQ(Memo->SelStart(), 2);
  EXPECT_EQ(Memo->SelLength(), 2);
  EXPECT_EQ(Memo->SelText(), "\xE4\xB8\xAD\xE6\x96\x87");
  Memo->SetSelText("-");
  EXPECT_EQ(Memo->Text(), "ab-cd");
  // The caret moves to just after the one-character replacement: 2 + 1 = 3.
  EXPECT_EQ(Memo->SelStart(), 3);
  Memo->SelectAll();
  EXPECT_EQ(Memo->SelLength(), 5);
  Memo->SetCaretPos(TPoint{1, 0});
  EXPECT_EQ(Memo->CaretPos(), (TPoint{1, 0}));
  Memo->SetText("one\r\ntwo");
  Memo->SetCaretPos(TPoint{2, 1});
  EXPECT_EQ(Memo->SelStart(), 7);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 1}));
}

TEST_F(MemoTest, ClipboardUndoAndModified) {
  Memo->SetText("copy me");
  EXPECT_FALSE(Memo->Modified());
  Memo->SetSelStart(0);
  Memo->SetSelLength(4);
  Memo->CopyToClipboard();
  EXPECT_EQ(GetClipboardText(), "copy");
  Memo->CutToClipboard();
  // Cutting the first four characters from "copy me" leaves " me".
  EXPECT_EQ(Memo->Text(), " me");
  EXPECT_TRUE(Memo->Modified());
  EXPECT_TRUE(Memo->CanUndo());
  Memo->Undo();
  EXPECT_EQ(Memo->Text(), "copy me");
  // Position 7 is the end of "copy me", so the paste is added at the end.
  Memo->SetSelStart(7);
  Memo->PasteFromClipboard();
  EXPECT_EQ(Memo->Text(), "copy mecopy");
  Memo->ClearUndo();
  EXPECT_FALSE(Memo->CanUndo());
  Memo->SetModified(false);
  EXPECT_FALSE(Memo->Modified());
  Memo->SelectAll();
  Memo->ClearSelection();
  EXPECT_EQ(Memo->Text(), "");
}

TEST_F(MemoTest, ReadOnlyAndMaxLength) {
  Memo->SetReadOnly(true);
  EXPECT_TRUE(Style() & ES_READONLY);
  Type("x");
  EXPECT_EQ(Memo->Text(), "");
  Memo->SetReadOnly(false);
  Memo->SetMaxLength(3);
  // MaxLength counts code points: the two escaped ones plus "x" reach the limit of 3, and "yz" is
  // dropped.
  Type("\xE4\xB8\xAD\xE6\x96\x87xyz");  // three code points fit
  EXPECT_EQ(Memo->Text(), "\xE4\xB8\xAD\xE6\x96\x87x");
  // A MaxLength of 0 removes the limit, so one more character is accepted.
  Memo->SetMaxLength(0);
  Type("y");
  EXPECT_EQ(Memo->Text(), "\xE4\xB8\xAD\xE6\x96\x87xy");
}

TEST_F(MemoTest, PropertiesGiveWindowStylesAndKeepTheText) {
  EXPECT_TRUE(Style() & ES_MULTILINE);
  // WordWrap is on by default, and it rules out horizontal auto-scrolling.
  EXPECT_FALSE(Style() & ES_AUTOHSCROLL);  // word wrap
  Type("typed");
  Memo->SetScrollBars(ssBoth);
  EXPECT_TRUE(Style() & WS_VSCROLL);
  EXPECT_TRUE(Style() & WS_HSCROLL);
  EXPECT_EQ(Memo->Text(), "typed");
  Memo->SetWordWrap(false);
  EXPECT_TRUE(Style() & ES_AUTOHSCROLL);
  Memo->SetAlignment(taRightJustify);
  EXPECT_TRUE(Style() & ES_RIGHT);
  // text emptied in the window stays empty when the window is made again
  SendMessage(Memo->Handle(), EM_SETSEL, 0, -1);
  SendMessage(Memo->Handle(), WM_CLEAR, 0, 0);
  EXPECT_TRUE(Memo->Modified());
  // Changing ScrollBars makes the window again. The emptied text and the Modified flag must be
  // taken from the old window, not from the text held before the edit.
  Memo->SetScrollBars(ssNone);
  EXPECT_EQ(Memo->Text(), "");
  EXPECT_TRUE(Memo->Modified());
  EXPECT_FALSE(Style() & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(MemoTest, WantReturnsAndWantTabs) {
  // By default Enter inserts a line break into the memo.
  kxwin::InjectKeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(Memo->Text(), "\r\n");
  Memo->SetText("");
  Memo->SetWantReturns(false);
  kxwin::InjectKeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(Memo->Text(), "");
  // Without WantReturns the memo stops asking for all keys, so the dialog gets Enter.
  EXPECT_FALSE(Memo->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  EXPECT_FALSE(Memo->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  Memo->SetWantTabs(true);
  EXPECT_TRUE(Memo->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  kxwin::InjectKeyPress(VK_TAB);
  Pump();
  EXPECT_EQ(Memo->Text(), "\t");
}

TEST_F(MemoTest, ColoursFromColorAndFont) {
  Memo->SetColor(clRed);
  Memo->Font()->SetColor(clBlue);
  HDC dc = GetDC(Memo->Handle());
  // The form answers the child's WM_CTLCOLOREDIT by setting the DC's colours from the memo's Color
  // and Font and returning a background brush.
  LRESULT brush = SendMessage(Form->Handle(), WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(Memo->Handle()));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(GetBkColor(dc), RGB(255, 0, 0));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
  // Every DC obtained with GetDC is released with ReleaseDC.
  ReleaseDC(Memo->Handle(), dc);
}

TEST_F(MemoTest, StreamedPropertiesRoundTrip) {
  // Both classes are registered so the child objects named in the text can be created when it is
  // read back.
  RegisterClasses({TMemo::StaticClass(), TEdit::StaticClass()});
  Memo->Lines()->Add("alpha");
  Memo->Lines()->Add("\xE4\xB8\xAD\xE6\x96\x87");
  Memo->SetScrollBars(ssVertical);
  Memo->SetWordWrap(false);
  Memo->SetReadOnly(true);
  Memo->SetMaxLength(40);
  Memo->SetWantTabs(true);
  auto* edit = new TEdit(Form);
  edit->SetName("Edit1");
  edit->SetParent(Form);
  edit->SetText("one line");
  edit->SetPasswordChar('*');
  // The whole form is streamed, so the memo and the edit are written as its children.
  const std::string text = ComponentToText(Form);
  EXPECT_NE(text.find("ScrollBars = ssVertical"), std::string::npos) << text;
  EXPECT_EQ(text.find("WantReturns"), std::string::npos) << text;  // default, not stored

  TForm* back = MakeForm();
  ReadComponentFromText(text, back);
  auto* m = dynamic_cast<TMemo*>(back->FindComponent("Memo1"));
  auto* e = dynamic_cast<TEdit*>(back->FindComponent("Edit1"));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(m->Lines()->Count(), 2);
  EXPECT_EQ(m->Lines()->Get(1), "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(m->ScrollBars(), ssVertical);
  EXPECT_FALSE(m->WordWrap());
  EXPECT_TRUE(m->ReadOnly());
  EXPECT_EQ(m->MaxLength(), 40);
  EXPECT_TRUE(m->WantTabs());
  EXPECT_EQ(e->Text(), "one line");
  // PasswordChar is kept as a code point, which is why it is compared with a char32_t literal.
  EXPECT_EQ(e->PasswordChar(), U'*');
}

TEST_F(MemoTest, EditIsOneLine) {
  auto* e = new TEdit(Form);
  e->SetParent(Form);
  e->SetText("abc");
  DWORD st = DWORD(GetWindowLongPtr(e->Handle(), GWL_STYLE));
  EXPECT_FALSE(st & ES_MULTILINE);
  EXPECT_TRUE(st & ES_AUTOHSCROLL);
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  e->SetText("def");
  // The count comes from the control's own change notification, so setting the text fires the
  // event exactly once.
  EXPECT_EQ(changes, 1);  // from the control's EN_CHANGE
  e->SetPasswordChar('#');
  EXPECT_EQ(SendMessage(e->Handle(), EM_GETPASSWORDCHAR, 0, 0), '#');
  e->SetCharCase(ecUpperCase);
  e->SetFocus();
  Pump();
  // Everything is selected first, so the typed text replaces "def". CharCase then makes the input
  // come out upper case.
  e->SelectAll();
  kxwin::InjectText("xy");
  Pump();
  EXPECT_EQ(e->Text(), "XY");
}

}  // namespace
