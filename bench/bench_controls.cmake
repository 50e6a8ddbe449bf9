# Repainting pages of skinned controls on the headless desktop.
target_link_libraries(${n} PRIVATE kx_controls kx_host)
