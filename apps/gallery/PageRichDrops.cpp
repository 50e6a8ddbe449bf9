// The drops part of the "Rich text and drops" page: a drop zone that lists the files dropped on it (with its overlay
// while files are dragged over it) and a skinned splitter between two panels.
#include <string>
#include <vector>

#include "PageRich.h"
#include "GalleryStates.h"
#include "uKxPyCode.h"
#include "uKxSkinDragFiles.h"
#include "uKxSkinLabel.h"
#include "uKxSkinPanel.h"
#include "uKxSkinSplitter.h"
#include "win/DragDrop.h"

namespace {

struct TDropsPage {
  TKxSkinPanel* Zone = nullptr;
  std::vector<TKxSkinLabel*> Lines;  // the zone's text, one label a line
  TKxSkinDragFile* Target = nullptr;
  TKxSkinSplitter* Bar = nullptr;
};

TDropsPage& Page() {
  static TDropsPage p;
  return p;
}

const std::vector<std::string> kSampleFiles = {"/home/user/Documents/季度报告 2026.pdf",
                                              "/home/user/Pictures/\xF0\x9F\x8C\x85 sunrise.png",
                                              "/home/user/notes.txt"};

POINT ZoneCentre() {
  TKxSkinPanel* z = Page().Zone;
  const TPoint p = z->ClientToScreen(TPoint{z->Width() / 2, z->Height() / 2});
  return POINT{p.X, p.Y};
}

TKxSkinLabel* Heading(TWinControl* form, const TRect& area, int x, const std::string& text) {
  auto* h = Place<TKxSkinLabel>(form, area, x, 8, 400, 20);
  h->Font()->SetStyle({fsBold});
  h->SetCaption(text);
  return h;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  TDropsPage& page = Page();
  Heading(form, area, 16, "File drop target");
  page.Zone = Place<TKxSkinPanel>(form, area, 16, 36, 420, 200);
  page.Zone->SetAlpha(90);
  page.Lines.clear();
  for (int i = 0; i < 6; ++i) {
    auto* line = Place<TKxSkinLabel>(page.Zone, TRect{0, 0, 0, 0}, 12, 12 + i * 22, 396, 20);
    line->SetAutoSize(false);
    line->SetEllipsisPosition(epPathEllipsis);
    line->SetCaption(i == 0 ? "Drop files here" : "");
    page.Lines.push_back(line);
  }
  page.Target = new TKxSkinDragFile(form);
  page.Target->SetBindingControl(page.Zone);
  page.Target->OnDragFileList = [&g](TObject*, const std::vector<std::string>& files) {
    auto& lines = Page().Lines;
    lines[0]->SetCaption(std::to_string(files.size()) + (files.size() == 1 ? " file dropped:" : " files dropped:"));
    std::string initials;
    for (size_t i = 1; i < lines.size(); ++i) lines[i]->SetCaption(i <= files.size() ? files[i - 1] : "");
    for (const std::string& f : files) initials += GetPYCodeUtf8(f.substr(f.rfind('/') + 1), 0) + "  ";
    g.SetStatus("Pinyin initials of the names: " + initials);
  };

  Heading(form, area, 460, "Splitter");
  auto* box = Place<TKxSkinPanel>(form, area, 460, 36, 300, 200);
  box->SetAlpha(40);
  auto* left = new TKxSkinPanel(box);
  left->SetParent(box);
  left->SetBounds(0, 0, 110, 200);
  left->SetAlign(alLeft);
  left->SetAlpha(160);
  left->SetCaption("Drag the bar");
  left->SetCaptionVisible(true);
  auto* bar = new TKxSkinSplitter(box);
  bar->SetAlign(alNone);
  bar->SetParent(box);
  bar->SetBounds(150, 0, 6, 200);
  bar->SetAlign(alLeft);
  bar->SetTransparent(false);
  bar->SetColor(TColor(0x00F4EEE8));
  page.Bar = bar;
  auto* right = new TKxSkinPanel(box);
  right->SetParent(box);
  right->SetAlign(alClient);
  right->SetAlpha(100);
  right->SetCaption("Right");
  right->SetCaptionVisible(true);
  bar->OnMoved = [&g, left](TObject*) { g.SetStatus("Left panel: " + std::to_string(left->Width()) + " px"); };
}

std::vector<TGalleryShot> Shots() {
  std::vector<TGalleryShot> s;
  // Files dragged over the zone: the drag image appears, then the pointer enters the zone and
  // the overlay turns to the hot colour (the whole desktop, as the overlay is a window of its own).
  s.push_back({"rich-drops-dragging.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 // The button is held as in a drag from another program (the overlay of the
                 // entered zone stays only while it is).
                 const POINT p = ZoneCentre();
                 h.MouseMove(p.X, p.Y);
                 h.MouseDown(p.X, p.Y);
                 h.Call([] { kxwin::BeginFileDrag(kSampleFiles); });
                 h.Wait(20);
                 h.Call([] { kxwin::FileDragMove(ZoneCentre()); });
                 h.Wait(250);
               },
               [](TGallery&, kxhost::THeadlessHost& h) {
                 const POINT p = ZoneCentre();
                 h.Call([] { kxwin::FileDragCancel(); });
                 h.MouseUp(p.X, p.Y);
                 h.Wait(300);
               },
               true});
  // A drop of three files: the zone lists them. Then the splitter dragged 60 pixels to the right.
  s.push_back({"rich-drops.png",
               [](TGallery&, kxhost::THeadlessHost& h) {
                 const POINT p = ZoneCentre();
                 h.DropFiles(kSampleFiles, p.X, p.Y);
                 h.Wait(300);
                 h.Call([&h] {
                   TKxSkinSplitter* b = Page().Bar;
                   const TPoint c = b->ClientToScreen(TPoint{b->Width() / 2, b->Height() / 2});
                   h.MouseMove(c.X, c.Y);
                   h.MouseDown(c.X, c.Y);
                   h.MouseMove(c.X + 30, c.Y);
                   h.MouseMove(c.X + 60, c.Y);
                   h.MouseUp(c.X + 60, c.Y);
                   h.Wait(100);
                 });
                 h.Wait(50);
               },
               nullptr});
  return s;
}


}  // namespace

void BuildRichDrops(TGallery& g, TWinControl* form, const TRect& area) { Build(g, form, area); }
std::vector<TGalleryShot> RichDropsShots() { return Shots(); }
