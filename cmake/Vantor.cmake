# Shared build settings and the helpers every subsystem folder uses.

set(VANTOR_ROOT ${CMAKE_CURRENT_SOURCE_DIR})

# Single-precision results must match the reference arithmetic: no contraction into fused operations.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-exceptions)

if(VANTOR_SANITIZE AND VANTOR_TSAN)
    message(FATAL_ERROR "ThreadSanitizer does not combine with AddressSanitizer: choose one")
endif()
if(VANTOR_SANITIZE)
    # GCC's undefined set leaves out float-to-integer overflow (clang's has it): GCC is asked for it.
    set(VANTOR_UBSAN undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(VANTOR_UBSAN undefined,float-cast-overflow)
    endif()
    add_compile_options(-fsanitize=address,${VANTOR_UBSAN} -fno-omit-frame-pointer
                        -fno-sanitize-recover=${VANTOR_UBSAN})
    add_link_options(-fsanitize=address,${VANTOR_UBSAN})
endif()
if(VANTOR_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(VANTOR_SANITIZE OR VANTOR_TSAN)
    # The test runs start these executables some thousands of times: a position-independent one spends a
    # fifth of an instrumented start-up applying its relocations, and links slower. Nothing loads them.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(VANTOR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VANTOR_FUZZ needs clang (libFuzzer)")
    endif()
    # Coverage for libFuzzer in every library: a target sees the foundation and host code it reaches,
    # not only the parser it calls.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The optimised builds: every function and object in a section of its own, so that a program's link can
# lay out together what its start-up touches (the text game's ordering file, programs/CMakeLists.txt).
add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-ffunction-sections$<SEMICOLON>-fdata-sections>)

find_program(VANTOR_LLD ld.lld)
if(VANTOR_LLD)
    add_link_options(-fuse-ld=lld)
endif()

set(VANTOR_PCH_STD ${VANTOR_ROOT}/cmake/pch/std.h)
# Test code is compiled without optimisation: optimising GoogleTest's expansions was most of the build's
# time. Its unity batches are larger than the libraries' (a batch of sixteen test files costs less than two
# of eight, which each compile the same inline code). The code under test keeps the build's optimisation
# and sanitizers.
set(VANTOR_TEST_COMPILE_OPTIONS -O0)
if(VANTOR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Every access of test code is still checked, through a call instead of inline code: the objects are
    # smaller and quicker to compile. The code under test keeps its inline checks, which run faster.
    list(APPEND VANTOR_TEST_COMPILE_OPTIONS --param=asan-instrumentation-with-call-threshold=0)
endif()
set(VANTOR_TEST_UNITY_BATCH_SIZE 16)
set(VANTOR_PCH_TEST ${VANTOR_ROOT}/cmake/pch/test.h)

# vantor_library(<name> SOURCES ... [DEPS ...]): one static library per subsystem folder. Libraries are
# recorded in the order they are made (lowest first), which the program's whole-archive link reverses.
function(vantor_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY VANTOR_LIBRARIES ${name})
    target_include_directories(${name} PUBLIC ${VANTOR_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_precompile_headers(${name} REUSE_FROM vantor_pch_std)
endfunction()

# The precompiled headers are built once each and shared: every library reuses the standard one, every
# test executable the test one. All targets share the global compile options, so one header fits all.
# (Written only when it changes, so that configuring again rebuilds nothing.)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/empty.cpp CONTENT "// Carries a shared precompiled header.\n")
add_library(vantor_pch_std OBJECT ${CMAKE_BINARY_DIR}/pch/empty.cpp)
set_target_properties(vantor_pch_std PROPERTIES UNITY_BUILD OFF)
target_precompile_headers(vantor_pch_std PRIVATE ${VANTOR_PCH_STD})
if(VANTOR_BUILD_TESTS)
    add_library(vantor_pch_test OBJECT ${CMAKE_BINARY_DIR}/pch/empty.cpp)
    set_target_properties(vantor_pch_test PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(vantor_pch_test PRIVATE GTest::gmock GTest::gtest)
    target_compile_options(vantor_pch_test PRIVATE ${VANTOR_TEST_COMPILE_OPTIONS})
    target_precompile_headers(vantor_pch_test PRIVATE ${VANTOR_PCH_TEST})
    # Every test program finds the repository's files from its root, wherever it is started.
    add_library(vantor_test_run_from_root OBJECT ${VANTOR_ROOT}/tests/support/run_from_root.cpp)
    set_target_properties(vantor_test_run_from_root PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(vantor_test_run_from_root PRIVATE GTest::gtest)
    target_compile_options(vantor_test_run_from_root PRIVATE ${VANTOR_TEST_COMPILE_OPTIONS})
    target_compile_definitions(vantor_test_run_from_root PRIVATE VANTOR_SOURCE_ROOT="${VANTOR_ROOT}")
endif()

# The demo disc as one file: its stamp is written once every file of the disc is.
set(VANTOR_DEMO_DISC_STAMP ${CMAKE_BINARY_DIR}/disc.stamp)

# A tree may play the disc another preset's tree writes instead of writing its own (the ThreadSanitizer tree
# plays the sanitizer tree's): the disc's bytes do not depend on how its tools were built, and writing it
# with tools under ThreadSanitizer cost more than all the rest of that tree's build. Its disc/ and
# disc.stamp link to the other tree's, which is brought up to date first.
set(VANTOR_DISC_FROM "" CACHE STRING "The preset whose build tree's demo disc this tree plays (empty: its own)")
if(VANTOR_DISC_FROM)
    set(command ${CMAKE_COMMAND} -DPRESET=${VANTOR_DISC_FROM} -DSOURCE=${VANTOR_ROOT} -DTREE=${CMAKE_BINARY_DIR}
        -P ${VANTOR_ROOT}/cmake/DiscFromTree.cmake)
    add_custom_command(OUTPUT ${VANTOR_DEMO_DISC_STAMP} COMMAND ${command}
        COMMENT "The ${VANTOR_DISC_FROM} tree's demo disc" VERBATIM)
    # Run at every build, so that a change to the disc's sources reaches the other tree's disc.
    add_custom_target(vantor_demo_disc ALL COMMAND ${command} DEPENDS ${VANTOR_DEMO_DISC_STAMP} VERBATIM)
else()
    # A tree that played another's disc and now writes its own (make test's release tree, configured again by
    # make play) drops the links first: its tools would otherwise write through them into the other tree.
    foreach(name disc disc.stamp)
        if(IS_SYMLINK ${CMAKE_BINARY_DIR}/${name})
            file(REMOVE ${CMAKE_BINARY_DIR}/${name})
        endif()
    endforeach()
endif()

# vantor_run_depends(<test> [DISC] [targets...]): what a test executable's runs need built, the programs it
# starts and the demo disc it reads (DISC), made a dependency of its link step. A target-level dependency
# would hold back every object of the test until they were built, queueing the largest test batches at the
# end of the build; through the link step, building the test alone still builds them.
function(vantor_run_depends test)
    cmake_parse_arguments(ARG "DISC" "" "" ${ARGN})
    if(ARG_DISC)
        set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS ${VANTOR_DEMO_DISC_STAMP})
    endif()
    foreach(target IN LISTS ARG_UNPARSED_ARGUMENTS)
        set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${target}>)
    endforeach()
endfunction()

# vantor_link_whole(<target> libs...): keeps every object of the libraries, so static registrations survive.
# The override also covers the same libraries reached through other libraries' links.
function(vantor_link_whole target)
    target_link_libraries(${target} PRIVATE ${ARGN})
    foreach(lib IN LISTS ARGN)
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endforeach()
endfunction()

# vantor_tests(<name> SOURCES ... [THREADED ...] [DEPS ...] [WHOLE ...] [ISOLATED] [SHARDS n] [ALONE test...]):
# one GoogleTest executable, registered with CTest. THREADED lists the sources whose tests run code on several
# threads: the ThreadSanitizer build (VANTOR_TSAN) makes the executable of those alone, and no other.
# ISOLATED also gives each test a process of its own, for tests that fork (safe only before any other test has
# started threads in the process). SHARDS runs the tests as that many CTest entries side by side besides the
# whole run, for executables whose tests are long program runs. ALONE names tests (Suite.Test) long enough to
# hold up the entry they fall into: each gets a CTest entry of its own, started first, and the others leave it
# out.
function(vantor_tests name)
    if(NOT VANTOR_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "ISOLATED" "SHARDS" "SOURCES;DEPS;WHOLE;THREADED;ALONE" ${ARGN})
    set(sources ${ARG_SOURCES})
    if(VANTOR_TSAN)
        if(NOT ARG_THREADED)
            return()
        endif()
        set(sources ${ARG_THREADED})
        set_property(GLOBAL APPEND PROPERTY VANTOR_THREADED_TESTS ${name})
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} vantor_test_run_from_root GTest::gmock GTest::gtest_main)
    if(ARG_WHOLE)
        vantor_link_whole(${name} ${ARG_WHOLE})
    endif()
    target_include_directories(${name} PRIVATE ${VANTOR_ROOT})
    target_compile_options(${name} PRIVATE ${VANTOR_TEST_COMPILE_OPTIONS})
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VANTOR_TEST_UNITY_BATCH_SIZE})
    target_precompile_headers(${name} REUSE_FROM vantor_pch_test)
    if(ARG_ISOLATED)
        set(VANTOR_TEST_ISOLATED ON)
    endif()
    set(VANTOR_TEST_SHARDS ${ARG_SHARDS})
    set(VANTOR_TEST_ALONE ${ARG_ALONE})
    vantor_add_test_shards(${name})
endfunction()

# The CTest entries of a test executable. It runs whole, as one process, with its tests in a shuffled order
# (<name>.whole), and again in its own order from the build tree (<name>.ordered): a test that leans on state
# an earlier test left, or leaves state that breaks a later one, or finds its files only from the repository's
# root, fails there as it does for a developer who runs the program. GoogleTest takes the order's seed from
# the clock and prints it; GTEST_RANDOM_SEED=<n> in the environment replays an order
# (GTEST_RANDOM_SEED=<n> ctest -R <name>). Starting a sanitizer process costs more than most tests, so one
# process per test would make start-up most of the run; the two whole runs are the executable's only entries
# unless it names SHARDS. An executable whose tests are long program runs (SHARDS) leaves out of its whole
# runs the death tests, which run in a fresh process each (the program started again for the one test) and
# are the long program runs, and the suites named *ProgramTest, whose tests start the programs as processes
# of their own; those run once, shuffled, in that many shards side by side, as GoogleTest deals its tests out
# in turn. A failure shows the entry's output, which names each test as it starts and lists the failed ones
# at the end.
function(vantor_add_test_shards name)
    # Temporary files stay in the build tree, so that runs of two build trees never share a directory.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tmp)
    if(VANTOR_TSAN OR VANTOR_TEST_ISOLATED)
        # A fork is safe only before other threads have run (and ThreadSanitizer does not follow one made
        # after), so there each test keeps a process of its own.
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${VANTOR_ROOT}
            PROPERTIES TIMEOUT 120 ENVIRONMENT TMPDIR=${CMAKE_BINARY_DIR}/tmp)
        if(VANTOR_TSAN)
            return()
        endif()
    endif()
    set(environment "TMPDIR=${CMAKE_BINARY_DIR}/tmp;GTEST_DEATH_TEST_STYLE=threadsafe")
    # The longest tests run on their own from the start, so that the run does not end waiting for a shard
    # that drew two of them. A name that matches no test fails its entry rather than passing empty (and the
    # test it meant, renamed, still runs in a shard).
    set(rest)
    foreach(test IN LISTS VANTOR_TEST_ALONE)
        add_test(NAME ${name}.${test} COMMAND ${name} --gtest_color=no --gtest_filter=${test}
            WORKING_DIRECTORY ${VANTOR_ROOT})
        set_tests_properties(${name}.${test} PROPERTIES TIMEOUT 120 COST 10000 ENVIRONMENT "${environment}"
            FAIL_REGULAR_EXPRESSION "Running 0 tests from")
        list(APPEND rest ${test})
    endforeach()
    set(whole ${rest})
    if(VANTOR_TEST_SHARDS)
        list(APPEND whole "*DeathTest.*" "*ProgramTest.*")
    endif()
    list(JOIN rest ":" rest)
    set(wholeFilter)
    if(whole)
        list(JOIN whole ":" whole)
        set(wholeFilter --gtest_filter=-${whole})
    endif()
    add_test(NAME ${name}.whole COMMAND ${name} --gtest_color=no --gtest_shuffle ${wholeFilter}
        WORKING_DIRECTORY ${VANTOR_ROOT})
    # The same tests in the program's own order, as a developer runs it, from the build tree: a test that
    # passes only in some shuffled orders, or only from the repository's root, fails one of the two.
    add_test(NAME ${name}.ordered COMMAND ${name} --gtest_color=no ${wholeFilter}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name}.whole PROPERTIES TIMEOUT 300 COST 5000 ENVIRONMENT "${environment}")
    set_tests_properties(${name}.ordered PROPERTIES TIMEOUT 300 COST 5000 ENVIRONMENT TMPDIR=tmp)
    if(NOT VANTOR_TEST_SHARDS OR VANTOR_TEST_ISOLATED)
        return()
    endif()
    # The tests the whole runs leave out run once each, shuffled, dealt into shards side by side and started
    # from the build tree. Each of them starts processes of its own (the program under test, or the test
    # program afresh for a death test), so an order leaves little behind in the test process: running them
    # again in the program's own order would double the run's longest part for nothing it does not check.
    set(programTests "*DeathTest.*:*ProgramTest.*")
    if(rest)
        set(programTests "${programTests}-${rest}")
    endif()
    math(EXPR last "${VANTOR_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}.shard${shard}
            COMMAND ${name} --gtest_color=no --gtest_shuffle --gtest_filter=${programTests}
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(${name}.shard${shard} PROPERTIES TIMEOUT 120
            ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${VANTOR_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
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
