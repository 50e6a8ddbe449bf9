# The installed package: `cmake --install <build> --prefix <dir>` puts
#   include/kxskin/                  the public headers (gfx/..., win/..., vcl/..., host/..., uKx*.h)
#   lib/libkx_*.a                    the static libraries (the default skin is compiled into kx_core)
#   lib/cmake/KxSkin/                KxSkinConfig.cmake, its version file, the targets and the
#                                    third-party dependency list
#   lib/pkgconfig/kxskin.pc
# find_package(KxSkin) gives KxSkin::gfx, ::win, ::vcl, ::host, ::svg, ::core, ::svgskin, ::controls,
# ::caption, ::rich, ::form (one per library) and KxSkin::KxSkin (all of them).
include(CMakePackageConfigHelpers)

get_property(kx_libraries GLOBAL PROPERTY KX_PACKAGE_LIBRARIES)

# Libraries built with the sanitizers need their runtime in every program that links them.
if(KX_SANITIZE)
  foreach(lib ${kx_libraries})
    target_link_options(${lib} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
  endforeach()
endif()

add_library(kx_all INTERFACE)
target_link_libraries(kx_all INTERFACE ${kx_libraries})
set_target_properties(kx_all PROPERTIES EXPORT_NAME KxSkin)

install(TARGETS ${kx_libraries} kx_all EXPORT KxSkinTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(KX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KxSkin)
install(EXPORT KxSkinTargets NAMESPACE KxSkin:: DESTINATION ${KX_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KxSkinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/KxSkinConfig.cmake INSTALL_DESTINATION ${KX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/KxSkinConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/KxSkinConfig.cmake
              ${PROJECT_BINARY_DIR}/package/KxSkinConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/KxSkinDependencies.cmake
        DESTINATION ${KX_INSTALL_CMAKEDIR})

# pkg-config: the libraries in link order (users first), then every third-party module; all of
# them under Requires, since static libraries need their dependencies on every link line.
set(KX_PC_LIBS "")
foreach(lib kx_form kx_caption kx_rich kx_controls kx_svgskin kx_core kx_host kx_vcl kx_win kx_svg kx_gfx)
  if(lib IN_LIST kx_libraries)
    string(APPEND KX_PC_LIBS " -l${lib}")
  endif()
endforeach()
# kx_svgskin installs the skin's SVG list when the program starts; its anchor keeps that object
# file in the link (the same option its CMake target carries).
if(kx_svgskin IN_LIST kx_libraries)
  string(PREPEND KX_PC_LIBS " -Wl,--undefined=KxSkinSvgUnitLinkAnchor")
endif()
list(JOIN KX_GFX_PKG_MODULES " " kx_pc_gfx)
list(JOIN KX_HOST_PKG_MODULES " " kx_pc_host)
set(KX_PC_REQUIRES "${kx_pc_gfx} ${kx_pc_host} libjpeg pugixml")
# The prefix relative to the .pc file's folder, so the installed tree can move.
file(RELATIVE_PATH KX_PC_PREFIX_FROM_PCDIR /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" KX_PC_PREFIX_FROM_PCDIR "${KX_PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kxskin.pc.in ${PROJECT_BINARY_DIR}/package/kxskin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/kxskin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
