// The list box part of the "Lists" page: a skinned list box of 1,000 items with its skinned bar.
#include <string>

#include "PageLists.h"
#include "GalleryStates.h"
#include "uKxSkinLabel.h"
#include "uKxSkinListBox.h"

namespace {

// Set by Build and null before it; the shots check it before use.
TKxSkinListBox* gLong = nullptr;

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  GalleryHeading(form, area.Left + 16, area.Top + 8, "List box: 1,000 items");
  gLong = Place<TKxSkinListBox>(form, area, 16, 32, 168, 212);
  gLong->Items()->BeginUpdate();
  for (int i = 1; i <= 1000; ++i) gLong->Items()->Add("Item " + std::to_string(i));
  gLong->Items()->EndUpdate();
  gLong->SetItemIndex(2);
  // Reads gLong and its selected index when the click happens.
  gLong->OnListBoxClick = [&g](TObject*) {
    g.SetStatus("List box: " + gLong->Items()->Get(gLong->ItemIndex()));
  };
}

std::vector<TGalleryShot> Shots() {
  TGalleryShot scrolled;
  scrolled.File = "lists-listbox-scrolled.png";
  scrolled.Prepare = [](TGallery&, kxhost::THeadlessHost&) {
    // Does nothing if the list box has not been built or has no skinned bar.
    if (!gLong || !gLong->ScrollBar()) return;
    // Scrolls the bar to 480 and selects item 484, which lies inside the view. PumpMessages lets
    // the repaint happen before the picture is taken.
    gLong->ScrollBar()->SetPosition(480);
    gLong->SetItemIndex(484);
    kxwin::PumpMessages();
  };
  scrolled.Undo = [](TGallery&, kxhost::THeadlessHost&) {
    if (!gLong) return;
    // Restores the top row and the selection that Build set.
    gLong->SetTopIndex(0);
    gLong->SetItemIndex(2);
  };
  return {scrolled};
}


}  // namespace

void BuildListsListBox(TGallery& g, TWinControl* form, const TRect& area) { Build(g, form, area); }
std::vector<TGalleryShot> ListsListBoxShots() { return Shots(); }
