list(APPEND WORLD_SOURCES strings/text_string_database.cpp)
list(APPEND WORLD_TESTS tests/strings_text_database_test.cpp)
