# The application's icon: one SVG source (appicon/veltro.svg, also a skin resource for the
# window) and the PNG sizes of the hicolor icon theme, drawn from it at build time into
# ${VELTRO_APPICON_DIR}/<size>x<size>.png for the packages.
set(VELTRO_APPICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/skin/appicon/veltro.svg)
set(VELTRO_APPICON_SIZES 16 22 24 32 48 64 128 256)
set(VELTRO_APPICON_DIR ${CMAKE_BINARY_DIR}/appicon)

add_executable(appicon_render skin/appicon/render.cpp)
target_link_libraries(appicon_render PRIVATE Qt6::Gui Qt6::Svg veltro_warnings)

set(_appicon_pngs)
foreach(size ${VELTRO_APPICON_SIZES})
  list(APPEND _appicon_pngs ${VELTRO_APPICON_DIR}/${size}x${size}.png)
endforeach()
add_custom_command(OUTPUT ${_appicon_pngs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTRO_APPICON_DIR}
  COMMAND appicon_render ${VELTRO_APPICON_SVG} ${VELTRO_APPICON_DIR} ${VELTRO_APPICON_SIZES}
  DEPENDS appicon_render ${VELTRO_APPICON_SVG}
  COMMENT "Drawing the application icon's sizes" VERBATIM)
add_custom_target(appicon ALL DEPENDS ${_appicon_pngs})
