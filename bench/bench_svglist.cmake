# bench_svglist: the skin's SVG list through the resource manager.
target_link_libraries(${n} PRIVATE kx_svgskin kx_core)
