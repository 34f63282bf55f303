list(APPEND RULES_SOURCES
    client/classic_client.cpp
    client/classic_player_client.cpp
    client/prompt_sample.cpp)
list(APPEND RULES_TESTS
    tests/client_base_test.cpp
    tests/game_module_test.cpp)
