list(APPEND MINIGAMES_SOURCES
    advancetogo/advancetogo_per_player.cpp
    advancetogo/advancetogo_rules.cpp
    advancetogo/advancetogo_steer_input.cpp
    advancetogo/minigame_advancetogo.cpp)
list(APPEND MINIGAMES_TESTS
    tests/advancetogo_rules_test.cpp
    tests/advancetogo_game_test.cpp)
