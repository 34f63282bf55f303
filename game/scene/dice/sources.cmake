list(APPEND SCENE_SOURCES
    dice/die.cpp
    dice/hybrid_die_entity.cpp)
list(APPEND SCENE_TESTS tests/dice_die_test.cpp tests/dice_rest_test.cpp)
