# Glow text and the box blur of its mask.
target_link_libraries(${n} PRIVATE kx_core)
