# Scrolling and repainting owner-data report list views on the window system.
target_link_libraries(${n} PRIVATE kx_win)
