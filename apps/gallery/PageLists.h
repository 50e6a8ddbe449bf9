// The parts of the "Lists" page, each in its own file: Build places the part inside `area`
// (client coordinates of the form), Shots are its pictures.
#pragma once

#include <vector>

#include "Gallery.h"

void BuildListsListBox(TGallery& g, TWinControl* form, const TRect& area);
void BuildListsMemo(TGallery& g, TWinControl* form, const TRect& area);
void BuildListsListView(TGallery& g, TWinControl* form, const TRect& area);
void BuildListsTree(TGallery& g, TWinControl* form, const TRect& area);
std::vector<TGalleryShot> ListsListBoxShots();
std::vector<TGalleryShot> ListsListViewShots();
std::vector<TGalleryShot> ListsTreeShots();
