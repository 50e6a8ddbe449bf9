# Scrolling list boxes (the window system's list and the skinned one) of 1,000 and 100,000 rows.
target_link_libraries(${n} PRIVATE kx_controls kx_host)
