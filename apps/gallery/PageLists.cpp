// The "Lists" page: a list box of 1,000 items, a memo with a long mixed Latin and Chinese text,
// a report-view list view of 10,000 owner-data rows and a string tree of 100,000 nodes with
// check boxes, each scrolled through skinned bars (wheel, drag and arrows work live).
#include "PageLists.h"

namespace {

TRect Part(const TRect& area, int x, int y, int w, int h) {
  return TRect{area.Left + x, area.Top + y, area.Left + x + w, area.Top + y + h};
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  BuildListsListBox(g, form, Part(area, 0, 0, 196, 250));
  BuildListsMemo(g, form, Part(area, 196, 0, 260, 250));
  BuildListsListView(g, form, Part(area, 0, 256, 460, 280));
  BuildListsTree(g, form, Part(area, 460, 0, 320, 536));
}

std::vector<TGalleryShot> Shots() {
  std::vector<TGalleryShot> all;
  for (auto part : {ListsListBoxShots, ListsListViewShots, ListsTreeShots})
    for (TGalleryShot& s : part()) all.push_back(std::move(s));
  return all;
}

const bool kRegistered = RegisterGalleryPage({"Lists", 30, Build, Shots()});

}  // namespace
