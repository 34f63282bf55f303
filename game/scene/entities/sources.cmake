list(APPEND SCENE_SOURCES entities/board_entities.cpp)
list(APPEND SCENE_TESTS tests/entities_board_entities_test.cpp)
