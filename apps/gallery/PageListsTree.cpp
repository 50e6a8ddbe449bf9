// The tree part of the "Lists" page: a skinned string tree of 100,000 nodes with check boxes and a
// header, inside a border panel with skinned vertical and horizontal bars.
#include <string>

#include "PageLists.h"
#include "GalleryStates.h"
#include "uKxSkinPanel.h"
#include "uKxSkinScrollBar.h"
#include "uKxSkinVirtualTree.h"

namespace {

TKxSkinVirtualStringTree* gTree = nullptr;

// Root nodes read "Folder n" and children read "Item p.n", both counted from 1. For example, the
// second child of the fifth folder is "Item 5.2".
std::string NodeCaption(TBaseVirtualTree* tree, PVirtualNode n) {
  unsigned level = tree->GetNodeLevel(n);
  if (level == 0) return "Folder " + std::to_string(n->Index + 1);
  return "Item " + std::to_string(n->Parent->Index + 1) + "." + std::to_string(n->Index + 1);
}

void BuildStringTree(TWinControl* form, const TRect& area) {
  auto* frame = Place<TKxSkinBorderPanel>(form, area, 0, 8, 300, 520);
  auto* vbar = new TKxSkinScrollBar(form);
  vbar->SetKind(sbVertical);
  vbar->SetParent(frame);
  vbar->SetWidth(10);
  vbar->SetAlign(alRight);
  auto* hbar = new TKxSkinScrollBar(form);
  hbar->SetParent(frame);
  hbar->SetHeight(10);
  hbar->SetAlign(alBottom);
  auto* tree = new TKxSkinVirtualStringTree(form);
  tree->SetParent(frame);
  tree->SetAlign(alClient);
  gTree = tree;
  TVTHeader* h = tree->Header();
  h->SetHeight(22);
  // hoVisible is added to the header options the tree already has, so the others are kept.
  h->SetOptions(h->Options() + TVTHeaderOptions{hoVisible});
  TVirtualTreeColumn* name = h->Columns()->Add();
  name->SetText("Name");
  name->SetWidth(170);
  TVirtualTreeColumn* size = h->Columns()->Add();
  size->SetText("Size");
  size->SetWidth(70);
  size->SetAlignment(taRightJustify);
  TVirtualTreeColumn* kind = h->Columns()->Add();
  kind->SetText("Kind");
  kind->SetWidth(90);
  tree->SetDefaultNodeHeight(22);
  tree->TreeOptions()->SetMiscOptions(tree->TreeOptions()->MiscOptions() + TVTMiscOptions{toCheckSupport});
  tree->TreeOptions()->SetPaintOptions(tree->TreeOptions()->PaintOptions() +
                                       TVTPaintOptions{toShowHorzGridLines, toShowVertGridLines, toHideFocusRect});
  tree->TreeOptions()->SetSelectionOptions({toFullRowSelect, toMultiSelect});
  tree->Colors()->SetFocusedSelectionColor(TColor(0x00F7E4CC));
  tree->Colors()->SetFocusedSelectionBorderColor(TColor(0x00F9B937));
  tree->Colors()->SetUnfocusedSelectionColor(TColor(0x00F7E4CC));
  tree->Colors()->SetUnfocusedSelectionBorderColor(TColor(0x00F9B937));
  tree->Colors()->SetSelectionTextColor(clBlack);
  tree->Colors()->SetGridLineColor(TColor(0x00F0EBE6));
  // Roots get tri-state check boxes and children plain ones. Every root has children, and roots 1
  // and 4 (the second and the fifth) start expanded. Children whose index % 3 == 1 start checked.
  tree->OnInitNode = [](TBaseVirtualTree* s, PVirtualNode parent, PVirtualNode n, TVirtualNodeInitStates& st) {
    s->SetCheckType(n, parent ? ctCheckBox : ctTriStateCheckBox);
    if (!parent) st.Include(ivsHasChildren);
    if (!parent && (n->Index == 1 || n->Index == 4)) st.Include(ivsExpanded);
    if (parent && n->Index % 3 == 1) n->CheckState = csCheckedNormal;
  };
  // Each root has 2 + index % 4 children. For example, root 1 has 3 children and root 4 has 2.
  tree->OnInitChildren = [](TBaseVirtualTree*, PVirtualNode n, unsigned& count) { count = 2 + n->Index % 4; };
  tree->OnGetText = [](TBaseVirtualTree* s, PVirtualNode n, TColumnIndex col, TVSTTextType, std::string& text) {
    bool folder = s->GetNodeLevel(n) == 0;
    switch (col) {
      case 0: text = NodeCaption(s, n); break;
      // The Size column is empty for folders. For items it is (index + 1) * 37 % 997 + 1 KB; for
      // example, index 0 gives 38 KB and index 26 gives 999 % 997 + 1 = 3 KB.
      case 1: text = folder ? "" : std::to_string((n->Index + 1) * 37 % 997 + 1) + " KB"; break;
      default: text = folder ? "Folder" : "Document"; break;
    }
  };
  // The root count is set after the handlers are assigned, so nodes are initialised through them.
  tree->SetRootNodeCount(100000);
  tree->SetVScrollBar(vbar);
  tree->SetHScrollBar(hbar);
  tree->SetKxSkinBorderPanel(frame);
  // Some selection, a checked folder and a partly checked one for the picture.
  PVirtualNode second = tree->GetFirst()->NextSibling();
  tree->SetCheckState(second, csCheckedNormal);
  // Three more sibling steps from the second root lead to index 4, the fifth root.
  PVirtualNode fifth = second->NextSibling()->NextSibling()->NextSibling();
  tree->SetExpanded(fifth, true);
  tree->SetCheckState(fifth, csCheckedNormal);
  // With the fifth folder checked, unchecking its first child leaves the folder partly checked.
  tree->SetCheckState(tree->GetFirstChild(fifth), csUncheckedNormal);
  // Only the second folder is open, so the visible rows are Folder 1, Folder 2, Item 2.1 and Item
  // 2.2. Row 3 is therefore Item 2.2, and the next visible row, which is also selected, is Item
  // 2.3.
  PVirtualNode row = tree->GetNodeAtVisibleIndex(3);
  tree->SetFocusedNode(row);
  tree->SetSelected(row, true);
  tree->SetSelected(tree->GetNextVisible(row), true);
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  BuildStringTree(form, area);
  (void)g;
}

std::vector<TGalleryShot> Shots() {
  TGalleryShot scrolled;
  scrolled.File = "lists-tree-scrolled.png";
  scrolled.Prepare = [](TGallery&, kxhost::THeadlessHost&) {
    if (!gTree) return;
    gTree->SetFocus();
    // Deep into the list: the bar follows the tree.
    PVirtualNode far = gTree->GetNodeAtVisibleIndex(75000);
    gTree->SetFocusedNode(far);
    // The earlier selection from Build is dropped, so only the far node is selected.
    gTree->ClearSelection();
    gTree->SetSelected(far, true);
  };
  scrolled.Undo = [](TGallery&, kxhost::THeadlessHost&) {
    // Undo only scrolls the tree back to the top; the focus and the selection stay on the far
    // node.
    if (gTree) gTree->SetOffsetY(0);
  };
  return {scrolled};
}


}  // namespace

void BuildListsTree(TGallery& g, TWinControl* form, const TRect& area) { Build(g, form, area); }
std::vector<TGalleryShot> ListsTreeShots() { return Shots(); }
