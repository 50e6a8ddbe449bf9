// Private: which vector instruction set the raster kernels use (0 plain C++, 1 SSE2, 2 AVX2).
#pragma once

namespace gfxsimd {

// The best level this CPU supports, lowered by SetMaxLevel.
int Level();
// Caps the level (tests use it to compare the plain and vector kernels); -1 lifts the cap.
void SetMaxLevel(int level);

}  // namespace gfxsimd
