list(APPEND RULES_SOURCES
    format/locale_countries.cpp
    format/locale_format.cpp)
list(APPEND RULES_TESTS
    tests/format_locale_test.cpp)
