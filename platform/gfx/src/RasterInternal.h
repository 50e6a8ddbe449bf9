// Private: entry points of the rasteriser shared with the other drawing sources.
#pragma once

#include <cstddef>

#include "gfx/Polygons.h"

// Fills the first count polygons of points with a solid colour, as PolyPolygonFS does.
void FillPolygonsSolid(TBitmap32& bmp, const TArrayOfFloatPoint* points, std::size_t count, TColor32 color,
                       TPolyFillMode mode);
