list(APPEND FRAMEWORK_SOURCES commands/cli_command.cpp commands/cli_params.cpp commands/command_parser.cpp)
list(APPEND FRAMEWORK_TESTS tests/commands_tree_test.cpp tests/commands_parser_test.cpp)
