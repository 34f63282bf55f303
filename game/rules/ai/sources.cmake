list(APPEND RULES_SOURCES
    ai/square_evaluator.cpp
    ai/classic_ai_client.cpp
    ai/classic_ai_trading.cpp
    ai/classic_computer_game.cpp
    ai/computer_game_steps.cpp)
list(APPEND RULES_TESTS
    tests/ai_decisions_test.cpp
    tests/ai_evaluator_test.cpp
    tests/ai_game_test.cpp
    tests/ai_trading_test.cpp)
