# kx_library_headers(<target> PUBLIC_DIR <dir> [PRIVATE_DIR <dir>])
#
# The one way a library of the toolkit declares its headers. PUBLIC_DIR is what an application
# includes: the target's PUBLIC include directory in the build, installed into include/kxskin (the
# folder's layout kept, so "gfx/Bitmap32.h" and "uKxSkinForm.h" are included the same way from
# the build and from the installed package). PRIVATE_DIR holds the headers only the library's own
# sources see; tests that need them link the INTERFACE target <target>_internal, which adds that
# directory and links <target>. The target joins the installed package's export set.
function(kx_library_headers tgt)
  cmake_parse_arguments(H "" "PUBLIC_DIR;PRIVATE_DIR" "" ${ARGN})
  target_include_directories(${tgt} PUBLIC $<BUILD_INTERFACE:${H_PUBLIC_DIR}>
                                           $<INSTALL_INTERFACE:${KX_INSTALL_INCLUDEDIR}>)
  target_compile_features(${tgt} PUBLIC cxx_std_20)
  install(DIRECTORY ${H_PUBLIC_DIR}/ DESTINATION ${KX_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
  if(H_PRIVATE_DIR)
    target_include_directories(${tgt} PRIVATE ${H_PRIVATE_DIR})
    add_library(${tgt}_internal INTERFACE)
    target_include_directories(${tgt}_internal INTERFACE ${H_PRIVATE_DIR})
    target_link_libraries(${tgt}_internal INTERFACE ${tgt})
  endif()
  # KxSkin::gfx for kx_gfx, and so on.
  string(REGEX REPLACE "^kx_" "" short ${tgt})
  set_target_properties(${tgt} PROPERTIES EXPORT_NAME ${short})
  set_property(GLOBAL APPEND PROPERTY KX_PACKAGE_LIBRARIES ${tgt})
  set_property(GLOBAL APPEND PROPERTY KX_PUBLIC_HEADER_DIRS ${H_PUBLIC_DIR})
endfunction()
