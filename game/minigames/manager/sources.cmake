list(APPEND MINIGAMES_SOURCES manager/minigame_manager.cpp)
list(APPEND MINIGAMES_TESTS tests/minigame_manager_test.cpp tests/qp_round_test.cpp)
