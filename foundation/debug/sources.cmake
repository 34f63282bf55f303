list(APPEND FOUNDATION_SOURCES
    debug/abort.cpp
    debug/print_channel.cpp)
list(APPEND FOUNDATION_TESTS
    tests/debug_print_test.cpp)
