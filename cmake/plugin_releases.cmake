# add_plugin_releases(<name> SOURCES <files> CORE <object library> RESOURCES <object library>
#                     RELEASES "<year> <release number> <API number>" ...)
#
# A plug-in is built once per host release it supports. Its code is the same for every release
# (the CORE object library, compiled once, and the RESOURCES object library of its compiled
# .rc); only SOURCES take the API shape of a release and are compiled per release, with
# HOST_RELEASE (the year), HOST_RELEASE_NUMBER, HOST_API_NUMBER and HOST_SDK_REVISION defined.
# Makes:
#   <name><year>     one module per release, in ${PLUGIN_OUTPUT_DIR}, found by its exports only;
#   <name>_plugins   builds them all, and checks the stand-in's headers against the shape of
#                    each release (host_api_shape<year>);
#   <name>_static    the last (newest) release as a static library, for the tests and
#                    benchmarks of the plug-in's insides. Its string table registers itself at
#                    load and nothing refers to it by name, so that object goes straight onto
#                    the consumer's link line rather than into the archive.
function(add_plugin_releases name)
  cmake_parse_arguments(P "" "CORE;RESOURCES" "SOURCES;RELEASES" ${ARGN})
  set(modules "")
  foreach(release IN LISTS P_RELEASES)
    separate_arguments(fields UNIX_COMMAND "${release}")
    list(GET fields 0 year)
    list(GET fields 1 number)
    list(GET fields 2 api)
    set(definitions HOST_RELEASE=${year} HOST_RELEASE_NUMBER=${number}
      HOST_API_NUMBER=${api} HOST_SDK_REVISION=0)
    add_library(${name}${year} MODULE ${P_SOURCES}
      $<TARGET_OBJECTS:${P_CORE}> $<TARGET_OBJECTS:${P_RESOURCES}>)
    target_compile_definitions(${name}${year} PRIVATE ${definitions})
    target_link_libraries(${name}${year} PRIVATE host project_options)
    set_target_properties(${name}${year} PROPERTIES
      PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PLUGIN_OUTPUT_DIR})
    list(APPEND modules ${name}${year})
    # The stand-in's headers as this release shows them: the build fails on a wrong shape.
    if(NOT TARGET host_api_shape${year})
      add_library(host_api_shape${year} OBJECT ${PROJECT_SOURCE_DIR}/host/base/api_release_shape.cpp)
      target_compile_definitions(host_api_shape${year} PRIVATE ${definitions})
      target_link_libraries(host_api_shape${year} PRIVATE host project_options)
    endif()
    list(APPEND modules host_api_shape${year})
  endforeach()
  add_custom_target(${name}_plugins ALL)
  add_dependencies(${name}_plugins ${modules})

  add_library(${name}_static STATIC ${P_SOURCES} $<TARGET_OBJECTS:${P_CORE}>)
  target_compile_definitions(${name}_static PRIVATE ${definitions})
  target_link_libraries(${name}_static PUBLIC host project_options
    INTERFACE $<TARGET_OBJECTS:${P_RESOURCES}>)
  add_dependencies(${name}_static ${P_RESOURCES})
endfunction()
