# bench_svg: the SVG engine against librsvg on the conformance cases and icon documents.
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
target_link_libraries(${n} PRIVATE kx_svg PkgConfig::RSVG)
target_compile_definitions(${n} PRIVATE KX_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                        KX_BENCH_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
