# The mingw-w64 cross build: GoogleTest from Debian's sources, built with the cross compiler,
# and the programs of host/win32/conformance. Everything is linked statically, so that the
# programs run under Wine with no runtime libraries beside them.
enable_language(C RC)
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "Debian's GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_subdirectory(testing)
add_subdirectory(host/win32/conformance)
