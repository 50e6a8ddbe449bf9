# Repainting and scrolling the skinned virtual tree on the headless desktop.
target_link_libraries(${n} PRIVATE kx_controls kx_host)
