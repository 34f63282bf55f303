list(APPEND RULES_SOURCES
    client/classic_client.cpp)
list(APPEND RULES_TESTS
    tests/client_base_test.cpp)
