list(APPEND MINIGAMES_SOURCES
    doctorsfee/doctorsfee_input.cpp
    doctorsfee/doctorsfee_per_player.cpp
    doctorsfee/doctorsfee_rules.cpp
    doctorsfee/doctorsfee_xray.cpp
    doctorsfee/minigame_doctorsfee.cpp)
list(APPEND MINIGAMES_TESTS
    tests/doctorsfee_rules_test.cpp
    tests/doctorsfee_game_test.cpp)
