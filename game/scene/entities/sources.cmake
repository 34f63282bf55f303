list(APPEND SCENE_SOURCES
    entities/board_entities.cpp
    entities/board_meshes.cpp)
list(APPEND SCENE_TESTS
    tests/entities_board_entities_test.cpp
    tests/entities_board_meshes_test.cpp)
