# bench_core: loading the default skin catalogue and looking images up by name.
target_link_libraries(${n} PRIVATE kx_core)
