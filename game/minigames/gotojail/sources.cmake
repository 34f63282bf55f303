list(APPEND MINIGAMES_SOURCES
    gotojail/gotojail_input.cpp
    gotojail/gotojail_obstacle.cpp
    gotojail/gotojail_per_player.cpp
    gotojail/gotojail_rules.cpp
    gotojail/minigame_gotojail.cpp)
list(APPEND MINIGAMES_TESTS
    tests/gotojail_rules_test.cpp
    tests/gotojail_game_test.cpp
    tests/gotojail_strip_test.cpp)
