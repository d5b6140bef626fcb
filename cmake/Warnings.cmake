# Our own code builds free of warnings; veltro_warnings is linked by every target we write.
add_library(veltro_warnings INTERFACE)
target_compile_options(veltro_warnings INTERFACE -Wall -Wextra -Wshadow)
if(VELTRO_WERROR)
  target_compile_options(veltro_warnings INTERFACE -Werror)
endif()

# Places a deliverable into the program folder under its fixed file name.
function(veltro_deliverable target file_name)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${VELTRO_PROGRAM_DIR}"
    LIBRARY_OUTPUT_DIRECTORY "${VELTRO_PROGRAM_DIR}"
    OUTPUT_NAME "${file_name}"
    PREFIX ""
    SUFFIX "")
  install(TARGETS ${target} RUNTIME DESTINATION . LIBRARY DESTINATION .)
endfunction()
