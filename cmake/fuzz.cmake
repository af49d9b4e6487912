# Fuzzing with libFuzzer (clang only). The option PLANKSET_FUZZ instruments every library of the
# project for coverage and the address/undefined sanitizers (through project_options); each fuzz
# executable links the fuzzer's own main.
#
# add_fuzz_target(<name> SOURCES <files> LIBS <libraries>)
#   builds the executable <name> in build-fuzz/fuzz/; its seed corpus is fuzz/corpus/<name>/.
function(add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} project_options)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY PLANKSET_FUZZ_TARGETS ${name})
endfunction()
