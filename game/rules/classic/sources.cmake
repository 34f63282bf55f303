list(APPEND RULES_SOURCES
    classic/board_save_data.cpp
    classic/card_deck.cpp
    classic/classic_game_state.cpp
    classic/classic_rules_check.cpp)
list(APPEND RULES_TESTS
    tests/classic_board_save_test.cpp
    tests/classic_game_state_test.cpp
    tests/classic_rules_check_test.cpp)
