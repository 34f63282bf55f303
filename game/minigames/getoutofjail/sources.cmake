list(APPEND MINIGAMES_SOURCES
    getoutofjail/getoutofjail_cockroach.cpp
    getoutofjail/getoutofjail_per_player.cpp
    getoutofjail/getoutofjail_rules.cpp
    getoutofjail/getoutofjail_saw_input.cpp
    getoutofjail/minigame_getoutofjail.cpp)
list(APPEND MINIGAMES_TESTS
    tests/getoutofjail_rules_test.cpp
    tests/getoutofjail_game_test.cpp
    tests/recorded_runs_test.cpp)
