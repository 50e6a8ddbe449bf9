# Editing long texts in the window system's edit control.
target_link_libraries(${n} PRIVATE kx_win)
