# Every header of the project compiled on its own, with nothing included before it: unity batches and
# precompiled headers hide a missing include, this does not. One object per header, no unity, no
# precompiled header, no optimisation and no sanitizer instrumentation (only the parse matters). Not part
# of "all", as no test needs it: make test names it beside "all" in the sanitizer build's run, and the build
# preset "headers" builds it alone.

function(vantor_header_check)
    set(folders platform foundation framework assets game input render frontend entities save world effects
        animation physics audio programs tools tests)
    set(headers)
    foreach(folder IN LISTS folders)
        if(EXISTS ${VANTOR_ROOT}/${folder})
            file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${VANTOR_ROOT} ${VANTOR_ROOT}/${folder}/*.h)
            list(APPEND headers ${found})
        endif()
    endforeach()
    list(SORT headers)

    set(sources)
    foreach(header IN LISTS headers)
        set(source ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
        # Written only when it changes, so that a new configure rebuilds nothing.
        file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n" @ONLY)
        list(APPEND sources ${source})
    endforeach()

    add_library(vantor_header_check OBJECT EXCLUDE_FROM_ALL ${sources})
    set_target_properties(vantor_header_check PROPERTIES UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
    target_include_directories(vantor_header_check PRIVATE ${VANTOR_ROOT})
    # Test support headers include the test framework.
    target_link_libraries(vantor_header_check PRIVATE GTest::gmock GTest::gtest)
    # The host's SDL calls declare themselves from SDL's headers.
    if(TARGET PkgConfig::SDL2)
        target_link_libraries(vantor_header_check PRIVATE PkgConfig::SDL2)
    endif()
    # The build's own options less the sanitizers': they only instrument the code that is generated.
    get_target_property(options vantor_header_check COMPILE_OPTIONS)
    list(FILTER options EXCLUDE REGEX "^-f(no-)?sanitize")
    set_target_properties(vantor_header_check PROPERTIES COMPILE_OPTIONS "${options};-O0;-g0")
endfunction()
