list(APPEND SCENE_TESTS tests/scene_card_test.cpp)
