# add_rc_resources(<target> <file.rc>)
# Compiles a resource script with hostrc while the target builds and adds the generated C++
# (tables that register themselves with the run-time side when the target's module loads) to
# the target's sources. Call it from the directory that defines <target>.
function(add_rc_resources target rc_file)
  get_filename_component(rc_path "${rc_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(rc_dir "${rc_path}" DIRECTORY)
  get_filename_component(rc_name "${rc_path}" NAME_WE)
  # The script's #includes and the files its resources come from are not known before hostrc
  # reads it; they live beside it, so any change there recompiles the script.
  file(GLOB rc_headers LIST_DIRECTORIES false CONFIGURE_DEPENDS "${rc_dir}/*")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_rc.cpp")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND hostrc "${rc_path}" "${generated}"
    DEPENDS "${rc_path}" hostrc ${rc_headers}
    COMMENT "Compiling resource script ${rc_name}.rc"
    VERBATIM)
  target_sources(${target} PRIVATE "${generated}")
endfunction()
