# The third-party libraries of the layers, named in this one place. The top-level CMakeLists.txt
# includes this file for the build; the installed package's KxSkinConfig.cmake includes its
# installed copy, so a consumer gets the very imported targets the static libraries link.
#
#   kx_gfx   PkgConfig::KXGFXDEPS  (the modules of KX_GFX_PKG_MODULES), JPEG::JPEG
#   kx_core  pugixml::pugixml
#   kx_host  PkgConfig::KXHOSTDEPS (the modules of KX_HOST_PKG_MODULES)
#
# A desktop host that needs more pkg-config modules adds them to KX_HOST_PKG_MODULES; the build
# and the installed package then both find them.
set(KX_GFX_PKG_MODULES freetype2 harfbuzz fontconfig libpng)
set(KX_HOST_PKG_MODULES sdl2 xcb xcb-icccm xcb-ewmh xcb-shape xcb-randr xcb-xfixes xcb-cursor
  xcb-render xcb-sync xcb-xkb xkbcommon xkbcommon-x11 xcb-imdkit)

if(KX_PACKAGE_CONFIG)
  # Inside KxSkinConfig.cmake: a missing dependency makes find_package(KxSkin) fail with a message
  # instead of stopping the consumer's configuration (the config checks KxSkin_FOUND after this).
  include(CMakeFindDependencyMacro)
  macro(kx_find_dependency name)
    find_dependency(${name})
  endmacro()
  macro(kx_pkg_dependency prefix)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
    if(NOT ${prefix}_FOUND)
      set(${CMAKE_FIND_PACKAGE_NAME}_FOUND FALSE)
      set(${CMAKE_FIND_PACKAGE_NAME}_NOT_FOUND_MESSAGE "pkg-config could not find: ${ARGN}")
      return()
    endif()
  endmacro()
else()
  macro(kx_find_dependency name)
    find_package(${name} REQUIRED)
  endmacro()
  macro(kx_pkg_dependency prefix)
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  endmacro()
endif()

kx_find_dependency(PkgConfig)
kx_find_dependency(JPEG)
kx_find_dependency(pugixml)
kx_pkg_dependency(KXGFXDEPS ${KX_GFX_PKG_MODULES})
kx_pkg_dependency(KXHOSTDEPS ${KX_HOST_PKG_MODULES})
