# Shared build settings and the helpers every subsystem folder uses.

set(VANTOR_ROOT ${CMAKE_CURRENT_SOURCE_DIR})

# Single-precision results must match the reference arithmetic: no contraction into fused operations.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-exceptions)

if(VANTOR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

find_program(VANTOR_LLD ld.lld)
if(VANTOR_LLD)
    add_link_options(-fuse-ld=lld)
endif()

set(VANTOR_PCH_STD ${VANTOR_ROOT}/cmake/pch/std.h)
set(VANTOR_PCH_TEST ${VANTOR_ROOT}/cmake/pch/test.h)

# vantor_library(<name> SOURCES ... [DEPS ...]): one static library per subsystem folder. Libraries are
# recorded in the order they are made (lowest first), which the program's whole-archive link reverses.
function(vantor_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY VANTOR_LIBRARIES ${name})
    target_include_directories(${name} PUBLIC ${VANTOR_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_precompile_headers(${name} PRIVATE ${VANTOR_PCH_STD})
endfunction()

# vantor_link_whole(<target> libs...): keeps every object of the libraries, so static registrations survive.
# The override also covers the same libraries reached through other libraries' links.
function(vantor_link_whole target)
    target_link_libraries(${target} PRIVATE ${ARGN})
    foreach(lib IN LISTS ARGN)
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
endfunction()

# vantor_tests(<name> SOURCES ... [DEPS ...] [WHOLE ...]): one GoogleTest executable, registered with CTest.
function(vantor_tests name)
    if(NOT VANTOR_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;WHOLE" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    if(ARG_WHOLE)
        vantor_link_whole(${name} ${ARG_WHOLE})
    endif()
    target_include_directories(${name} PRIVATE ${VANTOR_ROOT})
    target_precompile_headers(${name} PRIVATE ${VANTOR_PCH_TEST})
    # Temporary files stay in the build tree, so that runs of two build trees never share a directory.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tmp)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${VANTOR_ROOT}
        PROPERTIES TIMEOUT 120 ENVIRONMENT TMPDIR=${CMAKE_BINARY_DIR}/tmp)
endfunction()

# vantor_area_sources(<prefix>): includes every <area>/sources.cmake below the current folder. Each one
# appends its files to <prefix>_SOURCES and its tests to <prefix>_TESTS, so that areas of one subsystem
# are listed apart.
macro(vantor_area_sources prefix)
    file(GLOB _vantor_area_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/sources.cmake)
    list(SORT _vantor_area_lists)
    foreach(_list IN LISTS _vantor_area_lists)
        include(${_list})
    endforeach()
endmacro()
