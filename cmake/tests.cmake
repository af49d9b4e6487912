# One test program per folder, linked with the shared test main and registered with CTest.
function(add_folder_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_main project_options GTest::gtest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PLUGIN_DIR=${PLUGIN_OUTPUT_DIR}")
endfunction()
