list(APPEND MINIGAMES_SOURCES
    gotojail/gotojail_rules.cpp)
list(APPEND MINIGAMES_TESTS tests/gotojail_rules_test.cpp)
