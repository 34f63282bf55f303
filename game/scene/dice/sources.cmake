list(APPEND SCENE_SOURCES dice/die.cpp)
list(APPEND SCENE_TESTS tests/dice_die_test.cpp)
