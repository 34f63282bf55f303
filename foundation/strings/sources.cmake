list(APPEND FOUNDATION_SOURCES
    strings/constant_string.cpp
    strings/engine_string.cpp
    strings/string_allocator.cpp
    strings/trim_name.cpp
    strings/utf8.cpp)
list(APPEND FOUNDATION_TESTS tests/strings_test.cpp)
