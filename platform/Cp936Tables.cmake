# The code page 936 tables are generated at build time by a host tool, so no process builds
# them at start-up. veltro_cp936_tables(TARGET) adds the generated source to TARGET.
add_executable(cp936_tablegen ${CMAKE_CURRENT_LIST_DIR}/Cp936TableGen.cpp)
function(veltro_cp936_tables target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/Cp936Tables.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND cp936_tablegen ${out}
    DEPENDS cp936_tablegen
    COMMENT "Generating the code page 936 tables")
  target_sources(${target} PRIVATE ${out})
endfunction()
