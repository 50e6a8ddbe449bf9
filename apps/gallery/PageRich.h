// The parts of the "Rich text and drops" page, each in its own file.
#pragma once

#include <vector>

#include "Gallery.h"

void BuildRichHtml(TGallery& g, TWinControl* form, const TRect& area);
void BuildRichDrops(TGallery& g, TWinControl* form, const TRect& area);
std::vector<TGalleryShot> RichHtmlShots();
std::vector<TGalleryShot> RichDropsShots();
