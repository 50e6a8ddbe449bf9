# bench_shadow: rebuilding and stretching the drop shadow of a large skinned form.
target_link_libraries(${n} PRIVATE kx_form_internal kx_host)
