# bench_gallery: switching between the gallery's pages (the gallery's own sources without its main).
file(GLOB KX_BENCH_GALLERY_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/apps/gallery/*.cpp)
list(FILTER KX_BENCH_GALLERY_SOURCES EXCLUDE REGEX "/main\\.cpp$")
target_sources(${n} PRIVATE ${KX_BENCH_GALLERY_SOURCES})
target_include_directories(${n} PRIVATE ${PROJECT_SOURCE_DIR}/apps/gallery)
target_link_libraries(${n} PRIVATE kx_form kx_caption kx_rich kx_controls kx_svgskin kx_core kx_host)
# The pictures the gallery loads from Skin/ beside the executable.
add_dependencies(${n} kx_gallery_pictures)
add_custom_command(TARGET ${n} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${PROJECT_BINARY_DIR}/apps/gallery/Skin ${CMAKE_CURRENT_BINARY_DIR}/Skin
  VERBATIM)
