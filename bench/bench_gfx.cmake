# Raster benchmarks of the graphics layer, each paired with pixman doing the same work.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${n} PRIVATE kx_gfx PkgConfig::PIXMAN)
