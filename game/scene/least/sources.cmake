list(APPEND SCENE_SOURCES
    least/board_table.cpp
    least/text_board_scene.cpp
    least/zero_time_scene.cpp
    least/zero_time_tile_selection.cpp)
list(APPEND SCENE_TESTS
    tests/least_board_table_test.cpp
    tests/least_zero_time_scene_test.cpp
    tests/least_zero_time_tile_selection_test.cpp)
