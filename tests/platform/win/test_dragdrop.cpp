// File drops: drop-target registration, the drag sequence seen by a target, the CF_HDROP data,
// WM_DROPFILES, the drag-image window and misbehaving targets.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "win/Desktop.h"
#include "win/Windows.h"

namespace {

// AddRef and Release only count and never delete, so a target on the stack can show the reference
// changes the drag code makes.
class TRecordingTarget final : public IDropTarget {
 public:
  ULONG AddRef() override { return ++Refs; }
  ULONG Release() override { return --Refs; }
  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    Calls.push_back("enter");
    // The file list is copied at enter so the test can compare it with what the drag began with.
    EnterFiles = kxwin::DataObjectFiles(data);
    LastPt = pt;
    LastKeys = keys;
    *effect = Wanted;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL pt, DWORD* effect) override {
    Calls.push_back("over");
    LastPt = pt;
    *effect = Wanted;
    return S_OK;
  }
  HRESULT DragLeave() override {
    Calls.push_back("leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
    Calls.push_back("drop");
    // "drop" is already logged when the throw happens, so the test can see the call was made.
    if (ThrowOnDrop) throw std::runtime_error("target failure");
    FORMATETC f;
    f.cfFormat = CF_HDROP;
    STGMEDIUM m;
    if (data->GetData(&f, &m) == S_OK) {
      HDROP h = static_cast<HDROP>(m.hGlobal);
      // The index 0xFFFFFFFF asks for the number of files rather than a name.
      UINT n = DragQueryFileW(h, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < n; ++i) {
        char buf[12];
        DragQueryFileW(h, i, buf, sizeof buf);  // long names are cut to the buffer
        // With 11 characters plus the terminator, "/tmp/b c.png" becomes "/tmp/b c.pn" and "/tmp/a
        // very long file name.dat" becomes "/tmp/a very".
        Dropped.push_back(buf);
      }
      DragFinish(h);
    }
    f.cfFormat = CF_TEXT;
    // Records whether plain text is also offered; a file drag is expected to offer only CF_HDROP.
    TextOffered = data->QueryGetData(&f) == S_OK;
    LastPt = pt;
    *effect = Wanted;
    return S_OK;
  }
  int Refs = 0;
  DWORD Wanted = DROPEFFECT_COPY;
  bool ThrowOnDrop = false;
  // Starts true, so a false result shows the query ran and was refused.
  bool TextOffered = true;
  std::vector<std::string> Calls, EnterFiles, Dropped;
  POINTL LastPt;
  DWORD LastKeys = 0;
};

// Global because DropProc is a plain function. Handles are kept unfinished so a test can query
// them, and SetUp clears the list.
std::vector<HDROP> gDropFiles;
LRESULT DropProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DROPFILES) gDropFiles.push_back(reinterpret_cast<HDROP>(w));
  return DefWindowProc(h, m, w, l);
}

class DragDropTest : public ::testing::Test {
 protected:
  // Screen layout: Form spans 100..400 x 100..300, Child spans 110..210 x 110..190 inside it, and
  // Other spans 500..700 x 100..300. OleInitialize here is paired with OleUninitialize in
  // TearDown.
  void SetUp() override {
    kxwin::ResetWindowSystem();
    gDropFiles.clear();
    OleInitialize(nullptr);
    WNDCLASS wc;
    wc.lpfnWndProc = &DropProc;
    wc.lpszClassName = "DropWin";
    RegisterClass(&wc);
    Form = CreateWindowEx(0, "DropWin", "", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
    Child = CreateWindowEx(0, "DropWin", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, Form, nullptr, nullptr, nullptr);
    Other = CreateWindowEx(0, "DropWin", "", WS_POPUP | WS_VISIBLE, 500, 100, 200, 200, nullptr, nullptr, nullptr,
                           nullptr);
  }
  void TearDown() override {
    OleUninitialize();
    kxwin::ResetWindowSystem();
  }
  HWND Form = nullptr, Child = nullptr, Other = nullptr;
};

TEST_F(DragDropTest, RegistrationErrorsAndReferenceCounting) {
  TRecordingTarget t;
  EXPECT_EQ(RegisterDragDrop(Form, nullptr), E_INVALIDARG);
  // A handle value that names no window is rejected before the target is used.
  EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(std::uintptr_t(0x4444)), &t), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RegisterDragDrop(Form, &t), S_OK);
  // Registering takes one reference and revoking gives it back.
  EXPECT_EQ(t.Refs, 1);
  EXPECT_EQ(RegisterDragDrop(Form, &t), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RevokeDragDrop(Form), S_OK);
  EXPECT_EQ(t.Refs, 0);
  EXPECT_EQ(RevokeDragDrop(Form), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(DragDropTest, AResetForgetsRegistrationsOfTheOldWindows) {
  TRecordingTarget t;
  ASSERT_EQ(RegisterDragDrop(Form, &t), S_OK);
  const HWND old = Form;
  // SetUp runs again inside the test. It recreates the windows after a reset, and the first one
  // gets the old handle value.
  SetUp();  // the window system starts again and hands out the same window numbers
  ASSERT_EQ(Form, old);
  EXPECT_EQ(RevokeDragDrop(Form), DRAGDROP_E_NOTREGISTERED) << "the new window is not the old target";
  TRecordingTarget fresh;
  EXPECT_EQ(RegisterDragDrop(Form, &fresh), S_OK);
  // The reset neither released nor revoked the old target.
  EXPECT_EQ(t.Refs, 1) << "the old target is left to its owner";
}

TEST_F(DragDropTest, DragAcrossAndDropOnAChildOfTheTarget) {
  TRecordingTarget t;
  ASSERT_EQ(RegisterDragDrop(Form, &t), S_OK);
  std::vector<std::string> files = {"/tmp/a.txt", "/tmp/b c.png", "/tmp/a very long file name.dat"};
  ASSERT_TRUE(kxwin::BeginFileDrag(files));
  // (600,150) lies in Other, which has no target, so no effect is allowed.
  EXPECT_EQ(kxwin::FileDragMove(Point(600, 150)), DROPEFFECT_NONE);  // over a window without a target
  // (130,130) is inside Child, which has no target of its own, so the drag reaches Form's target
  // and it gets "enter".
  EXPECT_EQ(kxwin::FileDragMove(Point(130, 130), MK_LBUTTON | MK_SHIFT), DROPEFFECT_COPY);  // the child
  EXPECT_EQ(t.EnterFiles, files);
  EXPECT_EQ(t.LastKeys, DWORD(MK_LBUTTON | MK_SHIFT));
  // Moving from Child onto Form stays with the same target, so only "over" is added, not leave and
  // enter.
  EXPECT_EQ(kxwin::FileDragMove(Point(200, 150)), DROPEFFECT_COPY);
  EXPECT_EQ(kxwin::FileDragMove(Point(600, 150)), DROPEFFECT_NONE);  // left
  EXPECT_EQ(kxwin::FileDragMove(Point(150, 150)), DROPEFFECT_COPY);  // back
  // The drop point (150,160) differs from the last move, and the call list shows an "over" added
  // before "drop".
  EXPECT_EQ(kxwin::FileDragDrop(Point(150, 160)), DROPEFFECT_COPY);
  EXPECT_EQ(t.Calls, (std::vector<std::string>{"enter", "over", "leave", "enter", "over", "drop"}));
  // names are cut to the 12-byte buffer with its terminator
  EXPECT_EQ(t.Dropped, (std::vector<std::string>{"/tmp/a.txt", "/tmp/b c.pn", "/tmp/a very"}));
  EXPECT_FALSE(t.TextOffered);
  EXPECT_EQ(t.LastPt.x, 150);
  EXPECT_EQ(t.LastPt.y, 160);
  EXPECT_FALSE(kxwin::IsFileDragging());
  EXPECT_EQ(RevokeDragDrop(Form), S_OK);
}

TEST_F(DragDropTest, EffectIsLimitedToWhatTheSourceAllows) {
  TRecordingTarget t;
  t.Wanted = DROPEFFECT_MOVE;
  RegisterDragDrop(Form, &t);
  ASSERT_TRUE(kxwin::BeginFileDrag({"/x"}, DROPEFFECT_COPY));
  // The source allows only COPY and the target wants only MOVE. They share nothing, so the effect
  // is NONE.
  EXPECT_EQ(kxwin::FileDragMove(Point(150, 150)), DROPEFFECT_NONE);
  // nothing is dropped where the target refused: it gets DragLeave instead
  EXPECT_EQ(kxwin::FileDragDrop(Point(150, 150)), DROPEFFECT_NONE);
  EXPECT_EQ(t.Calls.back(), "leave");
  EXPECT_TRUE(t.Dropped.empty());
  EXPECT_EQ(RevokeDragDrop(Form), S_OK);
}

TEST_F(DragDropTest, DragImageWindowIsAnnouncedAndGone) {
  std::vector<std::string> created;
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr,
      [&](HWINEVENTHOOK, DWORD, HWND h, LONG, LONG, DWORD, DWORD) { created.push_back(GetClassNameStr(h)); }, 0, 0,
      WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(kxwin::BeginFileDrag({"/x"}));
  HWND img = kxwin::FileDragImageWindow();
  ASSERT_TRUE(IsWindow(img));
  // The transparent extended style is what lets the point test below find the window under the
  // image.
  EXPECT_NE(GetWindowLongPtr(img, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  kxwin::PumpMessages();
  EXPECT_NE(std::find(created.begin(), created.end(), "SysDragImage"), created.end());
  // the image does not hide the windows below it from the drag
  kxwin::FileDragMove(Point(150, 150));
  EXPECT_NE(WindowFromPoint(Point(170, 170)), img);
  kxwin::FileDragCancel();
  // Cancelling the drag destroys the image window.
  EXPECT_FALSE(IsWindow(img));
  UnhookWinEvent(hook);
}

TEST_F(DragDropTest, AcceptFilesWindowGetsDropFiles) {
  DragAcceptFiles(Other, TRUE);
  // Other's client origin is at screen (500,100), so the drop at (550,160) lands at client
  // (50,60), as DragQueryPoint reports below.
  EXPECT_EQ(kxwin::DropFiles({"/one", "/two"}, Point(550, 160)), DROPEFFECT_COPY);
  kxwin::PumpMessages();
  ASSERT_EQ(gDropFiles.size(), 1u);
  HDROP h = gDropFiles[0];
  EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, nullptr, 0), 2u);
  // A null buffer returns the length of "/two" without its terminator, 4.
  EXPECT_EQ(DragQueryFile(h, 1, nullptr, 0), 4u);
  char buf[8];
  EXPECT_EQ(DragQueryFile(h, 1, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "/two");
  // Index 2 is past the two files, so it returns 0.
  EXPECT_EQ(DragQueryFile(h, 2, buf, sizeof buf), 0u);
  POINT pt;
  ASSERT_TRUE(DragQueryPoint(h, &pt));
  EXPECT_EQ(pt, Point(50, 60));
  DragFinish(h);
  EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, nullptr, 0), 0u);  // finished handles are unknown
  DragAcceptFiles(Other, FALSE);
  // With acceptance turned off, nothing takes the drop.
  EXPECT_EQ(kxwin::DropFiles({"/one"}, Point(550, 160)), DROPEFFECT_NONE);
}

TEST_F(DragDropTest, MisbehavingTargetsDoNotBreakTheDrag) {
  TRecordingTarget t;
  t.ThrowOnDrop = true;
  RegisterDragDrop(Form, &t);
  // The drag still ends, and the exception makes the result NONE.
  EXPECT_EQ(kxwin::DropFiles({"/x"}, Point(150, 150)), DROPEFFECT_NONE);  // the exception is a failure
  EXPECT_EQ(t.Calls.back(), "drop");
  EXPECT_EQ(RevokeDragDrop(Form), S_OK);
  // a target whose window was destroyed without revoking is forgotten: never called again
  TRecordingTarget gone;
  HWND w = CreateWindowEx(0, "DropWin", "", WS_POPUP | WS_VISIBLE, 800, 400, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
  RegisterDragDrop(w, &gone);
  DestroyWindow(w);
  // (820,420) lies inside the destroyed window's old 800..900 x 400..500 area.
  EXPECT_EQ(kxwin::DropFiles({"/x"}, Point(820, 420)), DROPEFFECT_NONE);
  EXPECT_TRUE(gone.Calls.empty());
  EXPECT_EQ(gone.Refs, 1);  // not even Release: its owner may have freed it
  EXPECT_EQ(RevokeDragDrop(w), DRAGDROP_E_NOTREGISTERED);
  // An empty file list refuses to start a drag.
  EXPECT_FALSE(kxwin::BeginFileDrag({}));  // nothing to drag
}

}  // namespace
