// The "Lists: list box" page: a skinned list box of 1,000 items with its skinned bar, and a short
// one whose five items fit (no bar).
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxSkinLabel.h"
#include "uKxSkinListBox.h"

namespace {

TKxSkinListBox* gLong = nullptr;

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  GalleryHeading(form, area.Left + 16, area.Top + 12, "1,000 items");
  gLong = Place<TKxSkinListBox>(form, area, 16, 40, 220, 244);
  gLong->Items()->BeginUpdate();
  for (int i = 1; i <= 1000; ++i) gLong->Items()->Add("Item " + std::to_string(i));
  gLong->Items()->EndUpdate();
  gLong->SetItemIndex(2);
  gLong->OnListBoxClick = [&g](TObject*) {
    g.SetStatus("List box: " + gLong->Items()->Get(gLong->ItemIndex()));
  };

  GalleryHeading(form, area.Left + 266, area.Top + 12, "Five items fit");
  auto* shortList = Place<TKxSkinListBox>(form, area, 266, 40, 160, 120);
  for (const char* s : {"Apple", "Banana", "Cherry", "Damson", "Elderberry"}) shortList->Items()->Add(s);
  shortList->SetItemIndex(0);

  GalleryHeading(form, area.Left + 456, area.Top + 12, "Multiple selection");
  auto* multi = Place<TKxSkinListBox>(form, area, 456, 40, 160, 164);
  multi->SetMultiSelect(true);
  for (int i = 1; i <= 12; ++i) multi->Items()->Add("Choice " + std::to_string(i));
  for (int i : {1, 2, 5}) multi->SetSelected(i, true);
}

std::vector<TGalleryShot> Shots() {
  TGalleryShot scrolled;
  scrolled.File = "lists-listbox-scrolled.png";
  scrolled.Prepare = [](TGallery&, kxhost::THeadlessHost&) {
    if (!gLong || !gLong->ScrollBar()) return;
    gLong->ScrollBar()->SetPosition(480);
    gLong->SetItemIndex(484);
    kxwin::PumpMessages();
  };
  scrolled.Undo = [](TGallery&, kxhost::THeadlessHost&) {
    if (!gLong) return;
    gLong->SetTopIndex(0);
    gLong->SetItemIndex(2);
  };
  return {scrolled};
}

const bool kRegistered = RegisterGalleryPage({"Lists: list box", 30, Build, Shots()});

}  // namespace
