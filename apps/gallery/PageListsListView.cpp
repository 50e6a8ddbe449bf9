// The list view part of the "Lists" page: a skinned report-view list view with five columns and 10,000
// owner-data rows, its flat header (one caption too long for its column) and linked skinned bars.
#include <string>

#include "PageLists.h"
#include "GalleryStates.h"
#include "uKxSkinLabel.h"
#include "uKxSkinListView.h"
#include "uKxSkinScrollBar.h"
#include "win/Desktop.h"

namespace {

TKxSkinListView* gList = nullptr;
TKxSkinScrollBar* gBar = nullptr;

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  GalleryHeading(form, area.Left + 16, area.Top + 4, "List view: 10,000 owner-data rows");
  auto* lv = Place<TKxSkinListView>(form, area, 16, 28, 418, 230);
  lv->SetViewStyle(vsReport);
  lv->SetRowSelect(true);
  lv->SetGridLines(true);
  lv->SetHideSelection(false);
  lv->SetOwnerData(true);
  struct TCol {
    const char* Caption;
    int Width;
    TAlignment Align;
  };
  const TCol cols[] = {{"Name", 150, taLeftJustify},
                       {"Size", 80, taRightJustify},
                       {"Type", 110, taLeftJustify},
                       {"Modified", 130, taCenter},
                       {"A caption too long for its column", 110, taLeftJustify}};
  for (const TCol& c : cols) {
    TListColumn* col = lv->Columns()->Add();
    col->SetCaption(c.Caption);
    col->SetWidth(c.Width);
    col->SetAlignment(c.Align);
  }
  lv->OnData = [](TObject*, TListItem* Item) {
    const int i = Item->Index();
    static const char* kinds[] = {"Document", "Picture", "Archive", "Spreadsheet"};
    Item->SetCaption("File " + std::to_string(i + 1) + (i % 4 == 1 ? ".png" : ".txt"));
    Item->SubItems()->Add(std::to_string((i * 7919) % 100000) + " KB");
    Item->SubItems()->Add(kinds[i % 4]);
    Item->SubItems()->Add("2026-" + std::to_string(1 + i % 12) + "-" + std::to_string(1 + i % 28));
    Item->SubItems()->Add("Row " + std::to_string(i + 1) + " of 10,000");
  };
  lv->Items()->SetCount(10000);

  auto* vbar = Place<TKxSkinScrollBar>(form, area, 434, 28, 14, 230);
  vbar->SetKind(sbVertical);  // the kind turns the bar: its bounds come after
  vbar->SetBounds(area.Left + 434, area.Top + 28, 14, 230);
  auto* hbar = Place<TKxSkinScrollBar>(form, area, 16, 258, 418, 14);
  hbar->SetKind(sbHorizontal);
  lv->SetVScrollBar(vbar);
  lv->SetHScrollBar(hbar);
  lv->HandleNeeded();  // owner data keeps states in the window
  lv->Items()->Item(2)->SetSelected(true);
  lv->UpDateScrollBars();
  gList = lv;
  gBar = vbar;
  (void)g;
}

// Focused (the selected row highlighted) with the mouse over the vertical bar (its thumb shows).
std::vector<TGalleryShot> Shots() {
  TGalleryShot focused;
  focused.File = "lists-listview-focused.png";
  focused.Prepare = [](TGallery&, kxhost::THeadlessHost&) {
    if (!gList || !gBar) return;
    gList->SetFocus();
    const TPoint p = gBar->ClientToScreen(Point(gBar->Width() / 2, gBar->Height() / 3));
    kxwin::InjectMouseMove(p.X, p.Y);
    kxwin::PumpMessages();
  };
  focused.Undo = [](TGallery&, kxhost::THeadlessHost&) {
    kxwin::InjectMouseMove(0, 0);
    kxwin::PumpMessages();
  };
  return {focused};
}


}  // namespace

void BuildListsListView(TGallery& g, TWinControl* form, const TRect& area) { Build(g, form, area); }
std::vector<TGalleryShot> ListsListViewShots() { return Shots(); }
