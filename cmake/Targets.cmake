# veltro_area_sources(TARGET [EXCEPT slice...])
# Every .cpp of the calling folder joins TARGET, except the sources of the named slice targets
# declared in that folder (the pieces the updater and the setup launcher link on their own).
function(veltro_area_sources target)
  cmake_parse_arguments(A "" "" "EXCEPT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(slice ${A_EXCEPT})
    get_target_property(slice_sources ${slice} SOURCES)
    foreach(src ${slice_sources})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endforeach()
  endforeach()
  target_sources(${target} PRIVATE ${sources})
endfunction()

# veltro_option_subdirectory(OPTION DIR)
# Adds DIR when OPTION is on; a missing DIR is a configure error, never a silent skip.
function(veltro_option_subdirectory option dir)
  if(NOT ${option})
    return()
  endif()
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    message(FATAL_ERROR "${option} is ON but ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt is missing; "
                        "configure with -D${option}=OFF to build without it")
  endif()
  add_subdirectory(${dir})
endfunction()
