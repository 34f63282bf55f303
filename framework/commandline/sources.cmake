list(APPEND FRAMEWORK_SOURCES commandline/command_line.cpp)
list(APPEND FRAMEWORK_TESTS tests/command_line_test.cpp)
list(APPEND FRAMEWORK_SOURCES commandline/option_rules.cpp)
