/*
 * Fixture and pixel helpers for the popup-menu skin tests. SetUp shows a borderless form with an
 * owner-drawn pop-up menu and installs an idle handler that runs queued script steps only while a
 * menu is being tracked. Popup queues Esc presses after the test's own steps, runs the modal menu,
 * then drops whatever steps were left. The helpers read item rectangles and composed menu pictures
 * and compare their pixels.
 */
#include "helpers_skinmenu.h"

#include <filesystem>

#include "gfx/Codecs.h"
#include "uKxComm.h"
#include "uKxSkinIntf.h"

void SkinMenuTest::SetUp() {
  kxwin::ResetWindowSystem();
  Form = new TForm(nullptr);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(60, 60, 400, 300);
  Form->Show();
  kxwin::PumpMessages();
  Menu = new TPopupMenu(Form);
  Menu->SetOwnerDraw(true);
  kxwin::SetIdleHandler([this] {
    // Returns false when nothing ran, so idle turns outside a menu loop or with an empty script do
    // nothing.
    if (Script.empty() || !kxwin::IsMenuTracking()) return false;
    // The step is moved out and popped before it runs, so a step that queues more steps starts
    // from a settled deque.
    auto s = std::move(Script.front());
    Script.pop_front();
    s();
    return true;
  });
}

void SkinMenuTest::TearDown() {
  kxwin::SetIdleHandler(nullptr);
  delete Form;  // the menu, its items and the skin go with it (unless a test freed it)
  kxwin::PumpMessages();
  kxwin::ResetWindowSystem();
}

TMenuItem* SkinMenuTest::AddItem(const char* Caption, TMenuItem* Parent) {
  auto* i = new TMenuItem(Form);
  i->SetCaption(Caption);
  (Parent ? Parent : Menu->Items())->Add(i);
  return i;
}

TKxSkinMenu* SkinMenuTest::MakeSkin() {
  Skin = new TKxSkinMenu(Form);
  return Skin;
}

void SkinMenuTest::Popup(int X, int Y) {
  // Whatever the script leaves open is closed (a safety net so a failing test cannot hang).
  for (int i = 0; i < 4; ++i) Key(VK_ESCAPE);
  // Blocks in the modal menu loop until the menu closes; any steps still queued are then cleared.
  Menu->Popup(X, Y);
  Script.clear();
}

TBitmap32 SkinMenuTest::Picture(HWND MenuWnd) {
  TBitmap32 out;
  kxwin::ComposeWindow(MenuWnd, out);
  return out;
}

void SkinMenuTest::SavePicture(const TBitmap32& Pic, const std::string& Name) {
  // An empty picture writes no file; the error code lets an existing directory pass silently.
  if (Pic.Empty()) return;
  std::error_code ec;
  std::filesystem::create_directories("/tmp/menuskin", ec);
  SavePNG(Pic, "/tmp/menuskin/" + Name + ".png");
}

TRect SkinMenuTest::ItemRectInWindow(HWND MenuWnd, int Position) const {
  auto h = reinterpret_cast<HMENU>(SendMessage(MenuWnd, MN_GETHMENU, 0, 0));
  RECT r{}, wr{};
  GetMenuItemRect(nullptr, h, UINT(Position), &r);
  GetWindowRect(MenuWnd, &wr);
  // GetMenuItemRect gives screen coordinates, so the window origin is subtracted: an item at (130,
  // 140) in a window at (120, 120) becomes (10, 20).
  OffsetRect(r, -wr.Left, -wr.Top);
  return r;
}

std::vector<TBitmap32> StripFrames(const char* ResID) {
  std::vector<TBitmap32> out;
  TDynKxSkinImage parts;
  SpliteImg(KxLookupImage(ResID, false), 3, parts);
  for (auto& p : parts) {
    TBitmap32 b;
    b.Assign(*p);
    out.push_back(std::move(b));
  }
  return out;
}

int CountColor(const TBitmap32& Pic, const TRect& R, TColor32 C) {
  int n = 0;
  // Both loops clamp R to the picture, so a rectangle partly or wholly outside counts only the
  // overlap, possibly zero.
  for (int y = std::max(0, R.Top); y < std::min(Pic.Height(), R.Bottom); ++y)
    for (int x = std::max(0, R.Left); x < std::min(Pic.Width(), R.Right); ++x)
      if (Pic.Pixel(x, y) == C) ++n;
  return n;
}

int ExpectFrameAt(const TBitmap32& Pic, const TBitmap32& Frame, int X, int Y) {
  int compared = 0, wrong = 0;
  for (int y = 0; y < Frame.Height(); ++y)
    for (int x = 0; x < Frame.Width(); ++x) {
      TColor32 f = Frame.Pixel(x, y);
      // Only fully opaque frame pixels are compared; one falling past the picture's right or
      // bottom edge counts as wrong.
      if ((f >> 24) != 0xFF) continue;
      ++compared;
      if (X + x >= Pic.Width() || Y + y >= Pic.Height() || Pic.Pixel(X + x, Y + y) != f) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "of " << compared << " opaque frame pixels at (" << X << ", " << Y << ")";
  return compared;
}
