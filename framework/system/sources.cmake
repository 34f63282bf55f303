list(APPEND FRAMEWORK_SOURCES system/system_queries.cpp)
list(APPEND FRAMEWORK_TESTS tests/system_queries_test.cpp)
