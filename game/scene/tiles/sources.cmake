list(APPEND SCENE_SOURCES tiles/game_scene_tile.cpp)
list(APPEND SCENE_TESTS tests/tiles_game_scene_tile_test.cpp)
