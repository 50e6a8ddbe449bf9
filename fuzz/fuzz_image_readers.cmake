target_link_libraries(${n} PRIVATE kx_gfx)
# Coverage feedback from the decoders themselves, not only from the harness.
target_compile_options(kx_gfx PRIVATE -fsanitize=fuzzer-no-link)
