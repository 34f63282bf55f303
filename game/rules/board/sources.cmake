list(APPEND RULES_SOURCES
    board/game_options.cpp
    board/game_state.cpp
    board/player_state.cpp
    board/property_values.cpp
    board/tile.cpp
    board/vantor_set.cpp)
list(APPEND RULES_TESTS
    tests/board_game_state_test.cpp)
list(APPEND RULES_TESTS
    tests/board_player_state_test.cpp
    tests/board_rules_test.cpp)
