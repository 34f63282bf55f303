list(APPEND SCENE_SOURCES
    board/board_scene_constants.cpp
    board/game_scene_board.cpp)
list(APPEND SCENE_TESTS
    tests/board_game_scene_board_test.cpp)
