# bench_vector: anti-aliased polygon filling against pixman.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${n} PRIVATE kx_gfx PkgConfig::PIXMAN)
