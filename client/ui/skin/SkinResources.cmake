# The skin's pictures. Each skin/<control>.qrc (prefix "/skin", one <file> per line) lists the
# SVG sources of one window or control under skin/<control>/. Words in a picture are written as
# <text> in the source, so they stay editable; at build time skin_outline (skin/outline/) turns
# every <text> into glyph outlines with the CJK font from fonts-noto-cjk, so the words look the
# same and stay sharp at any scale on any machine. The resources are compiled from those
# outlined copies in the build tree; files other than SVG are copied unchanged.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui)
find_file(VELTRO_CJK_FONT_REGULAR NotoSansCJK-Regular.ttc PATHS /usr/share/fonts/opentype/noto REQUIRED NO_DEFAULT_PATH)
find_file(VELTRO_CJK_FONT_BOLD NotoSansCJK-Bold.ttc PATHS /usr/share/fonts/opentype/noto REQUIRED NO_DEFAULT_PATH)

add_executable(skin_outline skin/outline/main.cpp skin/outline/SvgTextOutliner.cpp)
target_include_directories(skin_outline PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(skin_outline PRIVATE Qt6::Gui veltro_warnings)

file(GLOB _skin_qrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/skin/*.qrc)
set(_skin_out ${CMAKE_CURRENT_BINARY_DIR}/skin)
set(_skin_cpps)
foreach(qrc ${_skin_qrcs})
  get_filename_component(name ${qrc} NAME_WE)
  file(STRINGS ${qrc} _entries REGEX "<file[^>]*>[^<]+</file>")
  set(_pictures)
  foreach(entry ${_entries})
    string(REGEX REPLACE ".*<file[^>]*>([^<]+)</file>.*" "\\1" picture "${entry}")
    add_custom_command(OUTPUT ${_skin_out}/${picture}
      COMMAND skin_outline ${VELTRO_CJK_FONT_REGULAR} ${VELTRO_CJK_FONT_BOLD}
              ${CMAKE_CURRENT_SOURCE_DIR}/skin/${picture} ${_skin_out}/${picture}
      DEPENDS skin_outline ${CMAKE_CURRENT_SOURCE_DIR}/skin/${picture}
      COMMENT "Outlining the words of skin/${picture}" VERBATIM)
    list(APPEND _pictures ${_skin_out}/${picture})
  endforeach()
  configure_file(${qrc} ${_skin_out}/${name}.qrc COPYONLY)
  # Named after the .qrc, so Q_INIT_RESOURCE(<control>) keeps working.
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_skin_${name}.cpp
    COMMAND Qt6::rcc --name ${name} --output ${CMAKE_CURRENT_BINARY_DIR}/qrc_skin_${name}.cpp ${_skin_out}/${name}.qrc
    DEPENDS ${_skin_out}/${name}.qrc ${_pictures} VERBATIM)
  list(APPEND _skin_cpps ${CMAKE_CURRENT_BINARY_DIR}/qrc_skin_${name}.cpp)
endforeach()

# The compiled resources go straight into every program that links veltro_ui: objects in a
# static library that nothing refers to would be left out by the linker.
if(_skin_cpps)
  add_library(veltro_skin OBJECT ${_skin_cpps})
  set_target_properties(veltro_skin PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(veltro_skin PRIVATE Qt6::Core)
  target_sources(veltro_ui INTERFACE $<TARGET_OBJECTS:veltro_skin>)
  add_dependencies(veltro_ui veltro_skin)
endif()

include(${CMAKE_CURRENT_SOURCE_DIR}/skin/appicon/AppIcon.cmake)
