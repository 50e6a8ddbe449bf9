# bench_form: repainting a large skinned form, at rest and during an interactive resize.
target_link_libraries(${n} PRIVATE kx_form kx_host)
