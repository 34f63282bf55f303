list(APPEND RULES_SOURCES
    quickplay/qp_game_state.cpp
    quickplay/qp_messages.cpp
    quickplay/qp_simulator.cpp
    quickplay/qp_round_flow.cpp
    quickplay/qp_squares.cpp
    quickplay/qp_chest.cpp
    quickplay/qp_transfers.cpp
    quickplay/qp_minigame.cpp
    quickplay/qp_dealer.cpp
    quickplay/qp_client.cpp
    quickplay/qp_ai_client.cpp
    quickplay/qp_player_client.cpp
    quickplay/qp_computer_game.cpp
    quickplay/qp_headless_presenter.cpp)
list(APPEND RULES_TESTS
    tests/qp_game_test.cpp
    tests/qp_state_test.cpp
    tests/qp_squares_test.cpp
    tests/qp_chest_test.cpp
    tests/qp_dealer_test.cpp
    tests/qp_transfers_test.cpp
    tests/qp_minigame_test.cpp
    tests/qp_ai_test.cpp
    tests/qp_module_test.cpp
    tests/qp_human_test.cpp)
