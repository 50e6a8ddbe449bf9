// The "Menus" page: a skinned window whose main menu is a menu bar in its title bar (sub-menus,
// checked and radio items, icons, shortcuts, disabled items, separators), with the menu skin on
// the drop-downs, and a context menu on its client area.
//
// A drop-down runs a modal loop that ends when the headless script runs out, so the pictures of
// open menus are taken inside the loop: the desktop is captured while the menu is open, and the
// shot then shows that capture (as the desktop background, with the live windows hidden) when the
// gallery writes its file.
#include <initializer_list>
#include <memory>
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "gfx/Polygons.h"
#include "uKxSkinForm.h"
#include "uKxSkinLabel.h"
#include "uKxSkinButton.h"
#include "uKxSkinMainMenu.h"
#include "uKxSkinMenu.h"
#include "uKxSkinNCImage.h"
#include "uKxSkinNCLabel.h"
#include "uKxSkinNCMessage.h"
#include "uKxSkinResManager.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace {

// 16 x 16 icons drawn here: a new page, an open folder, a disk, scissors-like cut, a copy and a
// help badge.
TBitmap32 Icon(int Kind) {
  TBitmap32 b(16, 16);
  b.Clear(0);
  const TColor32 ink = Color32(0x2B, 0x57, 0x9A);
  switch (Kind) {
    case 0:  // new page
      PolygonFS(b, Rectangle(FloatRect(3.5f, 1.5f, 12.5f, 14.5f)), Color32(255, 255, 255));
      PolylineFS(b, Rectangle(FloatRect(3.5f, 1.5f, 12.5f, 14.5f)), ink, true, 1.f);
      PolygonFS(b, Rectangle(FloatRect(5.f, 5.f, 11.f, 6.f)), ink);
      PolygonFS(b, Rectangle(FloatRect(5.f, 8.f, 11.f, 9.f)), ink);
      break;
    case 1:  // folder
      PolygonFS(b, Rectangle(FloatRect(1.f, 4.f, 15.f, 13.f)), Color32(0xF0, 0xB4, 0x32));
      PolygonFS(b, Rectangle(FloatRect(1.f, 3.f, 7.f, 5.f)), Color32(0xD8, 0x96, 0x1E));
      break;
    case 2:  // disk
      PolygonFS(b, RoundRect(FloatRect(1.5f, 1.5f, 14.5f, 14.5f), 2.f), ink);
      PolygonFS(b, Rectangle(FloatRect(4.f, 2.f, 12.f, 6.f)), Color32(230, 230, 230));
      PolygonFS(b, Rectangle(FloatRect(4.f, 9.f, 12.f, 14.f)), Color32(255, 255, 255));
      break;
    case 3:  // copy
      PolygonFS(b, Rectangle(FloatRect(1.5f, 1.5f, 10.5f, 11.5f)), Color32(255, 255, 255));
      PolylineFS(b, Rectangle(FloatRect(1.5f, 1.5f, 10.5f, 11.5f)), ink, true, 1.f);
      PolygonFS(b, Rectangle(FloatRect(5.5f, 4.5f, 14.5f, 14.5f)), Color32(255, 255, 255));
      PolylineFS(b, Rectangle(FloatRect(5.5f, 4.5f, 14.5f, 14.5f)), ink, true, 1.f);
      break;
    default:  // help badge
      PolygonFS(b, RoundRect(FloatRect(1.f, 1.f, 15.f, 15.f), 7.f), Color32(0x2E, 0x8B, 0x57));
      PolygonFS(b, Rectangle(FloatRect(7.f, 4.f, 9.f, 6.f)), Color32(255, 255, 255));
      PolygonFS(b, Rectangle(FloatRect(7.f, 7.f, 9.f, 12.f)), Color32(255, 255, 255));
      break;
  }
  return b;
}

class TMenusWindow {
 public:
  void Show() {
    if (!FForm) Build();
    FForm->Show();
  }
  void Hide() {
    if (FForm) FForm->Hide();
  }
  TForm* Form() const { return FForm; }
  TKxSkinForm* Skin() const { return FSkin; }
  TPopupMenu* Context() const { return FContext; }
  int Clicks() const { return FClicks; }
  // The centre of the caption entry I in screen coordinates.
  TPoint EntryCenter(int I) const {
    TKxSkinNCMenuItem* e = FSkin->MainMenu()->MenuList(I)->NCMenuItem;
    if (!e) return TPoint{0, 0};
    const TRect r = e->ClientRect();
    return TPoint{FForm->Left() + (r.Left + r.Right) / 2, FForm->Top() + (r.Top + r.Bottom) / 2};
  }

 private:
  TMenuItem* Item(TMenuItem* Parent, const char* Caption, TShortCut Short = scNone, int Image = -1) {
    auto* i = new TMenuItem(FForm);
    i->SetCaption(Caption);
    i->SetShortCut(Short);
    i->SetImageIndex(Image);
    i->OnClick = [this](TObject*) { ++FClicks; };
    Parent->Add(i);
    return i;
  }
  TMenuItem* Radio(TMenuItem* Parent, const char* Caption, bool Checked) {
    TMenuItem* i = Item(Parent, Caption);
    i->SetRadioItem(true);
    i->SetGroupIndex(1);
    i->SetAutoCheck(true);
    i->SetChecked(Checked);
    return i;
  }

  void Build() {
    Application->CreateForm(FForm);
    FForm->SetCaption("Menus");
    FForm->SetBounds(470, 230, 600, 330);
    FSkin = SkinForm(FForm);

    auto* images = new TImageList(FForm);
    images->SetWidth(16);
    images->SetHeight(16);
    for (int k = 0; k < 5; ++k) images->AddBitmap32(Icon(k));

    auto* menu = new TMainMenu(FForm);
    menu->SetImages(images);
    TMenuItem* root = menu->Items();
    TMenuItem* file = Item(root, "&File");
    Item(file, "&New", ShortCut('N', {ssCtrl}), 0);
    Item(file, "&Open...", ShortCut('O', {ssCtrl}), 1);
    Item(file, "&Save", ShortCut('S', {ssCtrl}), 2)->SetEnabled(false);
    Item(file, "-");
    TMenuItem* recent = Item(file, "&Recent files");
    Item(recent, "report-2026.txt");
    Item(recent, "notes.md");
    Item(recent, "-");
    Item(recent, "Clear the list");
    Item(file, "-");
    Item(file, "E&xit", ShortCut(VK_F4, {ssAlt}))->SetDefault(false);
    TMenuItem* edit = Item(root, "&Edit");
    Item(edit, "&Undo", ShortCut('Z', {ssCtrl}));
    Item(edit, "-");
    Item(edit, "Cu&t", ShortCut('X', {ssCtrl}));
    Item(edit, "&Copy", ShortCut('C', {ssCtrl}), 3);
    Item(edit, "&Paste", ShortCut('V', {ssCtrl}))->SetEnabled(false);
    TMenuItem* view = Item(root, "&View");
    TMenuItem* bar = Item(view, "&Tool bar");
    bar->SetAutoCheck(true);
    bar->SetChecked(true);
    TMenuItem* status = Item(view, "&Status bar");
    status->SetAutoCheck(true);
    Item(view, "-");
    Radio(view, "&Large icons", false);
    Radio(view, "S&mall icons", true);
    Radio(view, "&Details", false);
    TMenuItem* help = Item(root, "&Help");
    Item(help, "&Contents", VK_F1, 4)->SetDefault(true);
    Item(help, "&About...");

    FContext = new TPopupMenu(FForm);
    FContext->SetImages(images);
    TMenuItem* croot = FContext->Items();
    Item(croot, "&Refresh", VK_F5);
    Item(croot, "-");
    Item(croot, "&Copy", ShortCut('C', {ssCtrl}), 3);
    Item(croot, "&Paste", ShortCut('V', {ssCtrl}))->SetEnabled(false);
    Item(croot, "-");
    TMenuItem* sort = Item(croot, "&Sort by");
    Radio(sort, "&Name", true);
    Radio(sort, "&Date", false);
    Radio(sort, "&Size", false);
    Item(croot, "-");
    Item(croot, "P&roperties", ShortCut(VK_RETURN, {ssAlt}));
    FForm->SetPopupMenu(FContext);

    // The menu skin takes over every menu item of the form made so far, and the drop-downs the bar
    // clones from the main menu.
    auto* skinMenu = new TKxSkinMenu(FForm);
    FContext->SetOwnerDraw(true);
    FSkin->MainMenu()->SetMenuSkin(skinMenu);
    FSkin->MainMenu()->Font()->SetSize(9);
    FSkin->MainMenu()->Font()->SetColor(TColor(0x202020));
    FSkin->MainMenu()->Pos()->SetXValue(30);
    FSkin->MainMenu()->Pos()->SetYValue(6);
    FSkin->MainMenu()->SetMainMenu(menu);

    // The rest of the title bar: the window's icon (a drag handle), a glowing title on the right
    // and a marquee between the menu bar and the title.
    {
      TBitmap32 icon = Icon(0);
      TKxSkinResManagerObj()->AddRes(&icon, "GalleryMenus_icon", "gallery menu window icon");
    }
    auto* image = new TKxSkinNCImage(FForm);
    image->SetPicture("GalleryMenus_icon");
    image->Pos()->SetXValue(8);
    image->Pos()->SetYValue(6);
    auto* title = new TKxSkinNCLabel(FForm);  // the form's caption
    title->Pos()->SetAlign(caRight);
    title->Pos()->SetXValue(150);
    title->Pos()->SetYValue(6);
    title->Font()->SetSize(10);
    title->Font()->SetStyle({fsBold});
    title->Font()->SetColor(TColor(0x202020));
    title->Light()->SetActive(true);
    title->Light()->SetColor(clWhite);
    title->Light()->SetBlurRadius(3);
    auto* marquee = new TKxSkinNCMessage(FForm);
    marquee->SetText("Tip: slide along the bar with the mouse button held down");
    marquee->SetWidth(190);
    marquee->Pos()->SetXValue(215);
    marquee->Pos()->SetYValue(7);
    marquee->Font()->SetColor(TColor(0x503010));

    auto* note = new TKxSkinLabel(FForm);
    note->SetParent(FForm);
    note->SetAutoSize(false);
    note->SetWordWap(true);
    note->SetBounds(20, 20, 540, 80);
    note->SetCaption(
        "The main menu is a menu bar in the title bar: press an entry to open its drop-down, slide along "
        "the bar to switch drop-downs, press the open entry to close it. Right-click here for the "
        "context menu. Both are painted by the menu skin.");
  }

  TForm* FForm = nullptr;
  TKxSkinForm* FSkin = nullptr;
  TPopupMenu* FContext = nullptr;
  int FClicks = 0;
};

TMenusWindow& Window() {
  static TMenusWindow w;
  return w;
}

// The desktop captured while a menu is open, shown as the background for the gallery's picture.
std::shared_ptr<TBitmap32> gCaptured;

void CaptureInsideMenu(kxhost::THeadlessHost& h) {
  h.Call([&h] {
    gCaptured = std::make_shared<TBitmap32>();
    h.Snapshot(*gCaptured);
  });
}

// After the loop: the capture becomes the desktop and the live windows step aside.
void ShowCapture(TGallery& g, kxhost::THeadlessHost& h) {
  h.Call([&g, &h] {
    if (!gCaptured) return;
    h.Compositor().SetBackgroundImage(*gCaptured);
    Window().Hide();
    g.MainForm()->Hide();
  });
}

void UndoCapture(TGallery& g, kxhost::THeadlessHost& h) {
  h.Compositor().ClearBackgroundImage();
  gCaptured.reset();
  Window().Hide();
  g.MainForm()->Show();
  h.Wait(200);
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  auto* heading = Place<TKxSkinLabel>(form, area, 16, 8, 400, 20);
  heading->Font()->SetStyle({fsBold});
  heading->SetCaption("Menu bar in the caption, skinned menus");
  auto* text = Place<TKxSkinLabel>(form, area, 16, 36, 600, 60);
  text->SetAutoSize(false);
  text->SetWordWap(true);
  text->SetCaption(
      "The window opened here shows its main menu as a row of entries in its title bar. The drop-downs "
      "and the context menu of its client area are drawn by the menu skin: icons, shortcuts, check and "
      "radio marks, sub-menu arrows, separators and disabled items.");
  auto* show = Place<TKxSkinButton>(form, area, 16, 110, 200, 28, "Show the menu window");
  show->OnClick = [](TObject*) { Window().Show(); };
  auto* hide = Place<TKxSkinButton>(form, area, 226, 110, 200, 28, "Hide it");
  hide->OnClick = [](TObject*) { Window().Hide(); };
  (void)g;
}

// Shows the menu window and clicks bar entry `Index`, hovering it first as a user would.
void ClickEntry(kxhost::THeadlessHost& h, int Index) {
  Window().Show();
  h.Step(400);
  const TPoint p = Window().EntryCenter(Index);
  h.MouseMove(p.X, p.Y);
  h.Wait(150);
  h.MouseDown(p.X, p.Y);
  h.MouseUp(p.X, p.Y);
  h.Wait(100);
}

// Walks the open menu with the keys, takes the picture with the menus still open, closes them
// with `Escapes` presses and puts the picture on show.
void WalkAndCapture(TGallery& g, kxhost::THeadlessHost& h, std::initializer_list<int> Keys, int Escapes) {
  for (int vk : Keys) {
    h.KeyPress(vk);
    h.Wait(30);
  }
  h.Wait(300);
  CaptureInsideMenu(h);
  for (int k = 0; k < Escapes; ++k) h.KeyPress(VK_ESCAPE);
  h.Wait(100);
  ShowCapture(g, h);
}

std::vector<TGalleryShot> Shots() {
  std::vector<TGalleryShot> s;
  // The File drop-down with its Recent files sub-menu open: New, Open, Save (disabled, still
  // selectable), Recent files; Right opens it.
  s.push_back({"menus-bar-dropdown.png",
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 ClickEntry(h, 0);
                 WalkAndCapture(g, h, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}, 2);
               },
               UndoCapture, true});
  // The bar's hot entry after sliding from File to View: View's drop-down.
  s.push_back({"menus-bar-slide.png",
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 ClickEntry(h, 0);
                 const TPoint view = Window().EntryCenter(2);
                 h.MouseMove(view.X, view.Y);
                 h.Wait(300);
                 WalkAndCapture(g, h, {VK_DOWN}, 1);
               },
               UndoCapture, true});
  // The context menu of the client area with its Sort by sub-menu open: Refresh, Copy, Paste
  // (disabled), Sort by; Right opens it.
  s.push_back({"menus-context.png",
               [](TGallery& g, kxhost::THeadlessHost& h) {
                 Window().Show();
                 h.Step(400);
                 TForm* f = Window().Form();
                 const int x = f->Left() + 260, y = f->Top() + 170;
                 h.MouseMove(x, y);
                 h.Wait(50);
                 h.Click(x, y, kxwin::MouseButton::Right);
                 h.Wait(100);
                 WalkAndCapture(g, h, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}, 2);
               },
               UndoCapture, true});
  return s;
}

const bool kRegistered = RegisterGalleryPage({"Menus", 37, Build, Shots()});

}  // namespace
