// The "Rich text and drops" page: HTML labels (fonts, colours, links, sub- and superscript,
// rules, a disabled and an auto-sized one) above a drop zone that lists dropped files (live: drop
// files from the desktop on it) and a splitter between two panels.
#include "PageRich.h"

namespace {

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  BuildRichHtml(g, form, TRect{area.Left, area.Top, area.Right, area.Top + 366});
  BuildRichDrops(g, form, TRect{area.Left, area.Top + 366, area.Right, area.Bottom});
}

std::vector<TGalleryShot> Shots() {
  std::vector<TGalleryShot> all = RichHtmlShots();
  for (TGalleryShot& s : RichDropsShots()) all.push_back(std::move(s));
  return all;
}

const bool kRegistered = RegisterGalleryPage({"Rich text and drops", 50, Build, Shots()});

}  // namespace
