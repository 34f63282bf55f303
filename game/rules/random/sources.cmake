list(APPEND RULES_SOURCES
    random/program_selections.cpp
    random/random_channels.cpp
    random/vant_print.cpp)
list(APPEND RULES_TESTS
    tests/random_channels_test.cpp)
