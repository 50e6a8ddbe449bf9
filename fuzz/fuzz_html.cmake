target_link_libraries(${n} PRIVATE kx_rich)
